#include <QAccessibleWidget>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/qt/qt_native.h"

namespace {

// Paints straight from the raster's words: they are laid out as Format_RGB32, so wrapping them
// costs no copy and no conversion.
class View : public QWidget {
 public:
  explicit View(const TImage& image) : image_(image) {
    static const bool accessibleInstalled = (QAccessible::installFactory(&Accessible), true);
    (void)accessibleInstalled;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
  // Qt sees a bare widget and would call it a client area; a screen reader should say picture.
  static QAccessibleInterface* Accessible(const QString& /*className*/, QObject* object) {
    auto* view = dynamic_cast<View*>(object);
    return view == nullptr ? nullptr : new QAccessibleWidget(view, QAccessible::Graphic);
  }

  const TImage& image_;
};

class QtImageView : public QtChild<backend::NativeImageView> {
 public:
  explicit QtImageView(const TImage& image) : QtChild(new View(image)) {}

  // update() coalesces a run of writes into one repaint.
  void Invalidate() override {
    if (QWidget* view = Widget()) view->update();
  }
};

}  // namespace

std::unique_ptr<backend::NativeImageView> backend::MakeImageView(const TImage& image) {
  return std::make_unique<QtImageView>(image);
}
