// What the window manager, if any, does to our top-level windows, asked before they are mapped.
// Everything here answers "nothing" when there is no window manager or no X11 display.
#pragma once

#include "platform/form.h"

bool WindowManagerRunning();

// The frame the window manager puts around a normal top-level window, asked for a window of our own
// that is never mapped, so that ours can be made with the right client geometry from the start.
FrameExtents RequestFrameExtents();
