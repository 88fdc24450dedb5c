// The smoothing done literally as the program was first written for Windows: 25 GetPixel calls on
// the source bitmap's memory device context for each result pixel and one SetPixel on the
// result's. The tests hold the fast pass to it; the benchmark times both.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/win32/win32_native.h"
#include "smoothing/raster.h"

namespace smoothing {

// A raster copied into a 32-bit DIB section selected into a memory device context of its own.
class MemoryBitmap {
 public:
  explicit MemoryBitmap(const Raster& picture) : dc_(CreateCompatibleDC(nullptr)) {
    const BITMAPINFO format = TopDownDibFormat(picture.Width(), picture.Height());
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) throw std::runtime_error("no DIB section");
    previous_ = SelectObject(dc_, bitmap_);
    std::copy(picture.Words().begin(), picture.Words().end(), static_cast<std::uint32_t*>(bits));
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  ~MemoryBitmap() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Outside the bitmap GetPixel answers CLR_INVALID, whose red level 255 counts as white.
inline Raster GdiSmoothed(const Raster& source, int width, int height) {
  const MemoryBitmap in(source);
  const MemoryBitmap out(Raster(width, height));
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      int sum = 0;
      for (int v = y - 1; v <= y + 3; ++v)
        for (int u = x - 1; u <= x + 3; ++u) sum += GetRValue(GetPixel(in.Dc(), u, v));
      const int level = sum / 25;
      SetPixel(out.Dc(), x, y, RGB(level, level, level));
    }
  }
  Raster result(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) result.SetPixel(x, y, GetPixel(out.Dc(), x, y));
  return result;
}

}  // namespace smoothing
