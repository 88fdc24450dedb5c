// Start-up, from launch to first paint, and peak memory: the program against a minimal Qt window,
// launched alternately on one private Xvfb with openbox. Measured from outside: the clock stops
// when the screen first shows what the window paints (a row of the source picture for the
// program, the window's background for the minimal one), read straight from the server every
// millisecond. Peak memory is the child's VmHWM just before it is stopped after that paint: its
// ru_maxrss would start from this process's own peak, which a spawned child inherits at exec.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "median.h"
#include "screen.h"
#include "smoothing/stored_picture.h"
#include "x_session.h"
#include "x_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using smoothing::Colour;

// A row of pixels the screen shows once a window has painted.
struct Strip {
  int x = 0;
  int y = 0;
  std::vector<Colour> colours;
};

class ScreenReader {
 public:
  explicit ScreenReader(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot open display " + display);
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  ~ScreenReader() { XCloseDisplay(display_); }

  bool Shows(const Strip& strip) const {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), strip.x, strip.y,
                              static_cast<unsigned>(strip.colours.size()), 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool same = true;
    for (int i = 0; same && i < static_cast<int>(strip.colours.size()); ++i) {
      const unsigned long pixel = XGetPixel(image, i, 0);
      same =
          smoothing::Rgb(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF) == strip.colours[i];
    }
    XDestroyImage(image);
    return same;
  }

 private:
  Display* display_;
};

double PeakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

struct Launched {
  double first_paint_ms = 0;
  double peak_mb = 0;
};

smoothing::Raster SourcePicture() {
  std::ifstream in(std::string(ASSETS_DIR) + "/source.bmp", std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  return smoothing::DecodeBmp(file);
}

// Where the program's opening view shows the source picture's bottom row: searched for on the
// screen of a first, untimed launch, since the frame and the scroll position decide it.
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

// The minimal window's background across the middle of its client area, once it shows.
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

class StartUp {
 public:
  StartUp() : reader_(session_.Display()) {}

  template <typename Locate>
  Strip Calibrate(const std::string& program, const std::string& title, Locate locate) {
    e2e::ChildProcess child = session_.Launch({program});
    const e2e::XWindow window = e2e::XWindow::Find(session_, child.Pid(), title);
    const e2e::Rect client = window.Client();
    std::optional<Strip> strip;
    e2e::PollUntil([&] { return (strip = locate(e2e::Screenshot(session_), client)).has_value(); });
    if (!strip) throw std::runtime_error(title + " never showed what it paints");
    Stop(child, *strip);
    return *strip;
  }

  Launched Launch(const std::string& program, const Strip& painted) {
    const Clock::time_point launched = Clock::now();
    e2e::ChildProcess child = session_.Launch({program});
    while (!reader_.Shows(painted)) {
      if (child.WaitForExit(std::chrono::milliseconds(0)))
        throw std::runtime_error(program + " ended before it painted");
      if (Clock::now() - launched > std::chrono::seconds(20))
        throw std::runtime_error(program + " did not paint within 20 s");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point painted_at = Clock::now();
    const double peak_mb = PeakMegabytes(child.Pid());
    Stop(child, painted);
    return Launched{std::chrono::duration<double, std::milli>(painted_at - launched).count(),
                    peak_mb};
  }

 private:
  // Stops the child, then waits until its pixels are gone, so that the next launch is seen afresh.
  void Stop(e2e::ChildProcess& child, const Strip& painted) {
    child.Stop();
    if (!e2e::PollUntil([&] { return !reader_.Shows(painted); }))
      throw std::runtime_error("a stopped window's pixels stayed on the screen");
  }

  e2e::XSession session_;
  ScreenReader reader_;
};

void BM_StartUpAgainstMinimalWindow(benchmark::State& state) {
  StartUp start_up;
  const smoothing::Raster source = SourcePicture();
  const Strip program_painted = start_up.Calibrate(
      PROGRAM_FILE, "Form1", [&](const smoothing::Raster& screen, e2e::Rect client) {
        return FindSourceRow(screen, client, source);
      });
  const Strip minimal_painted = start_up.Calibrate(MINIMAL_WINDOW_FILE, "Minimal", FindBackground);

  std::vector<double> program_ms, minimal_ms, program_mb, minimal_mb;
  for (auto _ : state) {
    const Launched minimal = start_up.Launch(MINIMAL_WINDOW_FILE, minimal_painted);
    const Launched program = start_up.Launch(PROGRAM_FILE, program_painted);
    state.SetIterationTime(program.first_paint_ms / 1e3);
    minimal_ms.push_back(minimal.first_paint_ms);
    program_ms.push_back(program.first_paint_ms);
    minimal_mb.push_back(minimal.peak_mb);
    program_mb.push_back(program.peak_mb);
  }
  state.counters["program_ms"] = Median(program_ms);
  state.counters["minimal_ms"] = Median(minimal_ms);
  state.counters["time_ratio"] = Median(program_ms) / Median(minimal_ms);
  state.counters["program_peak_MB"] = Median(program_mb);
  state.counters["minimal_peak_MB"] = Median(minimal_mb);
  state.counters["peak_above_MB"] = Median(program_mb) - Median(minimal_mb);
}
BENCHMARK(BM_StartUpAgainstMinimalWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);

}  // namespace
