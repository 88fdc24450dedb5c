/*
 * Holds two smoothing passes, a reference and a fast one, to the same behaviour and then to each
 * other. Most tests go through Smoothed, which runs one pass into a fresh raster preset to a
 * colour that is not gray. Fixed expectations cover the edges, the spread of one pixel, the
 * rounding and the use of red alone. The fast pass is then compared with the reference on random
 * pictures of many sizes, on empty results and on the built-in source. How often each pass
 * notifies an observer is the one intended difference.
 */
#include "smoothing/smooth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "counting_observer.h"
#include "raster_compare.h"
#include "smoothing/stored_picture.h"
#include "test_pictures.h"

namespace smoothing {
namespace {

using SmoothFunction = void (*)(const Raster&, Raster&);

struct Pass {
  std::string name;
  SmoothFunction smooth;
};

void PrintTo(const Pass& pass, std::ostream* out) { *out << pass.name; }

const Pass kReference{"Reference", ReferenceSmooth};
const Pass kFast{"Fast", Smooth};

// A sentinel no smoothing writes: it is not gray.
constexpr Colour kSentinel = Rgb(1, 2, 3);

// The result's sides are chosen apart from the source's, because a pass must also cope with sizes
// that differ. A pixel that a pass skipped would keep the sentinel and fail a check for gray.
Raster Smoothed(const Pass& pass, const Raster& source, int width = 500, int height = 375) {
  Raster result(width, height, kSentinel);
  pass.smooth(source, result);
  return result;
}

// Every sum is tried, so LevelFromSum may compute the quotient in any way that agrees with integer
// division up to kLargestSum. The assertion stops at the first wrong sum instead of reporting
// thousands.
TEST(LevelFromSumTest, IsTheSumDividedBy25RoundingDownForEverySum) {
  for (int sum = 0; sum <= kLargestSum; ++sum) {
    ASSERT_EQ(LevelFromSum(static_cast<std::uint16_t>(sum)), sum / 25) << sum;
  }
}

// The smoothing's behaviour, held by both passes.
class SmoothTest : public ::testing::TestWithParam<Pass> {};

struct EdgeValue {
  std::string name;
  int level;
  int x;
  int y;
  int expected;
};

// Uniform sources, one per level, smoothed once per pass for all the rows that use them.
class UniformEdgeTest : public ::testing::TestWithParam<std::tuple<Pass, EdgeValue>> {
 protected:
  // The cache is keyed by pass name and level, so two passes must not share a name. The 36 tests
  // use four levels and two passes, hence eight smoothings when they run in one process. A
  // std::map does not move its elements, so a returned reference stays valid while later results
  // are added.
  static const Raster& Result(const Pass& pass, int level) {
    static std::map<std::pair<std::string, int>, Raster> results;
    // try_emplace makes an empty Raster only when the key is new, and that raster is then replaced
    // by the real result.
    auto [it, added] = results.try_emplace({pass.name, level});
    if (added) it->second = Smoothed(pass, Raster(500, 375, Gray(level)));
    return it->second;
  }
};

TEST_P(UniformEdgeTest, GivesTheLevelOfTheWindowsOutsideShare) {
  const auto& [pass, edge] = GetParam();
  EXPECT_EQ(Result(pass, edge.level).Pixel(edge.x, edge.y), Gray(edge.expected));
}

// The expected level when `inside` of the 25 samples lie in the source and the rest count as 255.
// Mix(16, 100) is (1600 + 2295) / 25 = 155, rounded down from 155.8.
constexpr int Mix(int inside, int level) { return (inside * level + (25 - inside) * 255) / 25; }

// The window of result (x, y) covers x - 1 to x + 3 and y - 1 to y + 3, so it reaches further
// right and down than left and up. At (0, 0) 4 x 4 samples are inside, and black gives 9 * 255 /
// 25 = 91. At (499, 374) only 2 x 2 are inside, which gives 21 * 255 / 25 = 214. The black rows
// have their numbers written out, so they do not depend on Mix.
INSTANTIATE_TEST_SUITE_P(
    Positions, UniformEdgeTest,
    ::testing::Combine(
        ::testing::Values(kReference, kFast),
        ::testing::Values(
            EdgeValue{"Black_TopLeft", 0, 0, 0, 91}, EdgeValue{"Black_LeftEdge", 0, 0, 100, 51},
            EdgeValue{"Black_RightEdge", 0, 499, 100, 153},
            EdgeValue{"Black_BottomRight", 0, 499, 374, 214},
            EdgeValue{"Black_FirstInner", 0, 1, 1, 0}, EdgeValue{"Black_LastInner", 0, 496, 371, 0},
            EdgeValue{"Black_Column497", 0, 497, 200, 51},
            EdgeValue{"Black_Row372", 0, 200, 372, 51}, EdgeValue{"Black_Row373", 0, 200, 373, 102},
            EdgeValue{"Gray100_TopLeft", 100, 0, 0, Mix(16, 100)},
            EdgeValue{"Gray100_LeftEdge", 100, 0, 100, Mix(20, 100)},
            EdgeValue{"Gray100_RightEdge", 100, 499, 100, Mix(10, 100)},
            EdgeValue{"Gray100_BottomRight", 100, 499, 374, Mix(4, 100)},
            EdgeValue{"Gray100_Inner", 100, 250, 200, 100},
            EdgeValue{"Gray254_TopLeft", 254, 0, 0, Mix(16, 254)},
            EdgeValue{"Gray254_BottomRight", 254, 499, 374, Mix(4, 254)},
            EdgeValue{"Gray254_Inner", 254, 250, 200, 254},
            EdgeValue{"White_BottomRight", 255, 499, 374, 255})),
    [](const auto& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

TEST_P(SmoothTest, SingleBrightPixelSpreadsOverTheWindowsThatSeeIt) {
  Raster source(500, 375, Gray(0));
  source.SetPixel(200, 100, Gray(255));
  const Raster result = Smoothed(GetParam(), source);
  // The loops stay where the whole window is inside the source, so no outside white mixes in.
  for (int y = 1; y <= 371; ++y) {
    for (int x = 1; x <= 496; ++x) {
      // The window reaches one back and three ahead, so source column 200 is seen from result
      // columns 197 to 201, and row 100 from rows 97 to 101. One sample of 255 among 24 zeros
      // gives 255 / 25 = 10.
      const bool sees = x >= 197 && x <= 201 && y >= 97 && y <= 101;
      ASSERT_EQ(result.Pixel(x, y), Gray(sees ? 10 : 0)) << x << ", " << y;
    }
  }
}

// Cyan has full green and blue but no red and must come out black. The red picture comes out gray,
// so the red level is written to all three components.
TEST_P(SmoothTest, OnlyRedCounts) {
  const Raster cyan = Smoothed(GetParam(), Raster(500, 375, Rgb(0, 255, 255)));
  const Raster red = Smoothed(GetParam(), Raster(500, 375, Rgb(200, 0, 0)));
  EXPECT_EQ(cyan.Pixel(250, 200), Gray(0));
  EXPECT_EQ(red.Pixel(250, 200), Gray(200));
}

struct RoundingCase {
  std::string name;
  int fill;   // the level of all 25 samples of result (1, 1) but one
  int other;  // the level of that one sample
  int expected;
};

class RoundingTest : public ::testing::TestWithParam<std::tuple<Pass, RoundingCase>> {};

TEST_P(RoundingTest, DividesTheSumRoundingDown) {
  const auto& [pass, rounding] = GetParam();
  // In a 9 x 9 source the window of result (1, 1) is columns and rows 0 to 4, wholly inside, with
  // (2, 2) at its centre. The sum is therefore 24 * fill + other: 24 * 255 + 254 = 6374 gives 254,
  // and one more gives 255.
  Raster source(9, 9, Gray(rounding.fill));
  source.SetPixel(2, 2, Gray(rounding.other));
  EXPECT_EQ(Smoothed(pass, source, 9, 9).Pixel(1, 1), Gray(rounding.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sums, RoundingTest,
    ::testing::Combine(::testing::Values(kReference, kFast),
                       ::testing::Values(RoundingCase{"Sum6374", 255, 254, 254},
                                         RoundingCase{"Sum6375", 255, 255, 255},
                                         RoundingCase{"Sum24", 1, 0, 0},
                                         RoundingCase{"Sum25", 1, 1, 1},
                                         RoundingCase{"Sum49", 2, 1, 1})),
    [](const auto& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

TEST_P(SmoothTest, LeavesTheSourceAloneAndRepeatsItself) {
  const Raster source = RandomPicture(37, 23, 3);
  const Raster original = source;
  const Raster first = Smoothed(GetParam(), source, 37, 23);
  // This target starts with another colour than the sentinel, so equal results also show that
  // nothing of the target's old content survives.
  Raster second(37, 23, Rgb(9, 8, 7));
  GetParam().smooth(source, second);
  EXPECT_TRUE(RastersEqual(original, source));
  EXPECT_TRUE(RastersEqual(first, second));
}

INSTANTIATE_TEST_SUITE_P(Passes, SmoothTest, ::testing::Values(kReference, kFast),
                         [](const auto& info) { return info.param.name; });

// Both passes write 24 pixels here. The reference notifies for each of them, while the fast pass
// notifies once for the whole picture.
TEST(SmoothObserverTest, ReferenceTellsPerPixelAndFastPassOnce) {
  const Raster source = RandomPicture(6, 4, 1);
  CountingObserver reference_observer;
  Raster reference(6, 4);
  reference.SetObserver(&reference_observer);
  ReferenceSmooth(source, reference);
  CountingObserver fast_observer;
  Raster fast(6, 4);
  fast.SetObserver(&fast_observer);
  Smooth(source, fast);
  EXPECT_EQ(reference_observer.changes, 6 * 4);
  EXPECT_EQ(fast_observer.changes, 1);
}

// The fast pass is right only where it equals the reference, pixel for pixel.
struct Sizes {
  int source_width;
  int source_height;
  int result_width;
  int result_height;
};

void PrintTo(const Sizes& s, std::ostream* out) {
  *out << s.source_width << " x " << s.source_height << " into " << s.result_width << " x "
       << s.result_height;
}

// The result size is added only where it differs from the source, as in 17x3 and 3x4_into_9x7,
// which keeps the test names unique within each suite.
std::string SizesName(const ::testing::TestParamInfo<Sizes>& info) {
  const Sizes& s = info.param;
  std::string name = std::to_string(s.source_width) + "x" + std::to_string(s.source_height);
  if (s.result_width != s.source_width || s.result_height != s.source_height) {
    name += "_into_" + std::to_string(s.result_width) + "x" + std::to_string(s.result_height);
  }
  return name;
}

class FastEqualsReferenceTest : public ::testing::TestWithParam<Sizes> {};

TEST_P(FastEqualsReferenceTest, OnSeededRandomPictures) {
  const Sizes& s = GetParam();
  // The seed comes from the sides, so a failing size gets the same picture on each run, while 17 x
  // 3 (seed 17003) and 3 x 17 (seed 3017) get different seeds.
  const Raster source =
      RandomPicture(s.source_width, s.source_height,
                    static_cast<std::uint32_t>(s.source_width * 1000 + s.source_height));
  EXPECT_TRUE(RastersEqual(Smoothed(kReference, source, s.result_width, s.result_height),
                           Smoothed(kFast, source, s.result_width, s.result_height)));
}

// Sides 1 to 9 lie on both sides of the five-sample window: below 5 no window fits inside the
// source, at 5 exactly one position fits, and above that there are several. The longer sizes add
// thin strips and the full picture.
std::vector<Sizes> SweptSizes() {
  std::vector<Sizes> sizes;
  for (int width = 1; width <= 9; ++width) {
    for (int height = 1; height <= 9; ++height) sizes.push_back({width, height, width, height});
  }
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{
           {17, 3}, {3, 17}, {31, 1}, {1, 31}, {64, 65}, {127, 10}, {500, 375}}) {
    sizes.push_back({width, height, width, height});
  }
  return sizes;
}

INSTANTIATE_TEST_SUITE_P(SameSize, FastEqualsReferenceTest, ::testing::ValuesIn(SweptSizes()),
                         SizesName);

// Results larger than the source have windows that lie wholly outside it, and a source with a zero
// side has no inside samples at all. Smaller results must stop at their own sides, not at the
// source's.
INSTANTIATE_TEST_SUITE_P(OtherSize, FastEqualsReferenceTest,
                         ::testing::Values(Sizes{3, 4, 9, 7}, Sizes{20, 20, 5, 6},
                                           Sizes{7, 1, 1, 7}, Sizes{0, 0, 4, 4}, Sizes{8, 0, 8, 3},
                                           Sizes{500, 375, 498, 380}, Sizes{6, 6, 2, 2}),
                         SizesName);

// There is no pixel to compare here; the point is that both passes get through a zero width or
// height without failing.
TEST(FastEqualsReferenceTest, OnEmptyResults) {
  const Raster source = RandomPicture(5, 5, 2);
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{4, 0}}) {
    EXPECT_TRUE(RastersEqual(Smoothed(kReference, source, width, height),
                             Smoothed(kFast, source, width, height)));
  }
}

TEST(FastEqualsReferenceTest, OnTheBuiltInSource) {
  const std::vector<std::uint8_t> bmp = AssetBytes("source.bmp");
  ASSERT_FALSE(bmp.empty());
  const Raster source = DecodeBmp(bmp);
  const Raster reference = Smoothed(kReference, source);
  EXPECT_TRUE(RastersEqual(reference, Smoothed(kFast, source)));
  // Without this check, two passes that both merely copied the source would pass the comparison
  // above.
  EXPECT_FALSE(RastersEqual(source, reference)) << "the smoothing changed nothing";
}

}  // namespace
}  // namespace smoothing
