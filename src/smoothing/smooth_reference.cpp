/*
 * Computes each result pixel straight from its 25 source samples, leaving positions outside the
 * source to Pixel().
 */
#include <cassert>

#include "smoothing/smooth.h"

namespace smoothing {

void ReferenceSmooth(const Raster& source, Raster& result) {
  assert(&source != &result);
  for (int x = 0; x < result.Width(); ++x) {
    for (int y = 0; y < result.Height(); ++y) {
      int sum = 0;
      for (int u = x - kWindowBefore; u <= x + kWindowAfter; ++u) {
        for (int v = y - kWindowBefore; v <= y + kWindowAfter; ++v) {
          sum += RedLevel(source.Pixel(u, v));
        }
      }
      // The sum is at most 25 * 255 = 6375, so the quotient fits the cast.
      result.SetPixel(x, y, Gray(static_cast<std::uint8_t>(sum / kWindowArea)));
    }
  }
}

}  // namespace smoothing
