// The window icon's packed pixels: the sides in their order, each word where Qt reads it, and
// every way the bytes can fail to be whole pictures.
#include "platform/qt/qt_window_icon.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/exception.h"

namespace {

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(word >> shift & 0xFF);
}

// A picture of `side` whose pixel (x, y) is alpha 255 - x, red y, green x + y, blue 7.
std::vector<std::uint8_t> Packed(std::uint32_t side) {
  std::vector<std::uint8_t> bytes;
  AppendWord(bytes, side);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x)
      AppendWord(bytes, (255 - x) << 24 | y << 16 | (x + y) << 8 | 7);
  return bytes;
}

TEST(WindowIcon, EachPackedSideInOrderPixelForPixel) {
  std::vector<std::uint8_t> bytes = Packed(2);
  const std::vector<std::uint8_t> larger = Packed(3);
  bytes.insert(bytes.end(), larger.begin(), larger.end());
  const std::vector<QImage> pictures = DecodeStoredIcon(bytes);
  ASSERT_EQ(pictures.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const QImage& picture = pictures[i];
    ASSERT_EQ(picture.size(), QSize(2 + i, 2 + i));
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        EXPECT_EQ(picture.pixel(x, y), qRgba(y, x + y, 7, 255 - x))
            << "side " << picture.width() << " at " << x << ", " << y;
  }
  EXPECT_TRUE(DecodeStoredIcon({}).empty());
}

TEST(WindowIcon, BytesThatAreNoWholePicturesAreAReadError) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  std::vector<std::uint8_t> cutPicture = Packed(4);
  cutPicture.pop_back();
  std::vector<std::uint8_t> cutSide = Packed(1);
  cutSide.insert(cutSide.end(), {16, 0, 0});
  const std::vector<Case> cases = {
      {"cut side", cutSide, "Stored icon: a side is cut short"},
      {"cut picture", cutPicture, "Stored icon: the 4 px picture is cut short"},
      {"no side", {0, 0, 0, 0}, "Stored icon: side 0 is outside 1..256"},
      {"too large", {1, 1, 0, 0}, "Stored icon: side 257 is outside 1..256"},
  };
  for (const Case& c : cases) {
    try {
      DecodeStoredIcon(c.bytes);
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
}

// The test program packs its icon at 8 and 16 px; the window manager is offered exactly those.
TEST(WindowIcon, ApplicationOffersThePackedSides) {
  Application->Initialize();
  const QList<QSize> sides = QApplication::windowIcon().availableSizes();
  EXPECT_EQ(sides, (QList<QSize>{QSize(8, 8), QSize(16, 16)}));
}

}  // namespace
