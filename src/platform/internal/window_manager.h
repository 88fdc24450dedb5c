// What the window manager, if any, does to our top-level windows, asked before they are mapped,
// and what it is told about them. Everything here answers and does nothing when there is no
// window manager or no X11 display.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/form.h"

bool WindowManagerRunning();

// The frame the window manager puts around a normal top-level window, asked for a window of our own
// that is never mapped, so that ours can be made with the right client geometry from the start.
FrameExtents RequestFrameExtents();

// Names the window where it is shown iconified and on its taskbar button (WM_ICON_NAME and
// _NET_WM_ICON_NAME), which would otherwise take its title. `window` is the native window's id.
void SetIconName(std::uintptr_t window, std::string_view name);
