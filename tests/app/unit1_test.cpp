// The program's window as the application creates it, driven as a user would through the test
// driver of the backend the tests are built with.
#include <gtest/gtest.h>

#include <functional>

#include "app/Unit1.h"
#include "platform/application.h"
#include "smoothing/smooth.h"
#include "support/driver.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"

namespace {

// What the result view shows before the first run, and the fill that the expected result starts
// from.
constexpr smoothing::Colour kTeal = 0x00808000;

// A fresh main window per test, made and shown as the program makes and shows it.
class Unit1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    // Failing here or above skips the test body, but TearDown still runs; deleting a null Form1 is
    // harmless.
    ASSERT_EQ(Application->MainForm(), Form1);
    driver::ShowAndActivate(*Form1);
  }
  void TearDown() override {
    delete Form1;
    // Cleared so that the null check in the next SetUp tests a newly created form and not a
    // dangling pointer.
    Form1 = nullptr;
  }

  // The views lie partly above the opening view; what they show is read whole anyway.
  static smoothing::Raster Expected() {
    // Starts teal like the window's own result view, so any pixel that ReferenceSmooth does not
    // write must still be teal there too.
    smoothing::Raster result(500, 375, kTeal);
    smoothing::ReferenceSmooth(Source(), result);
    return result;
  }
  static const smoothing::Raster& Source() {
    // Loaded on first use and then shared by the tests of this process, hence the const reference.
    static const smoothing::Raster source = smoothing::AssetPicture("source.bmp");
    return source;
  }
};

// The defaulted comparison covers all four numbers, so one EXPECT_EQ checks a whole rectangle and
// PrintTo shows both in full.
struct Bounds {
  int left, top, width, height;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

void PrintTo(const Bounds& b, std::ostream* os) {
  *os << b.width << " x " << b.height << " at (" << b.left << ", " << b.top << ")";
}

Bounds BoundsOf(const TControl& control) {
  return {control.Left(), control.Top(), control.Width(), control.Height()};
}

TEST_F(Unit1Test, OpensWithBothPicturesAtTheStoredGeometry) {
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(BoundsOf(*Form1), (Bounds{192, 114, 696, 480}));
  EXPECT_EQ(Form1->WindowState(), wsNormal);
  EXPECT_EQ(BoundsOf(*Form1->Image1), (Bounds{8, 8, 500, 375}));
  EXPECT_EQ(BoundsOf(*Form1->Image2), (Bounds{520, 8, 500, 375}));
  EXPECT_EQ(BoundsOf(*Form1->Button1), (Bounds{424, 504, 129, 33}));
  EXPECT_TRUE(smoothing::RastersEqual(Source(), driver::Shown(*Form1->Image1)));
  EXPECT_TRUE(
      smoothing::RastersEqual(smoothing::Raster(500, 375, kTeal), driver::Shown(*Form1->Image2)));
}

TEST_F(Unit1Test, OpensScrolledDownToTheFocusedButton) {
  ASSERT_TRUE(driver::WaitFor([] { return Form1->Button1->Focused(); }));
  const driver::Size client = driver::ClientSize(*Form1);
  // The range reaches the far edges of the controls: 520 + 500 = 1020 for the right side of Image2
  // and 504 + 33 = 537 for the bottom of Button1.
  EXPECT_EQ(driver::ScrollRange(*Form1), (driver::Size{1020, 537}));
  EXPECT_EQ(driver::ScrollBarsShown(*Form1), (driver::ScrollBars{true, true}));
  // Scrolled down as far as the range allows: a client height of 440 would give 97. The height is
  // asked for because it depends on the frame and scroll bars. Horizontally nothing moves, as the
  // button ends at 424 + 129 = 553.
  EXPECT_EQ(driver::ScrollPosition(*Form1), (driver::Point{0, 537 - client.height}));
}

struct Press {
  const char* name;
  std::function<void(const TButton&)> press;
};

void PrintTo(const Press& p, std::ostream* os) { *os << p.name; }

class Unit1RunTest : public Unit1Test, public ::testing::WithParamInterface<Press> {};

// The second run must give the same picture as the first, which shows that a run starts from the
// source and does not smooth its own earlier result.
TEST_P(Unit1RunTest, EachRunShowsTheSmoothedSourceAfterOneRepaint) {
  ASSERT_TRUE(driver::WaitFor([] { return Form1->Button1->Focused(); }));
  const smoothing::Raster expected = Expected();
  for (int run = 1; run <= 2; ++run) {
    // The result view lies partly in the opening view, so a run repaints it.
    const driver::PaintCounter counter(*Form1->Image2);
    // The counter has to exist before the press, or a prompt repaint would go uncounted.
    GetParam().press(*Form1->Button1);
    ASSERT_TRUE(driver::WaitFor([&] { return counter.Paints() >= 1; })) << "run " << run;
    // The wait ends at the first paint; handling the events still queued lets a surplus repaint
    // show up before the exact count is checked.
    driver::DrainEvents();
    EXPECT_EQ(counter.Paints(), 1) << "run " << run;
    // Checks the bitmap behind the view first, then what is on screen, so a failure tells a wrong
    // result from a wrong display.
    EXPECT_TRUE(smoothing::RastersEqual(expected, Form1->Image2->Picture()->Bitmap()->Raster()));
    EXPECT_TRUE(smoothing::RastersEqual(expected, driver::Shown(*Form1->Image2))) << "run " << run;
  }
  // After both runs the source view must be unchanged.
  EXPECT_TRUE(smoothing::RastersEqual(Source(), driver::Shown(*Form1->Image1)));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Unit1RunTest,
    ::testing::Values(
        Press{"MouseClick", [](const TButton& b) { driver::Click(b); }},
        Press{"Space", [](const TButton& b) { driver::Press(b, driver::Key::kSpace); }},
        Press{"Enter", [](const TButton& b) { driver::Press(b, driver::Key::kReturn); }}),
    [](const ::testing::TestParamInfo<Press>& info) { return info.param.name; });

}  // namespace
