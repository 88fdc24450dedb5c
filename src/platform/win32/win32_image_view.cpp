// An image view: no window of its own, painted by the form's window, straight from the raster,
// which is laid out as a top-down 32-bit DIB, and in the form's colour where the picture does not
// reach. A window each would cost the start more than anything else the views do.
#include <oleacc.h>

#include <algorithm>

#include "platform/image.h"
#include "platform/win32/win32_native.h"

namespace {

class Win32ImageView : public backend::NativeImageView, public Win32Painted {
 public:
  explicit Win32ImageView(const TImage& image) : image_(image) {}
  ~Win32ImageView() override { SetParent(nullptr); }

  void SetBounds(int left, int top, int width, int height) override {
    Invalidate();
    bounds_ = RECT{left, top, left + width, top + height};
    Invalidate();
    Notify(EVENT_OBJECT_LOCATIONCHANGE);
  }
  void SetParent(backend::NativeWindow* parent) override {
    if (parent_ != nullptr) {
      Invalidate();
      Notify(EVENT_OBJECT_DESTROY);
      parent_->RemovePainted(*this);
    }
    parent_ = dynamic_cast<Win32Parent*>(parent);
    if (parent_ == nullptr) return;
    parent_->AddPainted(*this);
    Invalidate();
    Notify(EVENT_OBJECT_CREATE);
  }
  void SetAccessibleName(std::string_view name) override {
    name_ = Wide(name);
    Notify(EVENT_OBJECT_NAMECHANGE);
  }
  void SetAccessibleDescription(std::string_view description) override {
    description_ = Wide(description);
    Notify(EVENT_OBJECT_DESCRIPTIONCHANGE);
  }

  // Windows gathers every invalidation into one WM_PAINT; a window not made yet paints as it is.
  void Invalidate() override {
    if (parent_ == nullptr || parent_->MadeHandle() == nullptr) return;
    const RECT place = Place();
    if (!IsRectEmpty(&place)) InvalidateRect(parent_->MadeHandle(), &place, FALSE);
  }

  long AccessibleRole() const override { return ROLE_SYSTEM_GRAPHIC; }
  std::wstring AccessibleNameText() const override { return name_; }
  std::wstring AccessibleDescriptionText() const override { return description_; }

  RECT Place() const override {
    RECT place = bounds_;
    if (parent_ != nullptr) {
      const backend::Point scrolled = parent_->ScrollPosition();
      OffsetRect(&place, -scrolled.x, -scrolled.y);
    }
    return place;
  }

  void Paint(HDC dc) const override {
    const RECT place = Place();
    const smoothing::Raster& raster = image_.Picture()->Bitmap()->Raster();
    const int width = std::min<int>(raster.Width(), place.right - place.left);
    const int height = std::min<int>(raster.Height(), place.bottom - place.top);
    if (width > 0 && height > 0) {
      // Only the picture's top-left part that the view's bounds hold.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, place.left, place.top, place.left + width, place.top + height);
      const BITMAPINFO format = TopDownDibFormat(raster.Width(), raster.Height());
      SetDIBitsToDevice(dc, place.left, place.top, static_cast<DWORD>(raster.Width()),
                        static_cast<DWORD>(raster.Height()), 0, 0, 0,
                        static_cast<UINT>(raster.Height()), raster.Words().data(), &format,
                        DIB_RGB_COLORS);
      RestoreDC(dc, saved);
    }
    // What the picture does not cover shows the form's colour, as if the view were not there.
    HBRUSH background =
        parent_ != nullptr ? parent_->Background() : GetSysColorBrush(COLOR_BTNFACE);
    const int coveredRight = place.left + std::max(width, 0);
    const int coveredBottom = place.top + std::max(height, 0);
    const RECT right{coveredRight, place.top, place.right, place.bottom};
    const RECT below{place.left, coveredBottom, coveredRight, place.bottom};
    for (const RECT& part : {right, below})
      if (part.right > part.left && part.bottom > part.top) FillRect(dc, &part, background);
  }

 private:
  void Notify(DWORD event) const {
    if (parent_ != nullptr) NotifyPainted(parent_->MadeHandle(), *this, event);
  }

  const TImage& image_;
  Win32Parent* parent_ = nullptr;
  RECT bounds_{};
  std::wstring name_;
  std::wstring description_;
};

}  // namespace

std::unique_ptr<backend::NativeImageView> backend::MakeImageView(const TImage& image) {
  return std::make_unique<Win32ImageView>(image);
}
