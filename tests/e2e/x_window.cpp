/*
 * Looks at and drives one X window by running xdotool, xprop and xwininfo in the session's
 * environment and parsing what they print. A window is found by process id and exact title, and
 * its id then goes into the later queries. Nothing is cached, so each query reports the window as
 * it is at that moment. Most queries go through XSession::Tool and throw when the tool fails; Ids
 * and Describe use RunTool, because they must carry on after a failure.
 */
#include "x_window.h"

#include <optional>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// Blank lines are dropped, so empty output gives an empty list rather than one empty entry.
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
  // stoi skips the spaces after the label and stops at the line's end: "Width: 696" gives 696. The
  // search is case-sensitive, so "Width:" does not match "Border width:".
  return std::stoi(info.substr(at + label.size()));
}

// xprop's answer after "=", or empty when the property is not set.
std::string PropertyValue(const std::string& xprop_line) {
  // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 1" gives "1, 1, 22, 1". Only the first line of the
  // answer counts.
  const std::size_t at = xprop_line.find(" = ");
  if (at == std::string::npos) return "";
  const std::string value = xprop_line.substr(at + 3);
  return value.substr(0, value.find('\n'));
}

// xdotool reads a title as a regular expression.
std::string ExactTitlePattern(const std::string& title) {
  // The anchors keep longer titles that contain this one from matching; "A (1)" becomes "^A
  // \(1\)$".
  std::string pattern = "^";
  for (char c : title) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace

// Without --all, xdotool takes a window that meets any one of the conditions.
XWindow XWindow::Find(const XSession& session, pid_t pid, const std::string& title) {
  // With --sync xdotool waits for a match, so this can be called right after the launch; Tool's
  // default bound limits the wait. Two matches throw, since either could be the wrong window.
  const std::vector<std::string> ids =
      Lines(session.Tool({"xdotool", "search", "--all", "--sync", "--onlyvisible", "--pid",
                          std::to_string(pid), "--name", ExactTitlePattern(title)}));
  if (ids.size() != 1)
    throw std::runtime_error(std::to_string(ids.size()) + " windows titled " + title);
  return XWindow(session, ids.front());
}

// Unlike Find, this does not wait, and no match is an empty list.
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

// An empty title throws from at(0), because Lines drops the blank line.
std::string XWindow::Title() const {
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
  // The property's order is left, right, top, bottom. An unset property gives an empty value, so
  // the first extraction already fails.
  if (!(in >> frame.left >> comma >> frame.right >> comma >> frame.top >> comma >> frame.bottom))
    throw std::runtime_error("window " + id_ + " has no _NET_FRAME_EXTENTS");
  return frame;
}

// A client of 694 x 457 at (101, 123) in a frame of 1, 1, 22, 1 gives 696 x 480 at (100, 101).
// Client and Frame are separate queries, so the window must be at rest between them.
Rect XWindow::Outer() const {
  const Rect client = Client();
  const FrameExtents frame = Frame();
  return Rect{client.x - frame.left, client.y - frame.top, client.width + frame.left + frame.right,
              client.height + frame.top + frame.bottom};
}

std::string XWindow::WmState() const {
  const std::string state = session_->Tool({"xprop", "-id", id_, "WM_STATE"});
  // xprop spreads WM_STATE over several lines, so the whole answer is searched instead of using
  // PropertyValue. An unset state gives "".
  for (const char* name : {"Normal", "Iconic", "Withdrawn"})
    if (state.find(std::string("window state: ") + name) != std::string::npos) return name;
  return "";
}

std::vector<std::string> XWindow::NetWmState() const {
  std::vector<std::string> atoms;
  std::istringstream in(PropertyValue(session_->Tool({"xprop", "-id", id_, "_NET_WM_STATE"})));
  // std::ws removes the space after each comma; an unset property ends the loop before any atom is
  // added.
  for (std::string atom; std::getline(in >> std::ws, atom, ',');) atoms.push_back(atom);
  return atoms;
}

TextProperty XWindow::Text(const std::string& property) const {
  const std::string line = session_->Tool({"xprop", "-id", id_, property});
  const std::string value = PropertyValue(line);
  const std::size_t open = line.find('(');
  const std::size_t close = line.find(')');
  // WM_NAME(UTF8_STRING) = "Notes" gives UTF8_STRING and Notes. The size check rejects a lone
  // quote, which would pass as both first and last character. An unset or unquoted value returns
  // an empty TextProperty.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"' ||
      open == std::string::npos || close == std::string::npos || close < open)
    return {};
  return TextProperty{line.substr(open + 1, close - open - 1), value.substr(1, value.size() - 2)};
}

void XWindow::Activate() const { session_->Tool({"xdotool", "windowactivate", "--sync", id_}); }

// No window id is passed, so the keys go to whichever window has the focus; call Activate first.
void XWindow::Key(const std::string& keys) const { session_->Tool({"xdotool", "key", keys}); }

std::string XWindow::Describe() const {
  std::string description = "window " + id_;
  // The first line of a tool's answer that holds `marker`.
  const auto add = [&](const std::vector<std::string>& argv, const std::string& marker) {
    std::string found = "-";
    // RunTool keeps a failing tool from throwing while an error message is being put together; its
    // entry stays "-". An empty marker matches the first line.
    for (const std::string& line : Lines(RunTool(argv, session_->Environment()).out))
      if (line.find(marker) != std::string::npos) {
        found = line;
        break;
      }
    description += "; " + argv[1] + ": " + found;
  };
  add({"xdotool", "getactivewindow"}, "");
  add({"xdotool", "getwindowfocus"}, "");
  add({"xprop", "-id", id_, "WM_STATE"}, "window state");
  add({"xwininfo", "-id", id_}, "Map State");
  return description;
}

// Activate returns once the window is active, so Alt+F4 reaches this window and not another.
// Describe runs only after the wait has failed, to show where the focus was.
ExitStatus CloseWithAltF4(const XWindow& window, ChildProcess& program) {
  window.Activate();
  window.Key("alt+F4");
  if (const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20)))
    return *status;
  throw std::runtime_error("the program was still running 20 s after Alt+F4 (" + window.Describe() +
                           ")");
}

}  // namespace e2e
