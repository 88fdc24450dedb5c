// Pictures the tests and benchmarks start from: seeded random ones, and the built-in ones read from
// the source tree's assets/.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "smoothing/raster.h"

namespace smoothing {

// Every colour component random, so that a pass reading green or blue shows.
inline Raster RandomPicture(int width, int height, std::uint32_t seed) {
  Raster picture(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, random() & 0xFFFFFF);
  }
  return picture;
}

// The bytes of the file `name` in assets/; throws std::runtime_error when it cannot be read.
std::vector<std::uint8_t> ReadAsset(std::string_view name);

// The BMP file `name` in assets/, decoded.
Raster AssetPicture(std::string_view name);

}  // namespace smoothing
