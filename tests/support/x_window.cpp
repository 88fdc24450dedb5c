/*
 * Finds a window of an X session, then reads or drives it by running xdotool, xwininfo and xprop
 * and picking their printed answers apart. The searches poll until exactly one window matches; the
 * object they return keeps the window's id and asks again on each query, so an answer is only as
 * fresh as its call. The session's Tool throws when a command fails, while RunTool serves where a
 * failure is an ordinary answer. Closing by message goes through Xlib instead. Keys go to whatever
 * has the focus, so activation has to come before them.
 */
#include "support/x_window.h"

#include <X11/Xlib.h>

#include <optional>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The number after `label` in xwininfo's output, such as "Absolute upper-left X:".
int XwininfoField(const std::string& info, const std::string& label) {
  const std::size_t at = info.find(label);
  if (at == std::string::npos) throw std::runtime_error("xwininfo gave no " + label);
  // stoi skips the blanks after the label and stops at the first character that is no digit. The
  // search is case-sensitive, so "Width:" does not match "Border width:".
  return std::stoi(info.substr(at + label.size()));
}

// xprop's answer after "=", or empty when the property is not set.
std::string PropertyValue(const std::string& xprop_line) {
  const std::size_t at = xprop_line.find(" = ");
  if (at == std::string::npos) return "";
  const std::string value = xprop_line.substr(at + 3);
  return value.substr(0, value.find('\n'));
}

// xdotool reads a title as a regular expression.
std::string ExactTitlePattern(const std::string& title) {
  std::string pattern = "^";
  for (char c : title) {
    // Escaped and anchored, "a.b (1)" becomes "^a\.b \(1\)$", which matches that whole title and
    // not a longer one containing it.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace

XWindow XWindow::Find(const XSession& session, pid_t pid, const std::string& title) {
  // A search walks the whole window tree, and fails when a window it met is gone before it asks
  // about it, as a window manager's own windows come and go while it starts; the next one is
  // not disturbed by that.
  std::vector<std::string> ids;
  PollUntil([&] {
    ids = Ids(session, pid, title, true);
    return ids.size() == 1;
  });
  // The ids are those of the last search. Several matches fail just as none do, since picking one
  // could drive the wrong window.
  if (ids.size() != 1)
    throw std::runtime_error(std::to_string(ids.size()) + " windows titled " + title);
  return XWindow(session, ids.front());
}

XWindow XWindow::FindByClass(const XSession& session, const std::string& window_class) {
  return FindOne(session,
                 {"xdotool", "search", "--onlyvisible", "--class", ExactTitlePattern(window_class)},
                 "windows of class " + window_class);
}

XWindow XWindow::FindByTitle(const XSession& session, const std::string& title, bool only_visible) {
  std::vector<std::string> argv{"xdotool", "search"};
  if (only_visible) argv.push_back("--onlyvisible");
  argv.insert(argv.end(), {"--name", ExactTitlePattern(title)});
  return FindOne(session, argv, "windows titled " + title);
}

XWindow XWindow::FindOne(const XSession& session, const std::vector<std::string>& search,
                         const std::string& what) {
  // As in Find: a search that met a window gone meanwhile is simply made again.
  std::vector<std::string> ids;
  PollUntil([&] {
    // RunTool rather than the session's Tool, which throws on a non-zero exit code and would end
    // the polling at the first search that finds nothing.
    ids = Lines(RunTool(search, session.Environment()).out);
    return ids.size() == 1;
  });
  if (ids.size() != 1) throw std::runtime_error(std::to_string(ids.size()) + " " + what);
  return XWindow(session, ids.front());
}

// Without --all, xdotool takes a window that meets any one of the conditions.
std::vector<std::string> XWindow::Ids(const XSession& session, pid_t pid, const std::string& title,
                                      bool only_visible) {
  std::vector<std::string> argv{"xdotool", "search", "--all"};
  if (only_visible) argv.push_back("--onlyvisible");
  for (const std::string& arg :
       {std::string("--pid"), std::to_string(pid), std::string("--name"), ExactTitlePattern(title)})
    argv.push_back(arg);
  // xdotool search exits with 1 when it finds nothing.
  const ToolOutput found = RunTool(argv, session.Environment());
  return Lines(found.out);
}

std::string XWindow::Title() const {
  // Lines drops empty lines, so a window with an empty title makes at() throw std::out_of_range
  // rather than return "".
  return Lines(session_->Tool({"xdotool", "getwindowname", id_})).at(0);
}

Rect XWindow::Client() const {
  const std::string info = session_->Tool({"xwininfo", "-id", id_});
  return Rect{XwininfoField(info, "Absolute upper-left X:"),
              XwininfoField(info, "Absolute upper-left Y:"), XwininfoField(info, "Width:"),
              XwininfoField(info, "Height:")};
}

FrameExtents XWindow::Frame() const {
  const std::string value =
      PropertyValue(session_->Tool({"xprop", "-id", id_, "_NET_FRAME_EXTENTS"}));
  FrameExtents frame;
  char comma;
  std::istringstream in(value);
  // EWMH orders the four as left, right, top, bottom: "1, 1, 20, 5" is a 20 pixel title bar over a
  // 5 pixel lower edge. An unset property gives an empty value, which fails the first read.
  if (!(in >> frame.left >> comma >> frame.right >> comma >> frame.top >> comma >> frame.bottom))
    throw std::runtime_error("window " + id_ + " has no _NET_FRAME_EXTENTS");
  return frame;
}

// Climbs from the window to the ancestor whose parent is the root, which is the frame when the
// window manager has reparented the window, and the window itself when it has not.
Rect XWindow::Outer() const {
  std::string outermost = id_;
  for (;;) {
    const std::string tree = session_->Tool({"xwininfo", "-tree", "-id", outermost});
    const auto id_after = [&](const std::string& label) {
      const std::size_t at = tree.find(label);
      if (at == std::string::npos) throw std::runtime_error("xwininfo gave no " + label);
      // The id runs up to the next space: "Parent window id: 0x1e00003 (has no name)" gives
      // "0x1e00003".
      return tree.substr(at + label.size(), tree.find(' ', at + label.size()) - at - label.size());
    };
    const std::string parent = id_after("Parent window id: ");
    if (parent == id_after("Root window id: ")) break;
    outermost = parent;
  }
  // xwininfo's upper-left corner is outside the border; its width and height are inside.
  const std::string info = session_->Tool({"xwininfo", "-id", outermost});
  // The border lies on both sides, so a width of 500 with a border of 1 makes 502.
  const int border = XwininfoField(info, "Border width:");
  return Rect{
      XwininfoField(info, "Absolute upper-left X:"), XwininfoField(info, "Absolute upper-left Y:"),
      XwininfoField(info, "Width:") + 2 * border, XwininfoField(info, "Height:") + 2 * border};
}

// Sends the ICCCM delete request straight to the window, without the window manager's part in it.
// It does not wait: the program may still be running, or asking its user, when this returns.
void XWindow::Close() const {
  Display* display = XOpenDisplay(session_->Display().c_str());
  if (display == nullptr) throw std::runtime_error("cannot open " + session_->Display());
  XEvent event{};
  event.xclient.type = ClientMessage;
  // Base 0 reads a decimal id as well as one with a 0x prefix.
  event.xclient.window = std::stoul(id_, nullptr, 0);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes the payload data.l, whose items are longs even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  // XSendEvent only queues the event; closing the connection flushes it to the server.
  XCloseDisplay(display);
}

// Empty when the property is missing or names none of these three states.
std::string XWindow::WmState() const {
  const std::string state = session_->Tool({"xprop", "-id", id_, "WM_STATE"});
  for (const char* name : {"Normal", "Iconic", "Withdrawn"})
    if (state.find(std::string("window state: ") + name) != std::string::npos) return name;
  return "";
}

bool XWindow::Viewable() const {
  // IsViewable needs every ancestor mapped too, so a mapped window inside an unmapped frame does
  // not count.
  return session_->Tool({"xwininfo", "-id", id_}).find("Map State: IsViewable") !=
         std::string::npos;
}

std::vector<std::string> XWindow::NetWmState() const {
  std::vector<std::string> atoms;
  std::istringstream in(PropertyValue(session_->Tool({"xprop", "-id", id_, "_NET_WM_STATE"})));
  // std::ws eats the blank after each comma, so "A, B" gives "A" and "B"; an unset property gives
  // an empty list.
  for (std::string atom; std::getline(in >> std::ws, atom, ',');) atoms.push_back(atom);
  return atoms;
}

TextProperty XWindow::Text(const std::string& property) const {
  const std::string line = session_->Tool({"xprop", "-id", id_, property});
  const std::string value = PropertyValue(line);
  const std::size_t open = line.find('(');
  const std::size_t close = line.find(')');
  // A line such as WM_NAME(STRING) = "abc" yields STRING and abc; an unset or unquoted value
  // yields an empty result. The size check comes first because a lone quote would pass both quote
  // tests and make size() - 2 wrap around.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"' ||
      open == std::string::npos || close == std::string::npos || close < open)
    return {};
  return TextProperty{line.substr(open + 1, close - open - 1), value.substr(1, value.size() - 2)};
}

void XWindow::Activate() const {
  switch (session_->Manager()) {
    case WindowManager::kTwm:
    case WindowManager::kNone: {
      // No _NET_ACTIVE_WINDOW to ask for; twm gives the keyboard to the window under the pointer.
      const Rect client = Client();
      // The pointer goes to the middle of the client area: at (100, 50) and 800x600, that is (500,
      // 350).
      session_->Tool({"xdotool", "mousemove", "--sync", std::to_string(client.x + client.width / 2),
                      std::to_string(client.y + client.height / 2)});
      // Sets the X input focus directly, which works with no window manager running.
      session_->Tool({"xdotool", "windowfocus", "--sync", id_});
      break;
    }
    // The other managers speak EWMH and are asked to activate the window; --sync waits until it is
    // active.
    default: session_->Tool({"xdotool", "windowactivate", "--sync", id_}); break;
  }
}

// With no window named, xdotool types through the XTEST extension, so the keys also reach the
// window manager's bindings, and otherwise whichever window has the focus.
void XWindow::Key(const std::string& keys) const { session_->Tool({"xdotool", "key", keys}); }

// Meant for error messages, so it uses RunTool and leaves the exit codes unchecked: a tool with no
// matching line shows as "-" instead of replacing the error being reported.
std::string XWindow::Describe() const {
  std::string description = "window " + id_;
  // The first line of a tool's answer that holds `marker`.
  const auto add = [&](const std::vector<std::string>& argv, const std::string& marker) {
    std::string found = "-";
    for (const std::string& line : Lines(RunTool(argv, session_->Environment()).out))
      if (line.find(marker) != std::string::npos) {
        found = line;
        break;
      }
    description += "; " + argv[1] + ": " + found;
  };
  // An empty marker is found in any string, so this takes the first line printed.
  add({"xdotool", "getactivewindow"}, "");
  add({"xdotool", "getwindowfocus"}, "");
  add({"xprop", "-id", id_, "WM_STATE"}, "window state");
  add({"xwininfo", "-id", id_}, "Map State");
  return description;
}

ExitStatus CloseWithAltF4(const XWindow& window, ChildProcess& program) {
  window.Activate();
  window.Key("alt+F4");
  // Any exit status is handed back, failures included, for the caller to judge; only running past
  // the 20 seconds throws.
  if (const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20)))
    return *status;
  throw std::runtime_error("the program was still running 20 s after Alt+F4 (" + window.Describe() +
                           ")");
}

}  // namespace e2e
