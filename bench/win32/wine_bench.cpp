// Launch to painted and a real Space press of the Windows program under Wine, measured from
// outside on one private Xvfb with openbox and one Wine prefix, beside a plain Win32 twin of its
// window (twin_window.cpp) and a bare Win32 window of the same outer bounds (bare_window.cpp), the
// three launched in turn, the order turned round each iteration. Times run from the spawn of
// `wine`:
// - painted: a row of the client reads back from the server in its final colours, for the
//   program and the twin a row of the source picture, for the bare window the button face;
// - Space: from the key sent through XTEST to the first read that finds a result pixel changed,
//   beside the floor of that same read when nothing changes.
// One untimed launch of the program comes first: it finds where the rows lie, and brings Wine's
// own services up, as a user's first start of the day does.
//
//   wine_bench [iterations]
//
// WINE_BENCH_BASELINE=<another build's smoothing.exe>[:<another>...] adds each to the same
// rotation, for a change measured side by side with what it changes: any program showing the same
// window, a variant of the twin too, with the median of each iteration's ratio against the
// program, the twin and the bare window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/gui/median.h"
#include "bench/server_connection.h"
#include "support/test_pictures.h"
#include "support/x_window.h"
#include "wine_prefix.h"

namespace {

using bench::Probe;
using bench::Strip;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads until `done`, as fast as the server answers; throws after 60 s.
template <typename Done>
void Await(Done done, const char* what) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() > deadline) throw std::runtime_error(std::string("never ") + what);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

struct Layout {
  Strip source_row;  // the program painted
  Strip face_row;    // the bare window painted
  Probe result;
};

void Close(const e2e::XWindow& window, e2e::ChildProcess& program) {
  window.Close();
  if (!program.WaitForExit(std::chrono::seconds(30)))
    throw std::runtime_error("a window did not close");
}

// Where the opening view lies, as Windows itself says (window_report.exe), and what it shows.
Layout Calibrate(const e2e::XSession& session, const e2e::WinePrefix& prefix,
                 const bench::ServerConnection& server) {
  e2e::ChildProcess program = prefix.Launch(session, {PROGRAM_FILE});
  const e2e::XWindow window = e2e::XWindow::Find(session, program.Pid(), "Form1");
  e2e::Rect client;
  std::string report;
  e2e::PollUntil([&] {
    const e2e::ToolOutput answer = prefix.Run(session, {WINDOW_REPORT, "client", "Form1"});
    report = answer.out;
    return answer.status.code == 0;
  });
  std::istringstream(report) >> client.x >> client.y >> client.width >> client.height;
  // The opening view ends at the button's bottom, the content's.
  const int scroll_y = 537 - client.height;
  const int row = 200;
  const smoothing::Raster source = smoothing::AssetPicture("source.bmp");
  Layout layout;
  layout.source_row = {client.x + 8, client.y + row, {}};
  for (int x = 0; x < source.Width(); ++x)
    layout.source_row.colours.push_back(source.Pixel(x, row + scroll_y - 8));
  layout.result = {client.x + 540, client.y + row, smoothing::Rgb(0, 128, 128)};
  Await([&] { return server.Shows(layout.source_row); }, "painted the source");
  // Left of the pictures the form's own colour shows: the button face.
  const smoothing::Colour face = server.Pixel(client.x + 2, client.y + row).value_or(0);
  layout.face_row = {client.x + 8, client.y + row, std::vector<smoothing::Colour>(500, face)};
  Close(window, program);
  return layout;
}

struct Samples {
  std::vector<double> painted;
  std::vector<double> space;
};

// The median of the ratios of launches of one iteration: the load that moves both within an
// iteration cancels out, which tells a few per cent apart where the medians' ratio does not.
double PairedRatio(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i)
    ratios.push_back(numerators[i] / denominators[i]);
  return Median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 15;
  const e2e::XSession session;
  const e2e::WinePrefix prefix("bench");
  const bench::ServerConnection server(session.Display());
  const Layout layout = Calibrate(session, prefix, server);

  Samples program;
  Samples twin;
  Samples bare;
  // Each baseline's file, and what its launches measured.
  std::vector<std::pair<std::string, Samples>> baselines;
  if (const char* const files = std::getenv("WINE_BENCH_BASELINE")) {
    std::istringstream list(files);
    for (std::string file; std::getline(list, file, ':');)
      if (!file.empty()) baselines.push_back({file, {}});
  }
  std::vector<double> floor;
  // The program and the twin show the same window: the same rows tell that each has painted.
  const auto measure_window = [&](const char* file, Samples& samples) {
    const Clock::time_point start = Clock::now();
    e2e::ChildProcess child = prefix.Launch(session, {file});
    Await([&] { return server.Shows(layout.source_row); }, "painted the source");
    samples.painted.push_back(MillisecondsSince(start));
    const e2e::XWindow window = e2e::XWindow::Find(session, child.Pid(), "Form1");
    window.Activate();
    for (int i = 0; i < 5; ++i) {
      const Clock::time_point read = Clock::now();
      server.Pixel(layout.result.x, layout.result.y);
      floor.push_back(MillisecondsSince(read));
    }
    const Clock::time_point press = Clock::now();
    server.PressSpace();
    Await([&] { return server.Pixel(layout.result.x, layout.result.y) != layout.result.before; },
          "showed a result pixel");
    samples.space.push_back(MillisecondsSince(press));
    Close(window, child);
  };
  const auto measure_bare = [&] {
    const Clock::time_point start = Clock::now();
    e2e::ChildProcess child = prefix.Launch(session, {BARE_WINDOW});
    Await([&] { return server.Shows(layout.face_row); }, "painted the bare window");
    bare.painted.push_back(MillisecondsSince(start));
    Close(e2e::XWindow::Find(session, child.Pid(), "Bare window"), child);
  };
  std::vector<std::function<void()>> measures{
      [&] { measure_window(PROGRAM_FILE, program); },
      [&] { measure_window(TWIN_WINDOW, twin); },
      measure_bare,
  };
  for (auto& [file, samples] : baselines)
    measures.emplace_back([&] { measure_window(file.c_str(), samples); });
  for (int i = 0; i < iterations; ++i) {
    // Each goes first, second, third... as often as the others.
    const std::size_t count = measures.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t at = i % 2 == 0 ? k : count - 1 - k;
      measures[(at + static_cast<std::size_t>(i)) % count]();
    }
  }

  const double painted = Median(program.painted);
  const double twin_painted = Median(twin.painted);
  const double bare_painted = Median(bare.painted);
  const double space = Median(program.space);
  const double twin_space = Median(twin.space);
  std::printf("Under Wine, medians of %d launches of each:\n\n", iterations);
  std::printf(
      "| | program | plain Win32 twin | bare Win32 window | program / twin | program / bare |\n"
      "|---|---|---|---|---|---|\n");
  std::printf("| launch to painted | %.1f ms | %.1f ms | %.1f ms | %.2fx | %.2fx |\n", painted,
              twin_painted, bare_painted, painted / twin_painted, painted / bare_painted);
  std::printf("| Space to first result pixel | %.2f ms | %.2f ms | | %.2fx | |\n", space,
              twin_space, space / twin_space);
  std::printf("| one read of that pixel (floor) | %.3f ms | | | | |\n", Median(floor));
  std::printf(
      "\nPainted, the median of each iteration's ratio: program / twin %.3fx, program / bare "
      "%.3fx, twin / bare %.3fx\n",
      PairedRatio(program.painted, twin.painted), PairedRatio(program.painted, bare.painted),
      PairedRatio(twin.painted, bare.painted));
  if (!baselines.empty()) {
    std::printf(
        "\n| baseline | painted | Space | program / it, painted | it / twin, painted |"
        " program / it, each iteration | it / twin, each iteration | it / bare, each iteration |\n"
        "|---|---|---|---|---|---|---|---|\n");
  }
  for (const auto& [file, samples] : baselines) {
    const double baseline_painted = Median(samples.painted);
    std::printf("| %s | %.1f ms | %.2f ms | %.2fx | %.2fx | %.3fx | %.3fx | %.3fx |\n",
                file.c_str(), baseline_painted, Median(samples.space), painted / baseline_painted,
                baseline_painted / twin_painted, PairedRatio(program.painted, samples.painted),
                PairedRatio(samples.painted, twin.painted),
                PairedRatio(samples.painted, bare.painted));
  }
  return 0;
}
