// What the Qt backend shows of the program's window beyond the form library: its frame, what a
// screen reader hears, the loop's end and the icon.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "app/Unit1.h"
#include "platform/application.h"
#include "platform/native.h"
#include "platform/qt/qt_window_icon.h"
#include "platform/stored_items.h"
#include "support/driver.h"

namespace {

class Unit1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    driver::ShowAndActivate(*Form1);
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
  }
};

TEST_F(Unit1Test, TheWindowIsTitledForm1AtTheStoredFrame) {
  EXPECT_EQ(WidgetOf(*Form1)->windowTitle(), QString("Form1"));
  EXPECT_EQ(WidgetOf(*Form1)->frameGeometry(), QRect(192, 114, 696, 480));
}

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
