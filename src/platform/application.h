// The application object: start-up, the message loop, termination, and the default handler that
// shows an exception escaping an event handler. One exists per program, as `Application`.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/published.h"

class TCustomForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // Allocates the form, stores it into Reference, constructs it owned by the application, then
  // reads its stored description. On failure Reference is empty again and the exception goes on.
  template <class Form>
  void CreateForm(Form*& Reference);
  // Shows the main form and runs the message loop until Terminate().
  void Run();
  void Terminate();

  const std::string& Title() const { return title_; }
  TCustomForm* MainForm() const { return mainForm_; }

  // The default handler; call it from inside a catch block. Shows the exception's message in a
  // message box captioned with Title(); the loop then goes on.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);

 private:
  void InitializeForm(TCustomForm& form, const TPublished& published);

  std::string title_;
  TCustomForm* mainForm_ = nullptr;
};

extern TApplication* Application;

// The one place where events come up from Qt into the program's handlers: calls the handler and,
// when it throws, hands the exception to Application->HandleException(Sender).
void CallEventHandler(const TNotifyEvent& handler, TObject* Sender);

// "/opt/SMOOTH.Bin" -> "Smooth": the directory dropped, cut before the first '.', every character
// after the first turned to lower case.
std::string TitleFromProgramFileName(std::string_view path);
// Appends '.' to a non-empty message whose last character has a higher code than '.'.
std::string MessageWithFullStop(std::string message);

template <class Form>
void TApplication::CreateForm(Form*& Reference) {
  void* memory = ::operator new(sizeof(Form));
  Reference = static_cast<Form*>(memory);
  Form* form = nullptr;
  try {
    form = new (memory) Form(this);
  } catch (...) {
    Reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  // Read only now: member initialisers of Form must not overwrite what the description sets.
  try {
    InitializeForm(*form, Form::Published);
  } catch (...) {
    Reference = nullptr;
    delete form;
    throw;
  }
}
