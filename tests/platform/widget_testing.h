// For widget tests: what a widget shows, as a raster, so that the pixel core's comparison applies;
// a count of the paint events a widget receives; Qt's geometry printed readably by gtest.
#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <ostream>

#include "smoothing/raster.h"

inline smoothing::Raster RasterFromImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  smoothing::Raster raster(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      raster.SetPixel(x, y, smoothing::Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
  }
  return raster;
}

// What the widget paints now, pixel for pixel.
inline smoothing::Raster Shown(QWidget* widget) {
  return RasterFromImage(widget->grab().toImage());
}

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  ~PaintCounter() override {
    if (widget_ != nullptr) widget_->removeEventFilter(this);
  }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QWidget* widget_;
};

// Runs what is queued now, including the repaints it schedules.
inline void DrainEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// gtest finds these by the argument's namespace, which is Qt's, the global one.
inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}
