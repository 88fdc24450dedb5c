// Feeds arbitrary bytes to the stored-picture decoder, both as a stored picture and as a bare BMP.
// Rejecting them with StoredPictureError is the only allowed failure; whatever decodes must be
// backed by the input's own bytes and survive a round trip through the encoder unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "smoothing/stored_picture.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "decoder_fuzzer: %s\n", what);
    std::abort();
  }
}

// 3 bytes of input per pixel at least, so a short input can never make a large raster.
void CheckBacked(const smoothing::Raster& picture, std::size_t input_size) {
  const std::size_t pixels =
      static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
  Check(picture.Width() >= 1 && picture.Height() >= 1, "decoded an empty picture");
  Check(pixels * 3 <= input_size, "decoded more pixels than the input holds");
  Check(picture.Words().size() == pixels, "raster size disagrees with its sides");
}

template <class Decode, class Encode>
void DecodeOrReject(Decode decode, Encode encode, std::span<const std::uint8_t> input) {
  smoothing::Raster picture;
  try {
    picture = decode(input);
  } catch (const smoothing::StoredPictureError&) {
    return;
  }
  CheckBacked(picture, input.size());
  Check(decode(encode(picture)) == picture, "round trip through the encoder changed the picture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  DecodeOrReject(smoothing::DecodeStoredPicture, smoothing::EncodeStoredPicture, input);
  DecodeOrReject(smoothing::DecodeBmp, smoothing::EncodeBmp, input);
  return 0;
}
