// Pictures and their drawing surfaces: a TPicture holds a TBitmap, which holds a pixel-core raster
// and the TCanvas that reads and writes it. Pixel access is exactly the raster's (outside the
// picture: CLR_INVALID, and writes change nothing); every write, outside too, goes bitmap ->
// picture -> OnChange, which is how an image view learns that it must repaint. Also the font a
// form stores.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/object.h"
#include "smoothing/colour.h"
#include "smoothing/raster.h"

class TBitmap;

class TCanvas : public TPersistent {
 public:
  smoothing::Colour Pixel(int x, int y) const;
  void SetPixel(int x, int y, smoothing::Colour colour);

 private:
  friend class TBitmap;
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  TBitmap& bitmap_;
};

class TBitmap : public TPersistent, private smoothing::RasterObserver {
 public:
  TBitmap();
  explicit TBitmap(smoothing::Raster pixels);
  ~TBitmap() override;

  int Width() const { return raster_.Width(); }
  int Height() const { return raster_.Height(); }
  bool Empty() const { return raster_.Width() == 0 || raster_.Height() == 0; }
  TCanvas* Canvas() { return canvas_.get(); }

  // Writes through the raster itself tell the bitmap as the raster's own contract says.
  smoothing::Raster& Raster() { return raster_; }
  const smoothing::Raster& Raster() const { return raster_; }

  TNotifyEvent OnChange;

 private:
  void RasterChanged() override;

  smoothing::Raster raster_;
  std::unique_ptr<TCanvas> canvas_;
};

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  // Never null: an empty picture holds an empty bitmap.
  TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(std::unique_ptr<TBitmap> bitmap);
  int Width() const { return bitmap_->Width(); }
  int Height() const { return bitmap_->Height(); }

  // The stored form: length byte, "TBitmap", LE32 byte count, BMP file. Throws
  // smoothing::StoredPictureError when the data is not that.
  void LoadFromStoredData(std::span<const std::uint8_t> data);

  TNotifyEvent OnChange;

 private:
  void Changed();

  std::unique_ptr<TBitmap> bitmap_;
};

// A colour as the description stores it: a colour value, or 0x80000000 | n for the system colour n,
// which the windowing side's palette decides.
using TColor = std::uint32_t;
inline constexpr TColor clWindow = 0x80000005u;
inline constexpr TColor clWindowText = 0x80000008u;
inline constexpr TColor clBtnFace = 0x8000000Fu;
inline constexpr TColor clBtnText = 0x80000012u;
constexpr bool IsSystemColor(TColor color) { return (color & 0x80000000u) != 0; }

enum class TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as stored: Height is in pixels, negative for the character height without the internal
// leading (the usual way), positive for the cell height.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  TColor Color = clWindowText;
  std::uint8_t Style = 0;  // TFontStyle bits
  friend bool operator==(const TFont&, const TFont&) = default;
};
