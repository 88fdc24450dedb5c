// The windowing side of a control: its widget, and for a parent the widget its children go into.
// Only the layer's .cpp files see it. The widget may die before the control (Qt deletes a parent
// widget's children with it), so both are held by guarded pointers.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/control.h"

class NativeWidget {
 public:
  explicit NativeWidget(QWidget* widget, QWidget* client = nullptr)
      : widget_(widget), client_(client != nullptr ? client : widget) {}
  NativeWidget(const NativeWidget&) = delete;
  NativeWidget& operator=(const NativeWidget&) = delete;
  ~NativeWidget() { delete widget_.data(); }

  QWidget* Widget() const { return widget_.data(); }
  QWidget* Client() const { return client_.data(); }

 private:
  QPointer<QWidget> widget_;
  QPointer<QWidget> client_;
};

// Any control's native side, for the layer's code that works on controls other than itself.
NativeWidget& NativeOf(const TControl& control);
