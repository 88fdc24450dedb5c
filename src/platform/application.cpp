/*
 * Takes a program from start-up through the message loop to teardown, and turns exceptions that
 * escape event handlers into message boxes. Run() brings the backend up, shows the main form,
 * loops and ends in Shutdown(), which deletes the owned components before the backend goes. Forms
 * being made are linked through unfinishedForms, so a failed creation can be undone as the stack
 * unwinds, or merely have its references emptied when nobody catches the exception.
 */
#include "platform/application.h"

#include <utility>

#include "platform/application_error.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/internal/backend.h"
#include "platform/internal/system.h"
#include "platform/program.h"

TApplication::TApplication()
    : TComponent(nullptr), title_(TitleFromProgramFileName(ProgramFileName())) {
  InstallApplicationErrorHandler();
}

TApplication::~TApplication() {
  Shutdown();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (backend::Initialized()) return;
  backend::Initialize(title_);
  // The toolkit must go down before any of its own statics do, and some of those are made after
  // ours, so static destruction is too late. At exit the main thread's thread_local objects are
  // destroyed before any static one: this takes everything down when the program ends without
  // Run().
  struct ShutdownAtExit {
    ~ShutdownAtExit() {
      if (Application != nullptr) Application->Shutdown();
    }
  };
  // Constructed when control first gets here, so its destructor is registered only once the
  // backend has been initialised.
  thread_local ShutdownAtExit shutdownAtExit;
}

void TApplication::InitializeForm(TCustomForm& form, const TPublished& published) {
  form.ReadDescription(published);
  if (mainForm_ == nullptr) {
    mainForm_ = &form;
    form.BecomeMain(title_, [this] { Terminate(); });
    form.CreateHandle();
  }
}

void TApplication::Run() {
  Initialize();
  if (mainForm_ != nullptr) {
    switch (backend::StartupRequestOfProcess()) {
      case StartupRequest::kMaximized: mainForm_->SetWindowState(wsMaximized); break;
      case StartupRequest::kMinimized: mainForm_->SetWindowState(wsMinimized); break;
      case StartupRequest::kNormal: break;
    }
    mainForm_->Show();
  }
  // Terminate() may already have run, for instance while the main form was being shown; its
  // QuitLoop() came before this loop, so the flag is what keeps the loop from starting.
  if (!terminated_) backend::RunLoop();
  Shutdown();
}

void TApplication::Terminate() {
  terminated_ = true;
  if (backend::Initialized()) backend::QuitLoop();
}

void TApplication::Shutdown() {
  // The forms' native sides must go while the toolkit is still up.
  while (ComponentCount() > 0) delete Component(0);
  // Reached again from the exit hook and the destructor after Run() has already come through here,
  // so it has to bear repeated calls.
  backend::Shutdown();
  terminated_ = false;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == mainForm_) mainForm_ = nullptr;
}

void TApplication::HandleException(TObject* /*Sender*/) {
  // A bare `throw` with no exception being handled would call std::terminate.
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
  backend::ShowErrorMessage(title_, MessageWithFullStop(E.what()));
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
  // Creations nest, as when a form's constructor creates another form, and end in reverse order;
  // the enclosing one becomes the latest again.
  unfinishedForms = enclosing_;
  if (done_) return;
  emptyReference_();
  // form_ is set only after the constructor has returned. Before that the language has already
  // destroyed whatever was built, and only the raw memory is left to free.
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

void backend::InputUncaughtException() {
  if (Application != nullptr) Application->HandleException(nullptr);
}

std::string TitleFromProgramFileName(std::string_view path, const char* locale) {
  // The directory goes first so that a dot in it cannot cut the name: "/opt/v1.2/TOOL.x.bin"
  // becomes "TOOL.x.bin", then "Tool".
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  return os::LowerCaseAfterFirst(path.substr(0, path.find('.')), locale);
}

StartupRequest StartupRequestFromCommandLine(std::span<const std::string> commandLine) {
  StartupRequest request = StartupRequest::kNormal;
  // With "-iconic" at 1 and "-maximized" at 2, the request becomes kMinimized, then kMaximized; an
  // empty command line stays kNormal.
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    if (commandLine[i] == "-maximized") request = StartupRequest::kMaximized;
    if (commandLine[i] == "-iconic") request = StartupRequest::kMinimized;
  }
  return request;
}
