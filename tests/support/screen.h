// What a test sees on its X screen: the whole root window as a raster (taken with ImageMagick's
// import, which reads the screen's own pixels, exact even where windows overlap), and a
// pixel-exact comparison of a picture against a place on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "smoothing/raster.h"
#include "support/x_session.h"

namespace e2e {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A binary PPM (P6, maxval 255) as a raster; throws std::runtime_error for anything else.
smoothing::Raster DecodePpm(std::span<const std::uint8_t> file);

smoothing::Raster Screenshot(const XSession& session);

// Compares `area` of `picture` with the screen, the area's top-left pixel at (screen_x, screen_y).
// Empty when every pixel is equal; otherwise the first few mismatches, with both colours.
std::string Mismatches(const smoothing::Raster& screen, int screen_x, int screen_y,
                       const smoothing::Raster& picture, Rect area);

}  // namespace e2e
