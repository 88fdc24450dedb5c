#include "platform/qt/qt_application.h"

#include <QFontMetrics>
#include <QScreen>
#include <QThreadPool>

#include <string>
#include <utility>

#include "platform/internal/backend.h"
#include "platform/posix/posix_resource_limits.h"
#include "platform/posix/posix_session_bus.h"
#include "platform/posix/posix_standard_streams.h"
#include "platform/qt/qt_messages.h"

namespace {

// QApplication keeps references to argc and argv, so they live beside it, made before it.
struct QtCommandLine {
  explicit QtCommandLine(std::string programName) : name(std::move(programName)) {
    argv[0] = name.data();
  }
  std::string name;
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
};

class QtApplication : private QtCommandLine, public QApplication {
 public:
  explicit QtApplication(std::string programName)
      : QtCommandLine(std::move(programName)),
        QApplication(QtCommandLine::argc, QtCommandLine::argv) {}

  // Our handlers are called through CallEventHandler, which catches; this is for whatever else
  // throws inside Qt's event handling, so that it never unwinds through the loop.
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      backend::InputUncaughtException();
      return false;
    }
  }
};

// Qt's raster painting splits large fills and conversions among the global pool's threads and
// waits for them, so a pool thread that cannot be made leaves the window dead. One thread with a
// small stack is enough for a window this size, and it stays, so it is made once, at the first
// paint, or the start fails there.
void BoundPaintingThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  pool->setStackSize(256 * 1024);
  pool->setExpiryTimeout(-1);
}

// Qt cannot paint on a screen of fewer than 15 bits per pixel: every paint fails and the window
// stays black.
void RequirePaintableScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || screen->depth() >= 15) return;
  FailToRun("the screen has " + std::to_string(screen->depth()) +
            " bits per pixel, too few to paint on (it needs 15 or more; start the display with a "
            "depth of 24)");
}

// Without a font that has letters, every caption is a row of boxes and Qt says nothing.
void TellOfMissingFonts() {
  if (QFontMetrics(QApplication::font()).inFont(QLatin1Char('B'))) return;
  Tell(
      "no usable font was found (none has letters in it), so the window's text shows as boxes; "
      "a font package such as fonts-dejavu-core mends it");
}

// A window the size of the largest screen, maximised or full screen, must have room for its
// image; without it the window stays black.
void RequireRoomForScreens() {
  ScreenExtent largest;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    if (static_cast<qint64>(size.width()) * size.height() >
        static_cast<qint64>(largest.width) * largest.height)
      largest = {size.width(), size.height()};
  }
  RequireAddressSpaceFor(largest);
}

}  // namespace

std::unique_ptr<QApplication> MakeQtApplication(std::string programName) {
  GuardStandardStreams();
  RequireResourceLimits();
  LeaveOutMisbehavingSessionBus();
  // Scaling by the device-pixel ratio would resample the pictures; fonts still follow the
  // screen's resolution without it.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  // A Wayland compositor finds the program's name and icon in the desktop entry of this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(SMOOTHING_APP_ID));
  // GLib's event loop traps when it runs out of descriptors; Qt's own one reports it, and the
  // report becomes a message.
  qputenv("QT_NO_GLIB", "1");
  std::unique_ptr<QApplication> application;
  {
    const PlatformStartWatch watch;
    application = std::make_unique<QtApplication>(std::move(programName));
  }
  RequirePaintableScreen();
  RequireRoomForScreens();
  TellOfMissingFonts();
  BoundPaintingThreads();
  return application;
}
