// The program's window as a screenshot shows it: where its content lies, which part of each
// picture the view shows, and whether the screen shows it exactly. Shared by the tests of every
// desktop, which differ only in how they find the client area.
#pragma once

#include <string>

#include "smoothing/raster.h"
#include "support/screen.h"

namespace e2e {

// The stored layout, in content coordinates.
constexpr int kPictureTop = 8;
constexpr int kImage1Left = 8;
constexpr int kImage2Left = 520;
constexpr int kContentRight = 1020;
constexpr int kContentBottom = 537;
constexpr Rect kButton{424, 504, 129, 33};
constexpr smoothing::Colour kTeal = smoothing::Rgb(0, 128, 128);

// Where the window's content lies on the screen: the client area, the part of it the scroll bars
// leave (the viewport) and how far the content is scrolled.
struct View {
  Rect client;
  int viewport_width = 0;
  int viewport_height = 0;
  int scroll_x = 0;
  int scroll_y = 0;
};

// The part of a picture at content (left, kPictureTop) that the view shows, and where.
struct Visible {
  Rect area;
  int screen_x = 0;
  int screen_y = 0;
};

Visible VisiblePart(const View& view, int left, const smoothing::Raster& picture);

// Empty when the screen shows the visible part of the picture exactly, else what differs.
std::string ShownDifferently(const smoothing::Raster& screen, const View& view, int left,
                             const smoothing::Raster& picture);

// The opening view at the stored size as one screenshot shows it: the viewport ends where the
// teal result picture does, at the vertical scroll bar, and the horizontal bar is as thick as
// the vertical one.
View OpeningView(const smoothing::Raster& screen, const Rect& client);

}  // namespace e2e
