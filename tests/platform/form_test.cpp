// Forms read from descriptions, their image views and buttons, driven as a user would, on the
// backend the tests are built with.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/button.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/form_description.h"
#include "platform/image.h"
#include "platform/test_form.h"
#include "support/driver.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"

namespace {

using driver::Key;
using driver::Point;
using driver::Size;

TEST(FormTest, BindsFieldsAndSetsStoredProperties) {
  auto form = MakeForm(kTwoImagesAndAButton);
  // The form's fields are filled from the description's objects by name. They are asserted first
  // because the checks below follow these pointers.
  ASSERT_NE(form->Image1, nullptr);
  ASSERT_NE(form->Image2, nullptr);
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Test window");
  EXPECT_EQ(form->Image1->Name(), "Image1");
  EXPECT_EQ(form->Image1->Parent(), form.get());
  EXPECT_EQ(form->Button1->Owner(), form.get());
  EXPECT_EQ(form->Button1->Caption(), "Go");
  EXPECT_EQ((std::vector<int>{form->Left(), form->Top(), form->Width(), form->Height()}),
            (std::vector<int>{40, 30, 300, 200}));
}

TEST(ImageTest, DrawsItsPictureAtNaturalSizeFromTheTopLeftCorner) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  // Without AutoSize the view keeps its own size and the rest shows the form's background.
  ASSERT_EQ((TSize{form->Image1->Width(), form->Image1->Height()}), (TSize{20, 10}));
  const smoothing::Raster shown = driver::Shown(*form->Image1);
  ASSERT_EQ(shown.Width(), 20);
  ASSERT_EQ(shown.Height(), 10);
  // The picture is 7 x 5, so the expected raster takes x 0 to 6 and y 0 to 4 from it and the
  // form's background everywhere else in the 20 x 10 view.
  smoothing::Raster expected(20, 10);
  const smoothing::Colour background = driver::BackgroundColour(*form);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      expected.SetPixel(x, y,
                        SmallPicture().Contains(x, y) ? SmallPicture().Pixel(x, y) : background);
  EXPECT_TRUE(smoothing::RastersEqual(expected, shown));
}

TEST(ImageTest, AutoSizeTakesThePicturesSizeWhateverTheStoredSize) {
  auto form = MakeForm(kTwoImagesAndAButton);
  EXPECT_EQ((TSize{form->Image2->Width(), form->Image2->Height()}), (TSize{7, 5}));
  // With AutoSize on, a size set by hand has no effect: 300 x 300 is asked for and the picture's 7
  // x 5 stays.
  form->Image2->SetBounds(40, 8, 300, 300);
  EXPECT_EQ((TSize{form->Image2->Width(), form->Image2->Height()}), (TSize{7, 5}));
  // Turned on after the picture is there, it takes the size too.
  form->Image1->SetAutoSize(true);
  EXPECT_EQ((TSize{form->Image1->Width(), form->Image1->Height()}), (TSize{7, 5}));
  driver::ShowAndActivate(*form);
  // The view is exactly as large as its picture, so the raster must equal the bare picture with no
  // background around it.
  EXPECT_TRUE(smoothing::RastersEqual(SmallPicture(), driver::Shown(*form->Image2)));
}

// A stored picture may keep its rows top row first (a negative height); it shows the same.
TEST(ImageTest, APictureStoredTopRowFirstShowsTheRightWayUp) {
  std::string text(kTwoImagesAndAButton);
  const std::string stored = "    AutoSize = True\n    Picture.Data = stored('small.picture')";
  const std::size_t at = text.find(stored);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, stored.size(),
               "    AutoSize = True\n    Picture.Data = stored('top_down.picture')");
  auto form = MakeForm(text);
  driver::ShowAndActivate(*form);
  EXPECT_TRUE(smoothing::RastersEqual(SmallPicture(), driver::Shown(*form->Image2)));
}

TEST(ImageTest, RepaintsOnceAfterARunOfPixelWrites) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  // The window opened scrolled down to the button; the views are above.
  driver::ScrollToAsUser(*form, {0, 0});
  const driver::PaintCounter counter(*form->Image2);
  const driver::PaintCounter beside(*form->Image1);
  TCanvas* canvas = form->Image2->Picture()->Bitmap()->Canvas();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      canvas->SetPixel(x, y, smoothing::Gray(static_cast<std::uint8_t>(x + y)));
  EXPECT_EQ(counter.Paints(), 0) << "painted before the event loop ran";
  ASSERT_TRUE(driver::WaitFor([&] { return counter.Paints() >= 1; }));
  driver::DrainEvents();
  EXPECT_EQ(counter.Paints(), 1);
  canvas->SetPixel(0, 0, smoothing::Gray(200));
  canvas->SetPixel(1, 0, smoothing::Gray(201));
  ASSERT_TRUE(driver::WaitFor([&] { return counter.Paints() >= 2; }));
  driver::DrainEvents();
  EXPECT_EQ(counter.Paints(), 2);
  EXPECT_EQ(beside.Paints(), 0) << "the view beside it repainted";
  const smoothing::Raster shown = driver::Shown(*form->Image2);
  EXPECT_EQ(shown.Pixel(0, 0), smoothing::Gray(200));
  EXPECT_EQ(shown.Pixel(6, 4), smoothing::Gray(10));
}

// What the window shows of the pictures in the client area's top-left `area`: the form's colour,
// and over it each picture's top-left part that its bounds hold, the later over the earlier.
smoothing::Raster Composed(const TTestForm& form, Size area, smoothing::Colour background) {
  const Point scrolled = driver::ScrollPosition(form);
  smoothing::Raster composed(area.width, area.height, background);
  for (const TImage* image : {form.Image1, form.Image2}) {
    const smoothing::Raster& picture = image->Picture()->Bitmap()->Raster();
    for (int y = 0; y < image->Height(); ++y)
      for (int x = 0; x < image->Width(); ++x) {
        const int at_x = image->Left() - scrolled.x + x;
        const int at_y = image->Top() - scrolled.y + y;
        if (composed.Contains(at_x, at_y))
          composed.SetPixel(at_x, at_y, picture.Contains(x, y) ? picture.Pixel(x, y) : background);
      }
  }
  return composed;
}

smoothing::Raster ShownPart(const TTestForm& form, Size area) {
  const smoothing::Raster client = driver::ClientShown(form);
  smoothing::Raster part(area.width, area.height);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x)
      if (client.Contains(x, y)) part.SetPixel(x, y, client.Pixel(x, y));
  return part;
}

// Moved, cut short by its bounds or laid over the other, a picture shows where it is now and
// nothing of it stays where it was: what the window shows, not a fresh painting of it.
TEST(ImageTest, TheWindowShowsEachPictureWhereItIsNow) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  driver::ScrollToAsUser(*form, {0, 0});
  const smoothing::Colour background = driver::BackgroundColour(*form);
  const Size area{80, 24};
  const std::vector<std::pair<const char*, std::function<void()>>> steps{
      {"as opened", [] {}},
      {"Image2 moved right", [&] { form->Image2->SetLeft(60); }},
      {"Image1 cut to 4 x 3", [&] { form->Image1->SetBounds(8, 8, 4, 3); }},
      {"Image2 moved over Image1", [&] { form->Image2->SetBounds(10, 9, 7, 5); }},
      {"Image1 grown under Image2", [&] { form->Image1->SetBounds(8, 8, 20, 10); }},
      {"Image2 moved away again", [&] { form->Image2->SetBounds(40, 12, 7, 5); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    EXPECT_TRUE(smoothing::RastersEqual(Composed(*form, area, background), ShownPart(*form, area)))
        << name;
  }
}

struct InputCase {
  const char* name;
  std::function<void(const TButton&)> press;
  // How often the button's handler must have run after the input: 1 for the inputs that press the
  // button, 0 for the others.
  int clicks;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class ButtonInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(ButtonInputTest, ClicksOnlyOnItsKeysAndTheMouse) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  // A key press goes to the control that has the focus, so the input must not be sent before the
  // focus has arrived.
  ASSERT_TRUE(driver::WaitFor([&] { return form->Button1->Focused(); }));
  GetParam().press(*form->Button1);
  // Lets events still in the queue be handled, so that an unwanted click shows up in the rows that
  // expect 0.
  driver::DrainEvents();
  EXPECT_EQ(form->clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ButtonInputTest,
    ::testing::Values(
        InputCase{"MouseClick", [](const TButton& b) { driver::Click(b); }, 1},
        InputCase{"Space", [](const TButton& b) { driver::Press(b, Key::kSpace); }, 1},
        InputCase{"Return", [](const TButton& b) { driver::Press(b, Key::kReturn); }, 1},
        InputCase{"KeypadEnter", [](const TButton& b) { driver::Press(b, Key::kKeypadEnter); }, 1},
        // Return and Enter count only on their own.
        InputCase{"ShiftReturn", [](const TButton& b) { driver::Press(b, Key::kShiftReturn); }, 0},
        InputCase{"ControlReturn", [](const TButton& b) { driver::Press(b, Key::kControlReturn); },
                  0},
        InputCase{"AltReturn", [](const TButton& b) { driver::Press(b, Key::kAltReturn); }, 0},
        InputCase{"ControlKeypadEnter",
                  [](const TButton& b) { driver::Press(b, Key::kControlKeypadEnter); }, 0},
        InputCase{"RightClick",
                  [](const TButton& b) { driver::Click(b, driver::MouseButton::kRight); }, 0},
        InputCase{"Escape", [](const TButton& b) { driver::Press(b, Key::kEscape); }, 0},
        InputCase{"LetterA", [](const TButton& b) { driver::Press(b, Key::kLetterA); }, 0}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(FormTest, FocusGoesToTheButtonAndTheImagesTakeNoInput) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  ASSERT_TRUE(driver::WaitFor([&] { return form->Button1->Focused(); }));
  // Neither a click on an image view nor one on the form itself may take the focus from the button
  // or run its handler.
  driver::Click(*form->Image1);
  driver::ClickAt(*form, {150, 5});
  EXPECT_TRUE(form->Button1->Focused());
  EXPECT_EQ(form->clicks, 0);
}

// Button1 first in the tab order, then B and A, which were made the other way round.
struct ThreeButtons {
  std::unique_ptr<TTestForm> form = MakeForm(kTwoImagesAndAButton);
  TButton* a = AddButton("A", 8, 40);
  TButton* b = AddButton("B", 80, 40);

  ThreeButtons() {
    b->SetTabOrder(1);
    a->SetTabOrder(2);
  }
  TButton* AddButton(const char* name, int left, int top) {
    auto* button = new TButton(form.get());
    button->SetName(name);
    button->SetParent(form.get());
    button->SetBounds(left, top, 60, 25);
    return button;
  }
  // The one control that has the keyboard, as the toolkit and the form say; nullptr if they
  // differ.
  const TButton* Focused() const {
    const TButton* focused = nullptr;
    int count = 0;
    for (const TButton* button : {form->Button1, b, a})
      if (button->Focused()) {
        focused = button;
        ++count;
      }
    return count == 1 && form->ActiveControl() == focused ? focused : nullptr;
  }
  bool WaitUntilFocused(const TButton* button) const {
    return driver::WaitFor([&] { return Focused() == button; });
  }
};

TEST(FocusTest, TabWalksTheTabOrderBothWaysRoundAndRound) {
  ThreeButtons three;
  driver::ShowAndActivate(*three.form);
  ASSERT_TRUE(three.WaitUntilFocused(three.form->Button1));
  const struct {
    Key key;
    const TButton* to;
  } steps[] = {{Key::kTab, three.b},
               {Key::kTab, three.a},
               {Key::kTab, three.form->Button1},
               {Key::kShiftTab, three.a},
               {Key::kShiftTab, three.b},
               {Key::kControlTab, three.b},
               {Key::kShiftTab, three.form->Button1}};
  for (const auto& step : steps) {
    const TButton* from = three.Focused();
    ASSERT_NE(from, nullptr);
    driver::Press(*from, step.key);
    EXPECT_TRUE(three.WaitUntilFocused(step.to))
        << driver::KeyName(step.key) << " on " << from->Name() << " went to "
        << (three.Focused() != nullptr ? three.Focused()->Name() : "no single control");
  }
  EXPECT_EQ(three.form->clicks, 0);
}

// The focus moved off the first control stays where it was put while another window is active,
// comes back there, and Return clicks that button.
TEST(FocusTest, ComesBackToTheControlThatHadItWhenTheFormIsActivatedAgain) {
  ThreeButtons three;
  int aClicks = 0;
  three.a->OnClick = [&](TObject*) { ++aClicks; };
  driver::ShowAndActivate(*three.form);
  ASSERT_TRUE(three.WaitUntilFocused(three.form->Button1));
  driver::Press(*three.form->Button1, Key::kShiftTab);
  ASSERT_TRUE(three.WaitUntilFocused(three.a));
  driver::ActivateAnotherWindowAndBack(*three.form);
  EXPECT_TRUE(three.WaitUntilFocused(three.a));
  driver::Press(*three.a, Key::kReturn);
  EXPECT_EQ(aClicks, 1);
  EXPECT_EQ(three.form->clicks, 0);
}

// Where the client area shows the control: its rectangle in client coordinates.
struct ShownAt {
  // right and bottom lie one past the last pixel, being left + width and top + height.
  int left, top, right, bottom;
};

// Controls keep content coordinates, so the scroll position is subtracted. With the view scrolled
// to (50, 230), Button1 at (250, 400) and 100 x 30 in size gives left 200, top 170, right 300 and
// bottom 200.
ShownAt InClientArea(const TCustomForm& form, const TControl& control) {
  const Point at = driver::ScrollPosition(form);
  return {control.Left() - at.x, control.Top() - at.y, control.Left() + control.Width() - at.x,
          control.Top() + control.Height() - at.y};
}

// The comparisons are strict because an edge that only touches the client area shows no pixel: in
// an unscrolled area 400 high, a control whose top is 400 is out of view.
bool PartlyShown(const TCustomForm& form, const TControl& control) {
  const ShownAt shown = InClientArea(form, control);
  const Size client = driver::ClientSize(form);
  return shown.right > 0 && shown.bottom > 0 && shown.left < client.width &&
         shown.top < client.height;
}

// Button1 ends at x 350 and y 430, beyond the 300 x 200 client area in both directions.
TEST(ScrollingTest, OpensWithTheFocusedControlJustInView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  // The client size is measured because the scroll bars take a share of it that differs between
  // platforms. The expected position is the smallest that brings the button's far corner into
  // view: a client area of 285 x 185 would give (65, 245).
  const Size client = driver::ClientSize(*form);
  EXPECT_EQ(driver::ScrollRange(*form), (Size{350, 430}));
  EXPECT_EQ(driver::ScrollPosition(*form), (Point{350 - client.width, 430 - client.height}));
  const ShownAt button = InClientArea(*form, *form->Button1);
  EXPECT_EQ(button.right, client.width);
  EXPECT_EQ(button.bottom, client.height);
}

// Resizing moves no control: shrunk and grown back, the window shows what it showed.
TEST(ScrollingTest, ResizingTheWindowLeavesTheView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  const Size opened = driver::ClientSize(*form);
  const Point view = driver::ScrollPosition(*form);
  // From (0, 0) the checks below could not tell a view that was kept from one that was reset to
  // the start.
  ASSERT_NE(view, (Point{0, 0}));
  // A smaller client area lengthens the distance that can be scrolled, so the old position stays
  // valid. Back at the opening size, it is again the farthest position the range allows.
  driver::ResizeClientAsUser(*form, {150, 80});
  EXPECT_EQ(driver::ScrollPosition(*form), view);
  driver::ResizeClientAsUser(*form, opened);
  EXPECT_EQ(driver::ScrollPosition(*form), view);
}

// Maximised, the whole content fits; restored, the window shows the same top-left corner.
TEST(ScrollingTest, RestoringAMaximisedStartLeavesTheView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  form->SetWindowState(wsMaximized);
  driver::ShowAndActivate(*form);
  // The test needs a screen on which the maximised client area reaches 350 x 430. On a smaller one
  // it stops here or at the next check.
  ASSERT_TRUE(driver::WaitFor([&] { return driver::ClientSize(*form).width >= 350; }));
  ASSERT_GE(driver::ClientSize(*form).height, 430);
  EXPECT_EQ(driver::ScrollPosition(*form), (Point{0, 0}));
  form->SetWindowState(wsNormal);
  ASSERT_TRUE(driver::WaitFor([&] { return driver::ClientSize(*form).width < 350; }));
  driver::DrainEvents();
  EXPECT_EQ(form->WindowState(), wsNormal);
  // Button1 ends beyond the client area again, yet restoring the window does not scroll to it as
  // opening in the normal state does.
  EXPECT_EQ(driver::ScrollPosition(*form), (Point{0, 0}));
}

// Keys go to the focused control; the window scrolls only by its scroll bars and by the focus.
TEST(ScrollingTest, NoKeyScrollsTheWindow) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  const Point view = driver::ScrollPosition(*form);
  // The position is checked after each key, not once at the end, so that a scroll up and a scroll
  // down cannot cancel out. The view opens at the far corner of the range, which leaves room for a
  // wrong scroll up or to the left.
  for (const Key key : {Key::kPageUp, Key::kPageDown, Key::kUp, Key::kDown, Key::kLeft, Key::kRight,
                        Key::kHome, Key::kEnd}) {
    driver::Press(*form->Button1, key);
    EXPECT_EQ(driver::ScrollPosition(*form), view) << driver::KeyName(key);
  }
  EXPECT_EQ(form->clicks, 0);
}

// Scrolling a control into view, each direction on its own, in a client area of 200 x 150 over
// content 2000 x 2000.
struct ScrollInViewCase {
  const char* name;
  int left, top, width, height;  // the control
  Point from;                    // the scroll position before
  Point to;                      // and after
};

void PrintTo(const ScrollInViewCase& c, std::ostream* os) { *os << c.name; }

class ScrollInViewTest : public ::testing::TestWithParam<ScrollInViewCase> {};

TEST_P(ScrollInViewTest, ScrollsJustEnoughOrToTheNearEdge) {
  const ScrollInViewCase& c = GetParam();
  auto form = std::make_unique<TForm>(nullptr);
  // This view alone sets the 2000 x 2000 scroll range, wherever the row puts its control. The form
  // owns both controls and frees them, so they are not deleted here.
  auto* content = new TImage(form.get());
  content->SetParent(form.get());
  content->SetBounds(0, 0, 2000, 2000);
  auto* control = new TImage(form.get());
  control->SetParent(form.get());
  control->SetBounds(c.left, c.top, c.width, c.height);
  // This first size is only there to be measured: outer size less client size is what the frame
  // and the bars take. If 300 x 300 left a client area of 285 x 260, the second call would ask for
  // 215 x 190. The content is larger than either window, so the need for both scroll bars is the
  // same each time.
  form->SetBounds(0, 0, 300, 300);
  driver::ShowAndActivate(*form);
  // What the frame and the scroll bars take of the outer size.
  const Size client = driver::ClientSize(*form);
  form->SetBounds(0, 0, 200 + form->Width() - client.width, 150 + form->Height() - client.height);
  driver::DrainEvents();
  ASSERT_EQ(driver::ClientSize(*form), (Size{200, 150}));
  driver::ScrollToAsUser(*form, c.from);
  // Fatal, because the expected end position means nothing unless the view really starts where the
  // row says.
  ASSERT_EQ(driver::ScrollPosition(*form), c.from);

  form->ScrollInView(*control);
  EXPECT_EQ(driver::ScrollPosition(*form), c.to);
}

// A control past the far edge moves the view to its far edge less the client size: Below gives 400
// + 30 - 150 = 280 and Right gives 500 + 100 - 200 = 400. One before the near edge moves the view
// to its own start, so PartlyAbove goes from 300 to 290. BelowAndRight works out each direction by
// itself: 900 + 50 - 200 = 750 and 900 + 50 - 150 = 800. AtTheContentsEnd lands on 2000 - 200 =
// 1800 and 2000 - 150 = 1850, the last position there is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollInViewTest,
    ::testing::Values(
        ScrollInViewCase{"InView", 50, 50, 100, 30, {20, 10}, {20, 10}},
        ScrollInViewCase{"Below", 50, 400, 100, 30, {0, 0}, {0, 280}},
        ScrollInViewCase{"PartlyBelow", 50, 140, 100, 30, {0, 0}, {0, 20}},
        ScrollInViewCase{"Above", 50, 100, 100, 30, {0, 300}, {0, 100}},
        ScrollInViewCase{"PartlyAbove", 50, 290, 100, 30, {0, 300}, {0, 290}},
        ScrollInViewCase{"Right", 500, 20, 100, 30, {0, 0}, {400, 0}},
        ScrollInViewCase{"Left", 50, 20, 100, 30, {300, 0}, {50, 0}},
        ScrollInViewCase{"BelowAndRight", 900, 900, 50, 50, {0, 0}, {750, 800}},
        // Taller than the client area: its top edge onto the area's, from below, across or above.
        ScrollInViewCase{"TallerBelow", 50, 300, 100, 600, {0, 0}, {0, 300}},
        ScrollInViewCase{"TallerAcross", 50, 300, 100, 600, {0, 500}, {0, 300}},
        ScrollInViewCase{"TallerAbove", 50, 300, 100, 600, {0, 1000}, {0, 300}},
        // Wider than the client area: its left edge onto the area's.
        ScrollInViewCase{"WiderRight", 400, 20, 700, 30, {0, 0}, {400, 0}},
        ScrollInViewCase{"WiderLeft", 400, 20, 700, 30, {1200, 0}, {400, 0}},
        ScrollInViewCase{"TallerAndWider", 300, 300, 700, 600, {0, 0}, {300, 300}},
        // The range ends at the content's edge.
        ScrollInViewCase{"AtTheContentsEnd", 1950, 1970, 50, 30, {0, 0}, {1800, 1850}}),
    [](const ::testing::TestParamInfo<ScrollInViewCase>& info) { return info.param.name; });

// What the user may do once the view has been scrolled up and away from the focused button.
struct AfterScrollingCase {
  const char* name;
  std::function<void(TTestForm&)> act;
};

void PrintTo(const AfterScrollingCase& c, std::ostream* os) { *os << c.name; }

class AfterScrollingUpTest : public ::testing::TestWithParam<AfterScrollingCase> {};

// The focus staying on the button, or coming back to it, leaves the view where the user put it.
TEST_P(AfterScrollingUpTest, NothingButAFocusChangeScrollsTheButtonBack) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  ASSERT_TRUE(driver::WaitFor([&] { return form->Button1->Focused(); }));
  // The button is in view here and out of view after the scroll below, so it is the scroll that
  // hides it and not the way the window opened.
  ASSERT_TRUE(PartlyShown(*form, *form->Button1));
  const int scrolledRight = driver::ScrollPosition(*form).x;

  // Only the vertical position changes. Keeping x where the window opened means that the button,
  // with its top at 400, is hidden by the vertical direction alone.
  driver::ScrollToAsUser(*form, {scrolledRight, 0});
  ASSERT_FALSE(PartlyShown(*form, *form->Button1));

  GetParam().act(*form);
  // Gives a scroll that comes late the time to happen, so that it still fails the position check.
  driver::DrainEvents();
  EXPECT_EQ(driver::ScrollPosition(*form), (Point{scrolledRight, 0}));
  EXPECT_FALSE(PartlyShown(*form, *form->Button1));
  EXPECT_TRUE(form->Button1->Focused());
}

// Tab and Shift+Tab find no other control that takes the focus, so it comes back to Button1.
// SetFocus on the control that already has the focus is no change either.
INSTANTIATE_TEST_SUITE_P(
    Actions, AfterScrollingUpTest,
    ::testing::Values(
        AfterScrollingCase{"Tab", [](TTestForm& f) { driver::Press(*f.Button1, Key::kTab); }},
        AfterScrollingCase{"ShiftTab",
                           [](TTestForm& f) { driver::Press(*f.Button1, Key::kShiftTab); }},
        AfterScrollingCase{"Space",
                           [](TTestForm& f) {
                             driver::Press(*f.Button1, Key::kSpace);
                             // The button still answers its key while it is scrolled out of view.
                             EXPECT_EQ(f.clicks, 1);
                           }},
        AfterScrollingCase{"FocusSetAgain", [](TTestForm& f) { f.Button1->SetFocus(); }},
        AfterScrollingCase{"WindowResized",
                           [](TTestForm& f) {
                             const Size client = driver::ClientSize(f);
                             // Taking 20 off each direction only lengthens the scrollable
                             // distance, so the user's position stays within the range and nothing
                             // forces the view to move.
                             driver::ResizeClientAsUser(f, {client.width - 20, client.height - 20});
                           }},
        AfterScrollingCase{"WindowActivatedAgain",
                           [](TTestForm& f) {
                             driver::ActivateAnotherWindowAndBack(f);
                             // Without this wait, the position could be read before the focus is
                             // back and before any scroll it causes. A failed ASSERT leaves only
                             // this lambda, and the checks in the test body still run.
                             ASSERT_TRUE(driver::WaitFor([&] { return f.Button1->Focused(); }));
                           }}),
    [](const ::testing::TestParamInfo<AfterScrollingCase>& info) { return info.param.name; });

TEST(ScrollingTest, FocusPassingToAnotherControlScrollsItIntoView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  // Added behind the description's own controls and before the window is shown; Button1 must still
  // be the one that gets the focus on opening.
  auto* other = new TButton(form.get());
  other->SetParent(form.get());
  other->SetBounds(8, 20, 60, 25);
  driver::ShowAndActivate(*form);
  ASSERT_TRUE(driver::WaitFor([&] { return form->Button1->Focused(); }));
  const Size client = driver::ClientSize(*form);
  const Point opening = driver::ScrollPosition(*form);
  ASSERT_EQ(opening, (Point{350 - client.width, 430 - client.height}));

  driver::Press(*form->Button1, Key::kTab);
  ASSERT_TRUE(driver::WaitFor([&] { return other->Focused(); }));
  // The new button lies above and to the left of the opening view, so the view goes to its
  // top-left corner. Seen from there, Button1 lies below and to the right, so its far edges
  // decide, and the opening position comes back.
  EXPECT_EQ(driver::ScrollPosition(*form), (Point{8, 20}));
  driver::Press(*other, Key::kTab);
  ASSERT_TRUE(driver::WaitFor([&] { return form->Button1->Focused(); }));
  EXPECT_EQ(driver::ScrollPosition(*form), opening);
}

struct ScrollBarCase {
  const char* name;
  Size client;
  // Horizontal bar first, then vertical. At 600 x 300 the width of 350 fits and the height of 430
  // does not, which gives {false, true}. An exact fit of 350 x 430 needs neither bar.
  driver::ScrollBars shown;
};

void PrintTo(const ScrollBarCase& c, std::ostream* os) { *os << c.name; }

class ScrollBarTest : public ::testing::TestWithParam<ScrollBarCase> {};

// The content reaches x 350 and y 430; each bar shows only while its direction does not fit,
// and resizing never moves a control.
TEST_P(ScrollBarTest, ShowsEachBarOnlyWhileNeeded) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  driver::ResizeClientAsUser(*form, GetParam().client);
  EXPECT_EQ(driver::ScrollBarsShown(*form), GetParam().shown);
  EXPECT_EQ(driver::ScrollRange(*form), (Size{350, 430}));
  // Left and Top count from the corner of the content and not of the client area, so they keep the
  // stored values although the view has scrolled.
  EXPECT_EQ(form->Button1->Left(), 250);
  EXPECT_EQ(form->Button1->Top(), 400);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScrollBarTest,
    ::testing::Values(ScrollBarCase{"Neither", {350, 430}, {false, false}},
                      ScrollBarCase{"Larger", {800, 600}, {false, false}},
                      ScrollBarCase{"OnlyVertical", {600, 300}, {false, true}},
                      ScrollBarCase{"OnlyHorizontal", {200, 600}, {true, false}},
                      ScrollBarCase{"Both", {200, 200}, {true, true}}),
    [](const ::testing::TestParamInfo<ScrollBarCase>& info) { return info.param.name; });

TEST(ScrollingTest, RangeFollowsTheFarthestControlEdge) {
  auto form = MakeForm(kTwoImagesAndAButton);
  // The range is right even before the window is shown. Image1 now ends at 8 + 600 = 608, past
  // Button1's 350, while Button1's bottom edge at 430 still sets the height.
  form->Image1->SetBounds(8, 8, 600, 10);
  EXPECT_EQ(driver::ScrollRange(*form), (Size{608, 430}));
  // The range shrinks as well as grows: Button1 now ends at 10 + 30 = 40, and no other control
  // reaches lower.
  form->Button1->SetTop(10);
  EXPECT_EQ(driver::ScrollRange(*form), (Size{608, 40}));
}

// Records its name when it is destroyed, which makes the order of destruction visible to the test.
class ProbeButton : public TButton {
 public:
  ProbeButton(TComponent* owner, std::string name, std::vector<std::string>& log)
      : TButton(owner), log_(log) {
    SetName(std::move(name));
  }
  // Name() still works here, because the base class is destroyed only after this body has run.
  ~ProbeButton() override { log_.push_back(Name()); }

 private:
  std::vector<std::string>& log_;
};

TEST(OwnershipTest, TheFormFreesItsControlsInTheOrderItTookThem) {
  // Declared before the form so that it outlives it: the buttons hold a reference to the log and
  // write to it while the form is freeing them.
  std::vector<std::string> log;
  auto form = std::make_unique<TForm>(nullptr);
  const char* const names[] = {"B0", "B1", "B2"};
  // The constructor takes the owner, which frees the button, and SetParent then puts it among the
  // form's Controls().
  for (const char* name : names) (new ProbeButton(form.get(), name, log))->SetParent(form.get());
  // One freed early leaves its parent for good.
  delete form->FindComponent("B1");
  EXPECT_EQ(form->Controls().size(), 2u);
  form.reset();
  // B1 appears once, at the front: deleting it took it off the form, which would otherwise have
  // freed it a second time. B0 and B2 follow in the order they were created.
  EXPECT_EQ(log, (std::vector<std::string>{"B1", "B0", "B2"}));
}

// Controls come and go around the form's first show as they do before it: one freed before the
// form is shown leaves nothing behind, and one asked of before it had a parent and one added
// after the show take the keyboard and click like the rest.
TEST(OwnershipTest, ControlsFreedBeforeTheShowOrAddedAfterItWorkAsTheRest) {
  ThreeButtons three;
  delete three.AddButton("Gone", 150, 40);
  auto* early = new TButton(three.form.get());
  EXPECT_FALSE(early->Focused());
  early->SetParent(three.form.get());
  early->SetBounds(150, 80, 60, 25);
  driver::ShowAndActivate(*three.form);
  TButton* late = three.AddButton("Late", 220, 40);
  EXPECT_EQ(three.form->Controls().size(), 7u);
  for (TButton* button : {early, late}) {
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->SetFocus();
    ASSERT_TRUE(driver::WaitFor([&] { return button->Focused(); }));
    // Focused, it is scrolled into view: the click lands where the user sees it.
    driver::Click(*button);
    EXPECT_TRUE(driver::WaitFor([&] { return clicks == 1; }));
    button->OnClick = nullptr;
  }
  EXPECT_EQ(three.form->clicks, 0);
}

struct PlaceCase {
  const char* name;
  int left, top, width, height;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class OnScreenTest : public ::testing::TestWithParam<PlaceCase> {};

// One pixel of the window on a screen is enough for it to open at its stored place.
TEST_P(OnScreenTest, AWindowWithAPixelOnTheScreenOpensWhereStored) {
  const PlaceCase& place = GetParam();
  std::string text(kTwoImagesAndAButton);
  const std::string stored = "  Left = 40\n  Top = 30\n  Width = 300\n  Height = 200\n";
  const std::size_t at = text.find(stored);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, stored.size(),
               "  Left = " + std::to_string(place.left) + "\n  Top = " + std::to_string(place.top) +
                   "\n  Width = " + std::to_string(place.width) +
                   "\n  Height = " + std::to_string(place.height) + "\n");
  const auto form = MakeForm(text);
  EXPECT_EQ((std::vector<int>{form->Left(), form->Top(), form->Width(), form->Height()}),
            (std::vector<int>{place.left, place.top, place.width, place.height}));
}

// The first screen's top-left corner is at (0, 0) on every backend.
INSTANTIATE_TEST_SUITE_P(
    Places, OnScreenTest,
    ::testing::Values(PlaceCase{"RightmostColumnOnTheLeftEdge", -299, 30, 300, 200},
                      PlaceCase{"BottomRowOnTheTopEdge", 40, -199, 300, 200},
                      PlaceCase{"BottomRightPixelOnTheCorner", -299, -199, 300, 200},
                      PlaceCase{"NoSizeOnTheCorner", 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

}  // namespace
