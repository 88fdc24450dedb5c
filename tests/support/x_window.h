// One top-level window of a program under test, found by its process and title, and what the
// window manager and the X server say about it. Input goes through xdotool's XTEST keys, the way
// a user's keyboard reaches the focused window.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/screen.h"
#include "support/x_session.h"

namespace e2e {

// A text property as xprop reads it, such as WM_ICON_NAME(STRING) = "smoothing"; both empty
// when the window has no such property.
struct TextProperty {
  std::string type;
  std::string value;
};

struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

class XWindow {
 public:
  // Waits until process `pid` maps a window titled exactly `title`; throws when none shows.
  static XWindow Find(const XSession& session, pid_t pid, const std::string& title);
  // Waits until a window of class `window_class` is mapped, for programs that name no process.
  static XWindow FindByClass(const XSession& session, const std::string& window_class);
  // Waits until exactly one window titled `title` exists, mapped or, without `only_visible`, not:
  // for a program started through another, such as one Wine starts in a process of its own.
  static XWindow FindByTitle(const XSession& session, const std::string& title, bool only_visible);
  // Every window of `pid` titled `title`, mapped or not, now.
  static std::vector<std::string> Ids(const XSession& session, pid_t pid, const std::string& title,
                                      bool only_visible);

  const std::string& Id() const { return id_; }
  std::string Title() const;
  // The client area, in root coordinates.
  Rect Client() const;
  FrameExtents Frame() const;
  // Frame included, as the X server has it: the outermost window around ours, borders and all,
  // which is what the user sees as the window.
  Rect Outer() const;
  // ICCCM WM_STATE: "Normal", "Iconic" or "Withdrawn".
  std::string WmState() const;
  // Mapped, and so are the windows around it: what the user can see.
  bool Viewable() const;
  // _NET_WM_STATE atoms, such as "_NET_WM_STATE_HIDDEN".
  std::vector<std::string> NetWmState() const;
  TextProperty Text(const std::string& property) const;

  void Activate() const;
  // Asks the program to close the window as a window manager's close button does
  // (WM_DELETE_WINDOW).
  void Close() const;
  // Presses and releases `keys` (xdotool's names: "space", "Return", "alt+F4") on the focus.
  void Key(const std::string& keys) const;
  // Where the keyboard is and what the window manager says of this window, for failure reports.
  std::string Describe() const;

 private:
  XWindow(const XSession& session, std::string id) : session_(&session), id_(std::move(id)) {}
  // Waits until xdotool's `search` finds exactly one window; `what` names them in the failure.
  static XWindow FindOne(const XSession& session, const std::vector<std::string>& search,
                         const std::string& what);

  const XSession* session_;
  std::string id_;
};

// Activates the window and presses Alt+F4, as a user closes it; the program's exit status once it
// has ended. Throws, with the window described, when it is still running after 20 s.
ExitStatus CloseWithAltF4(const XWindow& window, ChildProcess& program);

}  // namespace e2e
