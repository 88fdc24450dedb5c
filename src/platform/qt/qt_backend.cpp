// The Qt backend's application-wide part: the QApplication's life and loop, message boxes, the
// screen, and the opt-in access to a control's widget.
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

#include <memory>
#include <vector>

#include "platform/native.h"
#include "platform/program.h"
#include "platform/qt/qt_appearance.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_native.h"
#include "platform/qt/qt_window_icon.h"

namespace {

// Empty while the toolkit is down, or when someone else made the QApplication.
std::unique_ptr<QApplication>& OwnApplication() {
  static std::unique_ptr<QApplication> application;
  return application;
}

}  // namespace

void backend::Initialize(std::string_view title) {
  if (Initialized()) return;
  OwnApplication() = MakeQtApplication(ProgramFileName());
  // The window class; a display name would be appended to every window title.
  QCoreApplication::setApplicationName(ToQString(title));
  // The program's icon, where it packs one.
  const QIcon icon = StoredWindowIcon();
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

bool backend::Initialized() { return QCoreApplication::instance() != nullptr; }

void backend::Shutdown() { OwnApplication().reset(); }

void backend::RunLoop() { QApplication::exec(); }

void backend::QuitLoop() { QCoreApplication::exit(0); }

StartupRequest backend::StartupRequestOfProcess() {
  return StartupRequestFromCommandLine(ProgramCommandLine());
}

int backend::ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

int backend::TextHeight(const TFont& font) { return QFontMetrics(ToQFont(font)).height(); }

std::vector<backend::Rect> backend::Screens() {
  // A Wayland compositor places every window itself; the stored position never counts there.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return {};
  std::vector<Rect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return screens;
}

void backend::ShowErrorMessage(std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::Critical, ToQString(caption), ToQString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  QWidget* interrupted = QApplication::activeWindow();
  box.exec();
  // Without a window manager nobody hands the keyboard focus back to the interrupted window.
  if (interrupted != nullptr && interrupted->isVisible()) interrupted->activateWindow();
}

void backend::ShowApplicationError(std::string_view text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), ToQString(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool backend::WindowsCanBeSeen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
         platform != QLatin1String("minimalegl");
}

QWidget* QtWidgetOf(const backend::NativeControl& native) {
  const auto* holder = dynamic_cast<const QtWidgetHolder*>(&native);
  return holder != nullptr ? holder->Widget() : nullptr;
}

QWidget* QtContentOf(const backend::NativeControl& native) {
  const auto* holder = dynamic_cast<const QtWidgetHolder*>(&native);
  return holder != nullptr ? holder->Content() : nullptr;
}

QWidget* WidgetOf(const TControl& control) { return QtWidgetOf(backend::NativeOf(control)); }
