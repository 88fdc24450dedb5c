// Pictures, bitmaps and canvases: pixel access is the raster's, and changes reach the picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"
#include "smoothing/stored_picture.h"
#include "tests/smoothing/raster_compare.h"
#include "tests/smoothing/test_pictures.h"

namespace {

// Checks that a canvas reads and writes pixels just as a raster does, and that changes travel up
// to the picture's OnChange. The parameterised test makes the same calls on a bitmap and on a
// reference raster and compares the two, at positions inside and outside the picture. The picture
// tests load an encoded raster and count notifications, then feed damaged bytes and expect the
// earlier picture to remain.
struct Position {
  const char* name;
  int x, y;
};

// Chosen for a picture 7 wide and 5 high, so x is valid from 0 to 6 and y from 0 to 4. Each axis
// needs its own check: in a row-by-row layout (7, 0) would give index 0 * 7 + 7 = 7, a real pixel
// of the next row.
const Position kPositions[] = {
    {"TopLeft", 0, 0},
    {"BottomRight", 6, 4},
    {"LeftOfTheFirstColumn", -1, 0},
    {"RightOfTheLastColumn", 7, 0},
    {"BelowTheLastRow", 0, 5},
    {"AboveTheFirstRow", 6, -1},
    {"FarOutside", -1000, 1000},
    {"Inside", 3, 2},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Position.
void PrintTo(const Position& p, std::ostream* os) { *os << p.name; }

class CanvasTest : public ::testing::TestWithParam<Position> {};

TEST_P(CanvasTest, ReadsAndWritesExactlyAsTheRasterDoes) {
  const auto [name, x, y] = GetParam();
  smoothing::Raster reference = smoothing::RandomPicture(7, 5, 7);
  TPicture picture;
  picture.SetBitmap(std::make_unique<TBitmap>(reference));
  int changes = 0;
  // Set after SetBitmap, so whatever installing the bitmap may announce is not counted and the
  // total below comes from SetPixel.
  picture.OnChange = [&](TObject*) { ++changes; };
  TCanvas* canvas = picture.Bitmap()->Canvas();

  EXPECT_EQ(canvas->Pixel(x, y), reference.Pixel(x, y)) << name;
  canvas->SetPixel(x, y, 0x00123456);
  reference.SetPixel(x, y, 0x00123456);
  EXPECT_TRUE(smoothing::RastersEqual(reference, picture.Bitmap()->Raster())) << name;
  // Inside or outside, every write is announced.
  EXPECT_EQ(changes, 1) << name;
}

INSTANTIATE_TEST_SUITE_P(Positions, CanvasTest, ::testing::ValuesIn(kPositions),
                         [](const ::testing::TestParamInfo<Position>& info) {
                           // GoogleTest accepts only unique names of letters, digits and
                           // underscores here, which is why the table's names have no spaces.
                           return info.param.name;
                         });

TEST(CanvasTest, OutsideReadsAreInvalidWithRedLevel255) {
  TBitmap bitmap(smoothing::Raster(7, 5, smoothing::Gray(3)));
  EXPECT_EQ(bitmap.Canvas()->Pixel(-1, 0), smoothing::CLR_INVALID);
  // x = 7 is one past the last column. Code that looks only at the red level of an outside pixel
  // sees 255.
  EXPECT_EQ(smoothing::RedLevel(bitmap.Canvas()->Pixel(7, 4)), 255);
  EXPECT_EQ(bitmap.Canvas()->Pixel(6, 4), smoothing::Gray(3));
}

TEST(PictureTest, LoadsItsStoredFormAndTellsOfTheChange) {
  const smoothing::Raster stored = smoothing::RandomPicture(9, 4, 3);
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.LoadFromStoredData(smoothing::EncodeStoredPicture(stored));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(picture.Width(), 9);
  EXPECT_EQ(picture.Height(), 4);
  EXPECT_TRUE(smoothing::RastersEqual(stored, picture.Bitmap()->Raster()));
  // Writes through the raster itself still reach the picture, once per notification.
  picture.Bitmap()->Raster().Words()[0] = 0;
  // The caller announces its own write to the words; the count goes from 1 to 2.
  picture.Bitmap()->Raster().NotifyChanged();
  EXPECT_EQ(changes, 2);
}

TEST(PictureTest, CorruptStoredDataLeavesThePictureAsItWas) {
  const smoothing::Raster stored = smoothing::RandomPicture(9, 4, 3);
  TPicture picture;
  picture.LoadFromStoredData(smoothing::EncodeStoredPicture(stored));
  std::vector<std::uint8_t> corrupt = smoothing::EncodeStoredPicture(stored);
  // The class name starts at index 1, so only its first letter changes and the rest of the data
  // stays whole.
  corrupt[1] = 'X';  // "XBitmap"
  EXPECT_THROW(picture.LoadFromStoredData(corrupt), smoothing::StoredPictureError);
  EXPECT_TRUE(smoothing::RastersEqual(stored, picture.Bitmap()->Raster()));
}

}  // namespace
