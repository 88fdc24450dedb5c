// The window's benchmarks. The click benchmark runs in this process on Qt's offscreen platform,
// set before the application's windowing side comes up; the start-up benchmark launches its
// programs on a private X display of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // As root on a build machine XDG_RUNTIME_DIR is often unset, and Qt, here and in every program
  // launched, would warn about it at each start.
  char runtimeFolder[] = "/tmp/gui-bench-runtime-XXXXXX";
  const bool madeRuntimeFolder = getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtimeFolder);
  if (madeRuntimeFolder) setenv("XDG_RUNTIME_DIR", runtimeFolder, 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Application->Initialize();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (madeRuntimeFolder) rmdir(runtimeFolder);
  return 0;
}
