// What a benchmark on a private X session reads and sends through its own connection to the
// server: a row of the screen, one pixel, the root window's map events and XTEST's Space. Shared
// by the window benchmarks of both builds (bench/gui/, bench/win32/).
#pragma once

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "smoothing/colour.h"

namespace bench {

using smoothing::Colour;

// A row of pixels the screen shows once a window has painted.
struct Strip {
  int x = 0;
  int y = 0;
  std::vector<Colour> colours;
};

// A pixel of the result view, and the colour it has until the first smoothing shows.
struct Probe {
  int x = 0;
  int y = 0;
  Colour before = 0;
};

// This process's own connection to the session's server: screen reads, the root window's map
// events and XTEST keys.
class ServerConnection {
 public:
  explicit ServerConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot open display " + display);
    int event, error, major, minor;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
      throw std::runtime_error("the X server has no XTEST");
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    space_ = XKeysymToKeycode(display_, XK_space);
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;
  ~ServerConnection() { XCloseDisplay(display_); }

  bool Shows(const Strip& strip) const {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), strip.x, strip.y,
                              static_cast<unsigned>(strip.colours.size()), 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool same = true;
    for (int i = 0; same && i < static_cast<int>(strip.colours.size()); ++i)
      same = ColourOf(XGetPixel(image, i, 0)) == strip.colours[i];
    XDestroyImage(image);
    return same;
  }

  std::optional<Colour> Pixel(int x, int y) const {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const Colour colour = ColourOf(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return colour;
  }

  // Whether a managed top-level window was mapped since the last call.
  bool WindowMapped() {
    bool mapped = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) mapped = true;
    }
    return mapped;
  }

  // Until an event arrives or `bound` passes.
  void WaitForEvent(std::chrono::milliseconds bound) const {
    if (XQLength(display_) > 0) return;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(bound.count()));
  }

  Window FocusedWindow() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

  void PressSpace() const {
    XTestFakeKeyEvent(display_, space_, True, CurrentTime);
    XTestFakeKeyEvent(display_, space_, False, CurrentTime);
    XFlush(display_);
  }

 private:
  static Colour ColourOf(unsigned long pixel) {
    return smoothing::Rgb(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
  }

  Display* display_;
  KeyCode space_ = 0;
};

}  // namespace bench
