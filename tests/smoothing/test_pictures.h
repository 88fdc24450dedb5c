// Pictures the tests start from: seeded random ones, and the built-in ones read from the source
// tree.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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

inline std::vector<std::uint8_t> AssetBytes(const std::string& name) {
  std::ifstream in(std::string(SMOOTHING_ASSETS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace smoothing
