// The Qt side of a control: the widget that shows it, and for a window the widget its children go
// into. The widget may die before the control (Qt deletes a parent widget's children with it), so
// it is held by a guarded pointer. Only the Qt backend's files see it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string_view>

#include "platform/internal/backend.h"

class QtWidgetHolder {
 public:
  virtual QWidget* Widget() const = 0;
  // Where children go: the widget itself, but for a window its scrolled content.
  virtual QWidget* Content() const { return Widget(); }

 protected:
  ~QtWidgetHolder() = default;
};

// The widget of any control's native side.
QWidget* QtWidgetOf(const backend::NativeControl& native);
QWidget* QtContentOf(const backend::NativeControl& native);

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What every child control does the same way: `Interface` is the seam's class it provides.
template <class Interface>
class QtChild : public Interface, public QtWidgetHolder {
 public:
  explicit QtChild(QWidget* widget) : widget_(widget) {}
  ~QtChild() override { delete widget_.data(); }

  QWidget* Widget() const override { return widget_.data(); }

  void SetBounds(int left, int top, int width, int height) override {
    if (widget_ != nullptr) widget_->setGeometry(left, top, width, height);
  }
  void SetParent(backend::NativeWindow* parent) override {
    if (widget_ == nullptr) return;
    widget_->setParent(parent != nullptr ? QtContentOf(*parent) : nullptr);
    if (parent != nullptr) widget_->show();
  }
  void SetAccessibleName(std::string_view name) override {
    if (widget_ != nullptr) widget_->setAccessibleName(ToQString(name));
  }
  void SetAccessibleDescription(std::string_view description) override {
    if (widget_ != nullptr) widget_->setAccessibleDescription(ToQString(description));
  }

 private:
  QPointer<QWidget> widget_;
};
