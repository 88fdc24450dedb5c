// A Wayland desktop for one test: weston on an X session of its own through its x11 backend, so
// that X's input tools reach it, with its own runtime folder and socket, and with XWayland when
// asked. Its output is read from the X server's screen, exact, and input goes to weston's window:
// keys to whatever weston gives the keyboard, clicks to a point of its output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "smoothing/raster.h"
#include "support/child_process.h"
#include "support/screen.h"
#include "support/x_session.h"
#include "support/x_window.h"

namespace e2e {

class WestonSession {
 public:
  // The desktop's plain colour; a window's drop shadow only darkens it.
  static constexpr smoothing::Colour kBackground = smoothing::Rgb(0x20, 0x40, 0x60);

  // Returns once weston shows its empty desktop (and, with `xwayland`, listens for X clients).
  explicit WestonSession(bool xwayland, ScreenSize output = {1024, 768});
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;
  ~WestonSession();

  // For Wayland clients: this compositor's socket, Qt's Wayland platform, no X display.
  const std::vector<std::string>& WaylandEnvironment() const { return wayland_environment_; }
  // For X clients of its XWayland server, on Qt's X11 platform.
  const std::vector<std::string>& XWaylandEnvironment() const { return xwayland_environment_; }
  ScreenSize Output() const { return output_; }
  // What weston's output shows now, its top-left pixel at (0, 0).
  smoothing::Raster Screenshot() const;
  void Key(const std::string& keys) const;
  // A left click at a point of the output.
  void Click(int x, int y) const;
  // The same in its three steps, for a caller that waits on the client between them.
  void PointAt(int x, int y) const;
  void Press() const;
  void Release() const;
  // A file in the session's own folder, removed with it.
  std::filesystem::path File(const std::string& name) const { return folder_ / name; }
  // What weston and the X session have printed, for a failing test to show.
  std::string Logs() const;

 private:
  ScreenSize output_;
  XSession x_;
  std::filesystem::path folder_;
  std::optional<ChildProcess> weston_;
  std::optional<XWindow> output_window_;
  std::vector<std::string> wayland_environment_;
  std::vector<std::string> xwayland_environment_;
};

// A window on weston's output, found from one pixel of it: the rectangle of everything connected
// to that pixel that is neither the desktop nor a shadow on it.
Rect WindowAround(const smoothing::Raster& output, int x, int y);

}  // namespace e2e
