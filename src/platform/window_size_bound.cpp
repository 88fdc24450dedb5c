/*
 * Keeps a widget within the size of the virtual desktop its screen belongs to, through an event
 * filter that renews the widget's maximum size when screens change and shrinks the widget after a
 * resize beyond it.
 */
#include "platform/internal/window_size_bound.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {

class VirtualDesktopBound : public QObject {
 public:
  explicit VirtualDesktopBound(QWidget& window) : QObject(&window), window_(window) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application != nullptr) {
      connect(application, &QGuiApplication::screenAdded, this, &VirtualDesktopBound::Follow);
      connect(application, &QGuiApplication::screenRemoved, this, &VirtualDesktopBound::Follow);
    }
    Follow();
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The hint binds a window manager; without one the window is resized back.
    if (event->type() == QEvent::Resize) {
      const QSize size = window_.size();
      const QSize bounded = size.boundedTo(window_.maximumSize());
      // A resize event caused by this call finds the size already within the maximum, so the
      // correction does not repeat.
      if (bounded != size) window_.resize(bounded);
    }
    if (event->type() == QEvent::ScreenChangeInternal) Follow();
    return false;
  }

 private:
  void Follow() {
    // Follow() runs many times; the unique connection gives new screens theirs without doubling
    // those of screens already known.
    for (const QScreen* screen : QGuiApplication::screens())
      connect(screen, &QScreen::virtualGeometryChanged, this, &VirtualDesktopBound::Follow,
              Qt::UniqueConnection);
    const QScreen* screen = window_.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window_.setMaximumSize(screen->virtualSize());
  }

  QWidget& window_;
};

}  // namespace

// The window becomes the filter's QObject parent and deletes it.
void BoundToVirtualDesktop(QWidget& window) { new VirtualDesktopBound(window); }
