// The application object: start-up, the message loop, termination, and the default handler that
// shows an exception escaping an event handler. One exists per program, as `Application`.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/published.h"

class TCustomForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Brings up the windowing side (done at the first need otherwise); calling it again does nothing.
  // Should the program end without Run(), the application takes it down as the main thread ends.
  void Initialize();
  // Allocates the form, stores it into Reference, constructs it owned by the application, then
  // reads its stored description. On failure Reference is empty again and the exception goes on.
  template <class Form>
  void CreateForm(Form*& Reference);
  // Shows the main form as the start-up request asks and runs the message loop until Terminate()
  // or the main form is closed; then destroys the components the application owns and takes the
  // windowing side down, so that nothing of it is left for the program's static destruction.
  void Run();
  void Terminate();

  const std::string& Title() const { return title_; }
  // The first form created while there is none; empty again once it is destroyed.
  TCustomForm* MainForm() const { return mainForm_; }

  // The default handler; call it from inside a catch block. Shows the exception's message in a
  // message box captioned with Title(); the loop then goes on.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void InitializeForm(TCustomForm& form, const TPublished& published);
  void Shutdown();

  std::string title_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* Application;

// The one place where events come up from the windowing toolkit into the program's handlers: calls the handler, if
// one is bound, and when it throws hands the exception to Application->HandleException(Sender).
void CallEventHandler(const TNotifyEvent& handler, TObject* Sender);

// "/opt/SMOOTH.Bin" -> "Smooth": the directory dropped, cut before the first '.', every character
// after the first turned to lower case. The name is read in the character set of `locale` ("" for
// the one the environment names, as file names are); a byte that is no character there is kept.
std::string TitleFromProgramFileName(std::string_view path, const char* locale = "");

// How the system asked the program to show its main window. Where the desktop passes it on the
// command line: `-maximized` or `-iconic` among the arguments after the program's name, the last
// one winning; every other argument is ignored.
enum class StartupRequest { kNormal, kMaximized, kMinimized };
StartupRequest StartupRequestFromCommandLine(std::span<const std::string> commandLine);

// A form that CreateForm is making. A failure is undone while it unwinds the stack, not caught
// and thrown again: one that nobody catches must reach the Application Error handler with the
// stack still as it was where it was raised. That handler empties the references itself.
class FormCreation {
 public:
  FormCreation(std::function<void()> emptyReference, void* memory);
  FormCreation(const FormCreation&) = delete;
  FormCreation& operator=(const FormCreation&) = delete;
  // Unless Done(): empties the reference and frees the form, or its memory before it was made.
  ~FormCreation();

  void Constructed(TComponent* form) { form_ = form; }
  void Done() { done_ = true; }

  // Empties the reference of every form being made now; nothing is freed.
  static void EmptyReferencesOfUnfinished();

 private:
  std::function<void()> emptyReference_;
  void* memory_;
  TComponent* form_ = nullptr;
  bool done_ = false;
  FormCreation* enclosing_;
};

template <class Form>
void TApplication::CreateForm(Form*& Reference) {
  Initialize();
  void* memory = ::operator new(sizeof(Form));
  Reference = static_cast<Form*>(memory);
  FormCreation creation([&Reference] { Reference = nullptr; }, memory);
  Form* form = new (memory) Form(this);
  creation.Constructed(form);
  // Read only now: member initialisers of Form must not overwrite what the description sets.
  InitializeForm(*form, Form::Published);
  creation.Done();
}
