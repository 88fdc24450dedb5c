// The program in a real X server with a window manager: where its window opens, what it shows,
// the smoothing through a real key press, closing, and the start-up requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "screen.h"
#include "session_test.h"
#include "smoothing/smooth.h"
#include "smoothing/stored_picture.h"
#include "x_session.h"
#include "x_window.h"

namespace e2e {
namespace {

using smoothing::Raster;

constexpr int kPictureTop = 8;
constexpr int kImage1Left = 8;
constexpr int kImage2Left = 520;
constexpr int kContentRight = 1020;
constexpr int kContentBottom = 537;
constexpr Rect kButton{424, 504, 129, 33};
constexpr smoothing::Colour kTeal = smoothing::Rgb(0, 128, 128);

Raster ReadBmp(const std::string& name) {
  std::ifstream in(std::string(ASSETS_DIR) + "/" + name, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  return smoothing::DecodeBmp(file);
}

// Where the window's content lies on the screen: the client area, the part of it the scroll bars
// leave (the viewport) and how far the content is scrolled.
struct View {
  Rect client;
  int viewport_width = 0;
  int viewport_height = 0;
  int scroll_y = 0;
};

// The part of a picture at content (left, kPictureTop) that the view shows, and where.
struct Visible {
  Rect area;
  int screen_x = 0;
  int screen_y = 0;
};

Visible VisiblePart(const View& view, int left, const Raster& picture) {
  const int x0 = std::max(left, 0);
  const int x1 = std::min(left + picture.Width(), view.viewport_width);
  const int y0 = std::max(kPictureTop, view.scroll_y);
  const int y1 = std::min(kPictureTop + picture.Height(), view.scroll_y + view.viewport_height);
  return Visible{Rect{x0 - left, y0 - kPictureTop, x1 - x0, y1 - y0}, view.client.x + x0,
                 view.client.y + y0 - view.scroll_y};
}

std::string ShownDifferently(const Raster& screen, const View& view, int left,
                             const Raster& picture) {
  const Visible part = VisiblePart(view, left, picture);
  if (part.area.width <= 0 || part.area.height <= 0) return "nothing of the picture shows\n";
  return Mismatches(screen, part.screen_x, part.screen_y, picture, part.area);
}

class ProgramOnScreen : public SessionTest {
 protected:
  void Start(const std::vector<std::string>& arguments = {}, ScreenSize size = {}) {
    session_.emplace(size);
    std::vector<std::string> argv{PROGRAM_FILE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_.emplace(session_->Launch(argv));
  }

  XWindow FindMainWindow() { return XWindow::Find(*session_, program_->Pid(), "Form1"); }

  // Takes screenshots until `shown` is empty for one, at most for a bound; returns the last
  // report, so that a failure names the pixels that differ.
  template <typename Report>
  std::string WaitUntilShown(Report shown) {
    std::string report;
    PollUntil([&] {
      report = shown(Screenshot(*session_));
      return report.empty();
    });
    return report;
  }

  // The opening view at the stored size as one screenshot shows it: the viewport ends where the
  // teal result picture does, at the vertical scroll bar, and the horizontal bar is as thick as
  // the vertical one.
  static View ViewOn(const Raster& screen, const Rect& client) {
    View view;
    view.client = client;
    const int probe_y = client.y + 100;
    int x = kImage2Left;
    while (x < client.width && screen.Pixel(client.x + x, probe_y) == kTeal) ++x;
    view.viewport_width = x;
    view.viewport_height = client.height - (client.width - view.viewport_width);
    view.scroll_y = kContentBottom - view.viewport_height;
    return view;
  }

  struct Opening {
    View view;
    std::string differences;  // empty once both pictures show exactly
  };

  // Waits until a screenshot shows both pictures exactly where its own view puts them; the view
  // is taken afresh from each, since the first paints may come before the layout settles.
  Opening WaitForOpening(const XWindow& window) {
    Opening opening;
    const Rect client = window.Client();
    WaitUntilShown([&](const Raster& screen) {
      opening.view = ViewOn(screen, client);
      opening.differences = ShownDifferently(screen, opening.view, kImage1Left, source_) +
                            ShownDifferently(screen, opening.view, kImage2Left, result_);
      return opening.differences;
    });
    return opening;
  }

  // Presses Space on the opening view; empty once the screen shows the smoothed result beside
  // the unchanged source, else what differs.
  std::string SmoothWithSpace(const XWindow& window, const View& view) {
    Raster smoothed = result_;
    smoothing::ReferenceSmooth(source_, smoothed);
    window.Activate();
    window.Key("space");
    return WaitUntilShown([&](const Raster& screen) {
      return ShownDifferently(screen, view, kImage2Left, smoothed) +
             ShownDifferently(screen, view, kImage1Left, source_);
    });
  }

  const Raster source_ = ReadBmp("source.bmp");
  const Raster result_ = ReadBmp("result.bmp");
  std::optional<ChildProcess> program_;
};

TEST_F(ProgramOnScreen, OpensAtTheStoredPlaceAndSizeTitledForm1) {
  Start();
  const XWindow window = FindMainWindow();
  const Rect outer = window.Outer();
  EXPECT_EQ(outer.x, 192);
  EXPECT_EQ(outer.y, 114);
  EXPECT_EQ(outer.width, 696);
  EXPECT_EQ(outer.height, 480);
  EXPECT_EQ(window.Title(), "Form1");
  EXPECT_EQ(window.WmState(), "Normal");
}

// The taskbar button and the iconified window carry the application's title, taken from the
// program's file name; the title bar keeps the caption.
TEST_F(ProgramOnScreen, IconNameIsTheApplicationTitle) {
  Start();
  const XWindow window = FindMainWindow();
  const TextProperty icccm = window.Text("WM_ICON_NAME");
  EXPECT_EQ(icccm.type, "STRING");
  EXPECT_EQ(icccm.value, "smoothing");
  const TextProperty ewmh = window.Text("_NET_WM_ICON_NAME");
  EXPECT_EQ(ewmh.type, "UTF8_STRING");
  EXPECT_EQ(ewmh.value, "smoothing");
  EXPECT_EQ(window.Text("_NET_WM_NAME").value, "Form1");
  EXPECT_EQ(window.Title(), "Form1");
}

TEST_F(ProgramOnScreen, ShowsBothPicturesScrolledDownToTheButton) {
  Start();
  const Opening opening = WaitForOpening(FindMainWindow());
  EXPECT_EQ(opening.differences, "");
  // The vertical scroll bar shows at the stored size: the result picture ends before the
  // client's right edge.
  EXPECT_LT(opening.view.viewport_width, opening.view.client.width);
}

TEST_F(ProgramOnScreen, SpaceShowsTheSmoothedSource) {
  Start();
  const XWindow window = FindMainWindow();
  const Opening opening = WaitForOpening(window);
  ASSERT_EQ(opening.differences, "");
  EXPECT_EQ(SmoothWithSpace(window, opening.view), "");
}

class ProgramClosing : public ProgramOnScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramClosing, AltF4EndsItWithCodeZero) {
  Start();
  const XWindow window = FindMainWindow();
  if (GetParam()) {
    const Opening opening = WaitForOpening(window);
    ASSERT_EQ(opening.differences, "");
    ASSERT_EQ(SmoothWithSpace(window, opening.view), "");
  }
  const ExitStatus status = CloseWithAltF4(window, *program_);
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterASmoothingRun, ProgramClosing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AfterSmoothing" : "Untouched";
                         });

TEST_F(ProgramOnScreen, MaximizedOnALargeScreenShowsEverythingWithoutScrollBars) {
  Start({"-maximized"}, ScreenSize{2048, 1536});
  const XWindow window = FindMainWindow();
  ASSERT_TRUE(PollUntil([&] {
    const std::vector<std::string> state = window.NetWmState();
    return std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT") != state.end() &&
           std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") != state.end();
  }));
  View view;
  view.client = window.Client();
  ASSERT_GT(view.client.width, kContentRight);
  ASSERT_GT(view.client.height, kContentBottom);
  view.viewport_width = view.client.width;
  view.viewport_height = view.client.height;

  EXPECT_EQ(WaitUntilShown([&](const Raster& screen) {
              return ShownDifferently(screen, view, kImage1Left, source_) +
                     ShownDifferently(screen, view, kImage2Left, result_);
            }),
            "");
  EXPECT_EQ(VisiblePart(view, kImage1Left, source_).area.height, source_.Height());
  EXPECT_EQ(VisiblePart(view, kImage2Left, result_).area.width, result_.Width());

  const Raster screen = Screenshot(*session_);
  const Rect client = view.client;
  const smoothing::Colour face = screen.Pixel(client.x + 2, client.y + 2);
  // No scroll bar: right of and below the content, the client area is plain window colour.
  const Raster plain(client.width, client.height, face);
  EXPECT_EQ(Mismatches(screen, client.x + kContentRight, client.y, plain,
                       Rect{0, 0, client.width - kContentRight, client.height}),
            "");
  EXPECT_EQ(Mismatches(screen, client.x, client.y + kContentBottom, plain,
                       Rect{0, 0, client.width, client.height - kContentBottom}),
            "");
  // The button draws something of its own where it lies.
  EXPECT_NE(Mismatches(screen, client.x + kButton.x, client.y + kButton.y, plain,
                       Rect{0, 0, kButton.width, kButton.height}),
            "");
}

TEST_F(ProgramOnScreen, IconicStartsMinimised) {
  Start({"-iconic"});
  std::string iconic_id;
  ASSERT_TRUE(PollUntil([&] {
    for (const std::string& id : XWindow::Ids(*session_, program_->Pid(), "Form1", false)) {
      const ToolOutput state = RunTool({"xprop", "-id", id, "WM_STATE"}, session_->Environment());
      if (state.out.find("window state: Iconic") != std::string::npos) iconic_id = id;
    }
    return !iconic_id.empty();
  }));
  const std::string net_state = session_->Tool({"xprop", "-id", iconic_id, "_NET_WM_STATE"});
  EXPECT_NE(net_state.find("_NET_WM_STATE_HIDDEN"), std::string::npos) << net_state;
  EXPECT_TRUE(XWindow::Ids(*session_, program_->Pid(), "Form1", true).empty());
}

}  // namespace
}  // namespace e2e
