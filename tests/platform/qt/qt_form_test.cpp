// What the Qt backend shows of a form beyond what the form library says: the widgets' titles,
// accessible names, palette and ownership.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/native.h"
#include "platform/test_form.h"
#include "support/driver.h"
#include "support/widget_testing.h"

namespace {

// Looks at the Qt widgets behind a form: title and geometry, accessible texts, background colour
// and lifetime. Forms built from a text description are reached through WidgetOf, and Qt's own
// answers are compared with the stored values. Geometry and colour are checked only after the
// driver has shown and activated the form. The lifetime test builds its form and buttons by hand
// and follows the widgets through QPointer, which turns null when its widget is deleted.
TEST(QtForm, TheWindowIsTitledAndPlacedAsStored) {
  auto form = MakeForm(kTwoImagesAndAButton);
  EXPECT_EQ(WidgetOf(*form)->windowTitle(), QString("Test window"));
  // Offscreen there is no frame: the outer size is the client size.
  driver::ShowAndActivate(*form);
  EXPECT_EQ(WidgetOf(*form)->frameGeometry(), QRect(40, 30, 300, 200));
}

TEST(QtForm, ReadsAccessibleNamesAndDescriptionsOntoTheWidgets) {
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
  // A doubled quote in the description stands for a single one, so it''s is read as it's.
  EXPECT_EQ(form->Image1->AccessibleDescription(), "The picture as it came, it's noisy");
  EXPECT_EQ(form->Image2->AccessibleName(), "");
  EXPECT_EQ(form->Button1->AccessibleDescription(), "Runs it");
  // Qt keeps ownership of the interfaces it returns, so the test must not delete them.
  QAccessibleInterface* image1 = QAccessible::queryAccessibleInterface(WidgetOf(*form->Image1));
  QAccessibleInterface* image2 = QAccessible::queryAccessibleInterface(WidgetOf(*form->Image2));
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(WidgetOf(*form->Button1));
  ASSERT_TRUE(image1 != nullptr && image2 != nullptr && button != nullptr);
  EXPECT_EQ(image1->text(QAccessible::Name), QString("Before"));
  EXPECT_EQ(image1->text(QAccessible::Description), QString("The picture as it came, it's noisy"));
  // Image2 sets neither property, and nothing such as its component name may be offered instead.
  EXPECT_EQ(image2->text(QAccessible::Name), QString());
  EXPECT_EQ(image2->text(QAccessible::Description), QString());
  for (QAccessibleInterface* image : {image1, image2})
    EXPECT_EQ(image->role(), QAccessible::Graphic);
  // Button1 has no AccessibleName, so the name read out falls back to its caption.
  EXPECT_EQ(button->text(QAccessible::Name), QString("Go"));
  EXPECT_EQ(button->text(QAccessible::Description), QString("Runs it"));
}

TEST(QtForm, BackgroundIsTheStylesButtonFace) {
  auto form = MakeForm(kTwoImagesAndAButton);
  driver::ShowAndActivate(*form);
  // The Active group is asked for by name because palette colours may differ between active and
  // inactive windows, and the form was just activated.
  const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
  const smoothing::Raster shown = Shown(WidgetOf(*form));
  // Between the two image views, above the button.
  EXPECT_EQ(shown.Pixel(32, 12), smoothing::Rgb(face.red(), face.green(), face.blue()));
}

// A control's widget goes with it, and with its form.
TEST(QtForm, WidgetsAreFreedWithTheirControls) {
  auto form = std::make_unique<TForm>(nullptr);
  QPointer<QWidget> widgets[3];
  for (QPointer<QWidget>& widget : widgets) {
    auto* button = new TButton(form.get());
    // The constructor argument makes the form the button's owner; the parent is set separately.
    button->SetParent(form.get());
    widget = WidgetOf(*button);
  }
  // Components are numbered from 0 in order of creation, so this is the button behind widgets[1].
  // Its deletion must also take it off the form's list, or form.reset() below would delete it
  // again.
  delete form->Component(1);
  EXPECT_TRUE(widgets[1].isNull());
  // Checked before the form goes, to show that deleting one button leaves its neighbour's widget
  // alive.
  EXPECT_FALSE(widgets[0].isNull());
  form.reset();
  EXPECT_TRUE(widgets[0].isNull());
  EXPECT_TRUE(widgets[2].isNull());
}

}  // namespace
