// The smoothing done literally as the program was first written for Windows, 25 GetPixel calls on
// the source bitmap's memory device context for each result pixel and one SetPixel on the
// result's, against the fast pass the program runs: bit for bit the same, on the built-in
// photograph and on random pictures whose every component differs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_smoothing.h"
#include "smoothing/smooth.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"

namespace {

using smoothing::GdiSmoothed;
using smoothing::Raster;

struct Case {
  std::string name;
  Raster source;
  int width;
  int height;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GdiSmoothingTest : public ::testing::TestWithParam<Case> {};

TEST_P(GdiSmoothingTest, FastPassIsTheLiteralGetPixelOneBitForBit) {
  const Case& c = GetParam();
  Raster fast(c.width, c.height, smoothing::Rgb(0, 128, 128));
  smoothing::Smooth(c.source, fast);
  EXPECT_TRUE(smoothing::RastersEqual(GdiSmoothed(c.source, c.width, c.height), fast));
}

INSTANTIATE_TEST_SUITE_P(
    , GdiSmoothingTest,
    ::testing::Values(Case{"BuiltInPhotograph", smoothing::AssetPicture("source.bmp"), 500, 375},
                      Case{"RandomSameSize", smoothing::RandomPicture(37, 23, 19), 37, 23},
                      Case{"RandomIntoLarger", smoothing::RandomPicture(9, 7, 20), 14, 11},
                      Case{"RandomIntoSmaller", smoothing::RandomPicture(20, 20, 21), 5, 6}),
    [](const auto& info) { return info.param.name; });

}  // namespace
