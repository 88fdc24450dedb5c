// What the window manager, if any, does to our top-level windows, asked before they are mapped.
// Everything here answers "nothing" when there is no window manager or no X11 display.
#pragma once

#include <cstdint>

// In the order _NET_FRAME_EXTENTS gives them.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

bool WindowManagerRunning();

// The frame the window manager puts around a normal top-level window, asked for a window of our own
// that is never mapped, so that ours can be made with the right client geometry from the start.
FrameExtents RequestFrameExtents();
