// Long runs of input on one window: every run gives the same picture, and nothing piles up.
#include <QAbstractEventDispatcher>
#include <QKeyEvent>

#include <cstdio>
#include <fstream>
#include <string>

#include "window.h"

#if defined(__SANITIZE_ADDRESS__)
#define FAULTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAULTS_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr int kClicks = 10000;

// The process's peak resident memory, from the kernel's own account.
long PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// What the windowing side holds: widgets, windows, objects and the timers running on them.
struct Census {
  qsizetype widgets = 0;
  qsizetype windows = 0;
  qsizetype objects = 0;
  qsizetype timers = 0;
  friend bool operator==(const Census&, const Census&) = default;
};

Census Count() {
  Census census;
  census.widgets = QApplication::allWidgets().size();
  census.windows = QApplication::topLevelWidgets().size();
  QList<QObject*> objects = qApp->findChildren<QObject*>();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    objects.append(window);
    objects.append(window->findChildren<QObject*>());
  }
  objects.append(qApp);
  census.objects = objects.size();
  for (QObject* object : objects)
    census.timers += QAbstractEventDispatcher::instance()->registeredTimers(object).size();
  return census;
}

void PrintTo(const Census& c, std::ostream* out) {
  *out << c.widgets << " widgets, " << c.windows << " windows, " << c.objects << " objects, "
       << c.timers << " timers";
}

class SoakTest : public WindowTest {};

TEST_F(SoakTest, TenThousandClicksGiveOneResultAndLeaveNothingBehind) {
  const smoothing::Raster smoothed = Smoothed();
  // The first runs bring up what any run needs once (fonts, the backing store).
  for (int i = 0; i < 10; ++i) {
    Click();
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(Result() == smoothed);
  const Census before = Count();
  const long peakBefore = PeakResidentKilobytes();

  int firstDifferent = -1;
  for (int i = 0; i < kClicks && firstDifferent < 0; ++i) {
    Click();
    QCoreApplication::processEvents();
    if (!(Result() == smoothed)) firstDifferent = i;
  }
  // Taken first: what the checks below allocate is not the clicks'.
  const long growth = PeakResidentKilobytes() - peakBefore;
  EXPECT_EQ(firstDifferent, -1) << "the first click whose result differs";
  EXPECT_TRUE(ResultShown() == smoothed);
  EXPECT_EQ(Count(), before);

  std::printf("peak resident memory %ld kB before %d clicks, %ld kB more after\n", peakBefore,
              kClicks, growth);
  RecordProperty("peak_resident_growth_kb", std::to_string(growth));
#ifndef FAULTS_UNDER_ASAN
  // The sanitizer's quarantine keeps freed memory on purpose; its leak check counts there instead.
  EXPECT_LT(growth, 1024);
#endif
}

TEST_F(SoakTest, SpacePressedDuringARunIsHandledAfterIt) {
  constexpr int kQueued = 3;
  const smoothing::Raster smoothed = Smoothed();
  int runs = 0;
  int depth = 0;
  int deepest = 0;
  int wrongResults = 0;
  TButton& button = *Form1->Button1;
  button.OnClick = [&, handler = button.OnClick](TObject* Sender) {
    deepest = std::max(deepest, ++depth);
    if (++runs == 1) {
      for (int i = 0; i < kQueued; ++i) {
        QCoreApplication::postEvent(
            ButtonWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(
            ButtonWidget(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
      }
    }
    handler(Sender);
    if (!(Result() == smoothed)) ++wrongResults;
    --depth;
  };

  Click();
  EXPECT_EQ(runs, 1) << "queued input is handled only after the run";
  EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1 + kQueued; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1 + kQueued);
  EXPECT_EQ(deepest, 1) << "a run started inside another";
  EXPECT_EQ(wrongResults, 0);
}

}  // namespace
