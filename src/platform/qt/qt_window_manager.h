// What the window manager, if any, does to our top-level windows, asked before they are mapped,
// and what it is told about them. Everything here answers and does nothing when there is no
// window manager or no X11 display. Only the Qt backend's files see it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class QWidget;
struct xcb_connection_t;

// The frame the window manager draws around a window, in the order _NET_FRAME_EXTENTS gives it.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// The window manager, asked once, when the first answer is wanted: every later question about the
// window is answered from what was learnt then, without a round trip.
class WindowManagerQuestion {
 public:
  WindowManagerQuestion();
  WindowManagerQuestion(const WindowManagerQuestion&) = delete;
  WindowManagerQuestion& operator=(const WindowManagerQuestion&) = delete;

  // Whether a window manager announces itself.
  bool Running();

  // The frame the window manager puts around a normal top-level window, asked for a window of our
  // own that is never mapped, so that ours can be made with the right client geometry from the
  // start. A window manager that answers late, or never, gets no more than a few milliseconds: the
  // frame is then empty, and WatchFrame tells the real one when it comes.
  FrameExtents Frame();

  // Calls `changed` with the frame around `window`, a top-level with its native window made, each
  // time the window manager says it changed: through _NET_FRAME_EXTENTS on the window, before or
  // after mapping, or, where no EWMH window manager runs, from the frame it reparents the window
  // into. The watch ends with the window.
  void WatchFrame(QWidget* window, std::function<void(FrameExtents)> changed);

  // Names the window where it is shown iconified and on its taskbar button (WM_ICON_NAME and
  // _NET_WM_ICON_NAME), which would otherwise take its title. `window` is the native window's id.
  void SetIconName(std::uintptr_t window, std::string_view name);

  struct Answers {
    bool running = false;
    FrameExtents frame;
    std::uint32_t frameExtents = 0;  // the names' atoms
    std::uint32_t iconName = 0;
    std::uint32_t utf8String = 0;
  };

 private:
  const Answers& Answered();

  xcb_connection_t* connection_;
  std::optional<Answers> answers_;
};
