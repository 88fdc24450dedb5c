/*
 * Backs a TButton with a Qt push button. Clicks, key presses and gained focus travel up to the
 * layer through the backend::Input functions, while the layer's own calls come down through
 * QtButton to the widget. Those calls do nothing, or answer false, once Widget() is null.
 */
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <optional>

#include "platform/qt/qt_native.h"

namespace {

// Tab, Return and Enter go to the layer before Qt sees them: Qt would walk its own focus chain,
// and outside a dialog a push button ignores Return and Enter.
class PushButton : public QPushButton {
 public:
  explicit PushButton(TButton& button) : button_(button) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] { backend::InputClicked(button_); });
  }

 protected:
  // Done here and not in keyPressEvent, because QWidget::event moves the focus on Tab before
  // keyPressEvent is called.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* press = static_cast<QKeyEvent*>(event);
      std::optional<backend::Key> key;
      switch (press->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: key = backend::Key::kTab; break;
        case Qt::Key_Return: key = backend::Key::kReturn; break;
        case Qt::Key_Enter: key = backend::Key::kKeypadEnter; break;
        default: break;
      }
      const Qt::KeyboardModifiers held = press->modifiers();
      // Qt turns Shift+Tab into Backtab, and may leave Shift out of it.
      const bool shift = held.testFlag(Qt::ShiftModifier) || press->key() == Qt::Key_Backtab;
      // An empty `key`, or a key the layer declines, falls through to Qt, so Space still presses
      // the button.
      if (key && backend::InputKeyDown(
                     button_, *key,
                     {shift, held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier)})) {
        event->accept();
        return true;
      }
    }
    return QPushButton::event(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QPushButton::focusInEvent(event);
    backend::InputFocusEntered(button_);
  }

 private:
  // Held by reference, so the TButton has to outlive the widget whose signals reach it.
  TButton& button_;
};

class QtButton : public QtChild<backend::NativeButton> {
 public:
  explicit QtButton(TButton& button) : QtChild(new PushButton(button)) {}

  void SetCaption(std::string_view caption) override {
    if (auto* button = static_cast<QPushButton*>(Widget())) button->setText(ToQString(caption));
  }
  bool CanFocus() const override {
    const QWidget* widget = Widget();
    // isEnabled() is also false while a parent widget is disabled.
    return widget != nullptr && widget->focusPolicy() != Qt::NoFocus && widget->isEnabled();
  }
  bool Focused() const override { return Widget() != nullptr && Widget()->hasFocus(); }
  void SetFocus() override {
    if (QWidget* widget = Widget()) widget->setFocus(Qt::OtherFocusReason);
  }
};

}  // namespace

std::unique_ptr<backend::NativeButton> backend::MakeButton(TButton& button) {
  return std::make_unique<QtButton>(button);
}
