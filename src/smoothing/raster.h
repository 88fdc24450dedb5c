// A picture's pixels: Width() x Height(), position (x, y) counted from 0 at the top-left corner, x
// to the right, y downwards. Pixel() outside the picture yields CLR_INVALID and SetPixel() outside
// changes nothing; neither is an error.
//
// Storage is one 32-bit word per pixel, 0xFFRRGGBB (in memory: blue, green, red, 0xFF), rows top to
// bottom with no padding. That layout vectorises on every x86-64 and is what display surfaces paint
// without conversion; the COLORREF order of Colour is only the interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "smoothing/colour.h"

namespace smoothing {

// Told after pixels changed, so that whoever shows the raster can repaint once it is convenient.
class RasterObserver {
 public:
  virtual void RasterChanged() = 0;

 protected:
  ~RasterObserver() = default;
};

class Raster {
 public:
  using Word = std::uint32_t;

  // Each side is at most this, so Width() * Height() * sizeof(Word) fits comfortably in size_t.
  static constexpr int kMaxSide = 1 << 15;

  static constexpr Word WordFromColour(Colour colour) {
    return 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
  }
  static constexpr Colour ColourFromWord(Word word) {
    return (word >> 16 & 0xFFu) | (word & 0xFF00u) | (word & 0xFFu) << 16;
  }
  // RedLevel(ColourFromWord(word)), read straight from the word for the smoothing's inner loop.
  static constexpr Word RedLevelOfWord(Word word) { return word >> 16 & 0xFFu; }

  Raster() = default;
  // Throws std::invalid_argument when a side is negative or larger than kMaxSide.
  Raster(int width, int height, Colour fill = Rgb(0, 0, 0));

  // Copies carry the pixels only; the observer stays with the original.
  Raster(const Raster& other);
  Raster& operator=(const Raster& other);
  Raster(Raster&& other) noexcept;
  Raster& operator=(Raster&& other) noexcept;
  ~Raster() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Colour Pixel(int x, int y) const;
  // Tells the observer after every write, also one outside the picture that changed nothing.
  void SetPixel(int x, int y, Colour colour);

  std::span<const Word> Row(int y) const;
  std::span<Word> Row(int y);
  std::span<const Word> Words() const { return words_; }
  // Writing through Words() or Row() is silent: call NotifyChanged() once afterwards.
  std::span<Word> Words() { return words_; }

  void SetObserver(RasterObserver* observer) { observer_ = observer; }
  void NotifyChanged() const;

  friend bool operator==(const Raster& a, const Raster& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.words_ == b.words_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Word> words_;
  RasterObserver* observer_ = nullptr;
};

}  // namespace smoothing
