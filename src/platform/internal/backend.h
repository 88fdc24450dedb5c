// What a windowing toolkit provides to the form library: top-level windows with scrolled content,
// buttons and image views inside them, the event loop, message boxes, and what the system says of
// the running program. The form library calls down through these; each native object reports what
// happened through the entry points below, and nothing else calls up. One backend is linked into
// the program (qt/ or win32/), with its system side (system.h). Only the layer's .cpp files see
// it.
//
// Coordinates are pixels. A window's bounds are its outer frame on the screen; a child's bounds are
// in the window's content, whose origin moves with the scroll position, so that scrolling moves all
// children together and resizing the window moves none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application.h"
#include "platform/button.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace backend {

using Point = TPoint;
using Size = TSize;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The keys whose meaning is the layer's, whatever the toolkit would make of them, and the
// modifiers held with them.
enum class Key { kTab, kReturn, kKeypadEnter };
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

class NativeWindow;

// A control's native side. It lives as long as its control; a native parent never frees it.
class NativeControl {
 public:
  NativeControl() = default;
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;
  virtual ~NativeControl() = default;

  // For a window: its outer frame on the screen; for a child: its place in the window's content.
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  // A child goes into `parent`'s content, shown; nullptr takes it out, hidden.
  virtual void SetParent(NativeWindow* parent) = 0;
  // What a screen reader announces; empty leaves it to the kind of control.
  virtual void SetAccessibleName(std::string_view name) = 0;
  virtual void SetAccessibleDescription(std::string_view description) = 0;
  virtual bool CanFocus() const { return false; }
  virtual bool Focused() const { return false; }
  // Moves the native keyboard focus here if the window is active; an inactive window is not
  // activated by it (InputActivated comes once it is).
  virtual void SetFocus() {}
};

class NativeButton : public NativeControl {
 public:
  virtual void SetCaption(std::string_view caption) = 0;
};

class NativeImageView : public NativeControl {
 public:
  // Repaints the content once the event loop runs again, however often it is asked before that.
  virtual void Invalidate() = 0;
};

class NativeWindow : public NativeControl {
 public:
  virtual void SetCaption(std::string_view caption) = 0;
  // A system colour (IsSystemColor) takes the system's current value for it.
  virtual void SetColor(TColor color) = 0;
  // The window's text and its children's.
  virtual void SetFont(const TFont& font) = 0;
  // The order of the children that take the focus, for a toolkit that keeps one of its own (Tab
  // itself is the layer's: InputKeyDown).
  virtual void SetTabOrder(const std::vector<NativeControl*>& order) = 0;

  // The content's extent: each scroll bar shows only while it exceeds the client area. A range
  // that shrinks pulls the position back within it.
  virtual void SetScrollRange(Size range) = 0;
  virtual Point ScrollPosition() const = 0;
  virtual void SetScrollPosition(Point position) = 0;
  // The part of the window the content shows in, with the scroll bars that the range needs now.
  virtual Size ClientSize() const = 0;

  // Makes the native window now, hidden, so that it has its final outer bounds when first shown.
  // `taskbarLabel` names the window where the system shows it minimised or on its taskbar button,
  // if not the caption.
  virtual void CreateHandle(std::optional<std::string_view> taskbarLabel) = 0;
  // Shows the window in `state`; a minimised start does not take the keyboard.
  virtual void Show(TWindowState state) = 0;
  virtual void SetState(TWindowState state) = 0;
  virtual TWindowState State() const = 0;
  virtual bool Visible() const = 0;
  // As if the user closed it: WindowEvents::Closed follows.
  virtual void Close() = 0;
};

// The native side of each kind of control, made as the control is constructed: it may keep the
// reference, but must not use it before the constructor has returned. An image view paints
// `image`'s picture at its natural size from its top-left corner; what the picture does not cover
// shows the window's colour.
std::unique_ptr<NativeWindow> MakeWindow(TCustomForm& form);
std::unique_ptr<NativeButton> MakeButton(TButton& button);
std::unique_ptr<NativeImageView> MakeImageView(const TImage& image);

// The entry points up from the backend: what happened to a native object, told to the control it
// shows. Each is called from the event loop, never from inside a call down.
//
// The keyboard focus came to the control, whoever moved it.
void InputFocusEntered(TWinControl& control);
// The window became the active one, or got the keyboard itself: the layer gives the focus to the
// control that had it last (SetFocus). False when no control takes it, and the window keeps it.
bool InputActivated(TCustomForm& form);
// `key` went down while `control` had the keyboard focus. True when the layer acted on it: the
// toolkit must then do nothing more with the key, its character included.
bool InputKeyDown(TWinControl& control, Key key, Modifiers modifiers);
// The button was pressed by the mouse or its own key (Space).
void InputClicked(TButton& button);
// The window is being shown for the first time, before anything of it is painted.
void InputFirstShown(TCustomForm& form);
// The client area changed size. `corrected`: the backend itself resized it, to keep the outer
// bounds once it learnt the frame around the window; otherwise the user or the system did.
void InputClientResized(TCustomForm& form, bool corrected);
// The user moved a scroll bar: a click, a drag, the wheel.
void InputUserScrolled(TCustomForm& form);
// The window went to a screen of another resolution (or that screen's changed), and the system
// asks for the outer bounds `bounds` there. The layer lays the form out again.
void InputResolutionChanged(TCustomForm& form, int pixelsPerInch, Rect bounds);
// Closed by its close box, system menu or the keyboard; the window is hidden, not destroyed.
void InputClosed(TCustomForm& form);
// An exception escaped the toolkit's handling of an event; called from the handler that caught it,
// so that the exception is the current one.
void InputUncaughtException();

// The native side of any control, for a backend's code that works on controls other than the one
// it is.
NativeControl& NativeOf(const TControl& control);

// Brings up the toolkit for the application titled `title`, once; later calls do nothing. Where
// it cannot start, the program ends with one line on standard error and exit code 1.
void Initialize(std::string_view title);
bool Initialized();
// Takes the toolkit down; every native object must be gone first.
void Shutdown();
// Runs the event loop until QuitLoop().
void RunLoop();
void QuitLoop();

// How the system asked the program to show its main window.
StartupRequest StartupRequestOfProcess();

// The screen's resolution, and the height of a line of `font`'s text on it.
int ScreenPixelsPerInch();
int TextHeight(const TFont& font);
// Every screen's whole rectangle, in the coordinates of a window's bounds; none where the system
// places each window itself, whatever position it is given (a Wayland compositor).
std::vector<Rect> Screens();

// A modal box with an error icon and an OK button, over the active window, which gets the
// keyboard back afterwards.
void ShowErrorMessage(std::string_view caption, std::string_view text);
// The task-modal "Application Error" box, with an error icon and an OK button.
void ShowApplicationError(std::string_view text);
// Whether a person can see the windows: not on a platform that draws only into memory.
bool WindowsCanBeSeen();

}  // namespace backend
