/*
 * Reads whole files from the folder SMOOTHING_ASSETS_DIR names and, for pictures, passes the bytes
 * on to DecodeBmp().
 */
#include "support/test_pictures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "smoothing/stored_picture.h"

namespace smoothing {

std::vector<std::uint8_t> ReadAsset(std::string_view name) {
  const std::string path = std::string(SMOOTHING_ASSETS_DIR) + "/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  // Without this check a missing file would come back as an empty vector.
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Raster AssetPicture(std::string_view name) { return DecodeBmp(ReadAsset(name)); }

}  // namespace smoothing
