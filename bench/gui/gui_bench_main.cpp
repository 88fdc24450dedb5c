// The window's benchmarks. The click benchmark runs in this process on Qt's offscreen platform,
// set before the application's windowing side comes up; the start-up benchmark launches its
// programs on a private X display of its own.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Application->Initialize();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
