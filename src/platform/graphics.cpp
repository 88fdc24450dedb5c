/*
 * Passes a pixel write upward: the raster notifies its observer, the bitmap, whose OnChange the
 * picture has bound to its own. Replacing the bitmap raises the same event.
 */
#include "platform/graphics.h"

#include <utility>

#include "smoothing/stored_picture.h"

smoothing::Colour TCanvas::Pixel(int x, int y) const { return bitmap_.Raster().Pixel(x, y); }

void TCanvas::SetPixel(int x, int y, smoothing::Colour colour) {
  bitmap_.Raster().SetPixel(x, y, colour);
}

TBitmap::TBitmap() : TBitmap(smoothing::Raster()) {}

TBitmap::TBitmap(smoothing::Raster pixels)
    : raster_(std::move(pixels)), canvas_(new TCanvas(*this)) {
  raster_.SetObserver(this);
}

TBitmap::~TBitmap() { raster_.SetObserver(nullptr); }

void TBitmap::RasterChanged() {
  if (OnChange) OnChange(this);
}

TPicture::TPicture() { SetBitmap(std::make_unique<TBitmap>()); }

TPicture::~TPicture() = default;

void TPicture::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
  bitmap_ = std::move(bitmap);
  // Takes over any handler the bitmap came with; a null bitmap would be dereferenced here.
  bitmap_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::LoadFromStoredData(std::span<const std::uint8_t> data) {
  // Decoding comes first, so when it throws the old bitmap stays and no change is raised.
  SetBitmap(std::make_unique<TBitmap>(smoothing::DecodeStoredPicture(data)));
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}
