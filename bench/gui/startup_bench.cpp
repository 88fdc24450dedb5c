// Start-up, peak memory and a real Space press, measured from outside on one private Xvfb with
// openbox: the program against its plain-Qt twin (the same window written straight in Qt
// Widgets) and a bare Qt window of the same outer bounds, launched alternately, the order turned
// round each iteration. Times run from the spawn:
// - shown: the window manager maps the window's frame (a MapNotify on the root window);
// - painted: a known row of the client reads back from the server in its final colours;
// - Space: from the key sent through XTEST to the first read that finds a result pixel changed,
//   beside the floor of that same read when nothing changes.
// Peak memory is the child's VmHWM once it has painted: its ru_maxrss would start from this
// process's own peak, which a spawned child inherits at exec.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/server_connection.h"
#include "median.h"
#include "support/accessibility_bus.h"
#include "support/child_process.h"
#include "support/screen.h"
#include "support/test_pictures.h"
#include "support/x_session.h"
#include "support/x_window.h"

namespace {

using bench::Probe;
using bench::ServerConnection;
using bench::Strip;
using Clock = std::chrono::steady_clock;
using smoothing::Colour;

double MillisecondsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double PeakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

// Where the opening view shows the source picture's bottom row: searched for on the screen of a
// first, untimed launch, since the frame and the scroll position decide it.
std::optional<Strip> FindSourceRow(const smoothing::Raster& screen, const e2e::Rect& client,
                                   const smoothing::Raster& source) {
  const int row = source.Height() - 1;
  Strip strip;
  for (int x = 0; x < source.Width(); ++x) strip.colours.push_back(source.Pixel(x, row));
  for (int y = client.y; y < client.y + client.height; ++y) {
    for (int x = client.x; x + source.Width() <= client.x + client.width; ++x) {
      bool same = true;
      for (int i = 0; same && i < source.Width(); ++i)
        same = screen.Pixel(x + i, y) == strip.colours[i];
      if (same) {
        strip.x = x;
        strip.y = y;
        return strip;
      }
    }
  }
  return std::nullopt;
}

// The bare window's background across the middle of its client area, once it shows.
std::optional<Strip> FindBackground(const smoothing::Raster& screen, const e2e::Rect& client) {
  Strip strip{client.x + client.width / 4, client.y + client.height / 2, {}};
  const Colour background = screen.Pixel(strip.x, strip.y);
  if (background == smoothing::Rgb(0, 0, 0)) return std::nullopt;
  for (int i = 0; i < client.width / 2; ++i) {
    if (screen.Pixel(strip.x + i, strip.y) != background) return std::nullopt;
    strip.colours.push_back(background);
  }
  return strip;
}

// The result picture lies 512 pixels right of the source (its Left 520 against 8), on the same
// rows.
constexpr int kResultOffset = 512;
constexpr int kProbeInset = 16;

struct Candidate {
  std::string name;
  std::string file;
  std::string title;
  Strip painted;
  std::optional<Probe> probe;
  const std::vector<std::string>* environment = nullptr;  // the session's own when null
};

struct Launched {
  double shown_ms = 0;
  double painted_ms = 0;
  double peak_mb = 0;
  std::optional<double> space_ms;
  std::optional<double> read_floor_ms;
};

class Bench {
 public:
  Bench() : server_(session_.Display()) {}

  const e2e::XSession& Session() const { return session_; }

  Candidate Calibrate(std::string name, std::string file, std::string title, bool smooths) {
    e2e::ChildProcess child = session_.Launch({file});
    const e2e::XWindow window = e2e::XWindow::Find(session_, child.Pid(), title);
    const e2e::Rect client = window.Client();
    Candidate candidate{std::move(name), std::move(file), std::move(title), {}, {}};
    std::optional<Strip> strip;
    smoothing::Raster screen;
    e2e::PollUntil([&] {
      screen = e2e::Screenshot(session_);
      strip = smooths ? FindSourceRow(screen, client, source_) : FindBackground(screen, client);
      return strip.has_value();
    });
    if (!strip) throw std::runtime_error(candidate.name + " never showed what it paints");
    candidate.painted = *strip;
    if (smooths) {
      const Probe probe{strip->x + kResultOffset + kProbeInset, strip->y,
                        screen.Pixel(strip->x + kResultOffset + kProbeInset, strip->y)};
      if (probe.before != smoothing::Rgb(0, 128, 128))
        throw std::runtime_error(candidate.name + " shows no teal result where it should");
      candidate.probe = probe;
    }
    Stop(child, candidate.painted);
    return candidate;
  }

  Launched Launch(const Candidate& candidate) {
    server_.WindowMapped();  // whatever was mapped before this launch
    const Clock::time_point launched = Clock::now();
    e2e::ChildProcess child =
        candidate.environment == nullptr
            ? session_.Launch({candidate.file})
            : e2e::ChildProcess({candidate.file},
                                e2e::SpawnOptions{*candidate.environment, "", -1});
    std::optional<Clock::time_point> shown;
    for (;;) {
      if (!shown && server_.WindowMapped()) shown = Clock::now();
      if (server_.Shows(candidate.painted)) break;
      if (child.WaitForExit(std::chrono::milliseconds(0)))
        throw std::runtime_error(candidate.name + " ended before it painted");
      if (Clock::now() - launched > std::chrono::seconds(20))
        throw std::runtime_error(candidate.name + " did not paint within 20 s");
      server_.WaitForEvent(std::chrono::milliseconds(1));
    }
    const Clock::time_point painted = Clock::now();
    if (!shown) shown = painted;
    Launched result{MillisecondsSince(launched, *shown),
                    MillisecondsSince(launched, painted),
                    PeakMegabytes(child.Pid()),
                    {},
                    {}};
    if (candidate.probe) PressSpace(candidate, child, *candidate.probe, result);
    Stop(child, candidate.painted);
    return result;
  }

 private:
  // Once the window holds the keyboard, the floor of one read of the probe, then Space to the
  // first read that finds it changed.
  void PressSpace(const Candidate& candidate, e2e::ChildProcess& child, const Probe& probe,
                  Launched& result) {
    const e2e::XWindow window = e2e::XWindow::Find(session_, child.Pid(), candidate.title);
    const Window id = std::stoul(window.Id());
    if (!e2e::PollUntil([&] { return server_.FocusedWindow() == id; }))
      throw std::runtime_error(candidate.name + " never got the keyboard focus");
    std::vector<double> reads;
    for (int i = 0; i < 21; ++i) {
      const Clock::time_point start = Clock::now();
      if (server_.Pixel(probe.x, probe.y) != probe.before)
        throw std::runtime_error(candidate.name + "'s result changed before Space");
      reads.push_back(MillisecondsSince(start, Clock::now()));
    }
    result.read_floor_ms = Median(reads);
    const Clock::time_point pressed = Clock::now();
    server_.PressSpace();
    while (server_.Pixel(probe.x, probe.y) == probe.before) {
      if (Clock::now() - pressed > std::chrono::seconds(10))
        throw std::runtime_error(candidate.name + " showed no result within 10 s of Space");
    }
    result.space_ms = MillisecondsSince(pressed, Clock::now());
  }

  // Stops the child, then waits until its pixels are gone, so that the next launch is seen afresh.
  void Stop(e2e::ChildProcess& child, const Strip& painted) {
    child.Stop();
    if (!e2e::PollUntil([&] { return !server_.Shows(painted); }))
      throw std::runtime_error("a stopped window's pixels stayed on the screen");
  }

  e2e::XSession session_;
  ServerConnection server_;
  const smoothing::Raster source_ = smoothing::AssetPicture("source.bmp");
};

struct Samples {
  std::vector<double> shown, painted, peak, space, floor;
  void Add(const Launched& launched) {
    shown.push_back(launched.shown_ms);
    painted.push_back(launched.painted_ms);
    peak.push_back(launched.peak_mb);
    if (launched.space_ms) space.push_back(*launched.space_ms);
    if (launched.read_floor_ms) floor.push_back(*launched.read_floor_ms);
  }
};

// The program, the twin, the bare window, then the baseline build if there is one.
void PrintTable(const std::vector<Candidate>& candidates, const std::vector<Samples>& samples,
                int launches) {
  const auto m = [](const std::vector<double>& v) { return Median(v); };
  const Samples& program = samples[0];
  const Samples& twin = samples[1];
  const Samples& bare = samples[2];
  const bool baseline = samples.size() > 3;
  std::printf("\nMedians of %d launches of each, alternating (Xvfb + openbox):\n\n", launches);
  std::printf("| | program | plain-Qt twin | bare window | program / twin | program / bare |%s\n",
              baseline ? " baseline | program / baseline |" : "");
  std::printf("|---|---|---|---|---|---|%s\n", baseline ? "---|---|" : "");
  const auto time_row = [&](const char* what, const std::vector<double> Samples::*field) {
    std::printf("| %s | %.1f ms | %.1f ms | %.1f ms | %.2fx | %.2fx |", what, m(program.*field),
                m(twin.*field), m(bare.*field), m(program.*field) / m(twin.*field),
                m(program.*field) / m(bare.*field));
    if (baseline)
      std::printf(" %.1f ms | %.2fx |", m(samples[3].*field),
                  m(program.*field) / m(samples[3].*field));
    std::printf("\n");
  };
  time_row("launch to shown", &Samples::shown);
  time_row("launch to painted", &Samples::painted);
  std::printf("| peak RSS | %.2f MB | %.2f MB | %.2f MB | %+.2f MB | %+.2f MB |", m(program.peak),
              m(twin.peak), m(bare.peak), m(program.peak) - m(twin.peak),
              m(program.peak) - m(bare.peak));
  if (baseline)
    std::printf(" %.2f MB | %+.2f MB |", m(samples[3].peak), m(program.peak) - m(samples[3].peak));
  std::printf("\n| Space to first result pixel | %.2f ms | %.2f ms | | %.2fx | |", m(program.space),
              m(twin.space), m(program.space) / m(twin.space));
  if (baseline)
    std::printf(" %.2f ms | %.2fx |", m(samples[3].space), m(program.space) / m(samples[3].space));
  std::printf("\n| one read of that pixel (floor) | %.3f ms | %.3f ms | | | |%s\n\n",
              m(program.floor), m(twin.floor), baseline ? " | |" : "");
  if (baseline) std::printf("Baseline: %s\n\n", candidates[3].file.c_str());
  std::fflush(stdout);
}

// GUI_BENCH_BASELINE names another build of the program, say main's, to launch in the same
// rotation, so that a change is measured side by side with what it changes.
void BM_StartUpAgainstTwinAndBareWindow(benchmark::State& state) {
  Bench bench;
  std::vector<Candidate> candidates = {
      bench.Calibrate("program", PROGRAM_FILE, "Form1", true),
      bench.Calibrate("twin", TWIN_WINDOW_FILE, "Form1", true),
      bench.Calibrate("bare", MINIMAL_WINDOW_FILE, "Minimal", false),
  };
  if (const char* baseline = std::getenv("GUI_BENCH_BASELINE"); baseline && *baseline)
    candidates.push_back(bench.Calibrate("baseline", baseline, "Form1", true));
  const int count = static_cast<int>(candidates.size());
  std::vector<Samples> samples(candidates.size());
  int launches = 0;
  for (auto _ : state) {
    // Each takes each place in turn, so that none always follows the same one.
    for (int i = 0; i < count; ++i) {
      const int which = (launches + i) % count;
      const Launched launched = bench.Launch(candidates[which]);
      samples[which].Add(launched);
      if (which == 0) state.SetIterationTime(launched.painted_ms / 1e3);
    }
    ++launches;
  }
  const auto m = [](const std::vector<double>& v) { return Median(v); };
  const Samples& program = samples[0];
  const Samples& twin = samples[1];
  const Samples& bare = samples[2];
  state.counters["painted_ms"] = m(program.painted);
  state.counters["painted_vs_twin"] = m(program.painted) / m(twin.painted);
  state.counters["painted_vs_bare"] = m(program.painted) / m(bare.painted);
  state.counters["shown_vs_twin"] = m(program.shown) / m(twin.shown);
  state.counters["peak_above_twin_MB"] = m(program.peak) - m(twin.peak);
  state.counters["space_ms"] = m(program.space);
  state.counters["space_vs_twin"] = m(program.space) / m(twin.space);
  PrintTable(candidates, samples, launches);
}
BENCHMARK(BM_StartUpAgainstTwinAndBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The program's start-up on its own, beside the same on a desktop that runs the accessibility bus
// with no screen reader (Qt stays off the bus), and with a screen reader (Qt joins the bus and
// offers the window's objects); launched in turn as above.
void BM_StartUpWithAccessibilityBus(benchmark::State& state) {
  Bench bench;
  const e2e::AccessibilityBus quiet(bench.Session());
  const e2e::AccessibilityBus reading(bench.Session());
  reading.AnnounceScreenReader();
  Candidate alone = bench.Calibrate("no bus", PROGRAM_FILE, "Form1", true);
  alone.probe.reset();
  Candidate with_bus = alone;
  with_bus.name = "bus, no screen reader";
  with_bus.environment = &quiet.Environment();
  Candidate with_reader = alone;
  with_reader.name = "bus and a screen reader";
  with_reader.environment = &reading.Environment();
  const std::vector<Candidate> candidates = {alone, with_bus, with_reader};
  std::vector<std::vector<double>> painted(candidates.size());
  int launches = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const std::size_t which = (launches + i) % candidates.size();
      painted[which].push_back(bench.Launch(candidates[which]).painted_ms);
      if (which == 1) state.SetIterationTime(painted[which].back() / 1e3);
    }
    ++launches;
  }
  state.counters["no_bus_ms"] = Median(painted[0]);
  state.counters["bus_no_reader_ms"] = Median(painted[1]);
  state.counters["bus_and_reader_ms"] = Median(painted[2]);
  state.counters["bus_no_reader_ratio"] = Median(painted[1]) / Median(painted[0]);
  state.counters["bus_and_reader_ratio"] = Median(painted[2]) / Median(painted[0]);
}
BENCHMARK(BM_StartUpWithAccessibilityBus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
