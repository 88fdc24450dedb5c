#include "platform/application.h"

#include <locale.h>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <climits>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <typeinfo>
#include <utility>

#include "platform/application_error.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/internal/native_widget.h"
#include "platform/internal/qt_application.h"
#include "platform/internal/window_icon.h"
#include "platform/program.h"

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
  const QIcon icon = StoredWindowIcon();
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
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
    ShowException(
        Exception("Exception of class " + CurrentExceptionClassName().value_or("unknown")));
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
// The forms being made now, the latest first.
FormCreation* unfinishedForms = nullptr;
}  // namespace

FormCreation::FormCreation(std::function<void()> emptyReference, void* memory)
    : emptyReference_(std::move(emptyReference)), memory_(memory), enclosing_(unfinishedForms) {
  unfinishedForms = this;
}

FormCreation::~FormCreation() {
  unfinishedForms = enclosing_;
  if (done_) return;
  emptyReference_();
  if (form_ != nullptr) {
    delete form_;
  } else {
    ::operator delete(memory_);
  }
}

void FormCreation::EmptyReferencesOfUnfinished() {
  for (FormCreation* creation = unfinishedForms; creation != nullptr;
       creation = creation->enclosing_)
    creation->emptyReference_();
}

TApplication* Application = &theApplication;

void CallEventHandler(const TNotifyEvent& handler, TObject* Sender) {
  if (!handler) return;
  try {
    handler(Sender);
  } catch (...) {
    Application->HandleException(Sender);
  }
}

namespace {

// A locale's character classes, in force on this thread for as long as it lives. Asked of the
// named locale itself, not of the process's, so that the locale Qt sets cannot change a title.
class CharacterLocale {
 public:
  explicit CharacterLocale(const char* name) : locale_(newlocale(LC_CTYPE_MASK, name, locale_t{})) {
    // A locale that is not installed leaves the system's own, as it would the program's.
    if (locale_ == locale_t{}) locale_ = newlocale(LC_CTYPE_MASK, "C", locale_t{});
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  CharacterLocale(const CharacterLocale&) = delete;
  CharacterLocale& operator=(const CharacterLocale&) = delete;
  ~CharacterLocale() {
    if (locale_ == locale_t{}) return;
    uselocale(previous_);
    freelocale(locale_);
  }

 private:
  locale_t locale_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

}  // namespace

std::string TitleFromProgramFileName(std::string_view path, const char* locale) {
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  const std::string_view name = path.substr(0, path.find('.'));
  const CharacterLocale characters(locale);
  std::string title;
  std::mbstate_t in{};
  std::mbstate_t out{};
  for (std::size_t at = 0; at < name.size();) {
    wchar_t character;
    const std::size_t length = std::mbrtowc(&character, name.data() + at, name.size() - at, &in);
    // A byte that starts no character, or one cut short, is kept as it is and counts as one.
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        length == 0) {
      title += name[at++];
      in = {};
      continue;
    }
    const wint_t lower = at == 0 ? character : std::towlower(character);
    char bytes[MB_LEN_MAX];
    const std::size_t written = std::wcrtomb(bytes, static_cast<wchar_t>(lower), &out);
    if (written == static_cast<std::size_t>(-1)) {
      title.append(name.substr(at, length));
      out = {};
    } else {
      title.append(bytes, written);
    }
    at += length;
  }
  return title;
}

StartupRequest StartupRequestFromCommandLine(std::span<const std::string> commandLine) {
  StartupRequest request = StartupRequest::kNormal;
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    if (commandLine[i] == "-maximized") request = StartupRequest::kMaximized;
    if (commandLine[i] == "-iconic") request = StartupRequest::kMinimized;
  }
  return request;
}
