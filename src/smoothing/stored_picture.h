// The stored form of a picture: a length byte and the graphic class name "TBitmap", a 32-bit
// little-endian byte count, then that many bytes of an uncompressed 24-bit Windows BMP file
// (BITMAPFILEHEADER, BITMAPINFOHEADER, no palette, rows padded to 4 bytes, pixels blue-green-red,
// rows bottom-up for a positive height). Decoding yields a Raster with row 0 at the top.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "smoothing/raster.h"

namespace smoothing {

// Bad stored data of any kind. The message names the field, the value found and what was expected.
class StoredPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Raster DecodeBmp(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> EncodeBmp(const Raster& picture);

Raster DecodeStoredPicture(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> EncodeStoredPicture(const Raster& picture);

}  // namespace smoothing
