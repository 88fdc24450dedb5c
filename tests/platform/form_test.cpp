// Forms read from descriptions, their image views and buttons, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/form_description.h"
#include "platform/image.h"
#include "platform/native.h"
#include "smoothing/stored_picture.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"
#include "support/widget_testing.h"

namespace {

class TTestForm : public TForm {
 public:
  using TForm::TForm;
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TButton* Button1 = nullptr;
  int clicks = 0;
  void Button1Click(TObject*) { ++clicks; }
  static const TPublished Published;
};

const TPublished TTestForm::Published("TTestForm",
                                      {PublishedField("Image1", &TTestForm::Image1),
                                       PublishedField("Image2", &TTestForm::Image2),
                                       PublishedField("Button1", &TTestForm::Button1)},
                                      {PublishedMethod("Button1Click", &TTestForm::Button1Click)});

const smoothing::Raster& SmallPicture() {
  static const smoothing::Raster picture = smoothing::RandomPicture(7, 5, 42);
  return picture;
}

std::span<const std::uint8_t> LoadTestItem(std::string_view name) {
  static const std::vector<std::uint8_t> small = smoothing::EncodeStoredPicture(SmallPicture());
  static const std::vector<std::uint8_t> corrupt(small.begin(), small.end() - 10);
  if (name == "small.picture") return small;
  if (name == "corrupt.picture") return corrupt;
  throw EReadError("No stored item '" + std::string(name) + "' in the program");
}

std::unique_ptr<TTestForm> MakeForm(std::string_view text) {
  auto form = std::make_unique<TTestForm>(nullptr);
  form->ReadDescription(TTestForm::Published, ParseDescription(text, "TTestForm"), LoadTestItem);
  return form;
}

// Shown the way the application shows its main form, and ready for input.
void ShowAndActivate(TCustomForm& form) {
  form.CreateHandle();
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(form)));
  DrainEvents();
}

QScrollArea* ScrollAreaOf(const TCustomForm& form) {
  return qobject_cast<QScrollArea*>(WidgetOf(form));
}

QPoint ScrollPosition(const QScrollArea* area) {
  return QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

constexpr std::string_view kTwoImagesAndAButton = R"(object Form1: TTestForm
  Left = 40
  Top = 30
  Width = 300
  Height = 200
  Caption = 'Test window'
  object Image1: TImage
    Left = 8
    Top = 8
    Width = 20
    Height = 10
    Picture.Data = stored('small.picture')
  end
  object Image2: TImage
    Left = 40
    Top = 8
    AutoSize = True
    Picture.Data = stored('small.picture')
  end
  object Button1: TButton
    Left = 250
    Top = 400
    Width = 100
    Height = 30
    Caption = 'Go'
    TabOrder = 0
    OnClick = Button1Click
  end
end
)";

TEST(FormTest, BindsFieldsAndSetsStoredProperties) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ASSERT_NE(form->Image1, nullptr);
  ASSERT_NE(form->Image2, nullptr);
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Image1->Name(), "Image1");
  EXPECT_EQ(form->Image1->Parent(), form.get());
  EXPECT_EQ(form->Button1->Owner(), form.get());
  EXPECT_EQ(form->Button1->Caption(), "Go");
  EXPECT_EQ(WidgetOf(*form)->windowTitle(), QString("Test window"));
  // Offscreen there is no frame: the outer size is the client size.
  ShowAndActivate(*form);
  EXPECT_EQ(WidgetOf(*form)->frameGeometry(), QRect(40, 30, 300, 200));
}

TEST(FormTest, ReadsAccessibleNamesAndDescriptionsOntoTheWidgets) {
  auto form = MakeForm(R"(object Form1: TTestForm
  object Image1: TImage
    AccessibleName = 'Before'
    AccessibleDescription = 'The picture as it came, it''s noisy'
  end
  object Image2: TImage
  end
  object Button1: TButton
    Caption = 'Go'
    AccessibleDescription = 'Runs it'
  end
end
)");
  EXPECT_EQ(form->Image1->AccessibleName(), "Before");
  EXPECT_EQ(form->Image1->AccessibleDescription(), "The picture as it came, it's noisy");
  EXPECT_EQ(form->Image2->AccessibleName(), "");
  EXPECT_EQ(form->Button1->AccessibleDescription(), "Runs it");
  QAccessibleInterface* image1 = QAccessible::queryAccessibleInterface(WidgetOf(*form->Image1));
  QAccessibleInterface* image2 = QAccessible::queryAccessibleInterface(WidgetOf(*form->Image2));
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(WidgetOf(*form->Button1));
  ASSERT_TRUE(image1 != nullptr && image2 != nullptr && button != nullptr);
  EXPECT_EQ(image1->text(QAccessible::Name), QString("Before"));
  EXPECT_EQ(image1->text(QAccessible::Description), QString("The picture as it came, it's noisy"));
  EXPECT_EQ(image2->text(QAccessible::Name), QString());
  EXPECT_EQ(image2->text(QAccessible::Description), QString());
  for (QAccessibleInterface* image : {image1, image2})
    EXPECT_EQ(image->role(), QAccessible::Graphic);
  EXPECT_EQ(button->text(QAccessible::Name), QString("Go"));
  EXPECT_EQ(button->text(QAccessible::Description), QString("Runs it"));
}

TEST(ImageTest, DrawsItsPictureAtNaturalSizeFromTheTopLeftCorner) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  // Without AutoSize the view keeps its own size and the rest shows the form's background.
  ASSERT_EQ((TSize{form->Image1->Width(), form->Image1->Height()}), (TSize{20, 10}));
  const smoothing::Raster shown = Shown(WidgetOf(*form->Image1));
  ASSERT_EQ(shown.Width(), 20);
  ASSERT_EQ(shown.Height(), 10);
  smoothing::Raster expected(20, 10);
  const QColor background = WidgetOf(*form)->palette().color(QPalette::Window);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      expected.SetPixel(
          x, y,
          SmallPicture().Contains(x, y)
              ? SmallPicture().Pixel(x, y)
              : smoothing::Rgb(background.red(), background.green(), background.blue()));
  EXPECT_TRUE(smoothing::RastersEqual(expected, shown));
}

TEST(ImageTest, AutoSizeTakesThePicturesSizeWhateverTheStoredSize) {
  auto form = MakeForm(kTwoImagesAndAButton);
  EXPECT_EQ((TSize{form->Image2->Width(), form->Image2->Height()}), (TSize{7, 5}));
  form->Image2->SetBounds(40, 8, 300, 300);
  EXPECT_EQ((TSize{form->Image2->Width(), form->Image2->Height()}), (TSize{7, 5}));
  EXPECT_EQ(WidgetOf(*form->Image2)->size(), QSize(7, 5));
  // Turned on after the picture is there, it takes the size too.
  form->Image1->SetAutoSize(true);
  EXPECT_EQ((TSize{form->Image1->Width(), form->Image1->Height()}), (TSize{7, 5}));
  EXPECT_TRUE(smoothing::RastersEqual(SmallPicture(), Shown(WidgetOf(*form->Image2))));
}

TEST(ImageTest, RepaintsOnceAfterARunOfPixelWrites) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  // The window opened scrolled down to the button; the views are above.
  ScrollAreaOf(*form)->ensureVisible(0, 0);
  DrainEvents();
  PaintCounter counter(WidgetOf(*form->Image2));
  TCanvas* canvas = form->Image2->Picture()->Bitmap()->Canvas();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      canvas->SetPixel(x, y, smoothing::Gray(static_cast<std::uint8_t>(x + y)));
  EXPECT_EQ(counter.paints, 0) << "painted before the event loop ran";
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints >= 1; }));
  DrainEvents();
  EXPECT_EQ(counter.paints, 1);
  canvas->SetPixel(0, 0, smoothing::Gray(200));
  canvas->SetPixel(1, 0, smoothing::Gray(201));
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints >= 2; }));
  DrainEvents();
  EXPECT_EQ(counter.paints, 2);
  const smoothing::Raster shown = Shown(WidgetOf(*form->Image2));
  EXPECT_EQ(shown.Pixel(0, 0), smoothing::Gray(200));
  EXPECT_EQ(shown.Pixel(6, 4), smoothing::Gray(10));
}

struct InputCase {
  const char* name;
  std::function<void(QWidget*)> press;
  int clicks;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class ButtonInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(ButtonInputTest, ClicksOnlyOnItsKeysAndTheMouse) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  QWidget* button = WidgetOf(*form->Button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  GetParam().press(button);
  DrainEvents();
  EXPECT_EQ(form->clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ButtonInputTest,
    ::testing::Values(
        InputCase{"MouseClick", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, 1},
        InputCase{"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, 1},
        InputCase{"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 1},
        InputCase{"KeypadEnter",
                  [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
        InputCase{"RightClick", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }, 0},
        InputCase{"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 0},
        InputCase{"LetterA", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, 0}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(FormTest, FocusGoesToTheButtonAndTheImagesTakeNoInput) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  QWidget* button = WidgetOf(*form->Button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  EXPECT_TRUE(form->Button1->Focused());
  QTest::mouseClick(WidgetOf(*form->Image1), Qt::LeftButton);
  QTest::mouseClick(WidgetOf(*form), Qt::LeftButton, {}, QPoint(150, 5));
  DrainEvents();
  EXPECT_TRUE(button->hasFocus());
  EXPECT_EQ(form->clicks, 0);
}

// Button1 ends at x 350 and y 430, beyond the 300 x 200 client area in both directions.
TEST(ScrollingTest, OpensWithTheFocusedControlJustInView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  const QWidget* viewport = area->viewport();
  EXPECT_EQ(area->widget()->size(), QSize(350, 430));
  EXPECT_EQ(area->verticalScrollBar()->value(), 430 - viewport->height());
  EXPECT_EQ(area->horizontalScrollBar()->value(), 350 - viewport->width());
  const QWidget* button = WidgetOf(*form->Button1);
  EXPECT_EQ(button->mapTo(viewport, QPoint(button->width(), button->height())),
            QPoint(viewport->width(), viewport->height()));
}

// A window manager may give the window its final size only after the first show: until the user
// scrolls, the opening view keeps the focused control just in view.
// Resizing moves no control: shrunk and grown back, the window shows what it showed.
TEST(ScrollingTest, ResizingTheWindowLeavesTheView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  QWidget* window = WidgetOf(*form);
  const QSize opened = window->size();
  const QPoint view = ScrollPosition(area);
  ASSERT_NE(view, QPoint(0, 0));
  window->resize(150, 80);
  DrainEvents();
  EXPECT_EQ(ScrollPosition(area), view);
  window->resize(opened);
  DrainEvents();
  EXPECT_EQ(ScrollPosition(area), view);
}

// Keys go to the focused control; the window scrolls only by its scroll bars and by the focus.
TEST(ScrollingTest, NoKeyScrollsTheWindow) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  const QPoint view = ScrollPosition(area);
  for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down,
                            Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}) {
    QTest::keyClick(WidgetOf(*form->Button1), key);
    DrainEvents();
    EXPECT_EQ(ScrollPosition(area), view) << QKeySequence(key).toString().toStdString();
  }
  EXPECT_EQ(form->clicks, 0);
}

// Scrolling a control into view, each direction on its own, in a viewport of 200 x 150 over
// content 2000 x 2000.
struct ScrollInViewCase {
  const char* name;
  QRect control;
  QPoint from;  // the scroll position before
  QPoint to;    // and after
};

void PrintTo(const ScrollInViewCase& c, std::ostream* os) { *os << c.name; }

class ScrollInViewTest : public ::testing::TestWithParam<ScrollInViewCase> {};

TEST_P(ScrollInViewTest, ScrollsJustEnoughOrToTheNearEdge) {
  const ScrollInViewCase& c = GetParam();
  auto form = std::make_unique<TForm>(nullptr);
  auto* content = new TImage(form.get());
  content->SetParent(form.get());
  content->SetBounds(0, 0, 2000, 2000);
  auto* control = new TImage(form.get());
  control->SetParent(form.get());
  control->SetBounds(c.control.x(), c.control.y(), c.control.width(), c.control.height());
  form->SetBounds(0, 0, 300, 300);
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  // What the frame and the scroll bars take of the outer size.
  const QSize around = QSize(form->Width(), form->Height()) - area->viewport()->size();
  form->SetBounds(0, 0, 200 + around.width(), 150 + around.height());
  DrainEvents();
  ASSERT_EQ(area->viewport()->size(), QSize(200, 150));
  area->horizontalScrollBar()->setValue(c.from.x());
  area->verticalScrollBar()->setValue(c.from.y());
  ASSERT_EQ(ScrollPosition(area), c.from);

  form->ScrollInView(*control);
  EXPECT_EQ(ScrollPosition(area), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollInViewTest,
    ::testing::Values(
        ScrollInViewCase{"InView", QRect(50, 50, 100, 30), QPoint(20, 10), QPoint(20, 10)},
        ScrollInViewCase{"Below", QRect(50, 400, 100, 30), QPoint(0, 0), QPoint(0, 280)},
        ScrollInViewCase{"PartlyBelow", QRect(50, 140, 100, 30), QPoint(0, 0), QPoint(0, 20)},
        ScrollInViewCase{"Above", QRect(50, 100, 100, 30), QPoint(0, 300), QPoint(0, 100)},
        ScrollInViewCase{"PartlyAbove", QRect(50, 290, 100, 30), QPoint(0, 300), QPoint(0, 290)},
        ScrollInViewCase{"Right", QRect(500, 20, 100, 30), QPoint(0, 0), QPoint(400, 0)},
        ScrollInViewCase{"Left", QRect(50, 20, 100, 30), QPoint(300, 0), QPoint(50, 0)},
        ScrollInViewCase{"BelowAndRight", QRect(900, 900, 50, 50), QPoint(0, 0), QPoint(750, 800)},
        // Taller than the viewport: its top edge onto the viewport's, from below, across or above.
        ScrollInViewCase{"TallerBelow", QRect(50, 300, 100, 600), QPoint(0, 0), QPoint(0, 300)},
        ScrollInViewCase{"TallerAcross", QRect(50, 300, 100, 600), QPoint(0, 500), QPoint(0, 300)},
        ScrollInViewCase{"TallerAbove", QRect(50, 300, 100, 600), QPoint(0, 1000), QPoint(0, 300)},
        // Wider than the viewport: its left edge onto the viewport's.
        ScrollInViewCase{"WiderRight", QRect(400, 20, 700, 30), QPoint(0, 0), QPoint(400, 0)},
        ScrollInViewCase{"WiderLeft", QRect(400, 20, 700, 30), QPoint(1200, 0), QPoint(400, 0)},
        ScrollInViewCase{"TallerAndWider", QRect(300, 300, 700, 600), QPoint(0, 0),
                         QPoint(300, 300)},
        // The range ends at the content's edge.
        ScrollInViewCase{"AtTheContentsEnd", QRect(1950, 1970, 50, 30), QPoint(0, 0),
                         QPoint(1800, 1850)}),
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
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  QWidget* button = WidgetOf(*form->Button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  const QWidget* viewport = area->viewport();
  const auto buttonShows = [&] {
    return QRect(QPoint(0, 0), viewport->size())
        .intersects(QRect(button->mapTo(viewport, QPoint(0, 0)), button->size()));
  };
  ASSERT_TRUE(buttonShows());
  const int scrolledRight = area->horizontalScrollBar()->value();

  area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  DrainEvents();
  ASSERT_FALSE(buttonShows());

  GetParam().act(*form);
  DrainEvents();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  EXPECT_EQ(area->horizontalScrollBar()->value(), scrolledRight);
  EXPECT_FALSE(buttonShows());
  EXPECT_TRUE(button->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, AfterScrollingUpTest,
    ::testing::Values(
        AfterScrollingCase{
            "Tab", [](TTestForm& f) { QTest::keyClick(WidgetOf(*f.Button1), Qt::Key_Tab); }},
        AfterScrollingCase{"ShiftTab",
                           [](TTestForm& f) {
                             QTest::keyClick(WidgetOf(*f.Button1), Qt::Key_Tab, Qt::ShiftModifier);
                           }},
        AfterScrollingCase{"Space",
                           [](TTestForm& f) {
                             QTest::keyClick(WidgetOf(*f.Button1), Qt::Key_Space);
                             EXPECT_EQ(f.clicks, 1);
                           }},
        AfterScrollingCase{"FocusSetAgain", [](TTestForm& f) { f.Button1->SetFocus(); }},
        AfterScrollingCase{"WindowResized",
                           [](TTestForm& f) {
                             QWidget* window = WidgetOf(f);
                             window->resize(window->width() - 20, window->height() - 20);
                           }},
        AfterScrollingCase{"WindowActivatedAgain",
                           [](TTestForm& f) {
                             QWidget other;
                             other.setGeometry(400, 300, 100, 100);
                             other.show();
                             other.activateWindow();
                             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                             ASSERT_FALSE(WidgetOf(*f.Button1)->hasFocus());
                             WidgetOf(f)->activateWindow();
                             ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(f)));
                             ASSERT_TRUE(
                                 QTest::qWaitFor([&] { return WidgetOf(*f.Button1)->hasFocus(); }));
                           }}),
    [](const ::testing::TestParamInfo<AfterScrollingCase>& info) { return info.param.name; });

TEST(ScrollingTest, FocusPassingToAnotherControlScrollsItIntoView) {
  auto form = MakeForm(kTwoImagesAndAButton);
  auto* other = new TButton(form.get());
  other->SetParent(form.get());
  other->SetBounds(8, 20, 60, 25);
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  const QWidget* viewport = area->viewport();
  QWidget* button = WidgetOf(*form->Button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  const QPoint opening = ScrollPosition(area);
  ASSERT_EQ(opening, QPoint(350 - viewport->width(), 430 - viewport->height()));

  QTest::keyClick(button, Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->Focused(); }));
  EXPECT_EQ(ScrollPosition(area), QPoint(8, 20));
  QTest::keyClick(WidgetOf(*other), Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  EXPECT_EQ(ScrollPosition(area), opening);
}

struct ScrollBarCase {
  const char* name;
  int width, height;
  bool horizontal, vertical;
};

void PrintTo(const ScrollBarCase& c, std::ostream* os) { *os << c.name; }

class ScrollBarTest : public ::testing::TestWithParam<ScrollBarCase> {};

// The content reaches x 350 and y 430; each bar shows only while its direction does not fit,
// and resizing never moves a control.
TEST_P(ScrollBarTest, ShowsEachBarOnlyWhileNeeded) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  QScrollArea* area = ScrollAreaOf(*form);
  const QRect buttonBefore = WidgetOf(*form->Button1)->geometry();
  area->resize(GetParam().width, GetParam().height);
  DrainEvents();
  ASSERT_EQ(area->size(), QSize(GetParam().width, GetParam().height));
  EXPECT_EQ(area->horizontalScrollBar()->isVisible(), GetParam().horizontal);
  EXPECT_EQ(area->verticalScrollBar()->isVisible(), GetParam().vertical);
  EXPECT_EQ(area->widget()->size(), QSize(350, 430));
  EXPECT_EQ(WidgetOf(*form->Button1)->geometry(), buttonBefore);
  EXPECT_EQ(form->Button1->Left(), 250);
  EXPECT_EQ(form->Button1->Top(), 400);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScrollBarTest,
                         ::testing::Values(ScrollBarCase{"Neither", 350, 430, false, false},
                                           ScrollBarCase{"Larger", 800, 600, false, false},
                                           ScrollBarCase{"OnlyVertical", 600, 300, false, true},
                                           ScrollBarCase{"OnlyHorizontal", 200, 600, true, false},
                                           ScrollBarCase{"Both", 200, 200, true, true}),
                         [](const ::testing::TestParamInfo<ScrollBarCase>& info) {
                           return info.param.name;
                         });

TEST(ScrollingTest, RangeFollowsTheFarthestControlEdge) {
  auto form = MakeForm(kTwoImagesAndAButton);
  QScrollArea* area = ScrollAreaOf(*form);
  form->Image1->SetBounds(8, 8, 600, 10);
  EXPECT_EQ(area->widget()->size(), QSize(608, 430));
  form->Button1->SetTop(10);
  EXPECT_EQ(area->widget()->size(), QSize(608, 40));
}

TEST(FormTest, BackgroundIsTheStylesButtonFace) {
  auto form = MakeForm(kTwoImagesAndAButton);
  ShowAndActivate(*form);
  const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
  const smoothing::Raster shown = Shown(WidgetOf(*form));
  // Between the two image views, above the button.
  EXPECT_EQ(shown.Pixel(32, 12), smoothing::Rgb(face.red(), face.green(), face.blue()));
}

// Past any screen the face is drawn in tiles, since a picture of it whole would take gigabytes:
// without a gap across the tiles' seams, and with one caption, centred on the whole button.
TEST(ButtonTest, AFacePastAnyScreenIsWholeAroundOneCaptionCentredOnTheButton) {
  TButton button(nullptr);
  button.SetBounds(0, 0, 6000, 4000);
  button.SetCaption("Button1");
  QWidget* widget = WidgetOf(button);
  QPalette palette = widget->palette();
  // The face is drawn in the button colour; only a gap in it would let this background through.
  const QRgb background = QColor(Qt::magenta).rgb();
  palette.setColor(QPalette::Window, background);
  widget->setPalette(palette);
  // Larger than a tile, so that seams run through it, and off the button's centre.
  const QRect painted(2200, 1500, 2200, 1400);
  QImage shown(painted.size(), QImage::Format_RGB32);
  widget->render(&shown, QPoint(), QRegion(painted));
  int gaps = 0;
  QRect caption;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb pixel = shown.pixel(x, y);
      if (pixel == background) ++gaps;
      if (qGray(pixel) < 96) caption |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_EQ(gaps, 0);
  ASSERT_FALSE(caption.isEmpty());
  EXPECT_LT(caption.width(), 200) << "more than one caption";
  const QPoint centre = caption.center() + painted.topLeft();
  EXPECT_NEAR(centre.x(), 3000, 4);
  EXPECT_NEAR(centre.y(), 2000, 4);
}

class ProbeButton : public TButton {
 public:
  ProbeButton(TComponent* owner, std::string name, std::vector<std::string>& log)
      : TButton(owner), log_(log) {
    SetName(std::move(name));
  }
  ~ProbeButton() override { log_.push_back(Name()); }

 private:
  std::vector<std::string>& log_;
};

TEST(OwnershipTest, TheFormFreesItsControlsInTheOrderItTookThem) {
  std::vector<std::string> log;
  auto form = std::make_unique<TForm>(nullptr);
  QPointer<QWidget> widgets[3];
  const char* const names[] = {"B0", "B1", "B2"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new ProbeButton(form.get(), names[i], log);
    button->SetParent(form.get());
    widgets[i] = WidgetOf(*button);
  }
  // One freed early leaves its parent for good.
  delete form->FindComponent("B1");
  EXPECT_EQ(form->Controls().size(), 2u);
  EXPECT_TRUE(widgets[1].isNull());
  form.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"B1", "B0", "B2"}));
  EXPECT_TRUE(widgets[0].isNull());
  EXPECT_TRUE(widgets[2].isNull());
}

struct BrokenDescription {
  const char* name;
  std::string from;  // replaced in kTwoImagesAndAButton
  std::string to;
  std::string message;
};

void PrintTo(const BrokenDescription& c, std::ostream* os) { *os << c.name; }

class DescriptionErrorTest : public ::testing::TestWithParam<BrokenDescription> {};

TEST_P(DescriptionErrorTest, SaysWhatAndWhere) {
  const std::string_view whole = kTwoImagesAndAButton;
  const std::size_t at = whole.find(GetParam().from);
  ASSERT_NE(at, std::string::npos) << GetParam().from;
  const std::string text = std::string(whole.substr(0, at)) + GetParam().to +
                           std::string(whole.substr(at + GetParam().from.size()));
  try {
    MakeForm(text);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().substr(0, GetParam().message.size()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionErrorTest,
    ::testing::Values(
        BrokenDescription{"UnknownClass", "object Image2: TImage", "object Image2: TImag",
                          "TTestForm line 14: Image2: unknown class 'TImag'"},
        BrokenDescription{"UnknownProperty", "    AutoSize = True", "    Stretch = True",
                          "TTestForm line 17: Image2.Stretch: no property of that name in TImage"},
        BrokenDescription{"IntegerForAccessibleName", "    Caption = 'Go'",
                          "    AccessibleName = 1",
                          "TTestForm line 25: Button1.AccessibleName: expected a string, found the "
                          "integer 1"},
        BrokenDescription{"UnknownFormProperty", "  Caption = 'Test window'", "  Colour = clRed",
                          "TTestForm line 6: Form1.Colour: no property of that name in TTestForm"},
        BrokenDescription{"UnknownField", "object Image2: TImage", "object Image3: TImage",
                          "TTestForm line 14: Image3: no published field 'Image3' in TTestForm"},
        BrokenDescription{"UnknownMethod", "OnClick = Button1Click", "OnClick = Button1Clik",
                          "TTestForm line 27: Button1.OnClick: no published method 'Button1Clik' "
                          "in TTestForm"},
        BrokenDescription{
            "FieldOfAnotherClass", "object Image2: TImage", "object Image2: TButton",
            "TTestForm line 14: Image2: Field Image2 is of class TImage, not TButton"},
        BrokenDescription{"StringForInteger", "    Left = 40", "    Left = 'forty'",
                          "TTestForm line 15: Image2.Left: expected an integer from -32767 to "
                          "32767, found the string 'forty'"},
        BrokenDescription{"NegativeWidth", "  Width = 300", "  Width = -1",
                          "TTestForm line 4: Form1.Width: expected an integer from 0 to 32767, "
                          "found the integer -1"},
        BrokenDescription{"IntegerForBoolean", "AutoSize = True", "AutoSize = 1",
                          "TTestForm line 17: Image2.AutoSize: expected True or False, found the "
                          "integer 1"},
        BrokenDescription{
            "StringForMethod", "OnClick = Button1Click", "OnClick = 'Button1Click'",
            "TTestForm line 27: Button1.OnClick: expected the name of a method, found "
            "the string 'Button1Click'"},
        BrokenDescription{
            "UnknownColour", "  Caption = 'Test window'", "  Color = clBtnFaces",
            "TTestForm line 6: Form1.Color: expected a colour name or an integer from "
            "0 to 16777215, found the identifier clBtnFaces"},
        BrokenDescription{"UnknownFontStyle", "  Caption = 'Test window'",
                          "  Font.Style = [fsBlink]",
                          "TTestForm line 6: Form1.Font.Style: 'fsBlink' is not a font style"},
        BrokenDescription{
            "CorruptPicture",
            "    Picture.Data = stored('small.picture')\n  end\n  "
            "object Button1",
            "    Picture.Data = stored('corrupt.picture')\n  end\n  object Button1",
            "TTestForm line 18: Image2.Picture.Data: corrupt picture 'corrupt.picture': "},
        BrokenDescription{"MissingPicture", "stored('small.picture')", "stored('none.picture')",
                          "TTestForm line 12: Image1.Picture.Data: No stored item 'none.picture'"},
        BrokenDescription{"PictureNotStored", "stored('small.picture')", "'small.picture'",
                          "TTestForm line 12: Image1.Picture.Data: expected stored data, found the "
                          "string 'small.picture'"},
        BrokenDescription{"OtherFormClass", "object Form1: TTestForm", "object Form1: TForm1",
                          "TTestForm line 1: Form1: class 'TForm1' where TTestForm was expected"},
        BrokenDescription{"DuplicateName", "object Image2: TImage", "object Image1: TImage",
                          "TTestForm line 14: Image1: a component of that name already exists"},
        BrokenDescription{"ButtonLargerThanAnyScreen", "    Width = 100", "    Width = 8193",
                          "TTestForm: Button1 is 8193 x 30 pixels on this screen; at most 8192 x "
                          "8192 can be shown"},
        BrokenDescription{"FormLargerThanAnyScreen", "  Height = 200", "  Height = 32767",
                          "TTestForm: Form1 is 300 x 32767 pixels on this screen"},
        BrokenDescription{"ControlInsideAControl", "    OnClick = Button1Click\n",
                          "    OnClick = Button1Click\n    object Image2: TImage\n    end\n",
                          "TTestForm line 28: Image2: a TButton cannot hold controls"}),
    [](const ::testing::TestParamInfo<BrokenDescription>& info) { return info.param.name; });

}  // namespace
