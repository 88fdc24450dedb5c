// The program with its first click failing, as a handler can when the system runs short: the
// default handler's box shows the failure and the program goes on. Its file is smoothing.exe in
// a folder of its own, so that its title is the program's.
#include "app/Unit1.h"
#include "platform/application.h"
#include "platform/exception.h"

int main() {
  Application->Initialize();
  Application->CreateForm(Form1);
  TButton& button = *Form1->Button1;
  button.OnClick = [failed = false, handler = button.OnClick](TObject* Sender) mutable {
    if (!failed) {
      failed = true;
      throw Exception("Out of system resources");
    }
    handler(Sender);
  };
  Application->Run();
}
