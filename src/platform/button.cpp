#include "platform/button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/application.h"
#include "platform/internal/native_widget.h"

namespace {

// Outside a dialog a push button ignores Return and Enter; making it a default button would let
// it take them, but also changes its look.
class ClickOnEnter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        static_cast<QPushButton*>(watched)->click();
        return true;
      }
    }
    return false;
  }
};

}  // namespace

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<NativeWidget>(new QPushButton)) {
  auto* button = static_cast<QPushButton*>(Native().Widget());
  button->setFocusPolicy(Qt::StrongFocus);
  button->installEventFilter(new ClickOnEnter(button));
  QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
  SetBounds(0, 0, 75, 25);
}

void TButton::SetCaption(std::string value) {
  caption_ = std::move(value);
  if (auto* button = static_cast<QPushButton*>(Native().Widget()))
    button->setText(QString::fromStdString(caption_));
}

void TButton::Click() { CallEventHandler(OnClick, this); }
