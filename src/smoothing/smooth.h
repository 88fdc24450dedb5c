// The smoothing: result pixel (x, y) becomes the gray of the mean red level of the 5 x 5 source
// block u = x-1 .. x+3, v = y-1 .. y+3, a source position outside the source counting 255 (the red
// level of CLR_INVALID), the sum divided by 25 rounding down. The result keeps its own size; only
// the source's red levels are read.
#pragma once

#include <cstdint>

#include "smoothing/raster.h"

namespace smoothing {

inline constexpr int kWindowBefore = 1;
inline constexpr int kWindowAfter = 3;
inline constexpr int kWindowSide = kWindowBefore + 1 + kWindowAfter;
inline constexpr int kWindowArea = kWindowSide * kWindowSide;
inline constexpr std::uint8_t kOutsideLevel = RedLevel(CLR_INVALID);
inline constexpr int kLargestSum = kWindowArea * 255;

// sum / 25 rounding down, exact for 0 .. kLargestSum. The high half of a 16-bit product and a
// shift, and 16 bits out, because that is what vectorises in 16-bit lanes.
constexpr std::uint16_t LevelFromSum(std::uint16_t sum) {
  return static_cast<std::uint16_t>(
      static_cast<std::uint16_t>((std::uint32_t{sum} * 5243u) >> 16) >> 1);
}

// One Pixel() per sample and one SetPixel() per result pixel, x outer, y inner: the oracle.
void ReferenceSmooth(const Raster& source, Raster& result);

// Whole-picture separable running sums; equal to ReferenceSmooth() for every size. Tells the
// result's observer once, at the end.
void Smooth(const Raster& source, Raster& result);

}  // namespace smoothing
