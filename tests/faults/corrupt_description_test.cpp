// A corrupt stored description, each kind of fault the reader knows: the start ends in
// "Application Error" and exit code 1, with the window never shown, the form's reference empty
// again and nothing of the failed form left or leaked. Each case starts the program's way in a
// child process of its own; a watcher in it reports what the message box found.
#include <QApplication>
#include <QMessageBox>

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "description_faults.h"
#include "platform/application.h"
#include "platform/application_error.h"
#include "support/message_box_watch.h"
#include "support/sanitizer.h"

namespace {

// Each fault's description is packed as TForm1<name>.
constexpr const auto& kCases = kDescriptionFaults;

// TForm1 read from the corrupt description of case N.
template <std::size_t N>
class TCorruptForm : public TForm1 {
 public:
  using TForm1::TForm1;
  static const TPublished Published;
};

template <std::size_t N>
const TPublished TCorruptForm<N>::Published(std::string("TForm1") + kCases[N].name,
                                            {
                                                PublishedField("Image1", &TForm1::Image1),
                                                PublishedField("Image2", &TForm1::Image2),
                                                PublishedField("Button1", &TForm1::Button1),
                                            },
                                            {
                                                PublishedMethod("Button1Click",
                                                                &TForm1::Button1Click),
                                            });

std::function<bool()> referenceIsEmpty;

template <std::size_t N>
void CreateCorruptForm() {
  static TCorruptForm<N>* reference = nullptr;
  referenceIsEmpty = [] { return reference == nullptr; };
  Application->CreateForm(reference);
}

template <std::size_t... N>
constexpr auto CorruptFormCreators(std::index_sequence<N...>) {
  return std::array<void (*)(), sizeof...(N)>{&CreateCorruptForm<N>...};
}
constexpr auto kCreators = CorruptFormCreators(std::make_index_sequence<std::size(kCases)>());

// Counts the windows that are shown, other than message boxes.
class ShownWindows : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow() &&
        qobject_cast<QMessageBox*>(widget) == nullptr)
      ++count;
    return false;
  }
};

// The program's start, as its entry makes it, with an eye on what the failure leaves.
void StartAndWatch(void (*create)()) noexcept {
  Application->Initialize();
  WatchApplicationErrorBoxEverywhere();
  static ShownWindows shown;
  qApp->installEventFilter(&shown);
  static const MessageBoxWatch watch([](const BoxReport& box) {
    std::fprintf(stderr,
                 "title: %s\ntext: %s\nwindows shown: %d\nreference empty: %s\n"
                 "components left: %d\nleaks: %s\n",
                 box.title.c_str(), box.text.c_str(), shown.count,
                 referenceIsEmpty() ? "yes" : "no", Application->ComponentCount(), LeakCheck());
  });
  // An exception leaving this noexcept function ends the program as one leaving main() does.
  create();
  std::fprintf(stderr, "the form was made\n");
}

std::string Escaped(const std::string& text) {
  std::string regex;
  for (const char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) regex += '\\';
    regex += c;
  }
  return regex;
}

class CorruptDescriptionTest : public testing::TestWithParam<std::size_t> {};

TEST_P(CorruptDescriptionTest, EndsInApplicationErrorWithExitCode1) {
  const DescriptionFault& corrupt = kCases[GetParam()];
  const std::string leaks = kUnderAddressSanitizer ? "none" : "unchecked";
  const std::string expected = "title: Application Error\ntext: Exception EReadError in module " +
                               std::string("faults_test") + " at .*" +
                               Escaped(std::string(corrupt.message)) +
                               ".*\nwindows shown: 0\nreference empty: yes\ncomponents left: 0\n"
                               "leaks: " +
                               leaks + "\n";
  EXPECT_EXIT(StartAndWatch(kCreators[GetParam()]), testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CorruptDescriptionTest,
                         testing::Range<std::size_t>(0, std::size(kCases)),
                         [](const auto& info) { return std::string(kCases[info.param].name); });

}  // namespace
