/*
 * Checks decoding and encoding of BMP data and of the stored form that puts a class name and a
 * byte count before it. BmpFields writes a BMP without using the encoder, so both directions are
 * held against an independent layout. The rejection tests start from the 2 x 2 SmallBmp, spoil or
 * cut it, wrap it with Stored or a custom prefix, and compare the whole error message. Round
 * trips, a sweep over cuts and spoilt bytes, and the built-in pictures complete the checks.
 */
#include "smoothing/stored_picture.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "raster_compare.h"
#include "test_pictures.h"

namespace smoothing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as BMP fields are stored. Bits above the lowest 16 are dropped.
void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back(value >> 8 & 0xFF);
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A BMP written field by field, independently of the encoder, so that a test can spoil one field.
struct BmpFields {
  std::string signature = "BM";
  // Zero stands for the computed size, so a test cannot use this field to write a file size of 0.
  std::uint32_t file_size = 0;  // 0: the real size
  std::uint32_t reserved = 0;
  std::uint32_t offset = 54;
  std::uint32_t header_size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t image_size = 0;
  std::int32_t resolution = 2835;
  std::uint32_t colours_used = 0;
  std::uint32_t important_colours = 0;
  Bytes pixels;

  // The order of the calls is the file layout: 14 bytes of file header, then 40 of info header,
  // which makes the 54 bytes before the pixels. Moving or resizing one field shifts all that
  // follow.
  Bytes Build() const {
    Bytes out(signature.begin(), signature.end());
    // The size counts the bytes really written and ignores `offset`, so spoiling the offset leaves
    // the file size right.
    Put32(out, file_size != 0 ? file_size : static_cast<std::uint32_t>(54 + pixels.size()));
    Put32(out, reserved);
    Put32(out, offset);
    Put32(out, header_size);
    Put32(out, static_cast<std::uint32_t>(width));
    // The cast keeps the bit pattern, so a height of -2 is written as 0xFFFFFFFE and reads back as
    // -2.
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, planes);
    Put16(out, bits);
    Put32(out, compression);
    Put32(out, image_size);
    // One value serves as both the horizontal and the vertical resolution.
    Put32(out, static_cast<std::uint32_t>(resolution));
    Put32(out, static_cast<std::uint32_t>(resolution));
    Put32(out, colours_used);
    Put32(out, important_colours);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// 2 x 2, bottom-up, rows padded from 6 to 8 bytes with fill that must be ignored.
BmpFields SmallBmp() {
  BmpFields bmp;
  bmp.width = 2;
  bmp.height = 2;
  bmp.image_size = 16;
  bmp.pixels = {
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xEE,  // row y = 1: B, G, R of x = 0, then x = 1
      0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xEE, 0xEE,  // row y = 0
  };
  return bmp;
}

// Twelve bytes go before the BMP: the name's length, its seven characters, and the byte count with
// its low byte first. The count is taken from the data, so it agrees even when the BMP itself is
// spoilt.
Bytes Stored(const Bytes& bmp) {
  Bytes out{7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
  Put32(out, static_cast<std::uint32_t>(bmp.size()));
  out.insert(out.end(), bmp.begin(), bmp.end());
  return out;
}

TEST(DecodeBmpTest, FirstStoredRowIsTheBottomAndPixelsAreBlueGreenRed) {
  const Raster picture = DecodeBmp(SmallBmp().Build());
  ASSERT_EQ(picture.Width(), 2);
  ASSERT_EQ(picture.Height(), 2);
  // The first stored bytes 01 02 03 are blue, green and red, and they belong to the bottom row, y
  // = 1.
  EXPECT_EQ(picture.Pixel(0, 1), Rgb(0x03, 0x02, 0x01));
  EXPECT_EQ(picture.Pixel(1, 1), Rgb(0x06, 0x05, 0x04));
  EXPECT_EQ(picture.Pixel(0, 0), Rgb(0x13, 0x12, 0x11));
  EXPECT_EQ(picture.Pixel(1, 0), Rgb(0x16, 0x15, 0x14));
}

TEST(DecodeBmpTest, NegativeHeightStoresTheTopRowFirst) {
  BmpFields bmp = SmallBmp();
  // The bytes stay the same and only the sign changes, so the row that was y = 1 is now y = 0.
  // Height() still reports 2.
  bmp.height = -2;
  const Raster picture = DecodeBmp(bmp.Build());
  ASSERT_EQ(picture.Height(), 2);
  EXPECT_EQ(picture.Pixel(0, 0), Rgb(0x03, 0x02, 0x01));
  EXPECT_EQ(picture.Pixel(1, 1), Rgb(0x16, 0x15, 0x14));
}

// These fields do not affect the picture: an image size of 0 is accepted in place of 16, and the
// resolution and the reserved field may hold other values.
TEST(DecodeBmpTest, AcceptsZeroImageSizeAndAnyResolution) {
  BmpFields bmp = SmallBmp();
  bmp.image_size = 0;
  bmp.resolution = -1;
  bmp.reserved = 0x12345678;
  EXPECT_TRUE(RastersEqual(DecodeBmp(SmallBmp().Build()), DecodeBmp(bmp.Build())));
}

TEST(EncodeBmpTest, WritesTheHeaderFieldsAndZeroFill) {
  const Raster picture = DecodeBmp(SmallBmp().Build());
  BmpFields expected = SmallBmp();
  // The decoder ignores the 0xEE fill and the encoder writes zeros there. No colour byte in
  // SmallBmp is 0xEE, so this replaces the fill alone.
  for (std::uint8_t& byte : expected.pixels) byte = byte == 0xEE ? 0 : byte;
  EXPECT_EQ(EncodeBmp(picture), expected.Build());
}

TEST(EncodeBmpTest, RejectsAnEmptyPicture) {
  // A raster may have a zero side, but the decoder accepts no width or height of 0, so the encoder
  // refuses to write one.
  EXPECT_THROW(EncodeBmp(Raster(0, 3)), std::invalid_argument);
}

// Widths 1 to 5 need 1, 2, 3, 0 and 1 fill bytes per row.
class RoundTripTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RoundTripTest, DecodingTheEncodedPictureGivesItBack) {
  const auto [width, height] = GetParam();
  const Raster picture = RandomPicture(width, height, 11);
  const Bytes bmp = EncodeBmp(picture);
  // Three bytes per pixel are rounded up to a multiple of four: width 2 needs 6 bytes and takes 8,
  // so 2 x 3 comes to 54 + 24 = 78 bytes.
  EXPECT_EQ(bmp.size(), 54 + static_cast<std::size_t>((width * 3 + 3) / 4 * 4) * height);
  EXPECT_TRUE(RastersEqual(picture, DecodeBmp(bmp)));
  EXPECT_TRUE(RastersEqual(picture, DecodeStoredPicture(EncodeStoredPicture(picture))));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTripTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 2},
                                           std::pair{4, 1}, std::pair{5, 4}, std::pair{500, 375}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

TEST(StoredPictureTest, IsTheClassNameAndByteCountBeforeTheBmp) {
  const Raster picture = RandomPicture(3, 2, 5);
  EXPECT_EQ(EncodeStoredPicture(picture), Stored(EncodeBmp(picture)));
}

// One rejected input. `make` builds the bytes when the test runs, not when the table is set up,
// and `message` is the complete text expected, so a change of wording in the decoder must be
// repeated here.
struct BadData {
  std::string name;
  std::function<Bytes()> make;
  std::string message;
};

// gtest would otherwise print every row as raw bytes.
void PrintTo(const BadData& row, std::ostream* out) { *out << row.name; }

// The file size and byte count are computed after the spoiling, so they agree with the changed
// data. Growing the pixels from 16 to 19 bytes makes both 73, which leaves the three extra bytes
// as the only thing to find.
Bytes SpoiltBmp(const std::function<void(BmpFields&)>& spoil) {
  BmpFields bmp = SmallBmp();
  spoil(bmp);
  return Stored(bmp.Build());
}

// Cut short, with a file size that agrees, so that the cut itself is what is found.
Bytes CutBmp(std::size_t length) {
  BmpFields fields = SmallBmp();
  // The width field starts at byte 18, so a cut at 20 leaves two of its four bytes. A cut at 69
  // leaves 15 of the 16 pixel bytes.
  fields.file_size = static_cast<std::uint32_t>(length);
  Bytes bmp = fields.Build();
  bmp.resize(length);
  return Stored(bmp);
}

// The caller supplies everything before the BMP, so a case can have a wrong name or leave out the
// byte count. The 70 bytes of SmallBmp follow.
Bytes StoredWithPrefix(Bytes prefix) {
  const Bytes bmp = SmallBmp().Build();
  prefix.insert(prefix.end(), bmp.begin(), bmp.end());
  return prefix;
}

class BadDataTest : public ::testing::TestWithParam<BadData> {};

// Reaching FAIL means the bytes were decoded. An exception of another type is not caught here, and
// gtest reports it as a failure.
TEST_P(BadDataTest, IsRejectedWithAMessageNamingFieldValueAndExpectation) {
  try {
    DecodeStoredPicture(GetParam().make());
    FAIL() << "accepted";
  } catch (const StoredPictureError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// The rows run from the stored prefix through the BMP headers to the pixels. Each input is wrong
// in one respect, so the message must name that field and not a later consequence of it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadDataTest,
    ::testing::Values(
        BadData{"Empty", [] { return Bytes{}; },
                "Graphic class name length: found 0 bytes left, expected 1 byte"},
        BadData{"ClassNameLength",
                [] {
                  return StoredWithPrefix({6, 'T', 'B', 'i', 't', 'm', 'a', 'p'});
                },
                "Graphic class name length: found 6, expected 7"},
        BadData{"ClassName",
                [] {
                  // The length byte is right, so the name itself gets compared. Its seven
                  // characters end in a control character and a quote, which the message must show
                  // as \x01 and \x22.
                  return StoredWithPrefix({7, 'T', 'J', 'P', 'E', 'G', 0x01, '"', 0x42, 0, 0, 0});
                },
                "Graphic class name: found \"TJPEG\\x01\\x22\", expected \"TBitmap\""},
        BadData{"ByteCountTooLarge",
                [] {
                  Bytes data = StoredWithPrefix({7, 'T', 'B', 'i', 't', 'm', 'a', 'p'});
                  // Position 8 is just behind the length byte and the seven letters, where the
                  // byte count belongs. It claims 71 while 70 bytes follow.
                  data.insert(data.begin() + 8, {71, 0, 0, 0});
                  return data;
                },
                "Picture byte count: found 71, expected 70, the bytes that follow it"},
        BadData{"ByteCountTooSmall",
                [] {
                  Bytes data = StoredWithPrefix({7, 'T', 'B', 'i', 't', 'm', 'a', 'p'});
                  // A count that is one too small is refused as well, so the last byte is not
                  // silently ignored.
                  data.insert(data.begin() + 8, {69, 0, 0, 0});
                  return data;
                },
                "Picture byte count: found 69, expected 70, the bytes that follow it"},
        BadData{"ByteCountCut", [] { return Bytes{7, 'T', 'B', 'i', 't', 'm', 'a', 'p', 70, 0}; },
                "Picture byte count: found 2 bytes left, expected 4 bytes"},
        BadData{"Signature", [] { return SpoiltBmp([](BmpFields& b) { b.signature = "MB"; }); },
                "BMP signature: found \"MB\", expected \"BM\""},
        BadData{"FileSize", [] { return SpoiltBmp([](BmpFields& b) { b.file_size = 69; }); },
                "BMP file size: found 69, expected 70, the length of the BMP data"},
        BadData{"Offset", [] { return SpoiltBmp([](BmpFields& b) { b.offset = 1078; }); },
                "BMP pixel data offset: found 1078, expected 54"},
        BadData{"HeaderSize", [] { return SpoiltBmp([](BmpFields& b) { b.header_size = 124; }); },
                "BMP info header size: found 124, expected 40"},
        BadData{"ZeroWidth", [] { return SpoiltBmp([](BmpFields& b) { b.width = 0; }); },
                "BMP width: found 0, expected 1 to 32768"},
        BadData{"NegativeWidth", [] { return SpoiltBmp([](BmpFields& b) { b.width = -2; }); },
                "BMP width: found -2, expected 1 to 32768"},
        BadData{"HugeWidth", [] { return SpoiltBmp([](BmpFields& b) { b.width = 0x7FFFFFFF; }); },
                "BMP width: found 2147483647, expected 1 to 32768"},
        BadData{"ZeroHeight", [] { return SpoiltBmp([](BmpFields& b) { b.height = 0; }); },
                "BMP height: found 0, expected 1 to 32768 or -1 to -32768"},
        BadData{"LowestHeight",
                [] { return SpoiltBmp([](BmpFields& b) { b.height = INT32_MIN; }); },
                "BMP height: found -2147483648, expected 1 to 32768 or -1 to -32768"},
        BadData{"Planes", [] { return SpoiltBmp([](BmpFields& b) { b.planes = 2; }); },
                "BMP planes: found 2, expected 1"},
        BadData{"BitsPerPixel", [] { return SpoiltBmp([](BmpFields& b) { b.bits = 32; }); },
                "BMP bits per pixel: found 32, expected 24"},
        BadData{"Compression", [] { return SpoiltBmp([](BmpFields& b) { b.compression = 1; }); },
                "BMP compression: found 1, expected 0"},
        BadData{"ImageSize", [] { return SpoiltBmp([](BmpFields& b) { b.image_size = 12; }); },
                "BMP image size: found 12, expected 0 or 16"},
        BadData{"Palette", [] { return SpoiltBmp([](BmpFields& b) { b.colours_used = 256; }); },
                "BMP colours used: found 256, expected 0"},
        BadData{"HeaderCut", [] { return CutBmp(20); },
                "BMP width: found 2 bytes left, expected 4 bytes"},
        BadData{"PixelsCut", [] { return CutBmp(69); },
                "BMP pixel data: found 15 bytes, expected 16 bytes for 2 x 2 pixels"},
        BadData{"SizesLargerThanTheData",
                [] {
                  return SpoiltBmp([](BmpFields& b) {
                    b.width = 32768;
                    b.height = 32768;
                    // An image size of 16 would not fit these sides, so it is cleared to let the
                    // pixel length be what is found. A row takes 98304 bytes, and 32768 rows take
                    // 3221225472, which is more than a signed 32-bit integer holds.
                    b.image_size = 0;
                  });
                },
                "BMP pixel data: found 16 bytes, expected 3221225472 bytes for 32768 x 32768 "
                "pixels"},
        BadData{"TrailingBytes",
                [] { return SpoiltBmp([](BmpFields& b) { b.pixels.resize(19, 0); }); },
                "BMP data after the pixels: found 3 bytes, expected none"}),
    [](const auto& info) { return info.param.name; });

// Whatever the bytes, decoding ends in a picture or in StoredPictureError; a crash or an
// overread fails here, more surely so under a sanitizer.
TEST(StoredPictureTest, EveryCutAndEverySpoiltByteEndsInAPictureOrTheError) {
  // A 3 x 2 picture has rows of 12 bytes, so the stored form is 12 + 54 + 24 = 90 bytes, short
  // enough to try every position.
  const Bytes good = EncodeStoredPicture(RandomPicture(3, 2, 9));
  // Only StoredPictureError is swallowed; any other exception escapes and trips EXPECT_NO_THROW
  // below.
  const auto decodes_or_rejects = [](const Bytes& data) {
    try {
      DecodeStoredPicture(data);
    } catch (const StoredPictureError&) {
    }
  };
  for (std::size_t length = 0; length < good.size(); ++length) {
    const Bytes cut(good.begin(), good.begin() + length);
    // No shorter prefix may be accepted, since the byte count then disagrees with what follows or
    // an earlier field is cut.
    EXPECT_THROW(DecodeStoredPicture(cut), StoredPictureError) << length << " bytes";
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    // The values are zero, one, and those around the sign bit, up to all bits set. Many changes,
    // such as one to a colour byte, still give a valid picture, so either outcome is accepted.
    for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      Bytes spoilt = good;
      spoilt[i] = value;
      EXPECT_NO_THROW(decodes_or_rejects(spoilt)) << "byte " << i << " = " << int{value};
    }
  }
}

class BuiltInPictureTest : public ::testing::Test {
 protected:
  // The sizes follow from 500 x 375 pixels: 54 + 1500 * 375 = 562554 bytes, and 12 more with the
  // prefix. These checks do not stop the helper, so a wrong asset is reported and then still
  // decoded.
  static Raster Decode(const std::string& name) {
    const Bytes bmp = AssetBytes(name);
    EXPECT_EQ(bmp.size(), 562554u) << name;
    const Bytes stored = Stored(bmp);
    EXPECT_EQ(stored.size(), 562566u);
    // Comparing bytes and not pixels also covers the header fields and the order of the rows.
    EXPECT_EQ(EncodeBmp(DecodeBmp(bmp)), bmp) << name << " is not exactly the BMP we write";
    return DecodeStoredPicture(stored);
  }
};

TEST_F(BuiltInPictureTest, ResultIsTealEverywhere) {
  EXPECT_TRUE(RastersEqual(Raster(500, 375, Rgb(0, 128, 128)), Decode("result.bmp")));
}

TEST_F(BuiltInPictureTest, SourceIsGrayWithLevels18To245) {
  const Raster source = Decode("source.bmp");
  ASSERT_EQ(source.Width(), 500);
  ASSERT_EQ(source.Height(), 375);
  // The limits start reversed, so the first pixel sets them both.
  int lowest = 255;
  int highest = 0;
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      const Colour colour = source.Pixel(x, y);
      // Rebuilding the gray from the red level shows that green and blue equal it and that the top
      // byte is zero, so red alone describes the picture.
      ASSERT_EQ(colour, Gray(RedLevel(colour))) << x << ", " << y;
      lowest = std::min<int>(lowest, RedLevel(colour));
      highest = std::max<int>(highest, RedLevel(colour));
    }
  }
  EXPECT_EQ(lowest, 18);
  EXPECT_EQ(highest, 245);
}

}  // namespace
}  // namespace smoothing
