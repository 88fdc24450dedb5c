// What a test sees on its X screen: the whole root window as a raster (taken with ImageMagick's
// import, which reads the screen's own pixels, exact even where windows overlap), compared with a
// picture by Mismatches().
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "smoothing/raster.h"
#include "support/mismatches.h"
#include "support/x_session.h"

namespace e2e {

using smoothing::Mismatches;
using smoothing::Rect;

// A binary PPM (P6, maxval 255) as a raster; throws std::runtime_error for anything else.
smoothing::Raster DecodePpm(std::span<const std::uint8_t> file);

smoothing::Raster Screenshot(const XSession& session);

}  // namespace e2e
