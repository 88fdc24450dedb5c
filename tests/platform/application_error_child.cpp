// A program whose main form cannot be made. Before the failure it sets up a watch that prints what
// the "Application Error" box shows and closes it, so that the test can check both the box and
// the exit code.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>

#include "platform/application.h"
#include "platform/form.h"
#include "support/message_box_watch.h"

class TBrokenForm : public TForm {
 public:
  using TForm::TForm;
  static const TPublished Published;
};
const TPublished TBrokenForm::Published{"TBrokenForm", {}, {}};

TBrokenForm* Form1 = nullptr;

int main() {
  Application->Initialize();
  const MessageBoxWatch watch([](const BoxReport& box) {
    int others = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && qobject_cast<QMessageBox*>(widget) == nullptr) ++others;
    std::printf(
        "title: %s\ntext: %s\nicon: %s\nbuttons: %s\nForm1: %s\nother windows shown: %d\n"
        "device pixel ratio: %g\n",
        box.title.c_str(), box.text.c_str(),
        box.icon == QMessageBox::Critical ? "critical" : "other",
        box.buttons == QMessageBox::Ok ? "OK" : "other", Form1 == nullptr ? "empty" : "set", others,
        QGuiApplication::primaryScreen()->devicePixelRatio());
    std::fflush(stdout);
  });
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
