"""What a screen reader sees of a program, read over AT-SPI the way one reads it.

  atspi_client.py status                 prints IsEnabled and ScreenReaderEnabled, each true or false
  atspi_client.py screen-reader on|off   says on the session bus that a screen reader runs
  atspi_client.py tree PID               one line per accessible object of process PID:
                                         depth, role, name, description and states, tab-separated
  atspi_client.py press PID NAME         runs the first action of the object of PID named NAME

Exit code 0 on success, 1 with a message on standard error otherwise; a process that has not
registered (yet) has an empty tree.
"""

import sys

import pyatspi
from gi.repository import Gio, GLib


def call_status(method, arguments):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                         method, GLib.Variant("(s" + arguments[0], ("org.a11y.Status",) +
                                              arguments[1]),
                         None, Gio.DBusCallFlags.NONE, 10000, None)


def print_status():
    properties = call_status("GetAll", (")", ())).unpack()[0]
    print("IsEnabled=%s ScreenReaderEnabled=%s" % (
        str(properties["IsEnabled"]).lower(), str(properties["ScreenReaderEnabled"]).lower()))


def set_screen_reader(on):
    call_status("Set", ("sv)", ("ScreenReaderEnabled", GLib.Variant("b", on))))


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def role_name(node):
    # at-spi2-core 2.56 (Debian 13) names the push button role "button", 2.46 (Debian 12) "push
    # button": the role is the same one, so it is printed by the newer name on both.
    if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "button"
    return node.getRoleName()


def walk(node, depth, out):
    states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    fields = [str(depth), role_name(node), node.name or "", node.description or "",
              ",".join(states)]
    out.append("\t".join(f.replace("\t", " ").replace("\n", " ") for f in fields))
    for child in node:
        if child is not None:
            walk(child, depth + 1, out)


def find(node, name):
    if node.name == name:
        return node
    for child in node:
        if child is not None:
            found = find(child, name)
            if found is not None:
                return found
    return None


def main(argv):
    if len(argv) == 2 and argv[1] == "status":
        print_status()
        return 0
    if len(argv) == 3 and argv[1] == "screen-reader" and argv[2] in ("on", "off"):
        set_screen_reader(argv[2] == "on")
        return 0
    if len(argv) == 3 and argv[1] == "tree":
        app = application(int(argv[2]))
        lines = []
        if app is not None:
            walk(app, 0, lines)
        print("\n".join(lines))
        return 0
    if len(argv) == 4 and argv[1] == "press":
        app = application(int(argv[2]))
        target = find(app, argv[3]) if app is not None else None
        if target is None:
            print("no object named " + argv[3], file=sys.stderr)
            return 1
        action = target.queryAction()
        if action.nActions < 1 or not action.doAction(0):
            print(argv[3] + " did not run its action", file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
