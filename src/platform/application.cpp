#include "platform/application.h"

#include <cxxabi.h>

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <typeinfo>

#include "platform/application_error.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/program.h"
#include "platform/qt_application.h"
#include "platform/stored_items.h"

struct TApplication::Platform {
  // Empty while the windowing side is down, or when someone else made the QApplication.
  std::unique_ptr<QApplication> qt;
};

TApplication::TApplication()
    : TComponent(nullptr),
      title_(TitleFromProgramFileName(ProgramFilePath())),
      platform_(std::make_unique<Platform>()) {
  InstallApplicationErrorHandler();
}

TApplication::~TApplication() {
  Shutdown();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (QCoreApplication::instance() != nullptr) return;
  platform_->qt = MakeQtApplication(ProgramFileName());
  // Qt must go down before any of its own statics do, and some of those are made after ours, so
  // static destruction is too late. At exit the main thread's thread_local objects are destroyed
  // before any static one: this takes everything down when the program ends without Run().
  struct ShutdownAtExit {
    ~ShutdownAtExit() {
      if (Application != nullptr) Application->Shutdown();
    }
  };
  thread_local ShutdownAtExit shutdownAtExit;
  // The window class; a display name would be appended to every window title.
  QCoreApplication::setApplicationName(QString::fromStdString(title_));
  // The program's icon, where it packs one.
  const auto icon = FindStoredItem("MAINICON");
  if (!icon) return;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(icon->data()),
                                             static_cast<qsizetype>(icon->size()));
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  // It is a PNG: asking every image plugin whether it knows the bytes would load them all.
  QImageReader reader(&device, "png");
  reader.setAutoDetectImageFormat(false);
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}

void TApplication::InitializeForm(TCustomForm& form, const TPublished& published) {
  form.ReadDescription(published);
  if (mainForm_ == nullptr) {
    mainForm_ = &form;
    form.CreateHandle();
  }
}

void TApplication::Run() {
  Initialize();
  if (mainForm_ != nullptr) {
    switch (StartupRequestFromCommandLine(ProgramCommandLine())) {
      case StartupRequest::kMaximized: mainForm_->SetWindowState(wsMaximized); break;
      case StartupRequest::kMinimized: mainForm_->SetWindowState(wsMinimized); break;
      case StartupRequest::kNormal: break;
    }
    mainForm_->Show();
  }
  if (!terminated_) QApplication::exec();
  Shutdown();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::Shutdown() {
  // The forms' widgets must go while Qt is still up.
  while (ComponentCount() > 0) delete Component(0);
  platform_->qt.reset();
  terminated_ = false;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == mainForm_) mainForm_ = nullptr;
}

void TApplication::HandleException(TObject* /*Sender*/) {
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    ShowException(Exception("Exception of class " +
                            (type != nullptr ? DemangledTypeName(type->name()) : "unknown")));
  }
}

void TApplication::ShowException(const std::exception& E) {
  Initialize();
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                  QString::fromStdString(MessageWithFullStop(E.what())), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  QWidget* interrupted = QApplication::activeWindow();
  box.exec();
  // Without a window manager nobody hands the keyboard focus back to the interrupted window.
  if (interrupted != nullptr && interrupted->isVisible()) interrupted->activateWindow();
}

namespace {
TApplication theApplication;
}  // namespace

TApplication* Application = &theApplication;

void CallEventHandler(const TNotifyEvent& handler, TObject* Sender) {
  if (!handler) return;
  try {
    handler(Sender);
  } catch (...) {
    Application->HandleException(Sender);
  }
}

std::string TitleFromProgramFileName(std::string_view path) {
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  std::string title(path.substr(0, path.find('.')));
  // ASCII only: the locale Qt sets must not change a title.
  for (std::size_t i = 1; i < title.size(); ++i)
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  return title;
}

std::string MessageWithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

StartupRequest StartupRequestFromCommandLine(std::span<const std::string> commandLine) {
  StartupRequest request = StartupRequest::kNormal;
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    if (commandLine[i] == "-maximized") request = StartupRequest::kMaximized;
    if (commandLine[i] == "-iconic") request = StartupRequest::kMinimized;
  }
  return request;
}
