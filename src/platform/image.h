// An image view: draws its picture at the picture's natural size from its own top-left corner,
// never stretched, centred or transparent; with AutoSize it takes the picture's size. It takes no
// input and no focus. A change to the picture schedules one repaint, however many pixels change
// before the event loop runs again. A screen reader sees it as a graphic.
#pragma once

#include <memory>

#include "platform/control.h"
#include "platform/graphics.h"

class TImage : public TControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);

 protected:
  std::optional<TSize> AutoSizeExtent() const override;

 private:
  void PictureChanged();

  std::unique_ptr<TPicture> picture_;
  bool autoSize_ = false;
};
