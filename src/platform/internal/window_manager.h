// What the window manager, if any, does to our top-level windows, asked before they are mapped,
// and what it is told about them. Everything here answers and does nothing when there is no
// window manager or no X11 display.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class QWidget;

#include "platform/form.h"

bool WindowManagerRunning();

// The frame the window manager puts around a normal top-level window, asked for a window of our own
// that is never mapped, so that ours can be made with the right client geometry from the start. A
// window manager that answers late, or never, gets no more than a few milliseconds: the frame is
// then empty, and WatchFrameExtents tells the real one when it comes.
FrameExtents RequestFrameExtents();

// Calls `changed` with the frame around `window`, a top-level with its native window made, each
// time the window manager says it changed: through _NET_FRAME_EXTENTS on the window, before or
// after mapping, or, where no EWMH window manager runs, from the frame it reparents the window
// into. The watch ends with the window.
void WatchFrameExtents(QWidget* window, std::function<void(FrameExtents)> changed);

// Names the window where it is shown iconified and on its taskbar button (WM_ICON_NAME and
// _NET_WM_ICON_NAME), which would otherwise take its title. `window` is the native window's id.
void SetIconName(std::uintptr_t window, std::string_view name);
