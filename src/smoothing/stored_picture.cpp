#include "smoothing/stored_picture.h"

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace smoothing {

namespace {

// No size arithmetic below can overflow: both sides are checked against Raster::kMaxSide (2^15)
// before they are used, so a row is under 2^17 bytes and the pixel data under 2^32 bytes, all
// computed in 64 bits; the input's own length bounds everything else.

constexpr std::string_view kClassName = "TBitmap";
constexpr std::string_view kSignature = "BM";
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelDataOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kCompressionNone = 0;   // BI_RGB
constexpr std::int32_t kPixelsPerMetre = 2835;  // 72 dpi

std::uint64_t RowBytes(std::uint64_t width) { return (width * 3 + 3) / 4 * 4; }

[[noreturn]] void Reject(std::string_view field, const std::string& found,
                         const std::string& expected) {
  throw StoredPictureError(std::string(field) + ": found " + found + ", expected " + expected);
}

std::string ByteCount(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string Quoted(std::span<const std::uint8_t> bytes) {
  std::string text = "\"";
  for (const std::uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text + "\"";
}

std::string Quoted(std::string_view text) {
  return Quoted(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Reads little-endian fields front to back; running out of input is reported under the field's
// name.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> input) : input_(input) {}

  std::size_t Remaining() const { return input_.size() - position_; }

  std::span<const std::uint8_t> Bytes(std::string_view field, std::size_t count) {
    if (Remaining() < count) {
      Reject(field, ByteCount(Remaining()) + " left", ByteCount(count));
    }
    const auto bytes = input_.subspan(position_, count);
    position_ += count;
    return bytes;
  }

  std::uint8_t U8(std::string_view field) { return Bytes(field, 1)[0]; }

  std::uint16_t U16(std::string_view field) {
    const auto b = Bytes(field, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }

  std::uint32_t U32(std::string_view field) {
    const auto b = Bytes(field, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
  }

  std::int32_t S32(std::string_view field) { return static_cast<std::int32_t>(U32(field)); }

  void Skip(std::string_view field, std::size_t count) { Bytes(field, count); }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
};

void Expect(std::string_view field, std::uint64_t found, std::uint64_t expected) {
  if (found != expected) Reject(field, std::to_string(found), std::to_string(expected));
}

class FieldWriter {
 public:
  explicit FieldWriter(std::size_t capacity) { bytes_.reserve(capacity); }

  void Bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint16_t value) {
    U8(value & 0xFF);
    U8(value >> 8);
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void S32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

Raster DecodeBmp(std::span<const std::uint8_t> file) {
  FieldReader in(file);

  // BITMAPFILEHEADER
  const auto signature = in.Bytes("BMP signature", kSignature.size());
  if (std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()) !=
      kSignature) {
    Reject("BMP signature", Quoted(signature), Quoted(kSignature));
  }
  const std::uint32_t file_size = in.U32("BMP file size");
  if (file_size != file.size()) {
    Reject("BMP file size", std::to_string(file_size),
           std::to_string(file.size()) + ", the length of the BMP data");
  }
  in.Skip("BMP reserved fields", 4);  // free for the writing application; nothing to check
  Expect("BMP pixel data offset", in.U32("BMP pixel data offset"), kPixelDataOffset);

  // BITMAPINFOHEADER
  Expect("BMP info header size", in.U32("BMP info header size"), kInfoHeaderSize);
  const std::int32_t width = in.S32("BMP width");
  if (width < 1 || width > Raster::kMaxSide) {
    Reject("BMP width", std::to_string(width), "1 to " + std::to_string(Raster::kMaxSide));
  }
  // A positive height stores the bottom row first; a negative one is the top-down variant.
  const std::int32_t stored_height = in.S32("BMP height");
  if (stored_height == 0 || stored_height < -Raster::kMaxSide || stored_height > Raster::kMaxSide) {
    Reject("BMP height", std::to_string(stored_height),
           "1 to " + std::to_string(Raster::kMaxSide) + " or -1 to -" +
               std::to_string(Raster::kMaxSide));
  }
  const bool bottom_up = stored_height > 0;
  const int height = bottom_up ? stored_height : -stored_height;
  Expect("BMP planes", in.U16("BMP planes"), 1);
  Expect("BMP bits per pixel", in.U16("BMP bits per pixel"), kBitsPerPixel);
  Expect("BMP compression", in.U32("BMP compression"), kCompressionNone);
  const std::uint64_t row_bytes = RowBytes(width);
  const std::uint64_t pixel_bytes = row_bytes * height;
  const std::uint32_t image_size = in.U32("BMP image size");
  if (image_size != 0 && image_size != pixel_bytes) {
    Reject("BMP image size", std::to_string(image_size), "0 or " + std::to_string(pixel_bytes));
  }
  in.Skip("BMP resolution", 8);  // only a hint for printing; any value is fine
  Expect("BMP colours used", in.U32("BMP colours used"), 0);
  in.Skip("BMP important colours", 4);  // means nothing without a palette

  // Pixel data, checked to be all there before the raster is allocated.
  if (in.Remaining() < pixel_bytes) {
    Reject("BMP pixel data", ByteCount(in.Remaining()),
           ByteCount(pixel_bytes) + " for " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels");
  }
  // Rows are read in the raster's order, top first, so that each page of the raster is written
  // once, and never filled before.
  const auto pixels = in.Bytes("BMP pixel data", pixel_bytes);
  std::vector<Raster::Word> words;
  words.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int stored_row = bottom_up ? height - 1 - y : y;
    const auto bytes = pixels.subspan(row_bytes * stored_row, static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(x) * 3;
      words.push_back(Raster::WordFromColour(Rgb(bytes[i + 2], bytes[i + 1], bytes[i])));
    }
  }
  Raster picture(width, height, std::move(words));
  if (in.Remaining() != 0) {
    Reject("BMP data after the pixels", ByteCount(in.Remaining()), "none");
  }
  return picture;
}

std::vector<std::uint8_t> EncodeBmp(const Raster& picture) {
  if (picture.Width() < 1 || picture.Height() < 1) {
    throw std::invalid_argument("A BMP cannot hold a " + std::to_string(picture.Width()) + " x " +
                                std::to_string(picture.Height()) + " picture");
  }
  const std::uint64_t row_bytes = RowBytes(picture.Width());
  const std::uint64_t pixel_bytes = row_bytes * picture.Height();
  const std::uint64_t file_size = kPixelDataOffset + pixel_bytes;

  FieldWriter out(file_size);
  // BITMAPFILEHEADER
  out.Text(kSignature);
  out.U32(static_cast<std::uint32_t>(file_size));
  out.U32(0);  // reserved
  out.U32(kPixelDataOffset);
  // BITMAPINFOHEADER
  out.U32(kInfoHeaderSize);
  out.S32(picture.Width());
  out.S32(picture.Height());  // positive: bottom row first
  out.U16(1);                 // planes
  out.U16(kBitsPerPixel);
  out.U32(kCompressionNone);
  out.U32(static_cast<std::uint32_t>(pixel_bytes));
  out.S32(kPixelsPerMetre);
  out.S32(kPixelsPerMetre);
  out.U32(0);  // colours used
  out.U32(0);  // important colours

  const std::size_t fill = row_bytes - static_cast<std::size_t>(picture.Width()) * 3;
  for (int y = picture.Height() - 1; y >= 0; --y) {
    for (const Raster::Word word : picture.Row(y)) {
      const Colour colour = Raster::ColourFromWord(word);
      out.U8(BlueLevel(colour));
      out.U8(GreenLevel(colour));
      out.U8(RedLevel(colour));
    }
    for (std::size_t i = 0; i < fill; ++i) out.U8(0);
  }
  return out.Take();
}

Raster DecodeStoredPicture(std::span<const std::uint8_t> data) {
  FieldReader in(data);
  Expect("Graphic class name length", in.U8("Graphic class name length"), kClassName.size());
  const auto name = in.Bytes("Graphic class name", kClassName.size());
  if (std::string_view(reinterpret_cast<const char*>(name.data()), name.size()) != kClassName) {
    Reject("Graphic class name", Quoted(name), Quoted(kClassName));
  }
  const std::uint32_t byte_count = in.U32("Picture byte count");
  if (byte_count != in.Remaining()) {
    Reject("Picture byte count", std::to_string(byte_count),
           std::to_string(in.Remaining()) + ", the bytes that follow it");
  }
  return DecodeBmp(in.Bytes("Picture data", byte_count));
}

// A false positive of GCC 14 at -O3: with reserve() and push_back's growth path inlined here it
// loses the allocation's start and reports a delete at a nonzero offset that no path makes
// (GCC 12 and clang see none). Known GCC -Wfree-nonheap-object trouble with inlined vectors.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
std::vector<std::uint8_t> EncodeStoredPicture(const Raster& picture) {
  const std::vector<std::uint8_t> bmp = EncodeBmp(picture);
  FieldWriter out(1 + kClassName.size() + 4 + bmp.size());
  out.U8(static_cast<std::uint8_t>(kClassName.size()));
  out.Text(kClassName);
  out.U32(static_cast<std::uint32_t>(bmp.size()));
  out.Bytes(bmp);
  return out.Take();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace smoothing
