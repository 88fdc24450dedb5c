/*
 * Creates the program's one form, then runs the loop.
 */
#include "app/Unit1.h"
#include "platform/application.h"

int main() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}
