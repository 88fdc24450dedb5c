// pack_picture in.bmp out.picture: the build's step from a BMP asset to a picture's stored form.
// The BMP is decoded first, so a bad asset fails the build instead of the program's start.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "smoothing/stored_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_picture in.bmp out.picture\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pack_picture: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::uint8_t> bmp{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  std::vector<std::uint8_t> stored;
  try {
    stored = smoothing::EncodeStoredPicture(smoothing::DecodeBmp(bmp));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pack_picture: %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(stored.data()),
            static_cast<std::streamsize>(stored.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "pack_picture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
