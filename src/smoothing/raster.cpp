/*
 * Stores a picture as one contiguous block of words, row after row, converting colours when single
 * pixels are read or written and lending out whole rows as views. The index arithmetic relies on
 * the block holding exactly width times height words. Views from Row() last only until the raster
 * is assigned, moved from or destroyed.
 */
#include "smoothing/raster.h"

#include <cassert>
#include <stdexcept>
#include <string>
#include <utility>

namespace smoothing {

namespace {

int CheckedSide(int side, const char* name) {
  if (side < 0 || side > Raster::kMaxSide) {
    throw std::invalid_argument(std::string("Raster ") + name + " " + std::to_string(side) +
                                " is outside 0.." + std::to_string(Raster::kMaxSide));
  }
  return side;
}

}  // namespace

// Members initialise in declaration order, so both sides are checked before they size words_; a
// width of -1 throws instead of turning into a huge size_t.
Raster::Raster(int width, int height, Colour fill)
    : width_(CheckedSide(width, "width")),
      height_(CheckedSide(height, "height")),
      words_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
             WordFromColour(fill)) {}

Raster::Raster(const Raster& other)
    : width_(other.width_), height_(other.height_), words_(other.words_) {}

// The target keeps its own observer: whoever watches this raster still does.
Raster& Raster::operator=(const Raster& other) {
  width_ = other.width_;
  height_ = other.height_;
  words_ = other.words_;
  return *this;
}

// The source is left as a consistent 0 x 0 raster and keeps its observer; the new one starts
// without any.
Raster::Raster(Raster&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      words_(std::exchange(other.words_, {})) {}

Raster& Raster::operator=(Raster&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  words_ = std::exchange(other.words_, {});
  return *this;
}

Colour Raster::Pixel(int x, int y) const {
  if (!Contains(x, y)) return CLR_INVALID;
  // With a width of 4, pixel (1, 2) is word 2 * 4 + 1 = 9.
  return ColourFromWord(words_[static_cast<std::size_t>(y) * width_ + x]);
}

void Raster::SetPixel(int x, int y, Colour colour) {
  if (Contains(x, y)) words_[static_cast<std::size_t>(y) * width_ + x] = WordFromColour(colour);
  NotifyChanged();
}

std::span<const Raster::Word> Raster::Row(int y) const {
  assert(y >= 0 && y < height_);
  return std::span<const Word>(words_).subspan(static_cast<std::size_t>(y) * width_, width_);
}

std::span<Raster::Word> Raster::Row(int y) {
  assert(y >= 0 && y < height_);
  return std::span<Word>(words_).subspan(static_cast<std::size_t>(y) * width_, width_);
}

void Raster::NotifyChanged() const {
  if (observer_ != nullptr) observer_->RasterChanged();
}

}  // namespace smoothing
