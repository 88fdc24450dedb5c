/*
 * Ties a control to its picture: a change the picture reports first refits the control under
 * AutoSize, then asks the native view to repaint.
 */
#include "platform/image.h"

#include "platform/internal/backend.h"

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner, backend::MakeImageView(*this)), picture_(std::make_unique<TPicture>()) {
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  SetDefaultBounds(0, 0, 105, 105);
}

TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustSize();
}

std::optional<TSize> TImage::AutoSizeExtent() const {
  if (!autoSize_ || picture_ == nullptr || picture_->Bitmap()->Empty()) return std::nullopt;
  return TSize{picture_->Width(), picture_->Height()};
}

void TImage::PictureChanged() {
  // Single pixel writes arrive here too, so an unchanged size skips AdjustSize; an empty picture's
  // nullopt compares unequal to any size and still calls it.
  if (autoSize_ && AutoSizeExtent() != TSize{Width(), Height()}) AdjustSize();
  static_cast<backend::NativeImageView&>(Native()).Invalidate();
}
