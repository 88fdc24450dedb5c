/*
 * Keeps bounds, parent links and tab order in the controls themselves and copies them to the
 * native side. SetParent() joins the two classes: it leaves the old parent's lists, moves the
 * native side, then enters the new parent's lists. While Loading() holds, bounds and tab order
 * change only in the model, until ApplyLayout() pushes them out.
 */
#include "platform/control.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/internal/backend.h"

TControl::TControl(TComponent* AOwner, std::unique_ptr<backend::NativeControl> native)
    : TComponent(AOwner), native_(std::move(native)) {
  assert(native_ != nullptr);
}

// Leaves the parent while native_ still exists, as members go only after this body; otherwise the
// parent would keep dangling pointers in its lists.
TControl::~TControl() { SetParent(nullptr); }

namespace {
// Far beyond any screen, and small enough that an edge (left + width) and its scaling (MulDiv, in
// 64 bits) never overflow.
constexpr int kMaxExtent = 1 << 20;
}  // namespace

void TControl::SetBounds(int left, int top, int width, int height) {
  if (const std::optional<TSize> extent = AutoSizeExtent()) {
    width = extent->width;
    height = extent->height;
  }
  left_ = std::clamp(left, -kMaxExtent, kMaxExtent);
  top_ = std::clamp(top, -kMaxExtent, kMaxExtent);
  // A negative size becomes 0: without an AutoSizeExtent(), asking for 10, 10, -5, 20 stores 10,
  // 10, 0, 20.
  width_ = std::clamp(width, 0, kMaxExtent);
  height_ = std::clamp(height, 0, kMaxExtent);
  ApplyBounds();
  if (parent_ != nullptr) parent_->ControlsChanged();
}

void TControl::AdjustSize() { SetBounds(left_, top_, width_, height_); }

bool TControl::Loading() const { return loading_ || (parent_ != nullptr && parent_->Loading()); }

void TControl::ApplyBounds() {
  if (!Loading()) native_->SetBounds(left_, top_, width_, height_);
}

void TControl::SetDefaultBounds(int left, int top, int width, int height) {
  assert(parent_ == nullptr);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetAccessibleName(std::string value) {
  accessibleName_ = std::move(value);
  native_->SetAccessibleName(accessibleName_);
}

void TControl::SetAccessibleDescription(std::string value) {
  accessibleDescription_ = std::move(value);
  native_->SetAccessibleDescription(accessibleDescription_);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  assert(parent != this);
  if (parent_ != nullptr) {
    TWinControl* old = std::exchange(parent_, nullptr);
    old->RemoveControl(this);
  }
  // Controls sit only in a window's content.
  auto* window =
      parent != nullptr ? dynamic_cast<backend::NativeWindow*>(&parent->Native()) : nullptr;
  assert(parent == nullptr || window != nullptr);
  native_->SetParent(window);
  parent_ = parent;
  if (parent_ != nullptr) {
    // parent_ must be set by now, because ApplyBounds() asks Loading(), which climbs through it.
    ApplyBounds();
    parent_->InsertControl(this);
  }
}

TWinControl::~TWinControl() {
  // Children that outlive us (their owner frees them) leave our native side first.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    tabList_.push_back(windowed);
    ApplyTabOrder();
  }
  ControlsChanged();
}

void TWinControl::RemoveControl(TControl* control) {
  std::erase(controls_, control);
  // Searched by address, without a cast: when ~TControl() leads here the object is no longer a
  // TWinControl, so a dynamic_cast would give null and leave the entry behind.
  std::erase(tabList_, control);
  ControlsChanged();
}

void TWinControl::SetTabOrder(int value) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tabList_;
  // Taken out first, so the position counts the others only: in A, B, C, moving A to 5 leaves B,
  // C, clamps 5 to 2 and gives B, C, A.
  std::erase(list, this);
  const auto position =
      static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), this);
  Parent()->ApplyTabOrder();
}

// Loading must have ended before this call, or ApplyBounds() and ApplyTabOrder() do nothing.
void TWinControl::ApplyLayout() {
  ApplyBounds();
  for (TControl* control : controls_) control->ApplyBounds();
  ControlsChanged();
  ApplyTabOrder();
}

void TWinControl::ApplyTabOrder() {
  if (Loading()) return;
  auto* window = dynamic_cast<backend::NativeWindow*>(&Native());
  if (window == nullptr) return;
  std::vector<backend::NativeControl*> order;
  for (const TWinControl* control : tabList_) order.push_back(&control->Native());
  window->SetTabOrder(order);
}

bool TWinControl::CanFocus() const { return Native().CanFocus(); }

bool TWinControl::Focused() const { return Native().Focused(); }

void TWinControl::SetFocus() { FocusControl(*this); }

void TWinControl::FocusControl(TWinControl& control) {
  // Climbs until an override such as TCustomForm's takes over; a topmost control without one
  // focuses the native side directly.
  if (Parent() != nullptr)
    Parent()->FocusControl(control);
  else
    backend::NativeOf(control).SetFocus();
}

backend::NativeControl& backend::NativeOf(const TControl& control) { return *control.native_; }
