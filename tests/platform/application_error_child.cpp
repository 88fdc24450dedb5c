// A program whose main form cannot be made: its description is broken, or, given "out-of-memory",
// its constructor gets no memory. Before the failure it sets up a timer that prints what the
// "Application Error" box shows and closes it, so that the test can check both the box and the
// exit code.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/application.h"
#include "platform/form.h"

class TBrokenForm : public TForm {
 public:
  using TForm::TForm;
  static const TPublished Published;
};
const TPublished TBrokenForm::Published{"TBrokenForm", {}, {}};

// Asks the standard library for more than any system has, which it refuses with std::bad_alloc.
class TGreedyForm : public TForm {
 public:
  explicit TGreedyForm(TComponent* AOwner) : TForm(AOwner) {
    constexpr std::size_t kCount = std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t);
    static_cast<void>(std::allocator<std::int32_t>().allocate(kCount));
  }
  static const TPublished Published;
};
const TPublished TGreedyForm::Published{"TGreedyForm", {}, {}};

TBrokenForm* BrokenForm = nullptr;
TGreedyForm* GreedyForm = nullptr;

namespace {

void ReportAndClose() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  int others = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != box && widget->isVisible()) ++others;
  std::printf(
      "title: %s\ntext: %s\nicon: %s\nbuttons: %s\nform reference: %s\n"
      "other windows shown: %d\ndevice pixel ratio: %g\n",
      qPrintable(box->windowTitle()), qPrintable(box->text()),
      box->icon() == QMessageBox::Critical ? "critical" : "other",
      box->standardButtons() == QMessageBox::Ok ? "OK" : "other",
      BrokenForm == nullptr && GreedyForm == nullptr ? "empty" : "set", others,
      QGuiApplication::primaryScreen()->devicePixelRatio());
  std::fflush(stdout);
  box->button(QMessageBox::Ok)->click();
}

}  // namespace

int main(int argc, char** argv) {
  Application->Initialize();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, ReportAndClose);
  watch.start(5);
  if (argc > 1 && std::string_view(argv[1]) == "out-of-memory") {
    Application->CreateForm(GreedyForm);
  } else {
    Application->CreateForm(BrokenForm);
  }
  Application->Run();
  return 0;
}
