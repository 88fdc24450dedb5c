// Exact whole-raster comparison for tests: on a mismatch it names the first few differing
// positions with both colours, so an off-by-one at an edge shows where it is.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "smoothing/raster.h"

namespace smoothing {

inline ::testing::AssertionResult RastersEqual(const Raster& expected, const Raster& actual) {
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    return ::testing::AssertionFailure()
           << "size " << actual.Width() << " x " << actual.Height() << ", expected "
           << expected.Width() << " x " << expected.Height();
  }
  constexpr int kShown = 5;
  int mismatches = 0;
  std::string shown;
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      if (expected.Pixel(x, y) == actual.Pixel(x, y)) continue;
      if (++mismatches > kShown) continue;
      char line[80];
      std::snprintf(line, sizeof line, "\n  (%d, %d): 0x%08X, expected 0x%08X", x, y,
                    actual.Pixel(x, y), expected.Pixel(x, y));
      shown += line;
    }
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << mismatches << " of " << expected.Width() * expected.Height() << " pixels differ"
         << shown << (mismatches > kShown ? "\n  ..." : "");
}

}  // namespace smoothing
