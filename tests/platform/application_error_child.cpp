// A program whose main form cannot be made. Before the failure it sets up a timer that prints what
// the "Application Error" box shows and closes it, so that the test can check both the box and
// the exit code.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "platform/application.h"
#include "platform/form.h"

class TBrokenForm : public TForm {
 public:
  using TForm::TForm;
  static const TPublished Published;
};
const TPublished TBrokenForm::Published{"TBrokenForm", {}, {}};

TBrokenForm* Form1 = nullptr;

namespace {

void ReportAndClose() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  int others = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != box && widget->isVisible()) ++others;
  std::printf("title: %s\ntext: %s\nicon: %s\nbuttons: %s\nForm1: %s\nother windows shown: %d\n"
              "device pixel ratio: %g\n",
              qPrintable(box->windowTitle()), qPrintable(box->text()),
              box->icon() == QMessageBox::Critical ? "critical" : "other",
              box->standardButtons() == QMessageBox::Ok ? "OK" : "other",
              Form1 == nullptr ? "empty" : "set", others,
              QGuiApplication::primaryScreen()->devicePixelRatio());
  std::fflush(stdout);
  box->button(QMessageBox::Ok)->click();
}

}  // namespace

int main() {
  Application->Initialize();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, ReportAndClose);
  watch.start(5);
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
