// The windowing side of a control: its widget, and for a parent the widget its children go into.
// Only the layer's .cpp files see it. The widget may die before the control (Qt deletes a parent
// widget's children with it), so both are held by guarded pointers.
#pragma once

#include <QPointer>
#include <QWidget>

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
