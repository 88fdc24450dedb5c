// The test driver on the Qt backend: real input through QTest on Qt's offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

#include "platform/form.h"
#include "platform/native.h"
#include "support/driver.h"
#include "support/message_box_watch.h"
#include "support/widget_testing.h"

namespace driver {

namespace {

// Carries out the driver's platform-neutral calls with Qt: WidgetOf turns a control or form into
// its QWidget, QTest sends the input, and results are read back from the widgets. Calls about
// scrolling, the client area and the background go through AreaOf, so they need a form whose
// widget is a QScrollArea; for another widget the cast gives null. Input functions drain the event
// queue before returning, so a test can check effects at once. Clicks go through the native
// window, so the form has to be shown first, as ShowAndActivate does.
QScrollArea* AreaOf(const TCustomForm& form) { return qobject_cast<QScrollArea*>(WidgetOf(form)); }

struct KeyStroke {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Enter on the keypad is a key of its own in Qt and also carries KeypadModifier, so
// kControlKeypadEnter becomes Key_Enter with both the keypad and control modifiers.
KeyStroke StrokeOf(Key key) {
  switch (key) {
    case Key::kSpace: return {Qt::Key_Space};
    case Key::kReturn: return {Qt::Key_Return};
    case Key::kKeypadEnter: return {Qt::Key_Enter, Qt::KeypadModifier};
    case Key::kShiftReturn: return {Qt::Key_Return, Qt::ShiftModifier};
    case Key::kControlReturn: return {Qt::Key_Return, Qt::ControlModifier};
    case Key::kAltReturn: return {Qt::Key_Return, Qt::AltModifier};
    case Key::kControlKeypadEnter: return {Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier};
    case Key::kEscape: return {Qt::Key_Escape};
    case Key::kLetterA: return {Qt::Key_A};
    case Key::kTab: return {Qt::Key_Tab};
    case Key::kShiftTab: return {Qt::Key_Tab, Qt::ShiftModifier};
    case Key::kControlTab: return {Qt::Key_Tab, Qt::ControlModifier};
    case Key::kPageUp: return {Qt::Key_PageUp};
    case Key::kPageDown: return {Qt::Key_PageDown};
    case Key::kUp: return {Qt::Key_Up};
    case Key::kDown: return {Qt::Key_Down};
    case Key::kLeft: return {Qt::Key_Left};
    case Key::kRight: return {Qt::Key_Right};
    case Key::kHome: return {Qt::Key_Home};
    case Key::kEnd: return {Qt::Key_End};
  }
  // Reached only by a value without a case above. With no default label, the compiler can warn
  // when a new Key is left out.
  return {Qt::Key_unknown};
}

}  // namespace

// Key and modifiers are joined into one combination that QKeySequence spells in its portable form,
// so kControlTab gives "Ctrl+Tab".
std::string KeyName(Key key) {
  const KeyStroke stroke = StrokeOf(key);
  return QKeySequence(stroke.key | stroke.modifiers).toString().toStdString();
}

void ShowAndActivate(TCustomForm& form) {
  form.CreateHandle();
  form.Show();
  // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
  // fatal failures itself.
  ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(form)));
  DrainEvents();
}

// The leading :: picks the global helper; without it the function would call itself without end.
void DrainEvents() { ::DrainEvents(); }

// Events are processed between checks of the condition; false means Qt's default timeout ran out
// first.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition); }

namespace {

// Through the control's window, as the window system delivers a click: Qt finds the widget under
// the point, passing over those transparent for the mouse.
void ClickInWindow(const TControl& control, QPoint at, Qt::MouseButton button) {
  QWidget* widget = WidgetOf(control);
  QWidget* window = widget->window();
  // The point is given in the widget's own coordinates: (5, 5) in a widget at (10, 20) of its
  // window is clicked at (15, 25).
  QTest::mouseClick(window->windowHandle(), button, {}, widget->mapTo(window, at));
  DrainEvents();
}

}  // namespace

// Aims at the middle of the widget, (49, 14) for one of 100 x 30. A button other than kLeft is
// sent as the right one.
void Click(const TControl& control, MouseButton button) {
  ClickInWindow(control, WidgetOf(control)->rect().center(),
                button == MouseButton::kLeft ? Qt::LeftButton : Qt::RightButton);
}

void ClickAt(const TControl& control, Point at) {
  ClickInWindow(control, QPoint(at.x, at.y), Qt::LeftButton);
}

// Unlike a click, the key is sent to the control's own widget, whether or not it has the focus.
void Press(const TWinControl& control, Key key) {
  const KeyStroke stroke = StrokeOf(key);
  QTest::keyClick(WidgetOf(control), stroke.key, stroke.modifiers);
  DrainEvents();
}

Point ScrollPosition(const TCustomForm& form) {
  const QScrollArea* area = AreaOf(form);
  return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
}

// The viewport excludes the scroll bars, so this shrinks when a bar appears.
Size ClientSize(const TCustomForm& form) {
  const QSize size = AreaOf(form)->viewport()->size();
  return {size.width(), size.height()};
}

// This is the full size of the scrolled contents, not the furthest scroll position: contents 500
// wide in a viewport of 300 scroll by at most 200.
Size ScrollRange(const TCustomForm& form) {
  const QSize size = AreaOf(form)->widget()->size();
  return {size.width(), size.height()};
}

// isVisible also depends on the ancestors, so a form that is not shown reports no bars.
ScrollBars ScrollBarsShown(const TCustomForm& form) {
  const QScrollArea* area = AreaOf(form);
  return {area->horizontalScrollBar()->isVisible(), area->verticalScrollBar()->isVisible()};
}

void ScrollToAsUser(TCustomForm& form, Point position) {
  QScrollArea* area = AreaOf(form);
  // As a drag ends: the bar's position moved, then the action told.
  for (const auto& [bar, value] : {std::pair{area->horizontalScrollBar(), position.x},
                                   std::pair{area->verticalScrollBar(), position.y}}) {
    // Qt holds the position within the bar's range, so a value too large ends at the maximum.
    bar->setSliderPosition(value);
    // SliderMove picks no position itself; it makes the slider position the bar's value, so that
    // has to be set first.
    bar->triggerAction(QAbstractSlider::SliderMove);
  }
  DrainEvents();
}

void ResizeClientAsUser(TCustomForm& form, Size size) {
  // Offscreen there is no frame: the window is its client area.
  WidgetOf(form)->resize(size.width, size.height);
  DrainEvents();
}

void ActivateAnotherWindowAndBack(TCustomForm& form) {
  QWidget other;
  other.setGeometry(400, 300, 100, 100);
  other.show();
  other.activateWindow();
  // Waiting here makes sure the form has really lost activation before it is asked for again.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  WidgetOf(form)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(form)));
  DrainEvents();
}

smoothing::Raster Shown(const TControl& control) { return ::Shown(WidgetOf(control)); }

smoothing::Raster ClientShown(const TCustomForm& form) { return ::Shown(AreaOf(form)->viewport()); }

smoothing::Colour BackgroundColour(const TCustomForm& form) {
  // The client area as it paints, at the first point from its far corner that no control covers.
  QWidget* client = AreaOf(form)->viewport();
  const QImage painted = client->grab().toImage();
  for (int y = client->height() - 1; y >= 0; --y)
    for (int x = client->width() - 1; x >= 0; --x) {
      QWidget* at = client->childAt(x, y);
      // A point is free if no child is there or only the contents widget, which fills the viewport
      // behind the controls.
      if (at == nullptr || at == AreaOf(form)->widget()) {
        const QColor colour = painted.pixelColor(x, y);
        return smoothing::Rgb(static_cast<std::uint8_t>(colour.red()),
                              static_cast<std::uint8_t>(colour.green()),
                              static_cast<std::uint8_t>(colour.blue()));
      }
    }
  // ADD_FAILURE does not return, so a colour is still needed after it.
  ADD_FAILURE() << "controls cover the whole client area";
  return smoothing::Rgb(0, 0, 0);
}

// Holds the global PaintCounter, which shares its name with the class here; the watch is created
// and deleted with its owner.
struct PaintCounter::Watch {
  explicit Watch(QWidget* widget) : counter(widget) {}
  ::PaintCounter counter;
};

PaintCounter::PaintCounter(const TControl& control) : watch_(new Watch(WidgetOf(control))) {}
PaintCounter::~PaintCounter() { delete watch_; }
int PaintCounter::Paints() const { return watch_->counter.paints; }

// Buttons are listed in a fixed order, not the box's own: three buttons including OK and Cancel
// give "OK", "Cancel", "?".
std::vector<ShownBox> MessageBoxesShownDuring(const std::function<void()>& action) {
  std::vector<ShownBox> seen;
  for (const BoxReport& report : ::MessageBoxesShownDuring(action)) {
    ShownBox box{report.title, report.text, report.icon == QMessageBox::Critical, {}};
    if (report.buttons.testFlag(QMessageBox::Ok)) box.buttons.push_back("OK");
    if (report.buttons.testFlag(QMessageBox::Cancel)) box.buttons.push_back("Cancel");
    // Buttons of other kinds, named or not, still count.
    while (static_cast<int>(box.buttons.size()) < report.buttonCount) box.buttons.push_back("?");
    seen.push_back(std::move(box));
  }
  return seen;
}

}  // namespace driver
