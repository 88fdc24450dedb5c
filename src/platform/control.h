// Controls: a rectangle at Left/Top in its parent's client coordinates, Width x Height pixels.
// TWinControl adds children, the keyboard focus and the tab order. Each control has one native
// side on the windowing toolkit (internal/backend.h), which code that opts in reaches through
// platform/native.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"

class TControl;
class TWinControl;
namespace backend {
class NativeControl;
NativeControl& NativeOf(const TControl& control);
}  // namespace backend

class TControl : public TComponent {
 public:
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  // An auto-sizing control keeps its own size whatever width and height are asked for.
  void SetBounds(int left, int top, int width, int height);

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  // What a screen reader announces for the control. An empty name leaves it to the control's
  // kind: a button is then called by its caption.
  const std::string& AccessibleName() const { return accessibleName_; }
  void SetAccessibleName(std::string value);
  const std::string& AccessibleDescription() const { return accessibleDescription_; }
  void SetAccessibleDescription(std::string value);

 protected:
  TControl(TComponent* AOwner, std::unique_ptr<backend::NativeControl> native);

  backend::NativeControl& Native() const { return *native_; }

  // The size the control insists on, if any; SetBounds() keeps to it.
  virtual std::optional<TSize> AutoSizeExtent() const { return std::nullopt; }
  // Takes the size from AutoSizeExtent() again, after what it depends on changed.
  void AdjustSize();
  // Puts the bounds onto the native side, unless Loading().
  void ApplyBounds();
  // A new control's bounds: they reach the native side with its parent.
  void SetDefaultBounds(int left, int top, int width, int height);

  // While a stored description is read into the window the control sits in (or that it is),
  // its bounds, font, scroll range and tab order go to the model only; the window puts them
  // onto the native side once the reading is done.
  bool Loading() const;
  void SetLoading(bool value) { loading_ = value; }

 private:
  friend backend::NativeControl& backend::NativeOf(const TControl& control);
  friend class TWinControl;
  std::unique_ptr<backend::NativeControl> native_;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool loading_ = false;
  std::string accessibleName_;
  std::string accessibleDescription_;
};

class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  // The children, in the order they were given this parent.
  const std::vector<TControl*>& Controls() const { return controls_; }

  // Moves the control to this position, from 0, among the parent's windowed children that Tab
  // walks through.
  void SetTabOrder(int value);
  bool CanFocus() const;
  bool Focused() const;
  void SetFocus();
  // Gives `control`, this one or one inside it, the focus; a control hands that to its parent,
  // up to the form, which keeps which control it was.
  virtual void FocusControl(TWinControl& control);
  // Return or the keypad's Enter, pressed on its own while the control has the focus: whether it
  // acted on it.
  virtual bool ReturnPressed() { return false; }

 protected:
  using TControl::TControl;

  // A child was added, removed, moved or resized.
  virtual void ControlsChanged() {}
  // The children that take part in the tab order, in that order.
  const std::vector<TWinControl*>& TabList() const { return tabList_; }
  // Puts its own bounds, its children's, what follows from them and the tab order onto the
  // native side, as one change.
  void ApplyLayout();

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void ApplyTabOrder();

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
};
