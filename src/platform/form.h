// Forms: top-level windows read from a stored description. Left, Top, Width and Height of a form
// are its outer frame on the screen; its controls sit in client coordinates and scroll together
// whenever they reach beyond the client area, and a control the keyboard focus passes to is
// scrolled into view. Closing the application's main form ends the program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"
#include "platform/graphics.h"
#include "platform/published.h"
#include "platform/stored_items.h"

struct DescriptionObject;
struct FormInput;
namespace backend {
enum class Key;
struct Modifiers;
}  // namespace backend

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Automatic scroll bars: the range runs to the farthest right and bottom edge of the controls,
// with no margin, and each bar shows only while the range exceeds the client area.
class TScrollingWinControl : public TWinControl {
 public:
  // Scrolls just far enough, in each direction on its own, that the control lies wholly in view;
  // a control taller or wider than the client area gets its top or left edge onto the client
  // area's.
  void ScrollInView(const TControl& control);

 protected:
  using TWinControl::TWinControl;
  void ControlsChanged() override;
};

class TCustomForm : public TScrollingWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Reads the program's stored description named published.ClassName() ("TForm1").
  void ReadDescription(const TPublished& published);
  // Reads a description given as it is; the items it names come from `loader`.
  void ReadDescription(const TPublished& published, const DescriptionObject& description,
                       const StoredItemLoader& loader);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& value);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int value) { textHeight_ = value; }

  // Lays the form out for a screen of `pixelsPerInch` from the layout its description stores: the
  // font scaled to the screen and the controls to the font's text height, pictures and the outer
  // size kept, then all of it put onto the native side at once. Each time from the stored values,
  // so that a form moved between screens ends where it would have started.
  void LayOutForResolution(int pixelsPerInch);

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  // The control that has the keyboard focus whenever the form is active: the one focused last,
  // which gets the focus back each time the form is activated; nullptr before the form is shown.
  TWinControl* ActiveControl() const;
  // Gives the control the focus now if the form is active, else once it is.
  void FocusControl(TWinControl& control) override;

  // Makes the native window now, hidden, with the outer bounds it will be shown at.
  void CreateHandle();
  void Show();
  void Close();
  bool Visible() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The native window's events come in here.
  friend struct FormInput;
  // What the application hands the form it makes its main one: the label of the application's
  // taskbar button, and the end of the program when the form is closed.
  friend class TApplication;
  void BecomeMain(std::string taskbarLabel, std::function<void()> closed);
  // After reading: keeps what was read as the stored layout, lays the form out for the screen and
  // puts it onto the native side. Refuses a form or control too large for any screen.
  void Loaded(std::string_view sourceName);
  // The model only: the font, the resolution, the text height and the controls' bounds for a
  // screen of `pixelsPerInch`, from the stored layout.
  void ScaleStoredLayout(int pixelsPerInch);
  // The font, the bounds, the scroll range and the tab order onto the native side.
  void ApplyFormLayout();
  void FirstShown();
  // The first control in tab order that takes the focus.
  TWinControl* FirstFocusable() const;
  // Scrolls the control into view unless it is the one that held the focus last: the focus
  // coming back to it, as when the window is activated again, leaves the view where it is.
  void FocusEntered(TWinControl& control);
  bool Activated();
  bool KeyDown(TWinControl& control, backend::Key key, const backend::Modifiers& modifiers);
  void ClientResized(bool corrected);
  void ResolutionChanged(int pixelsPerInch, int left, int top, int width, int height);
  void Closed();

  std::optional<std::string> taskbarLabel_;
  std::function<void()> closedAsMain_;
  std::string caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  TWindowState windowState_ = wsNormal;
  bool shownBefore_ = false;
  const TWinControl* lastFocused_ = nullptr;    // compared, never followed: it may be gone
  const TWinControl* activeControl_ = nullptr;  // the same
  // The view the window opened with, kept until the user scrolls, resizes or moves the focus.
  bool openingView_ = false;

  // The layout as the description stores it, for PixelsPerInch and a font of TextHeight.
  struct StoredPlace {
    const TComponent* control;  // compared, never followed: it may be gone
    int left, top, width, height;
  };
  struct StoredLayout {
    TFont font;
    int pixelsPerInch = 96;
    int textHeight = 13;
    std::vector<StoredPlace> places;
  };
  StoredLayout stored_;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// The form the control sits on, through its parents; nullptr for none.
TCustomForm* GetParentForm(const TControl& control);
