// The program on a Wayland desktop (weston), as a Wayland client and as an X client of its
// XWayland server: the window's outer size, what it shows, the smoothing through a real key
// press, closing by the close box, and the start-up requests where the desktop supports them.
// Weston places a Wayland window itself; an X client's window goes where it asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "smoothing/smooth.h"
#include "support/child_process.h"
#include "support/test_pictures.h"
#include "support/weston_session.h"
#include "support/window_view.h"

namespace e2e {
namespace {

using smoothing::Raster;

struct Desktop {
  const char* name;
  bool xwayland;  // the program as an X client of weston's XWayland server
  // Whether the stored outer size can hold: Qt draws the frame itself and knows it. Weston's X
  // window manager tells no X client the size of its frame, so there the client area is the
  // stored size and the frame comes around it.
  bool frame_known;
  bool position_holds;
};

void PrintTo(const Desktop& desktop, std::ostream* os) { *os << desktop.name; }

// How often `part` stands in `text`, such as an event in the program's protocol log.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The window on the output: its outer rectangle and the view of its content.
struct Shown {
  Rect outer;
  View view;
};

class ProgramOnWeston : public ::testing::TestWithParam<Desktop> {
 protected:
  void TearDown() override {
    if (HasFailure() && weston_) std::cerr << weston_->Logs() << "--- program\n" << ProgramLog();
  }

  void Start(const std::vector<std::string>& arguments = {}, ScreenSize output = {1024, 768},
             const char* program = PROGRAM_FILE) {
    weston_.emplace(GetParam().xwayland, output);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The client's side of the protocol, for what the compositor keeps to itself.
    const std::vector<std::string> environment =
        GetParam().xwayland
            ? weston_->XWaylandEnvironment()
            : ChangedEnvironment(weston_->WaylandEnvironment(), {"WAYLAND_DEBUG=client"});
    log_ = weston_->File("program.log");
    program_.emplace(argv, SpawnOptions{environment, log_.string(), -1});
  }

  ~ProgramOnWeston() override {
    if (program_) program_->Stop();
  }

  std::string ProgramLog() const { return log_.empty() ? "" : FileText(log_); }

  // The window as the output shows it, found from the top-left pixel of the teal result picture:
  // at the opening the content is scrolled down, so the picture starts on the client's top row,
  // and the frame is as thick at the bottom as at the sides.
  static std::optional<Shown> Find(const Raster& output) {
    for (int y = 0; y < output.Height(); ++y) {
      for (int x = 0; x < output.Width(); ++x) {
        if (output.Pixel(x, y) != kTeal) continue;
        Shown shown;
        shown.outer = WindowAround(output, x, y);
        const Rect& outer = shown.outer;
        const int side = x - kImage2Left - outer.x;
        const Rect client{x - kImage2Left, y, outer.width - 2 * side,
                          outer.y + outer.height - side - y};
        shown.view = OpeningView(output, client);
        return shown;
      }
    }
    return std::nullopt;
  }

  // Takes screenshots until `shown` is empty for one, at most for a bound; returns the last
  // report.
  template <typename Report>
  std::string WaitUntilShown(Report shown) {
    std::string report;
    PollUntil([&] {
      report = shown(weston_->Screenshot());
      return report.empty();
    });
    return report;
  }

  // Waits until the output shows both pictures exactly; the window as it was then.
  Shown WaitForOpening(std::string& differences) {
    Shown found;
    differences = WaitUntilShown([&](const Raster& output) {
      const std::optional<Shown> shown = Find(output);
      if (!shown) return std::string("no window shows\n");
      found = *shown;
      return ShownDifferently(output, shown->view, kImage1Left, source_) +
             ShownDifferently(output, shown->view, kImage2Left, result_);
    });
    return found;
  }

  std::string SmoothWithSpace(const View& view) {
    Raster smoothed = result_;
    smoothing::ReferenceSmooth(source_, smoothed);
    weston_->Key("space");
    return WaitUntilShown([&](const Raster& output) {
      return ShownDifferently(output, view, kImage2Left, smoothed) +
             ShownDifferently(output, view, kImage1Left, source_);
    });
  }

  // Both frames, Qt's own and weston's for X clients, have their close box at the right end of
  // the title bar.
  // A click on a box of the window's frame, weston's for an X client, Qt's for a Wayland one.
  void ClickFrame(int x, int y) {
    if (GetParam().xwayland) {
      weston_->Click(x, y);
      return;
    }
    // A press and a release that reached the program in one batch with the pointer's entry
    // clicked nothing now and then (about 1 in 60 runs under load): each event now goes once
    // the program has read the one before.
    const auto after = [&](const std::string& event, auto act) {
      const std::size_t before = Occurrences(ProgramLog(), event);
      act();
      PollUntil([&] { return Occurrences(ProgramLog(), event) > before; });
    };
    after(".enter(", [&] { weston_->PointAt(x, y); });
    after(", 272, 1)", [&] { weston_->Press(); });
    weston_->Release();
  }

  ExitStatus CloseWithTheCloseBox(const Rect& outer) {
    ClickFrame(outer.x + outer.width - 18, outer.y + 13);
    if (const std::optional<ExitStatus> status = program_->WaitForExit(std::chrono::seconds(20)))
      return *status;
    throw std::runtime_error("the program was still running 20 s after its close box was clicked");
  }

  const Raster source_ = smoothing::AssetPicture("source.bmp");
  const Raster result_ = smoothing::AssetPicture("result.bmp");
  std::optional<WestonSession> weston_;
  std::optional<ChildProcess> program_;
  std::filesystem::path log_;
};

// What only a Wayland client has: the protocol log, a frame Qt draws and knows, a minimised state
// reached after the first frame, an app id. Under XWayland weston's X window manager keeps the
// frame's size to itself and has no minimised state, and an X client has a window class instead.
class WaylandClient : public ProgramOnWeston {};

TEST_P(ProgramOnWeston, ShowsBothPicturesScrolledDownToTheButton) {
  Start();
  std::string differences;
  const Shown shown = WaitForOpening(differences);
  EXPECT_EQ(differences, "");
  EXPECT_LT(shown.view.viewport_width, shown.view.client.width);
}

TEST_P(ProgramOnWeston, OpensAtTheStoredSize) {
  Start();
  std::string differences;
  const Shown shown = WaitForOpening(differences);
  ASSERT_EQ(differences, "");
  const Rect& sized = GetParam().frame_known ? shown.outer : shown.view.client;
  EXPECT_EQ(sized.width, 696);
  EXPECT_EQ(sized.height, 480);
  if (GetParam().position_holds) {
    EXPECT_EQ(shown.outer.x, 192);
    EXPECT_EQ(shown.outer.y, 114);
  }
}

// The frame is learnt before anything is drawn, so the window never shows at another size first.
TEST_P(WaylandClient, TheFirstFrameHasTheStoredOuterSize) {
  Start();
  std::string differences;
  WaitForOpening(differences);
  ASSERT_EQ(differences, "");
  const std::string log = ProgramLog();
  const std::size_t drawn = log.find(".attach(wl_buffer");
  ASSERT_NE(drawn, std::string::npos) << log;
  const std::string geometry = ".set_window_geometry(";
  const std::size_t told = log.rfind(geometry, drawn);
  ASSERT_NE(told, std::string::npos) << log;
  const std::size_t start = told + geometry.size();
  EXPECT_EQ(log.substr(start, log.find(')', start) - start), "0, 0, 696, 480");
}

TEST_P(ProgramOnWeston, MaximizedFillsTheOutputAndShowsEverything) {
  // Large enough for the whole content inside either frame.
  const ScreenSize size{1280, 1024};
  Start({"-maximized"}, size);
  Rect outer;
  View view;
  EXPECT_EQ(WaitUntilShown([&](const Raster& output) -> std::string {
              for (int y = 0; y < output.Height(); ++y) {
                for (int x = 0; x < output.Width(); ++x) {
                  if (output.Pixel(x, y) != kTeal) continue;
                  // Unscrolled, without scroll bars: the pictures' top row at content y 8.
                  outer = WindowAround(output, x, y);
                  view.client = Rect{x - kImage2Left, y - kPictureTop,
                                     outer.x + outer.width - (x - kImage2Left),
                                     outer.y + outer.height - (y - kPictureTop)};
                  view.viewport_width = view.client.width;
                  view.viewport_height = view.client.height;
                  return ShownDifferently(output, view, kImage1Left, source_) +
                         ShownDifferently(output, view, kImage2Left, result_);
                }
              }
              return "no window shows\n";
            }),
            "");
  EXPECT_EQ(outer.x, 0);
  EXPECT_EQ(outer.y, 0);
  EXPECT_EQ(outer.width, size.width);
  EXPECT_EQ(outer.height, size.height);
  EXPECT_GT(view.client.width, kContentRight);
  EXPECT_GT(view.client.height, kContentBottom);
}

// Started maximised, the window learns its frame only once it is shown; restored, it takes the
// stored outer size all the same.
TEST_P(WaylandClient, RestoredFromAMaximizedStartItHasTheStoredOuterSize) {
  Start({"-maximized"});
  const auto teal_at = [](const Raster& output) -> std::optional<std::pair<int, int>> {
    for (int y = 0; y < output.Height(); ++y)
      for (int x = 0; x < output.Width(); ++x)
        if (output.Pixel(x, y) == kTeal) return std::pair{x, y};
    return std::nullopt;
  };
  const auto outer_now = [&](const Raster& output) {
    const auto teal = teal_at(output);
    return teal ? WindowAround(output, teal->first, teal->second) : Rect{};
  };
  Rect outer;
  ASSERT_TRUE(PollUntil([&] {
    outer = outer_now(weston_->Screenshot());
    return outer.width == weston_->Output().width && outer.height == weston_->Output().height;
  }));
  // Qt's frame: minimise, maximise and close boxes at the right end of the title bar.
  ClickFrame(outer.x + outer.width - 40, outer.y + 13);
  EXPECT_TRUE(PollUntil([&] {
    outer = outer_now(weston_->Screenshot());
    return outer.width == 696 && outer.height == 480;
  })) << "outer "
      << outer.width << " x " << outer.height;
}

// Wayland has no minimised start: the program shows the window, then minimises it, and the output
// shows the empty desktop while the program runs on.
TEST_P(WaylandClient, IconicMinimisesOnceTheWindowHasAppeared) {
  Start({"-iconic"});
  EXPECT_TRUE(PollUntil([&] {
    const std::string log = ProgramLog();
    const std::size_t minimised = log.find(".set_minimized()");
    const std::size_t drawn = log.find(".attach(wl_buffer");
    return minimised != std::string::npos && drawn != std::string::npos && drawn < minimised;
  })) << ProgramLog();
  EXPECT_TRUE(PollUntil([&] {
    const Raster output = weston_->Screenshot();
    for (int y = 63; y < output.Height(); y += 16)
      for (int x = 63; x < output.Width(); x += 16)
        if (output.Pixel(x, y) != WestonSession::kBackground) return false;
    return true;
  }));
  EXPECT_TRUE(program_->Running());
}

// The compositor places the window, wherever the description says: a stored place off every
// output does not count here, as it does for an X client.
TEST_P(WaylandClient, AStoredPlaceOffEveryScreenStillOpens) {
  Start({}, {1024, 768}, OFF_SCREEN_PROGRAM_FILE);
  std::string differences;
  WaitForOpening(differences);
  EXPECT_EQ(differences, "");
  EXPECT_TRUE(program_->Running());
}

// Docks find the program's name and icon in the desktop entry named by the window's app id.
TEST_P(WaylandClient, AppIdNamesTheDesktopEntry) {
  Start();
  const std::filesystem::path entry(DESKTOP_ENTRY);
  ASSERT_TRUE(std::filesystem::exists(entry)) << entry;
  const std::string expected = "set_app_id(\"" + entry.stem().string() + "\")";
  EXPECT_TRUE(PollUntil([&] { return ProgramLog().find(".set_app_id(") != std::string::npos; }));
  EXPECT_NE(ProgramLog().find(expected), std::string::npos) << expected << "\n" << ProgramLog();
}

TEST_P(ProgramOnWeston, SpaceShowsTheSmoothedSourceAndTheCloseBoxEndsItWithCodeZero) {
  Start();
  std::string differences;
  const Shown shown = WaitForOpening(differences);
  ASSERT_EQ(differences, "");
  EXPECT_EQ(SmoothWithSpace(shown.view), "");
  const ExitStatus status = CloseWithTheCloseBox(shown.outer);
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);
}

constexpr Desktop kWayland{"Wayland", false, true, false};
constexpr Desktop kXWayland{"XWayland", true, false, true};

std::string DesktopName(const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Weston, ProgramOnWeston, ::testing::Values(kWayland, kXWayland),
                         DesktopName);
INSTANTIATE_TEST_SUITE_P(Weston, WaylandClient, ::testing::Values(kWayland), DesktopName);

}  // namespace
}  // namespace e2e
