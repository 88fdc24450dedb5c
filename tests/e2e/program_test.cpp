// The program in a real X server with a window manager: where its window opens, what it shows,
// the smoothing through a real key press, closing, and the start-up requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "smoothing/smooth.h"
#include "support/accessibility_bus.h"
#include "support/child_process.h"
#include "support/screen.h"
#include "support/session_test.h"
#include "support/test_pictures.h"
#include "support/window_view.h"
#include "support/x_session.h"
#include "support/x_window.h"

namespace e2e {
namespace {

using smoothing::Raster;

class ProgramOnScreen : public SessionTest {
 protected:
  void Start(const std::vector<std::string>& arguments = {}, ScreenSize size = {},
             WindowManager manager = WindowManager::kOpenbox) {
    session_.emplace(size, manager);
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

  struct Opening {
    View view;
    std::string differences;  // empty once both pictures show exactly
  };

  // Waits until a screenshot shows both pictures exactly where its own view puts them; the view
  // is taken afresh from each, since the first paints may come before the layout settles.
  Opening WaitForOpening(const XWindow& window) {
    Opening opening;
    WaitUntilShown([&](const Raster& screen) {
      opening.view = OpeningView(screen, window.Client());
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

  const Raster source_ = smoothing::AssetPicture("source.bmp");
  const Raster result_ = smoothing::AssetPicture("result.bmp");
  std::optional<ChildProcess> program_;
};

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

// A desktop matches the window to its desktop entry by the class half of WM_CLASS.
TEST_F(ProgramOnScreen, WindowClassIsTheDesktopEntrysStartupWMClass) {
  Start();
  const XWindow window = FindMainWindow();
  const TextProperty wm_class = window.Text("WM_CLASS");  // instance", "class
  ASSERT_EQ(wm_class.type, "STRING");
  const std::string window_class = wm_class.value.substr(wm_class.value.rfind('"') + 1);

  std::ifstream entry(DESKTOP_ENTRY);
  ASSERT_TRUE(entry) << DESKTOP_ENTRY;
  std::vector<std::string> named;
  const std::string key = "StartupWMClass=";
  for (std::string line; std::getline(entry, line);)
    if (line.rfind(key, 0) == 0) named.push_back(line.substr(key.size()));
  EXPECT_EQ(named, std::vector<std::string>{window_class});
}

TEST_F(ProgramOnScreen, ShowsBothPicturesScrolledDownToTheButton) {
  Start();
  const Opening opening = WaitForOpening(FindMainWindow());
  EXPECT_EQ(opening.differences, "");
  // The vertical scroll bar shows at the stored size: the result picture ends before the
  // client's right edge.
  EXPECT_LT(opening.view.viewport_width, opening.view.client.width);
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

// One row per desktop: window managers with EWMH, one that tells the frame late (fluxbox), one
// without EWMH (twm), and none.
constexpr WindowManager kDesktops[] = {WindowManager::kOpenbox, WindowManager::kFluxbox,
                                       WindowManager::kIcewm, WindowManager::kTwm,
                                       WindowManager::kNone};
// Where a window manager keeps a window iconified.
constexpr WindowManager kIconifying[] = {WindowManager::kOpenbox, WindowManager::kFluxbox,
                                         WindowManager::kIcewm, WindowManager::kTwm};
// Where one keeps it maximised (EWMH's window states).
constexpr WindowManager kMaximizing[] = {WindowManager::kOpenbox, WindowManager::kFluxbox,
                                         WindowManager::kIcewm};

std::string DesktopName(const ::testing::TestParamInfo<WindowManager>& info) {
  return NameOf(info.param);
}

class ProgramOnDesktop : public ProgramOnScreen,
                         public ::testing::WithParamInterface<WindowManager> {
 protected:
  void Start(const std::vector<std::string>& arguments = {}, ScreenSize size = {}) {
    ProgramOnScreen::Start(arguments, size, GetParam());
  }
};
class IconicProgram : public ProgramOnDesktop {};
class MaximizedProgram : public ProgramOnDesktop {};

// The outer frame lands where the stored bounds say, however late the window manager tells the
// frame it puts around the window, or if it only reparents it into one.
TEST_P(ProgramOnDesktop, OpensAtTheStoredPlaceAndSizeTitledForm1) {
  Start();
  const XWindow window = FindMainWindow();
  constexpr Rect kStored{192, 114, 696, 480};
  Rect outer;
  PollUntil([&] {
    outer = window.Outer();
    return outer == kStored;
  });
  EXPECT_EQ(outer.x, kStored.x);
  EXPECT_EQ(outer.y, kStored.y);
  EXPECT_EQ(outer.width, kStored.width);
  EXPECT_EQ(outer.height, kStored.height);
  EXPECT_EQ(window.Title(), "Form1");
  EXPECT_EQ(window.WmState(), GetParam() == WindowManager::kNone ? "" : "Normal");
}

TEST_P(ProgramOnDesktop, SpaceShowsTheSmoothedSourceAndClosingEndsItWithCodeZero) {
  Start();
  const XWindow window = FindMainWindow();
  const Opening opening = WaitForOpening(window);
  ASSERT_EQ(opening.differences, "");
  EXPECT_EQ(SmoothWithSpace(window, opening.view), "");
  window.Close();
  const std::optional<ExitStatus> status = program_->WaitForExit(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value()) << window.Describe();
  EXPECT_EQ(status->signal, 0);
  EXPECT_EQ(status->code, 0);
}

TEST_P(MaximizedProgram, OnALargeScreenShowsEverythingWithoutScrollBars) {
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

TEST_P(IconicProgram, StartsMinimised) {
  Start({"-iconic"});
  std::string iconic_id;
  ASSERT_TRUE(PollUntil([&] {
    for (const std::string& id : XWindow::Ids(*session_, program_->Pid(), "Form1", false)) {
      const ToolOutput state = RunTool({"xprop", "-id", id, "WM_STATE"}, session_->Environment());
      if (state.out.find("window state: Iconic") != std::string::npos) iconic_id = id;
    }
    return !iconic_id.empty();
  }));
  if (GetParam() != WindowManager::kTwm) {
    const std::string net_state = session_->Tool({"xprop", "-id", iconic_id, "_NET_WM_STATE"});
    EXPECT_NE(net_state.find("_NET_WM_STATE_HIDDEN"), std::string::npos) << net_state;
  }
  EXPECT_TRUE(XWindow::Ids(*session_, program_->Pid(), "Form1", true).empty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramOnDesktop, ::testing::ValuesIn(kDesktops), DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, IconicProgram, ::testing::ValuesIn(kIconifying), DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, MaximizedProgram, ::testing::ValuesIn(kMaximizing), DesktopName);

// With no window manager, anyone may set the frame on the window; a frame that leaves the
// window no client area, however large its numbers, counts as no frame at all.
struct ToldFrame {
  const char* name;
  const char* extents;  // left,right,top,bottom
};

constexpr ToldFrame kFramesLeavingNoClientArea[] = {
    {"Largest", "4294967295,4294967295,4294967295,4294967295"},
    {"LargestSigned", "2147483647,2147483647,2147483647,2147483647"},
    {"Thousand", "1000,1000,1000,1000"},
    {"AsWideAsTheWindow", "348,348,0,0"},
    {"AsTallAsTheWindow", "0,0,240,240"},
};

void PrintTo(const ToldFrame& frame, std::ostream* out) { *out << frame.extents; }

class FrameTold : public ProgramOnScreen, public ::testing::WithParamInterface<ToldFrame> {
 protected:
  // Sets _NET_FRAME_EXTENTS on the window and waits until the client area lies at `client`;
  // returns where it lies then.
  Rect TellFrame(const XWindow& window, const std::string& extents, const Rect& client) {
    session_->Tool({"xprop", "-id", window.Id(), "-f", "_NET_FRAME_EXTENTS", "32c", "-set",
                    "_NET_FRAME_EXTENTS", extents});
    Rect now;
    PollUntil([&] {
      now = window.Client();
      return now == client;
    });
    return now;
  }
};

TEST_P(FrameTold, LeavingNoClientAreaCountsAsNone) {
  Start({}, {}, WindowManager::kNone);
  const XWindow window = FindMainWindow();
  constexpr Rect kFramed{192 + 10, 114 + 30, 696 - 20, 480 - 40};
  constexpr Rect kUnframed{192, 114, 696, 480};
  EXPECT_EQ(TellFrame(window, "10,10,30,10", kFramed), kFramed);
  EXPECT_EQ(TellFrame(window, GetParam().extents, kUnframed), kUnframed);
}

INSTANTIATE_TEST_SUITE_P(Extents, FrameTold, ::testing::ValuesIn(kFramesLeavingNoClientArea),
                         [](const ::testing::TestParamInfo<ToldFrame>& info) {
                           return std::string(info.param.name);
                         });

// The window as a screen reader reads it, over the accessibility bus of a session of its own.
class ProgramWithScreenReader : public ProgramOnScreen {
 protected:
  void StartOnBus(bool screen_reader) {
    session_.emplace();
    bus_.emplace(*session_);
    if (screen_reader) bus_->AnnounceScreenReader();
    program_.emplace(bus_->Launch({PROGRAM_FILE}));
  }

  // The program's objects once its window is there with the focus on the button, or as they
  // were when the bound passed.
  std::vector<Accessible> TreeWithFocusedButton() {
    std::vector<Accessible> tree;
    PollUntil([&] {
      tree = bus_->Tree(program_->Pid());
      const Accessible* button = FindAccessible(tree, "button", "Button1");
      return FindAccessible(tree, "frame", "Form1") != nullptr && button != nullptr &&
             button->Has("focused");
    });
    return tree;
  }

  static std::string Listed(const std::vector<Accessible>& tree) {
    std::string listed;
    for (const Accessible& node : tree)
      listed += std::string(2 * node.depth, ' ') + node.role + " '" + node.name + "'\n";
    return listed;
  }

  std::optional<AccessibilityBus> bus_;
};

TEST_F(ProgramWithScreenReader, ReadsTheFrameTheFocusedButtonAndBothPictures) {
  StartOnBus(true);
  FindMainWindow();
  const std::vector<Accessible> tree = TreeWithFocusedButton();
  const Accessible* frame = FindAccessible(tree, "frame", "Form1");
  ASSERT_NE(frame, nullptr) << Listed(tree);
  EXPECT_EQ(frame->depth, 1);
  EXPECT_TRUE(frame->Has("active"));

  const Accessible* button = FindAccessible(tree, "button", "Button1");
  ASSERT_NE(button, nullptr) << Listed(tree);
  EXPECT_EQ(button->description, "Smooths the source photograph into the result picture");
  EXPECT_TRUE(button->Has("focused")) << Listed(tree);
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                          [](const Accessible& node) { return node.Has("focusable"); }),
            1)
      << "the button alone takes the focus\n"
      << Listed(tree);

  struct Picture {
    const char* name;
    const char* description;
  };
  for (const Picture& picture :
       {Picture{"Source photograph",
                "The built-in noisy grayscale photograph that the button smooths"},
        Picture{"Result picture",
                "Solid teal until the button is pressed, then the smoothed copy "
                "of the source photograph"}}) {
    const Accessible* image = FindAccessible(tree, "image", picture.name);
    ASSERT_NE(image, nullptr) << picture.name << " missing from\n" << Listed(tree);
    EXPECT_EQ(image->description, picture.description);
    EXPECT_GT(image->depth, frame->depth);
  }
}

TEST_F(ProgramWithScreenReader, PressingTheButtonsActionShowsTheSmoothedSource) {
  StartOnBus(true);
  const XWindow window = FindMainWindow();
  const Opening opening = WaitForOpening(window);
  ASSERT_EQ(opening.differences, "");
  ASSERT_NE(FindAccessible(TreeWithFocusedButton(), "button", "Button1"), nullptr);

  Raster smoothed = result_;
  smoothing::ReferenceSmooth(source_, smoothed);
  bus_->Press(program_->Pid(), "Button1");
  EXPECT_EQ(WaitUntilShown([&](const Raster& screen) {
              return ShownDifferently(screen, opening.view, kImage2Left, smoothed) +
                     ShownDifferently(screen, opening.view, kImage1Left, source_);
            }),
            "");
}

// Qt keeps off the accessibility bus unless a screen reader runs, so a desktop that always starts
// the bus costs nothing at start-up.
TEST_F(ProgramWithScreenReader, WithoutAScreenReaderTheProgramStaysOffTheBus) {
  StartOnBus(false);
  const XWindow window = FindMainWindow();
  const Opening opening = WaitForOpening(window);
  ASSERT_EQ(opening.differences, "");
  ASSERT_EQ(SmoothWithSpace(window, opening.view), "");
  EXPECT_EQ(Listed(bus_->Tree(program_->Pid())), "");
}

}  // namespace
}  // namespace e2e
