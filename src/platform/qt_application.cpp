#include "platform/internal/qt_application.h"

#include <utility>

#include "platform/application.h"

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
      Application->HandleException(nullptr);
      return false;
    }
  }
};

}  // namespace

std::unique_ptr<QApplication> MakeQtApplication(std::string programName) {
  // Scaling by the device-pixel ratio would resample the pictures; fonts still follow the
  // screen's resolution without it.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  return std::make_unique<QtApplication>(std::move(programName));
}
