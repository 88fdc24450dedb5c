// A program whose main form cannot be made: its description is broken, or, given "out-of-memory",
// its constructor gets no memory. Before the failure it sets up a watch that prints what the
// "Application Error" box shows and closes it, so that the test can check both the box and the
// exit code; given "unwatched" too, it leaves the offscreen platform's box to nobody.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/application.h"
#include "platform/application_error.h"
#include "platform/form.h"
#include "support/message_box_watch.h"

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

int main(int argc, char** argv) {
  bool outOfMemory = false;
  bool watched = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "out-of-memory") outOfMemory = true;
    if (std::string_view(argv[i]) == "unwatched") watched = false;
  }
  Application->Initialize();
  if (watched) WatchApplicationErrorBoxEverywhere();
  const MessageBoxWatch watch([](const BoxReport& box) {
    int others = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && qobject_cast<QMessageBox*>(widget) == nullptr) ++others;
    std::printf(
        "title: %s\ntext: %s\nicon: %s\nbuttons: %s\nform reference: %s\n"
        "other windows shown: %d\ndevice pixel ratio: %g\n",
        box.title.c_str(), box.text.c_str(),
        box.icon == QMessageBox::Critical ? "critical" : "other",
        box.buttons == QMessageBox::Ok ? "OK" : "other",
        BrokenForm == nullptr && GreedyForm == nullptr ? "empty" : "set", others,
        QGuiApplication::primaryScreen()->devicePixelRatio());
    std::fflush(stdout);
  });
  if (outOfMemory) {
    Application->CreateForm(GreedyForm);
  } else {
    Application->CreateForm(BrokenForm);
  }
  Application->Run();
  return 0;
}
