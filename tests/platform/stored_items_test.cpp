#include "platform/stored_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "smoothing/stored_picture.h"

namespace {

TEST(StoredItems, DescriptionIsPackedAsWritten) {
  const std::span<const std::uint8_t> item = LoadStoredItem("TStoredItemsTest");
  EXPECT_EQ(std::string(item.begin(), item.end()),
            "# packed as item TStoredItemsTest\n"
            "object Form1: TStoredItemsTest\n"
            "  Picture.Data = stored('three_by_two.picture')\n"
            "end\n");
}

TEST(StoredItems, PictureIsPackedInItsStoredForm) {
  const std::span<const std::uint8_t> item = LoadStoredItem("three_by_two.picture");
  ASSERT_GE(item.size(), 12u);
  EXPECT_EQ(std::string(item.begin(), item.begin() + 8), "\x07TBitmap");
  const std::uint32_t count = item[8] | item[9] << 8 | item[10] << 16 | item[11] << 24;
  EXPECT_EQ(count, item.size() - 12);

  const smoothing::Raster picture = smoothing::DecodeStoredPicture(item);
  ASSERT_EQ(picture.Width(), 3);
  ASSERT_EQ(picture.Height(), 2);
  // The fixture's pixel (x, y) is red 10x + 100y, green 20 + x, blue 30 + y.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(picture.Pixel(x, y), smoothing::Rgb(10 * x + 100 * y, 20 + x, 30 + y))
          << "at " << x << ", " << y;
}

// A reader keeps the bytes it was given while it decodes them; they must be the program's own.
TEST(StoredItems, BytesStayWhereTheProgramHoldsThem) {
  const std::span<const std::uint8_t> first = LoadStoredItem("three_by_two.picture");
  const std::span<const std::uint8_t> again = LoadStoredItem("three_by_two.picture");
  EXPECT_EQ(first.data(), again.data());
  EXPECT_EQ(first.size(), again.size());
}

TEST(StoredItems, MissingItemIsAReadError) {
  for (const char* name : {"TNoSuchForm", "", "/stored/TStoredItemsTest", "../stored/MAINICON"}) {
    try {
      LoadStoredItem(name);
      ADD_FAILURE() << "found '" << name << "'";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), std::string("No stored item '") + name + "' in the program");
    }
    EXPECT_FALSE(FindStoredItem(name)) << name;
  }
}

// The layer packs nothing of its own: the program's icon is the program's item.
TEST(StoredItems, NoIconUnlessTheProgramPacksOne) { EXPECT_FALSE(FindStoredItem("MAINICON")); }

}  // namespace
