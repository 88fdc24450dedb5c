// The Windows program under Wine on a private Xvfb with openbox: where its window opens, what the
// screen shows before and after Space, Enter and a click, closing, the start-up requests a
// launcher puts in STARTUPINFO, the default handler's box and Application Error. Where the
// window's content lies is asked of Windows itself (window_report.exe); what it shows is read
// from the screen and compared with the pictures and the reference smoothing of the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "smoothing/smooth.h"
#include "start_up.h"
#include "support/screen.h"
#include "support/session_test.h"
#include "support/test_pictures.h"
#include "support/window_view.h"
#include "support/x_window.h"
#include "wine_prefix.h"

namespace e2e {
namespace {

using smoothing::Raster;

constexpr Rect kStoredBounds{192, 114, 696, 480};
// How far an arrow of a scroll bar, or one line of the wheel, scrolls.
constexpr int kLine = 16;
// MSAA's roles (ROLE_SYSTEM_...).
constexpr long kClient = 10;
constexpr long kGraphic = 40;
constexpr long kPushButton = 43;
constexpr long kReadOnly = 0x40;  // STATE_SYSTEM_READONLY

class WineProgramTest : public SessionTest {
 protected:
  void TearDown() override {
    SessionTest::TearDown();
    if (HasFailure() && prefix_) std::cerr << "Wine's output:\n" << prefix_->Output();
  }

  // `show` < 0: started as a shell starts it; else through the launcher with that nCmdShow.
  void Start(const std::string& program = PROGRAM_FILE, int show = -1) {
    session_.emplace();
    prefix_.emplace("program");
    if (show < 0) {
      program_.emplace(prefix_->Launch(*session_, {program}));
    } else {
      program_.emplace(
          prefix_->Launch(*session_, {START_SHOWN, std::to_string(show), WindowsPath(program)}));
    }
  }

  // window_report's lines once it finds the window, empty if it never does.
  std::vector<std::string> Report(const std::vector<std::string>& arguments) {
    return ToolLines(WINDOW_REPORT, arguments);
  }

  // What a screen reader finds in Form1 (accessible_report read), each child's place in the
  // client area.
  struct Seen {
    long role = 0;
    std::string texts;  // name, description and default action, tab-separated
    Rect place;
    long state = 0;  // STATE_SYSTEM_...
  };
  std::vector<Seen> ReadAsScreenReader() {
    std::vector<Seen> children;
    for (const std::string& line : ToolLines(ACCESSIBLE_REPORT, {"read", "Form1"})) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
      if (fields.size() != 9) {
        ADD_FAILURE() << "not a child: " << line;
        continue;
      }
      children.push_back(
          {std::stol(fields[0]),
           fields[1] + '\t' + fields[2] + '\t' + fields[3],
           {std::stoi(fields[4]), std::stoi(fields[5]), std::stoi(fields[6]), std::stoi(fields[7])},
           std::stol(fields[8])});
    }
    return children;
  }

  // A Windows tool's lines once it succeeds, empty if it never does.
  std::vector<std::string> ToolLines(const std::string& tool,
                                     const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> lines;
    PollUntil([&] {
      const ToolOutput report = prefix_->Run(*session_, argv);
      if (report.status.code != 0) return false;
      std::istringstream in(report.out);
      lines.clear();
      // A Windows program's text output ends its lines in CR LF.
      for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
      }
      return true;
    });
    return lines;
  }

  // The window's viewport as Windows has it (its client area leaves out the scroll bars), at the
  // scroll position `scroll_y`.
  View ViewOf(const std::string& title, int scroll_y) {
    const std::vector<std::string> lines = Report({"client", title});
    View view;
    if (lines.empty()) {
      ADD_FAILURE() << "Windows knows no window titled " << title;
      return view;
    }
    std::istringstream in(lines.front());
    in >> view.client.x >> view.client.y >> view.client.width >> view.client.height;
    view.viewport_width = view.client.width;
    view.viewport_height = view.client.height;
    view.scroll_y = scroll_y;
    return view;
  }

  // Opened scrolled just far enough that the button, at the content's bottom, shows.
  View OpeningView() {
    View view = ViewOf("Form1", 0);
    view.scroll_y = kContentBottom - view.viewport_height;
    return view;
  }

  // The view as scrolled now, read from where a screen reader finds Image1 (the leftmost
  // graphic): Wine tells no other process a window's scroll position.
  View ScrolledView() {
    View view = ViewOf("Form1", 0);
    std::optional<Rect> image1;
    for (const Seen& child : ReadAsScreenReader())
      if (child.role == kGraphic && (!image1 || child.place.x < image1->x)) image1 = child.place;
    if (!image1) {
      ADD_FAILURE() << "Form1 has no picture";
      return view;
    }
    const View opening = OpeningView();
    view.viewport_width = opening.viewport_width;
    view.viewport_height = opening.viewport_height;
    view.scroll_x = kImage1Left - image1->x;
    view.scroll_y = kPictureTop - image1->y;
    return view;
  }

  // Empty once a screenshot shows `result` beside the unchanged source, else what differs in
  // the last one taken.
  std::string WaitUntilShown(const View& view, const Raster& result) {
    std::string report;
    PollUntil([&] {
      const Raster screen = Screenshot(*session_);
      report = ShownDifferently(screen, view, kImage1Left, source_) +
               ShownDifferently(screen, view, kImage2Left, result);
      return report.empty();
    });
    return report;
  }

  Raster Smoothed() const {
    Raster smoothed = result_;
    smoothing::ReferenceSmooth(source_, smoothed);
    return smoothed;
  }

  ExitStatus WaitForExit() {
    const std::optional<ExitStatus> status = program_->WaitForExit(std::chrono::seconds(30));
    if (!status) throw std::runtime_error("the program was still running after 30 s");
    return *status;
  }

  const Raster source_ = smoothing::AssetPicture("source.bmp");
  const Raster result_ = smoothing::AssetPicture("result.bmp");
  std::optional<WinePrefix> prefix_;
  std::optional<ChildProcess> program_;
};

TEST_F(WineProgramTest, OpensAtTheStoredBoundsShowingBothPicturesScrolledToTheButton) {
  Start();
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  EXPECT_EQ(window.Outer(), kStoredBounds);
  const View view = OpeningView();
  // Both scroll bars: neither picture fits the client area that the frame leaves.
  EXPECT_LT(view.viewport_width, kContentRight);
  EXPECT_GT(view.scroll_y, 0);
  EXPECT_EQ(WaitUntilShown(view, result_), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

// The taskbar button is the application's, labelled with its title from the program's file
// name, while the form's title bar keeps the caption: the form is owned by the window that has
// the button, and stays off the taskbar itself.
TEST_F(WineProgramTest, TheTaskbarShowsTheApplicationsTitle) {
  Start();
  const XWindow form = XWindow::Find(*session_, program_->Pid(), "Form1");
  const XWindow taskbar = XWindow::Find(*session_, program_->Pid(), "smoothing");
  EXPECT_EQ(Report({"owner", "Form1"}), std::vector<std::string>{"smoothing"});
  const auto skips_taskbar = [](const XWindow& window) {
    const std::vector<std::string> state = window.NetWmState();
    return std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
  };
  EXPECT_TRUE(skips_taskbar(form));
  EXPECT_FALSE(skips_taskbar(taskbar));
  // "WM_TRANSIENT_FOR(WINDOW): window id # 0x..."
  const std::string transient = session_->Tool({"xprop", "-id", form.Id(), "WM_TRANSIENT_FOR"});
  const std::size_t hex = transient.find("0x");
  ASSERT_NE(hex, std::string::npos) << transient;
  EXPECT_EQ(std::stoul(transient.substr(hex), nullptr, 16), std::stoul(taskbar.Id(), nullptr, 0));
  form.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

// Minimised by the user, the form goes down with the taskbar window; brought back from the
// taskbar it comes back as it was, maximised or at its place and size, with the view it had and
// the keyboard on the button, each time, whichever way it went down: the X window manager's (its
// title bar's button), Windows' own title bar and system menu, Windows' taskbar button, or Win+D,
// which hides both windows without minimising either.
struct MinimiseWay {
  enum Down {
    kWindowManager,  // its iconify, back from the X taskbar's entry
    kTitleBar,       // SC_MINIMIZE to the form, back from the X taskbar's entry
    kTaskbarButton,  // SC_MINIMIZE to the taskbar window, back by SC_RESTORE to it
    kShowDesktop,    // Win+D, back by Win+D again
  };
  const char* name;
  Down down;
};

void PrintTo(const MinimiseWay& way, std::ostream* out) { *out << way.name; }

class WineTaskbarRestoreTest
    : public WineProgramTest,
      public ::testing::WithParamInterface<std::tuple<StartUp, MinimiseWay>> {};

TEST_P(WineTaskbarRestoreTest, MinimisedAndRestoredFromTheTaskbarItComesBackAsItWas) {
  const auto& [start_up, way] = GetParam();
  Start(PROGRAM_FILE, start_up.show);
  const XWindow form = XWindow::FindByTitle(*session_, "Form1", true);
  const XWindow taskbar = XWindow::FindByTitle(*session_, "smoothing", true);
  ASSERT_TRUE(ReachesState(form, start_up)) << form.Describe();
  const Rect outer = form.Outer();
  const View view = start_up.maximised ? ViewOf("Form1", 0) : OpeningView();
  ASSERT_EQ(WaitUntilShown(view, result_), "");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (way.down == MinimiseWay::kShowDesktop) {
      form.Key("super+d");
      ASSERT_TRUE(PollUntil([&] { return !form.Viewable() && !taskbar.Viewable(); }))
          << form.Describe();
      form.Key("super+d");
    } else {
      if (way.down == MinimiseWay::kWindowManager) {
        session_->Tool({"xdotool", "windowminimize", "--sync", form.Id()});
      } else {
        const char* to = way.down == MinimiseWay::kTitleBar ? "Form1" : "smoothing";
        ASSERT_EQ(prefix_->Run(*session_, {SEND_SYS_COMMAND, to, "minimize"}).status.code, 0);
      }
      ASSERT_TRUE(ReachesState(taskbar, StartUp{"Minimised", 0, false, true}))
          << taskbar.Describe();
      if (way.down == MinimiseWay::kTaskbarButton) {
        ASSERT_EQ(prefix_->Run(*session_, {SEND_SYS_COMMAND, "smoothing", "restore"}).status.code,
                  0);
      } else {
        taskbar.Activate();
      }
    }
    ASSERT_TRUE(ReachesState(form, start_up)) << form.Describe();
    EXPECT_EQ(form.Outer(), outer);
    ASSERT_EQ(WaitUntilShown(view, round == 1 ? result_ : Smoothed()), "");
    ASSERT_TRUE(PollUntil([&] { return IsActive(*session_, form); })) << form.Describe();
    EXPECT_EQ(Report({"focus", "Form1"}), std::vector<std::string>{"Button Button1"});
    form.Key("space");
    EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  }
  form.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

INSTANTIATE_TEST_SUITE_P(
    , WineTaskbarRestoreTest,
    ::testing::Combine(
        ::testing::Values(StartUp{"Normal", 1, false, false}, StartUp{"Maximised", 3, true, false}),
        ::testing::Values(MinimiseWay{"ByTheWindowManager", MinimiseWay::kWindowManager},
                          MinimiseWay{"ByTheTitleBar", MinimiseWay::kTitleBar},
                          MinimiseWay{"ByTheTaskbarButton", MinimiseWay::kTaskbarButton},
                          MinimiseWay{"ByShowingTheDesktop", MinimiseWay::kShowDesktop})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// What a screen reader reads through MSAA, as from another process: the pictures are graphics
// with their stored names and descriptions where they show, the button a push button named by its
// caption, whose default action smooths.
TEST_F(WineProgramTest, AScreenReaderNamesAndDescribesTheControls) {
  Start();
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  const View view = OpeningView();
  ASSERT_EQ(WaitUntilShown(view, result_), "");
  std::vector<std::tuple<long, std::string, Rect>> children;
  for (const Seen& child : ReadAsScreenReader()) {
    children.emplace_back(child.role, child.texts, child.place);
    // Both pictures show in part, and take no input.
    if (child.role == kGraphic) {
      EXPECT_EQ(child.state, kReadOnly) << child.texts;
    }
  }
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
  const auto at = [&](int left, int top, int width, int height) {
    return Rect{left - view.scroll_x, top - view.scroll_y, width, height};
  };
  EXPECT_EQ(
      children,
      (std::vector<std::tuple<long, std::string, Rect>>{
          {kPushButton, "Button1\tSmooths the source photograph into the result picture\tPress",
           at(kButton.x, kButton.y, kButton.width, kButton.height)},
          {kGraphic,
           "Result picture\tSolid teal until the button is pressed, then the smoothed copy "
           "of the source photograph\t",
           at(kImage2Left, kPictureTop, 500, 375)},
          {kGraphic,
           "Source photograph\tThe built-in noisy grayscale photograph that the button "
           "smooths\t",
           at(kImage1Left, kPictureTop, 500, 375)},
      }));
  // As a reader that follows the mouse finds them: each at the middle of what shows of it, and
  // the form's own client area between the pictures.
  const auto found_at = [&](int x, int y) {
    return ToolLines(ACCESSIBLE_REPORT, {"at", "Form1", std::to_string(x), std::to_string(y)});
  };
  for (const auto& [role, texts, place] : children) {
    const int left = std::max(place.x, 0);
    const int top = std::max(place.y, 0);
    const int right = std::min(place.x + place.width, view.viewport_width);
    const int bottom = std::min(place.y + place.height, view.viewport_height);
    EXPECT_EQ(
        found_at((left + right) / 2, (top + bottom) / 2),
        std::vector<std::string>{std::to_string(role) + '\t' + texts.substr(0, texts.find('\t'))});
  }
  EXPECT_EQ(found_at(kImage2Left - 6 - view.scroll_x, kPictureTop + 100 - view.scroll_y),
            std::vector<std::string>{std::to_string(kClient) + "\tForm1"});
  // As a reader steps from one to the next and back: the button's window, then the pictures.
  EXPECT_EQ(ToolLines(ACCESSIBLE_REPORT, {"walk", "Form1"}),
            (std::vector<std::string>{"next\tButton1", "next\tSource photograph",
                                      "next\tResult picture", "previous\tResult picture",
                                      "previous\tSource photograph", "previous\tButton1"}));
  EXPECT_EQ(prefix_->Run(*session_, {ACCESSIBLE_REPORT, "press", "Form1"}).status.code, 0);
  EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

// Scrolled sideways by the bar's arrow, by a fast drag of its thumb and by a page, and up by the
// wheel, the children move together: no frame leaves one view's pixels over another's, and Space
// still shows the result exactly where it now lies.
TEST_F(WineProgramTest, ScrollingSidewaysShowsEveryPixelOfBothPictures) {
  Start();
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  const View opening = OpeningView();
  ASSERT_EQ(opening.scroll_x, 0);
  ASSERT_EQ(WaitUntilShown(opening, result_), "");
  const std::vector<std::string> lines = Report({"hbar", "Form1"});
  ASSERT_EQ(lines.size(), 1u);
  Rect bar;
  int arrow = 0;
  std::istringstream(lines.front()) >> bar.x >> bar.y >> bar.width >> bar.height >> arrow;
  const auto move_to = [&](int x, int y) {
    session_->Tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
  };
  const int middle = bar.y + bar.height / 2;

  move_to(bar.x + bar.width - arrow / 2, middle);
  session_->Tool({"xdotool", "click", "1"});
  View view;
  ASSERT_TRUE(PollUntil([&] { return (view = ScrolledView()).scroll_x != 0; }));
  EXPECT_EQ(view.scroll_x, kLine);
  EXPECT_EQ(view.scroll_y, opening.scroll_y);
  EXPECT_EQ(WaitUntilShown(view, result_), "") << "after one click on the arrow";

  // The thumb starts just right of the left arrow; a move of 60 pixels in one jump.
  const View before = view;
  move_to(bar.x + arrow + 20, middle);
  session_->Tool({"xdotool", "mousedown", "1"});
  move_to(bar.x + arrow + 80, middle);
  session_->Tool({"xdotool", "mouseup", "1"});
  ASSERT_TRUE(PollUntil([&] { return (view = ScrolledView()).scroll_x > before.scroll_x; }));
  EXPECT_EQ(WaitUntilShown(view, result_), "") << "after the thumb's drag to " << view.scroll_x;

  // A click in the trough just left of the right arrow pages on, here to the content's end.
  move_to(bar.x + bar.width - arrow - 2, middle);
  session_->Tool({"xdotool", "click", "1"});
  const int end = kContentRight - view.viewport_width;
  ASSERT_TRUE(PollUntil([&] { return (view = ScrolledView()).scroll_x == end; }))
      << "paged to " << view.scroll_x << ", not " << end;
  EXPECT_EQ(WaitUntilShown(view, result_), "") << "after a page on";

  // The wheel turned up over Image1 scrolls three lines up.
  move_to(view.client.x + 40, view.client.y + 40);
  session_->Tool({"xdotool", "click", "4"});
  const int up = std::max(opening.scroll_y - 3 * kLine, 0);
  ASSERT_TRUE(PollUntil([&] { return (view = ScrolledView()).scroll_y == up; }))
      << "wheeled to " << view.scroll_y << ", not " << up;
  EXPECT_EQ(view.scroll_x, end);
  EXPECT_EQ(WaitUntilShown(view, result_), "") << "after the wheel";

  window.Key("space");
  EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

struct Press {
  const char* name;
  const char* keys;  // xdotool's names; nullptr for a mouse click on the button
};

void PrintTo(const Press& press, std::ostream* out) { *out << press.name; }

class WinePressTest : public WineProgramTest, public ::testing::WithParamInterface<Press> {};

TEST_P(WinePressTest, ShowsTheSmoothedSourceAndClosingEndsItWithZero) {
  Start();
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  const View view = OpeningView();
  ASSERT_EQ(WaitUntilShown(view, result_), "");
  window.Activate();
  if (GetParam().keys != nullptr) {
    window.Key(GetParam().keys);
  } else {
    const int x = view.client.x + kButton.x + kButton.width / 2;
    const int y = view.client.y + kButton.y - view.scroll_y + kButton.height / 2;
    session_->Tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
    session_->Tool({"xdotool", "click", "1"});
  }
  EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

INSTANTIATE_TEST_SUITE_P(, WinePressTest,
                         ::testing::Values(Press{"Space", "space"}, Press{"Enter", "Return"},
                                           Press{"KeypadEnter", "KP_Enter"},
                                           Press{"Click", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

class WineStartUpRequestTest : public WineProgramTest,
                               public ::testing::WithParamInterface<StartUp> {};

TEST_P(WineStartUpRequestTest, OpensAsAskedWithTheKeyboardOnTheButton) {
  Start(PROGRAM_FILE, GetParam().show);
  const XWindow window = XWindow::FindByTitle(*session_, "Form1", !GetParam().iconic);
  ASSERT_TRUE(ReachesState(window, GetParam())) << window.Describe();
  View view;
  if (GetParam().iconic) {
    // Started without taking the keyboard from where it was; brought back from the taskbar, it
    // opens as stored.
    EXPECT_FALSE(IsActive(*session_, window));
    XWindow::FindByTitle(*session_, "smoothing", false).Activate();
    ASSERT_TRUE(ReachesState(window, StartUp{"Restored", 0, false, false})) << window.Describe();
    EXPECT_EQ(window.Outer(), kStoredBounds);
    view = OpeningView();
  } else if (GetParam().maximised) {
    EXPECT_EQ(window.Outer(), (Rect{0, 0, session_->Size().width, session_->Size().height}));
    // The whole content fits: no scroll bars, nothing scrolled.
    view = ViewOf("Form1", 0);
    EXPECT_GE(view.viewport_width, kContentRight);
    EXPECT_GE(view.viewport_height, kContentBottom);
  } else {
    EXPECT_EQ(window.Outer(), kStoredBounds);
    view = OpeningView();
  }
  ASSERT_EQ(WaitUntilShown(view, result_), "");
  // The window manager gave it the keyboard, and the button has it: Space smooths with no click
  // first.
  ASSERT_TRUE(PollUntil([&] { return IsActive(*session_, window); })) << window.Describe();
  EXPECT_EQ(Report({"focus", "Form1"}), std::vector<std::string>{"Button Button1"});
  window.Key("space");
  EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

// Only SW_SHOWMAXIMIZED and SW_SHOWMINNOACTIVE are read; any other request opens it as stored.
INSTANTIATE_TEST_SUITE_P(, WineStartUpRequestTest,
                         ::testing::Values(StartUp{"ShowNormal", 1, false, false},
                                           StartUp{"ShowMaximized", 3, true, false},
                                           StartUp{"ShowMinNoActive", 7, false, true},
                                           StartUp{"ShowMinimizedIsNotLookedAt", 2, false, false},
                                           StartUp{"HideIsNotLookedAt", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

int Scaled(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long magnitude = (std::llabs(product) + denominator / 2) / denominator;
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

// Where the controls lie, relative to Image1, as Wine tells no other process how far the window
// is scrolled; and Button1 in the client area.
struct Layout {
  Rect image2;
  Rect button;
  Rect button_shown;
  friend bool operator==(const Layout&, const Layout&) = default;
};

void PrintTo(const Layout& layout, std::ostream* out) {
  *out << "Image2 " << ::testing::PrintToString(layout.image2) << ", Button1 "
       << ::testing::PrintToString(layout.button);
}

class WineLayoutTest : public WineProgramTest {
 protected:
  Layout ReadLayout() {
    std::vector<Rect> images;
    std::vector<Rect> buttons;
    for (const Seen& child : ReadAsScreenReader())
      (child.role == kPushButton ? buttons : images).push_back(child.place);
    if (images.size() != 2 || buttons.size() != 1) {
      ADD_FAILURE() << images.size() << " pictures and " << buttons.size() << " buttons";
      return {};
    }
    std::sort(images.begin(), images.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    const auto relative = [&](const Rect& place) {
      return Rect{place.x - images[0].x, place.y - images[0].y, place.width, place.height};
    };
    return {relative(images[1]), relative(buttons[0]), buttons[0]};
  }

  // The stored layout as a start on a screen of `dpi` lays it out: the font follows the screen
  // and the controls follow the font's height, in the proportion to the stored TextHeight 13,
  // the pictures' places with them but not their size.
  Layout StoredLayoutAt(int dpi) {
    // The stored font's height at this resolution, and what a line of it measures here.
    const std::string height = std::to_string(Scaled(-11, dpi, 96));
    const std::vector<std::string> measured = Report({"text-height", "MS Sans Serif", height});
    if (measured.size() != 1) {
      ADD_FAILURE() << "no text height";
      return {};
    }
    // At the stored resolution nothing is scaled, whatever the font measures.
    const int multiplier = dpi == 96 ? 13 : std::stoi(measured.front());
    const auto scaled = [&](Rect stored, bool sized) {
      return Rect{Scaled(stored.x, multiplier, 13) - Scaled(kImage1Left, multiplier, 13),
                  Scaled(stored.y, multiplier, 13) - Scaled(kPictureTop, multiplier, 13),
                  sized ? Scaled(stored.width, multiplier, 13) : stored.width,
                  sized ? Scaled(stored.height, multiplier, 13) : stored.height};
    };
    return {scaled({kImage2Left, kPictureTop, 500, 375}, false), scaled(kButton, true), {}};
  }

  static Layout Placed(Layout layout) {
    layout.button_shown = {};
    return layout;
  }

  // Whether Button1 lies wholly in the client area.
  bool ButtonInView(const Layout& layout) {
    const View view = ViewOf("Form1", 0);
    const Rect& b = layout.button_shown;
    return b.x >= 0 && b.y >= 0 && b.x + b.width <= view.viewport_width &&
           b.y + b.height <= view.viewport_height;
  }
};

// A screen of another resolution, as Windows' display settings set it; the window's outer frame
// keeps its size.
class WineScalingTest : public WineLayoutTest, public ::testing::WithParamInterface<int> {};

TEST_P(WineScalingTest, ControlsFollowTheFontAtTheScreensResolution) {
  const int dpi = GetParam();
  session_.emplace();
  prefix_.emplace("scaling");
  ASSERT_EQ(prefix_
                ->Run(*session_, {"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                                  "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"})
                .status.code,
            0);
  program_.emplace(prefix_->Launch(*session_, {PROGRAM_FILE}));
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  EXPECT_EQ(window.Outer(), kStoredBounds);
  EXPECT_EQ(Placed(ReadLayout()), StoredLayoutAt(dpi));
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

INSTANTIATE_TEST_SUITE_P(, WineScalingTest, ::testing::Values(96, 120, 144),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// Moved to a screen of another resolution, the window takes the rectangle Windows suggests there
// and the form is laid out as a start at that resolution lays it out, the focused button in
// view; back on the first screen, the layout is the stored one again, to the pixel, however often
// it goes back and forth.
TEST_F(WineLayoutTest, ANewScreenResolutionLaysTheFormOutAsAStartThere) {
  Start();
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  ASSERT_EQ(WaitUntilShown(OpeningView(), result_), "");
  const Layout stored = StoredLayoutAt(96);
  ASSERT_EQ(Placed(ReadLayout()), stored);
  const auto send = [&](int dpi, const Rect& bounds) {
    ASSERT_EQ(prefix_
                  ->Run(*session_, {SEND_DPI_CHANGED, "Form1", std::to_string(dpi),
                                    std::to_string(bounds.x), std::to_string(bounds.y),
                                    std::to_string(bounds.width), std::to_string(bounds.height)})
                  .status.code,
              0);
  };
  const Rect at144{192, 114, 1044, 720};
  const Rect at120{150, 100, 870, 600};
  for (int round = 0; round < 2; ++round) {
    send(144, at144);
    EXPECT_TRUE(PollUntil([&] { return window.Outer() == at144; })) << window.Describe();
    const Layout layout = ReadLayout();
    EXPECT_EQ(Placed(layout), StoredLayoutAt(144));
    EXPECT_TRUE(ButtonInView(layout)) << ::testing::PrintToString(layout.button_shown);
    send(120, at120);
    EXPECT_TRUE(PollUntil([&] { return window.Outer() == at120; })) << window.Describe();
    EXPECT_EQ(Placed(ReadLayout()), StoredLayoutAt(120));
    send(96, kStoredBounds);
    EXPECT_TRUE(PollUntil([&] { return window.Outer() == kStoredBounds; })) << window.Describe();
    const Layout back = ReadLayout();
    EXPECT_EQ(Placed(back), stored) << "round " << round;
    EXPECT_TRUE(ButtonInView(back)) << ::testing::PrintToString(back.button_shown);
  }
  // Still the button's keyboard, and the pictures where the layout says.
  window.Key("space");
  const Layout back = ReadLayout();
  View view = ViewOf("Form1", 0);
  const View opening = OpeningView();
  view.viewport_width = opening.viewport_width;
  view.viewport_height = opening.viewport_height;
  view.scroll_x = kButton.x - back.button_shown.x;
  view.scroll_y = kButton.y - back.button_shown.y;
  EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

// The first click fails: the default handler's box says so, captioned with the application's
// title, and once it is closed the program goes on and the next press smooths.
TEST_F(WineProgramTest, AFailingClickShowsTheDefaultHandlersBoxAndTheProgramGoesOn) {
  Start(CLICK_FAULT_PROGRAM);
  const XWindow window = XWindow::Find(*session_, program_->Pid(), "Form1");
  // The taskbar window has the same title as the box; the box is the other one.
  const std::string taskbar = XWindow::Find(*session_, program_->Pid(), "smoothing").Id();
  const View view = OpeningView();
  ASSERT_EQ(WaitUntilShown(view, result_), "");
  window.Activate();
  window.Key("space");
  std::string box;
  ASSERT_TRUE(PollUntil([&] {
    for (const std::string& id : XWindow::Ids(*session_, program_->Pid(), "smoothing", true))
      if (id != taskbar) box = id;
    return !box.empty();
  }));
  const std::vector<std::string> parts = Report({"box", "smoothing"});
  EXPECT_EQ(std::count(parts.begin(), parts.end(), "icon"), 1) << CommandLine(parts);
  EXPECT_EQ(std::count(parts.begin(), parts.end(), "text Out of system resources."), 1)
      << CommandLine(parts);
  EXPECT_EQ(std::count(parts.begin(), parts.end(), "button OK"), 1) << CommandLine(parts);
  EXPECT_EQ(parts.size(), 3u) << CommandLine(parts);
  session_->Tool({"xdotool", "windowactivate", "--sync", box});
  session_->Tool({"xdotool", "key", "Return"});
  ASSERT_TRUE(PollUntil([&] {
    const std::vector<std::string> shown =
        XWindow::Ids(*session_, program_->Pid(), "smoothing", true);
    return shown == std::vector<std::string>{taskbar};
  }));
  window.Activate();
  window.Key("space");
  EXPECT_EQ(WaitUntilShown(view, Smoothed()), "");
  window.Close();
  EXPECT_EQ(WaitForExit().code, 0) << prefix_->Output();
}

TEST_F(WineProgramTest, ABrokenDescriptionShowsApplicationErrorAndExitsWithOne) {
  Start(BROKEN_PROGRAM);
  const XWindow box = XWindow::FindByTitle(*session_, "Application Error", true);
  const std::vector<std::string> parts = Report({"box", "Application Error"});
  EXPECT_EQ(std::count(parts.begin(), parts.end(), "icon"), 1) << CommandLine(parts);
  EXPECT_EQ(std::count(parts.begin(), parts.end(), "button OK"), 1) << CommandLine(parts);
  const auto text = std::find_if(parts.begin(), parts.end(),
                                 [](const std::string& part) { return part.starts_with("text "); });
  ASSERT_NE(text, parts.end()) << CommandLine(parts);
  EXPECT_TRUE(text->starts_with("text Exception EReadError in module smoothing.exe at 0x"))
      << *text;
  // The reader's message, after a blank line; it ends in a quote, so no full stop is added.
  EXPECT_NE(text->find("\\n\\n"), std::string::npos) << *text;
  EXPECT_TRUE(text->ends_with(": Image1: unknown class 'TPanel'")) << *text;
  // No window of the form is left to see.
  EXPECT_TRUE(XWindow::Ids(*session_, program_->Pid(), "Form1", true).empty());
  box.Activate();
  box.Key("Return");
  EXPECT_EQ(WaitForExit().code, 1) << prefix_->Output();
}

}  // namespace
}  // namespace e2e
