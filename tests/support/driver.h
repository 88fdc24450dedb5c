// The test driver: a form's window driven and read the way a user would, on whichever backend the
// tests are built with (tests/platform/qt/qt_driver.cpp, tests/platform/win32/win32_driver.cpp),
// so that the same behaviour tests run on every backend. Scroll positions and sizes are those of
// the window's client area, in pixels.
// Every call waits until what it did has been handled, repaints included.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "smoothing/raster.h"

class TControl;
class TWinControl;
class TCustomForm;

namespace driver {

// In the window's client coordinates.
using Point = TPoint;
using Size = TSize;

enum class Key {
  kSpace,
  kReturn,
  kKeypadEnter,
  kShiftReturn,
  kControlReturn,
  kAltReturn,
  kControlKeypadEnter,
  kEscape,
  kLetterA,
  kTab,
  kShiftTab,
  kControlTab,
  kPageUp,
  kPageDown,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
};
std::string KeyName(Key key);

enum class MouseButton { kLeft, kRight };

// Shows the form the way the application shows its main form, and waits until it is active, its
// first control has the keyboard focus and it has been painted.
void ShowAndActivate(TCustomForm& form);
// Runs what is queued now, including the repaints it schedules.
void DrainEvents();
// Waits, running the event loop, until `condition` holds or a few seconds have gone; the result
// of the last look.
bool WaitFor(const std::function<bool()>& condition);

// A click where a user clicks: at the control's centre, or at `at` in its own coordinates, on
// the screen, reaching whichever window is there (an image view lets it through to the form).
void Click(const TControl& control, MouseButton button = MouseButton::kLeft);
void ClickAt(const TControl& control, Point at);
// A key pressed and released while `control` has the keyboard focus.
void Press(const TWinControl& control, Key key);

Point ScrollPosition(const TCustomForm& form);
// The part of the window the controls show in.
Size ClientSize(const TCustomForm& form);
// The extent the scroll bars scroll over.
Size ScrollRange(const TCustomForm& form);
struct ScrollBars {
  bool horizontal = false;
  bool vertical = false;
  friend bool operator==(const ScrollBars&, const ScrollBars&) = default;
};
ScrollBars ScrollBarsShown(const TCustomForm& form);
// The scroll bars moved to `position`, as the user would drag them.
void ScrollToAsUser(TCustomForm& form, Point position);
// The window's client area resized to `size`, as the user would by its frame.
void ResizeClientAsUser(TCustomForm& form, Size size);
// Another window takes the keyboard, then the form's window gets it back.
void ActivateAnotherWindowAndBack(TCustomForm& form);

// What the control shows now, pixel for pixel, whether or not it is scrolled into view.
smoothing::Raster Shown(const TControl& control);
// The form's client area as its window shows it once the paints due have run: on Windows read
// back from the window's surface, where a paint that missed a pixel leaves it as it was.
smoothing::Raster ClientShown(const TCustomForm& form);
// The colour the form's background is painted in, read back where no control lies.
smoothing::Colour BackgroundColour(const TCustomForm& form);

// Counts the repaints of a control's picture from its making to its end.
class PaintCounter {
 public:
  explicit PaintCounter(const TControl& control);
  PaintCounter(const PaintCounter&) = delete;
  PaintCounter& operator=(const PaintCounter&) = delete;
  ~PaintCounter();
  int Paints() const;

 private:
  struct Watch;
  Watch* watch_;
};

// A message box as it showed: its caption, text, icon and buttons.
struct ShownBox {
  std::string caption;
  std::string text;
  bool errorIcon = false;
  std::vector<std::string> buttons;  // "OK", "Cancel", ...
};

// The message boxes shown while `action` runs, in order; each is closed by its OK button (or
// dismissed, when it has none) once it has been read.
std::vector<ShownBox> MessageBoxesShownDuring(const std::function<void()>& action);

}  // namespace driver

// gtest finds these beside the types.
inline void PrintTo(const TPoint& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ")";
}
inline void PrintTo(const TSize& size, std::ostream* out) {
  *out << size.width << " x " << size.height;
}
