/*
 * Checks how colours are packed and how a raster stores pixels, treats positions outside it and
 * reports changes. The position tests share a fixture: a 500 x 375 picture whose pixels encode
 * their own coordinates, an untouched copy, and a counting observer. A write is judged by
 * comparing with the copy and by the count. The last tests cover what becomes of the observer when
 * rasters are copied, moved or assigned.
 */
#include "smoothing/raster.h"

#include <gtest/gtest.h>
#include <ostream>

#include <climits>
#include <stdexcept>
#include <string>
#include <utility>

#include "counting_observer.h"
#include "raster_compare.h"
#include "smoothing/colour.h"

namespace smoothing {
namespace {

TEST(ColourTest, ComponentsSitInCOLORREFOrder) {
  constexpr Colour colour = Rgb(0x12, 0x34, 0x56);
  EXPECT_EQ(colour, 0x00563412u);
  EXPECT_EQ(RedLevel(colour), 0x12);
  EXPECT_EQ(GreenLevel(colour), 0x34);
  EXPECT_EQ(BlueLevel(colour), 0x56);
}

TEST(ColourTest, GrayRepeatsTheLevel) {
  EXPECT_EQ(Gray(0), 0x00000000u);
  EXPECT_EQ(Gray(128), 0x00808080u);
  EXPECT_EQ(Gray(255), 0x00FFFFFFu);
}

// CLR_INVALID has all its bits set, so code that takes only the red level of an outside read sees
// 255, the level of white.
TEST(ColourTest, InvalidColourHasRedLevel255) { EXPECT_EQ(RedLevel(CLR_INVALID), 255); }

TEST(RasterTest, StoresPixelsAsOpaqueWordsRowByRow) {
  Raster picture(3, 2);
  picture.SetPixel(2, 1, Rgb(0x12, 0x34, 0x56));
  // A word holds alpha, red, green and blue from the top byte down, while a Colour has red in its
  // lowest byte. Pixel (2, 1) of a picture 3 wide is word 1 * 3 + 2 = 5.
  EXPECT_EQ(picture.Words()[1 * 3 + 2], 0xFF123456u);
  EXPECT_EQ(picture.Row(1)[2], 0xFF123456u);
  EXPECT_EQ(picture.Pixel(2, 1), Rgb(0x12, 0x34, 0x56));
}

TEST(RasterTest, ConversionsBetweenColourAndWordAreInverse) {
  for (const Colour colour : {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(1, 2, 3), Rgb(0, 128, 128)}) {
    EXPECT_EQ(Raster::ColourFromWord(Raster::WordFromColour(colour)), colour);
  }
}

TEST(RasterTest, FillsWithTheGivenColour) {
  const Raster picture(4, 3, Rgb(0, 128, 128));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.Pixel(x, y), 0x00808000u) << x << ", " << y;
  }
}

TEST(RasterTest, RejectsSidesOutOfRange) {
  EXPECT_THROW(Raster(-1, 1), std::invalid_argument);
  EXPECT_THROW(Raster(1, -1), std::invalid_argument);
  EXPECT_THROW(Raster(Raster::kMaxSide + 1, 1), std::invalid_argument);
  EXPECT_NO_THROW(Raster(0, 0));
}

struct Position {
  std::string name;
  int x;
  int y;
};

// gtest would otherwise print every row as raw bytes.
void PrintTo(const Position& row, std::ostream* out) { *out << row.name; }

std::string PositionName(const ::testing::TestParamInfo<Position>& info) { return info.param.name; }

// Each pixel's colour names its position, written straight into the layout Raster documents.
Colour PositionColour(int x, int y) { return Rgb(x & 0xFF, y & 0xFF, (x >> 8) << 4 | y >> 8); }

Raster PositionCodedPicture(int width, int height) {
  Raster picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Writing the words directly keeps SetPixel out of the setup. Pixel (499, 374) becomes
      // Rgb(243, 118, 17): the two low bytes, then 1 << 4 | 1 for the high parts, so no two
      // positions here share a colour.
      picture.Words()[static_cast<std::size_t>(y) * width + x] =
          Raster::WordFromColour(PositionColour(x, y));
    }
  }
  return picture;
}

class OutsideTest : public ::testing::TestWithParam<Position> {
 protected:
  // original_ is copied from picture_, so picture_ must stay declared before it. The observer is
  // attached after the filling, so the count starts at zero.
  OutsideTest() : picture_(PositionCodedPicture(500, 375)), original_(picture_) {
    picture_.SetObserver(&observer_);
  }

  Raster picture_;
  const Raster original_;
  CountingObserver observer_;
};

TEST_P(OutsideTest, ReadYieldsTheInvalidColour) {
  EXPECT_EQ(picture_.Pixel(GetParam().x, GetParam().y), CLR_INVALID);
}

TEST_P(OutsideTest, WriteChangesNothingButStillTellsOnce) {
  picture_.SetPixel(GetParam().x, GetParam().y, Rgb(1, 2, 3));
  EXPECT_TRUE(RastersEqual(original_, picture_));
  EXPECT_EQ(observer_.changes, 1);
}

// In a flat array (500, 0) would be word 500, which belongs to (0, 1), so x needs a check of its
// own. The extreme ints would overflow any index computed before the range check.
INSTANTIATE_TEST_SUITE_P(
    Positions, OutsideTest,
    ::testing::Values(Position{"LeftOfTopLeft", -1, 0}, Position{"RightOfTopRight", 500, 0},
                      Position{"BelowBottomLeft", 0, 375}, Position{"AboveBottomRight", 499, -1},
                      Position{"RightOfBottomRight", 500, 374}, Position{"FarAway", -1000, 1000},
                      Position{"LowestInt", INT_MIN, INT_MIN},
                      Position{"HighestInt", INT_MAX, INT_MAX}),
    PositionName);

class InsideTest : public OutsideTest {};

TEST_P(InsideTest, ReadYieldsThePixel) {
  const Position& at = GetParam();
  EXPECT_EQ(picture_.Pixel(at.x, at.y), PositionColour(at.x, at.y));
}

TEST_P(InsideTest, WriteChangesThatPixelOnlyAndTellsOnce) {
  const Position& at = GetParam();
  picture_.SetPixel(at.x, at.y, Rgb(1, 2, 3));
  EXPECT_EQ(picture_.Pixel(at.x, at.y), Rgb(1, 2, 3));
  EXPECT_EQ(observer_.changes, 1);
  // The count is read before this write, which notifies again. With the old colour back, one full
  // comparison shows that no other pixel was touched.
  picture_.SetPixel(at.x, at.y, PositionColour(at.x, at.y));
  EXPECT_TRUE(RastersEqual(original_, picture_));
}

INSTANTIATE_TEST_SUITE_P(Positions, InsideTest,
                         ::testing::Values(Position{"TopLeft", 0, 0}, Position{"TopRight", 499, 0},
                                           Position{"BottomLeft", 0, 374},
                                           Position{"BottomRight", 499, 374},
                                           Position{"Middle", 250, 187}),
                         PositionName);

TEST(RasterTest, EmptyRasterHasNoInside) {
  const Raster picture;
  EXPECT_EQ(picture.Pixel(0, 0), CLR_INVALID);
}

TEST(RasterObserverTest, CopiesDoNotTakeTheObserver) {
  CountingObserver observer;
  Raster original(2, 2);
  original.SetObserver(&observer);
  Raster copy = original;
  copy.SetPixel(0, 0, Rgb(1, 2, 3));
  // The writes to the copy and to the moved raster would both be counted if the observer had come
  // along.
  Raster moved = std::move(copy);
  moved.SetPixel(0, 0, Rgb(1, 2, 3));
  EXPECT_EQ(observer.changes, 0);
}

TEST(RasterObserverTest, AssignedRasterKeepsItsObserver) {
  CountingObserver observer;
  Raster shown(2, 2);
  shown.SetObserver(&observer);
  // Assignment takes over the new sides and pixels without notifying: the final count of 2 is
  // SetPixel plus the explicit NotifyChanged.
  shown = Raster(3, 1, Rgb(9, 9, 9));
  EXPECT_EQ(shown.Width(), 3);
  EXPECT_EQ(shown.Pixel(2, 0), Rgb(9, 9, 9));
  shown.SetPixel(0, 0, Rgb(1, 2, 3));
  shown.NotifyChanged();
  EXPECT_EQ(observer.changes, 2);
}

}  // namespace
}  // namespace smoothing
