// Exact comparison of rasters, without a test framework: the first few differing positions with
// both colours, so that an off-by-one at an edge shows where it is. For the screen as much as for
// a raster in memory.
#pragma once

#include <ostream>
#include <string>

#include "smoothing/raster.h"

namespace smoothing {

// A part of a picture: its top-left pixel and its size.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << rect.width << "x" << rect.height << " at (" << rect.x << ", " << rect.y << ")";
  }
};

// Compares `area` of `expected` with `actual`, the area's top-left pixel at (at_x, at_y) of
// `actual`. Empty when every pixel is equal; otherwise how many differ and the first few, by their
// place in `actual` (and in `expected` when that is another).
std::string Mismatches(const Raster& actual, int at_x, int at_y, const Raster& expected, Rect area);

// The whole rasters: their sizes, then every pixel.
std::string Mismatches(const Raster& actual, const Raster& expected);

}  // namespace smoothing
