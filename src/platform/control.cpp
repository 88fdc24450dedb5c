#include "platform/control.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/internal/native_widget.h"
#include "platform/native.h"
#include "platform/scaling.h"

TControl::TControl(TComponent* AOwner, std::unique_ptr<NativeWidget> native)
    : TComponent(AOwner), native_(std::move(native)) {
  assert(native_ != nullptr && native_->Widget() != nullptr);
}

TControl::~TControl() { SetParent(nullptr); }

namespace {
// Far beyond any screen, and small enough that an edge (left + width) and its scaling (MulDiv, in
// 64 bits) never overflow.
constexpr int kMaxExtent = 1 << 20;
}  // namespace

void TControl::SetBounds(int left, int top, int width, int height) {
  if (const std::optional<TSize> extent = AutoSizeExtent()) {
    width = extent->Width;
    height = extent->Height;
  }
  left_ = std::clamp(left, -kMaxExtent, kMaxExtent);
  top_ = std::clamp(top, -kMaxExtent, kMaxExtent);
  width_ = std::clamp(width, 0, kMaxExtent);
  height_ = std::clamp(height, 0, kMaxExtent);
  ApplyBounds();
  if (parent_ != nullptr) parent_->ControlsChanged();
}

void TControl::AdjustSize() { SetBounds(left_, top_, width_, height_); }

void TControl::ApplyBounds() {
  if (QWidget* widget = native_->Widget()) widget->setGeometry(left_, top_, width_, height_);
}

void TControl::ChangeScale(int multiplier, int divisor) {
  SetBounds(MulDiv(left_, multiplier, divisor), MulDiv(top_, multiplier, divisor),
            MulDiv(width_, multiplier, divisor), MulDiv(height_, multiplier, divisor));
}

void TControl::SetAccessibleName(std::string value) {
  accessibleName_ = std::move(value);
  if (QWidget* widget = native_->Widget())
    widget->setAccessibleName(QString::fromStdString(accessibleName_));
}

void TControl::SetAccessibleDescription(std::string value) {
  accessibleDescription_ = std::move(value);
  if (QWidget* widget = native_->Widget())
    widget->setAccessibleDescription(QString::fromStdString(accessibleDescription_));
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  assert(parent != this);
  if (parent_ != nullptr) {
    TWinControl* old = std::exchange(parent_, nullptr);
    old->RemoveControl(this);
  }
  QWidget* widget = native_->Widget();
  if (widget != nullptr) widget->setParent(parent != nullptr ? parent->Native().Client() : nullptr);
  parent_ = parent;
  if (parent_ != nullptr) {
    ApplyBounds();
    if (widget != nullptr) widget->show();
    parent_->InsertControl(this);
  }
}

TWinControl::~TWinControl() {
  // Our widget goes with us; children that outlive it (their owner frees them) must not be
  // taken along by Qt.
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
  std::erase(tabList_, control);
  ControlsChanged();
}

void TWinControl::SetTabOrder(int value) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tabList_;
  std::erase(list, this);
  const auto position =
      static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), this);
  Parent()->ApplyTabOrder();
}

void TWinControl::ApplyTabOrder() {
  for (std::size_t i = 1; i < tabList_.size(); ++i) {
    QWidget* first = tabList_[i - 1]->Native().Widget();
    QWidget* second = tabList_[i]->Native().Widget();
    if (first != nullptr && second != nullptr) QWidget::setTabOrder(first, second);
  }
}

bool TWinControl::CanFocus() const {
  const QWidget* widget = Native().Widget();
  return widget != nullptr && widget->focusPolicy() != Qt::NoFocus && widget->isEnabled();
}

bool TWinControl::Focused() const {
  const QWidget* widget = Native().Widget();
  return widget != nullptr && widget->hasFocus();
}

void TWinControl::SetFocus() {
  if (QWidget* widget = Native().Widget()) widget->setFocus(Qt::OtherFocusReason);
}

NativeWidget& NativeOf(const TControl& control) { return *control.native_; }

QWidget* WidgetOf(const TControl& control) { return NativeOf(control).Widget(); }
