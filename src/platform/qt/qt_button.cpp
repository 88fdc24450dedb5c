/*
 * Shows a TButton as a Qt push button. The widget turns clicks and arriving focus into calls to
 * the backend's input functions, while the native object around it passes captions and focus
 * requests down. The widget keeps a reference to the TButton, which must outlive it.
 */
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/qt/qt_native.h"

namespace {

// Outside a dialog a push button ignores Return and Enter; making it a default button would let
// it take them, but also changes its look.
class PushButton : public QPushButton {
 public:
  explicit PushButton(TButton& button) : button_(button) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] { backend::InputClicked(button_); });
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Enter on the number pad carries KeypadModifier, so that bit is masked out first; Ctrl+Return
    // still falls through to Qt. click() emits clicked, so the key takes the mouse's path.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QPushButton::focusInEvent(event);
    backend::InputFocusEntered(button_);
  }

 private:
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
    // isEnabled() is also false under a disabled parent.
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
