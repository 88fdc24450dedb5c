#include "platform/image.h"

#include <QAccessibleWidget>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/internal/native_widget.h"

// Paints straight from the raster's words: they are laid out as Format_RGB32, so wrapping them
// costs no copy and no conversion.
class TImage::View : public QWidget {
 public:
  explicit View(const TImage& image) : image_(image) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // Qt sees a bare widget and would call it a client area; a screen reader should say picture.
  static QAccessibleInterface* Accessible(const QString& /*className*/, QObject* object) {
    auto* view = dynamic_cast<View*>(object);
    return view == nullptr ? nullptr : new QAccessibleWidget(view, QAccessible::Graphic);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const smoothing::Raster& raster = image_.Picture()->Bitmap()->Raster();
    const QImage pixels(reinterpret_cast<const uchar*>(raster.Words().data()), raster.Width(),
                        raster.Height(), raster.Width() * 4, QImage::Format_RGB32);
    const QRect picture(0, 0, raster.Width(), raster.Height());
    // What the picture does not cover shows the parent's background, as if the view were not there.
    const QRegion uncovered = QRegion(event->rect()).subtracted(picture);
    for (const QRect& rect : uncovered) painter.fillRect(rect, palette().window());
    const QRect dirty = event->rect() & picture;
    if (!dirty.isEmpty()) painter.drawImage(dirty.topLeft(), pixels, dirty);
  }

 private:
  const TImage& image_;
};

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner, std::make_unique<NativeWidget>(new View(*this))),
      picture_(std::make_unique<TPicture>()) {
  static const bool accessibleInstalled = (QAccessible::installFactory(&View::Accessible), true);
  (void)accessibleInstalled;
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(0, 0, 105, 105);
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
  if (autoSize_ && AutoSizeExtent() != TSize{Width(), Height()}) AdjustSize();
  // update() coalesces a run of writes into one repaint.
  if (QWidget* view = Native().Widget()) view->update();
}
