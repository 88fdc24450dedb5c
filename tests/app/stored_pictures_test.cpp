// The two pictures as the program holds them: the stored form byte for byte, and what the source
// photograph is made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/stored_items.h"
#include "smoothing/stored_picture.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"

namespace {

// The sum of the parts: 12 bytes before the BMP, 54 bytes of BMP headers and 562500 of pixels. A
// row is 500 * 3 = 1500 bytes, already a multiple of 4, so the 375 rows carry no padding.
constexpr std::size_t kStoredSize = 562566;
constexpr std::size_t kBmpAt = 12;  // after the class name and the byte count

// Walks from the last byte to the first, so the most significant byte is shifted furthest: 0x42
// then 0x4D reads as 0x4D42. The result holds at most 4 bytes, and the caller must make sure that
// at + bytes lies within the item.
std::uint32_t LittleEndian(std::span<const std::uint8_t> item, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | item[at + static_cast<std::size_t>(i)];
  return value;
}

// One expected number; its name appears only in the failure message, while offset and width drive
// the read.
struct HeaderField {
  const char* name;
  std::size_t at;  // from the start of the stored item
  int bytes;
  std::uint32_t value;
};

// In file order: the class name's length, the byte count, the BMP file header and the
// information header.
constexpr HeaderField kHeader[] = {
    {"class name length", 0, 1, 7},
    {"byte count", 8, 4, 562554},
    {"signature", kBmpAt + 0, 2, 'B' | 'M' << 8},
    {"file size", kBmpAt + 2, 4, 562554},
    {"first reserved field", kBmpAt + 6, 2, 0},
    {"second reserved field", kBmpAt + 8, 2, 0},
    {"pixel data offset", kBmpAt + 10, 4, 54},
    {"information header size", kBmpAt + 14, 4, 40},
    {"width", kBmpAt + 18, 4, 500},
    {"height", kBmpAt + 22, 4, 375},
    {"planes", kBmpAt + 26, 2, 1},
    {"bits per pixel", kBmpAt + 28, 2, 24},
    {"compression", kBmpAt + 30, 4, 0},
    {"image size", kBmpAt + 34, 4, 562500},
    {"horizontal resolution", kBmpAt + 38, 4, 2835},
    {"vertical resolution", kBmpAt + 42, 4, 2835},
    {"palette colours used", kBmpAt + 46, 4, 0},
    {"important colours", kBmpAt + 50, 4, 0},
};

struct StoredItem {
  const char* item;   // as the program holds it
  const char* asset;  // the BMP it was packed from
};

void PrintTo(const StoredItem& row, std::ostream* out) { *out << row.item; }

class StoredPictureItem : public testing::TestWithParam<StoredItem> {};

TEST_P(StoredPictureItem, IsTheClassNameTheByteCountAndTheBmp) {
  const std::span<const std::uint8_t> item = LoadStoredItem(GetParam().item);
  // Fatal on purpose: the reads below index the item without checking its bounds.
  ASSERT_EQ(item.size(), kStoredSize);
  // Byte 0 is the name's length, so the seven letters are bytes 1 to 7 and the byte count starts
  // at 8.
  EXPECT_EQ(std::string(item.begin() + 1, item.begin() + 8), "TBitmap");
  for (const HeaderField& field : kHeader)
    EXPECT_EQ(LittleEndian(item, field.at, field.bytes), field.value) << field.name;
  // Compared inside EXPECT_TRUE, so a mismatch prints the asset's name and not half a million
  // bytes.
  const std::vector<std::uint8_t> bmp(item.begin() + kBmpAt, item.end());
  EXPECT_TRUE(bmp == smoothing::ReadAsset(GetParam().asset)) << "not " << GetParam().asset;
}

INSTANTIATE_TEST_SUITE_P(Program, StoredPictureItem,
                         testing::Values(StoredItem{"source.picture", "source.bmp"},
                                         StoredItem{"result.picture", "result.bmp"}),
                         [](const auto& info) {
                           // GoogleTest does not accept a dot in a parameter name, so
                           // "source.picture" becomes "source".
                           const std::string item = info.param.item;
                           return item.substr(0, item.find('.'));
                         });

TEST(StoredSourcePicture, IsGrayWith206LevelsFrom18To245) {
  const smoothing::Raster source = smoothing::DecodeStoredPicture(LoadStoredItem("source.picture"));
  ASSERT_EQ(source.Width(), 500);
  ASSERT_EQ(source.Height(), 375);
  std::set<int> levels;
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      const smoothing::Colour colour = source.Pixel(x, y);
      // Rebuilding the colour from its red level alone gives the same colour only if the pixel is
      // gray. The assertion is fatal, so the first coloured pixel ends the test with its position
      // instead of reporting up to 187500 of them.
      ASSERT_EQ(colour, smoothing::Gray(smoothing::RedLevel(colour))) << x << ", " << y;
      levels.insert(smoothing::RedLevel(colour));
    }
  }
  // The set is sorted and drops duplicates, so its size counts distinct levels and its two ends
  // are the darkest and the lightest. From 18 to 245 there are 228 possible levels, of which 22 do
  // not occur.
  EXPECT_EQ(levels.size(), 206u);
  EXPECT_EQ(*levels.begin(), 18);
  EXPECT_EQ(*levels.rbegin(), 245);
}

TEST(StoredResultPicture, IsTealEverywhere) {
  const smoothing::Raster result = smoothing::DecodeStoredPicture(LoadStoredItem("result.picture"));
  EXPECT_TRUE(smoothing::RastersEqual(smoothing::Raster(500, 375, 0x00808000), result));
}

}  // namespace
