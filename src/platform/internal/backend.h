// What a windowing toolkit provides to the form library: top-level windows with scrolled content,
// buttons and image views inside them, the event loop, message boxes, and what the system says of
// the running program. The form library calls down through these; each native object reports what
// happened through the entry points below, and nothing else calls up. One backend
// is linked into the program (qt/ or win32/), and provides as well the functions of program.h and
// stored_items.h. Only the layer's .cpp files see it.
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
#include "platform/graphics.h"
#include "platform/image.h"

namespace backend {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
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
  // The order Tab walks through the children that take the focus.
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
// The button was pressed: the mouse, Space, Return or Enter.
void InputClicked(TButton& button);
// The window is being shown for the first time, before anything of it is painted.
void InputFirstShown(TCustomForm& form);
// The client area changed size. `corrected`: the backend itself resized it, to keep the outer
// bounds once it learnt the frame around the window; otherwise the user or the system did.
void InputClientResized(TCustomForm& form, bool corrected);
// The user moved a scroll bar: a click, a drag, the wheel.
void InputUserScrolled(TCustomForm& form);
// Closed by its close box, system menu or the keyboard; the window is hidden, not destroyed.
void InputClosed(TCustomForm& form);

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

// The module and the offset into it of the code that threw the exception now reaching the
// terminate handler; nothing where the stack no longer shows it.
struct ThrowSite {
  std::string module;
  std::uintptr_t offset = 0;
};
std::optional<ThrowSite> ThrowSiteOnStack();
// Readies what ThrowSiteOnStack needs, while memory is still to be had.
void PrepareThrowSites();

// `name` with every character after the first in lower case, read in the character set of
// `locale` ("" for the one the environment names; a backend with one character set for file
// names ignores it); a byte that is no character there is kept.
std::string LowerCaseAfterFirst(std::string_view name, const char* locale);

}  // namespace backend
