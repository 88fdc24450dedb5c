// What the window manager, if any, does to our top-level windows, asked before they are mapped,
// and what it is told about them. Everything here answers and does nothing when there is no
// window manager or no X11 display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

class QWidget;
struct xcb_connection_t;

#include "platform/form.h"

bool WindowManagerRunning();

// The frame the window manager puts around a normal top-level window, asked for a window of our own
// that is never mapped, so that ours can be made with the right client geometry from the start.
// The question is asked on a thread of its own from the moment this is made, while the program
// goes on reading its forms; the X server and the window manager are slowest just then. A window
// manager that answers late, or never, gets no more than a few milliseconds: the frame is then
// empty, and WatchFrameExtents tells the real one when it comes.
class FrameExtentsQuestion {
 public:
  FrameExtentsQuestion();
  FrameExtentsQuestion(const FrameExtentsQuestion&) = delete;
  FrameExtentsQuestion& operator=(const FrameExtentsQuestion&) = delete;
  ~FrameExtentsQuestion();

  // Waits for the answer the first time; where no thread could be had, asks now.
  FrameExtents Answer();

 private:
  xcb_connection_t* connection_;
  std::thread thread_;
  std::optional<FrameExtents> answer_;
};

// Calls `changed` with the frame around `window`, a top-level with its native window made, each
// time the window manager says it changed: through _NET_FRAME_EXTENTS on the window, before or
// after mapping, or, where no EWMH window manager runs, from the frame it reparents the window
// into. The watch ends with the window.
void WatchFrameExtents(QWidget* window, std::function<void(FrameExtents)> changed);

// Names the window where it is shown iconified and on its taskbar button (WM_ICON_NAME and
// _NET_WM_ICON_NAME), which would otherwise take its title. `window` is the native window's id.
void SetIconName(std::uintptr_t window, std::string_view name);
