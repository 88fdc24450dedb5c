// The program's window as the application creates it, driven through real input offscreen.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/Unit1.h"
#include "platform/application.h"
#include "platform/native.h"
#include "platform/qt/qt_window_icon.h"
#include "platform/stored_items.h"
#include "smoothing/smooth.h"
#include "support/raster_compare.h"
#include "support/test_pictures.h"
#include "support/widget_testing.h"

namespace {

constexpr smoothing::Colour kTeal = 0x00808000;

// A fresh main window per test, made and shown as the program makes and shows it.
class Unit1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    ASSERT_EQ(Application->MainForm(), Form1);
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*Form1)));
    DrainEvents();
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
  }

  QScrollArea* Area() const { return qobject_cast<QScrollArea*>(WidgetOf(*Form1)); }

  // The views lie partly above the opening view; grabbing paints them whole anyway.
  static smoothing::Raster Expected() {
    smoothing::Raster result(500, 375, kTeal);
    smoothing::ReferenceSmooth(Source(), result);
    return result;
  }
  static const smoothing::Raster& Source() {
    static const smoothing::Raster source = smoothing::AssetPicture("source.bmp");
    return source;
  }
};

TEST_F(Unit1Test, OpensWithBothPicturesAtTheStoredGeometry) {
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(WidgetOf(*Form1)->windowTitle(), QString("Form1"));
  EXPECT_EQ(WidgetOf(*Form1)->frameGeometry(), QRect(192, 114, 696, 480));
  EXPECT_EQ(Form1->WindowState(), wsNormal);
  for (TImage* image : {Form1->Image1, Form1->Image2}) {
    EXPECT_EQ((TSize{image->Width(), image->Height()}), (TSize{500, 375}));
    EXPECT_EQ(WidgetOf(*image)->size(), QSize(500, 375));
  }
  EXPECT_EQ(WidgetOf(*Form1->Image1)->pos(), QPoint(8, 8));
  EXPECT_EQ(WidgetOf(*Form1->Image2)->pos(), QPoint(520, 8));
  EXPECT_EQ(WidgetOf(*Form1->Button1)->geometry(), QRect(424, 504, 129, 33));
  EXPECT_TRUE(smoothing::RastersEqual(Source(), Shown(WidgetOf(*Form1->Image1))));
  EXPECT_TRUE(
      smoothing::RastersEqual(smoothing::Raster(500, 375, kTeal), Shown(WidgetOf(*Form1->Image2))));
}

TEST_F(Unit1Test, OpensScrolledDownToTheFocusedButton) {
  QWidget* button = WidgetOf(*Form1->Button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  const QWidget* viewport = Area()->viewport();
  EXPECT_EQ(Area()->widget()->size(), QSize(1020, 537));
  EXPECT_TRUE(Area()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(Area()->verticalScrollBar()->isVisible());
  EXPECT_EQ(Area()->verticalScrollBar()->value(), 537 - viewport->height());
  EXPECT_EQ(Area()->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(button->mapTo(viewport, QPoint(0, button->height())).y(), viewport->height());
}

struct Press {
  const char* name;
  std::function<void(QWidget*)> press;
};

void PrintTo(const Press& p, std::ostream* os) { *os << p.name; }

class Unit1RunTest : public Unit1Test, public ::testing::WithParamInterface<Press> {};

TEST_P(Unit1RunTest, EachRunShowsTheSmoothedSourceAfterOneRepaint) {
  QWidget* button = WidgetOf(*Form1->Button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
  // The result view lies partly in the opening view, so a run repaints it.
  PaintCounter counter(WidgetOf(*Form1->Image2));
  const smoothing::Raster expected = Expected();
  for (int run = 1; run <= 2; ++run) {
    GetParam().press(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints >= run; })) << "run " << run;
    DrainEvents();
    EXPECT_EQ(counter.paints, run) << "run " << run;
    EXPECT_TRUE(smoothing::RastersEqual(expected, Form1->Image2->Picture()->Bitmap()->Raster()));
    EXPECT_TRUE(smoothing::RastersEqual(expected, Shown(WidgetOf(*Form1->Image2))))
        << "run " << run;
    counter.paints = run;  // grabbing paints too
  }
  EXPECT_TRUE(smoothing::RastersEqual(Source(), Shown(WidgetOf(*Form1->Image1))));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Unit1RunTest,
    ::testing::Values(Press{"MouseClick", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
                      Press{"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }},
                      Press{"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }}),
    [](const ::testing::TestParamInfo<Press>& info) { return info.param.name; });

// What a screen reader is told about each control of the window.
struct Announcement {
  const char* control;
  QAccessible::Role role;
  const char* name;
  const char* descriptionSays;  // a phrase the description holds
};

void PrintTo(const Announcement& a, std::ostream* os) { *os << a.control; }

class Unit1AccessibilityTest : public Unit1Test,
                               public ::testing::WithParamInterface<Announcement> {
 protected:
  QAccessibleInterface* Interface() const {
    auto* control = dynamic_cast<TControl*>(Form1->FindComponent(GetParam().control));
    return control == nullptr ? nullptr : QAccessible::queryAccessibleInterface(WidgetOf(*control));
  }
};

TEST_P(Unit1AccessibilityTest, AnnouncesWhatTheControlIs) {
  QAccessibleInterface* control = Interface();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->isValid());
  EXPECT_EQ(control->role(), GetParam().role);
  EXPECT_EQ(control->text(QAccessible::Name), QString(GetParam().name));
  const QString description = control->text(QAccessible::Description);
  EXPECT_TRUE(description.contains(GetParam().descriptionSays)) << description.toStdString();
}

// A screen reader comes down from the window, so each control must be found there too.
TEST_P(Unit1AccessibilityTest, IsReachableFromTheWindow) {
  QAccessibleInterface* control = Interface();
  ASSERT_NE(control, nullptr);
  std::vector<QAccessibleInterface*> pending{
      QAccessible::queryAccessibleInterface(WidgetOf(*Form1))};
  bool found = false;
  while (!pending.empty() && !found) {
    QAccessibleInterface* node = pending.back();
    pending.pop_back();
    found = node == control;
    for (int i = 0; i < node->childCount(); ++i)
      if (QAccessibleInterface* child = node->child(i)) pending.push_back(child);
  }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Unit1AccessibilityTest,
    ::testing::Values(
        Announcement{"Image1", QAccessible::Graphic, "Source photograph", "noisy grayscale"},
        Announcement{"Image2", QAccessible::Graphic, "Result picture", "smoothed copy"},
        // Unnamed in the description: a button is called by its caption.
        Announcement{"Button1", QAccessible::Button, "Button1", "Smooths the source photograph"}),
    [](const ::testing::TestParamInfo<Announcement>& info) { return info.param.control; });

// A screen reader starts from the window: a frame, named by the caption, above the controls.
TEST_F(Unit1Test, TheWindowIsAFrameNamedByItsCaption) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(WidgetOf(*Form1));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QString("Form1"));
}

TEST_F(Unit1Test, ClosingTheMainWindowEndsTheLoop) {
  QTimer::singleShot(0, [] { Form1->Close(); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(Form1->Visible());
}

// The icon goes to the window manager at the sides it draws, each the rounded square: all but
// clear in the corner, opaque in the middle.
TEST(Unit1Items, IconIsPackedAtTheSidesWindowManagersDraw) {
  const std::vector<QImage> pictures = DecodeStoredIcon(LoadStoredItem("MAINICON"));
  std::vector<int> sides;
  for (const QImage& picture : pictures) {
    sides.push_back(picture.width());
    EXPECT_EQ(picture.height(), picture.width());
    EXPECT_LT(qAlpha(picture.pixel(0, 0)), 16) << picture.width();
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255)
        << picture.width();
  }
  EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 64}));
}

}  // namespace
