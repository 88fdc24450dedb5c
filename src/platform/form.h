// Forms: top-level windows read from a stored description. Left, Top, Width and Height of a form
// are its outer frame on the screen; its controls sit in client coordinates and scroll together
// whenever they reach beyond the client area, and a control the keyboard focus passes to is
// scrolled into view. Closing the application's main form ends the program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/graphics.h"
#include "platform/published.h"
#include "platform/stored_items.h"

struct DescriptionObject;
class WindowManagerQuestion;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The frame the window manager draws around a form, in the order _NET_FRAME_EXTENTS gives it.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Automatic scroll bars: the range runs to the farthest right and bottom edge of the controls,
// with no margin, and each bar shows only while the range exceeds the client area.
class TScrollingWinControl : public TWinControl {
 public:
  explicit TScrollingWinControl(TComponent* AOwner);

  // Scrolls just far enough, in each direction on its own, that the control lies wholly in view;
  // a control taller or wider than the client area gets its top or left edge onto the client
  // area's.
  void ScrollInView(const TControl& control);

 protected:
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

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  // Makes the native window now, hidden, and learns the frame the window manager will put
  // around it, so that the outer size is right from the first show on.
  void CreateHandle();
  void Show();
  void Close();
  bool Visible() const;

 protected:
  void ApplyBounds() override;

 private:
  class Events;
  // After reading: the font, the scaling to the screen, the outer geometry. Refuses a form or
  // control too large for any screen.
  void Loaded(std::string_view sourceName);
  void FirstShown();
  void FitShownFrame();
  void Closed();
  // The window manager's frame, whenever it tells, and the bounds put right for it.
  void FrameChanged(FrameExtents frame);
  void WindowStateChanged();

  std::string caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  TWindowState windowState_ = wsNormal;
  FrameExtents frame_;
  std::unique_ptr<WindowManagerQuestion> windowManager_;
  bool boundsPending_ = false;
  bool shownBefore_ = false;
  Events* events_ = nullptr;  // owned by the window's widget
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};
