// Click to result shown, on Qt's offscreen platform: the button's handler and the repaint it
// causes, against the floor of one repaint of the result view alone. Both are timed in the same
// iterations, alternately, so that their ratio compares like with like.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Unit1.h"
#include "median.h"
#include "platform/application.h"
#include "platform/native.h"
#include "widget_testing.h"

namespace {

using Clock = std::chrono::steady_clock;

TForm1& ShownForm() {
  if (Form1 == nullptr) {
    Application->CreateForm(Form1);
    Form1->Show();
    DrainEvents();
  }
  return *Form1;
}

// Runs the event loop until `view` has received one more paint event than `paints_before`;
// the paint is complete once processEvents() returns.
void WaitForPaint(const PaintCounter& counter, int paints_before) {
  while (counter.paints == paints_before) QCoreApplication::processEvents();
}

void BM_ClickToResultShown(benchmark::State& state) {
  TForm1& form = ShownForm();
  QWidget* view = WidgetOf(*form.Image2);
  const PaintCounter counter(view);
  std::vector<double> click_ms;
  std::vector<double> repaint_ms;
  for (auto _ : state) {
    const Clock::time_point clicked = Clock::now();
    int paints = counter.paints;
    form.Button1Click(form.Button1);
    WaitForPaint(counter, paints);
    const Clock::time_point shown = Clock::now();

    paints = counter.paints;
    view->update();
    WaitForPaint(counter, paints);
    const Clock::time_point repainted = Clock::now();

    const std::chrono::duration<double> click = shown - clicked;
    state.SetIterationTime(click.count());
    click_ms.push_back(click.count() * 1e3);
    repaint_ms.push_back(std::chrono::duration<double, std::milli>(repainted - shown).count());
  }
  const double click = Median(click_ms);
  const double repaint = Median(repaint_ms);
  state.counters["click_ms"] = click;
  state.counters["repaint_alone_ms"] = repaint;
  state.counters["ratio"] = repaint > 0 ? click / repaint : 0;
}
BENCHMARK(BM_ClickToResultShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
