// Exact whole-raster comparison as a GoogleTest assertion: on a mismatch it names the sizes, or
// the first few differing positions with both colours.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "smoothing/raster.h"
#include "support/mismatches.h"

namespace smoothing {

inline ::testing::AssertionResult RastersEqual(const Raster& expected, const Raster& actual) {
  const std::string mismatches = Mismatches(actual, expected);
  if (mismatches.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatches;
}

}  // namespace smoothing
