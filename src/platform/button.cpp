#include "platform/button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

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

// Qt's style draws a button's face into a picture of the whole face before showing it, which for a
// button scaled far past any screen would ask for gigabytes. Such a face is drawn a tile at a time
// over the part being painted; the caption stays centred on the whole button.
class PushButton : public QPushButton {
 protected:
  void paintEvent(QPaintEvent* event) override {
    constexpr int kTile = 1024;
    // Wider than the face's border and shadow, so that a tile's cut edges fall outside its clip.
    constexpr int kOverlap = 8;
    if (width() <= kTile && height() <= kTile) {
      QPushButton::paintEvent(event);
      return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    QStylePainter painter(this);
    const QRect painted = event->rect();
    for (int y = painted.top(); y <= painted.bottom(); y += kTile) {
      for (int x = painted.left(); x <= painted.right(); x += kTile) {
        const QRect tile = QRect(x, y, kTile, kTile) & painted;
        QStyleOptionButton face = option;
        face.rect = option.rect & tile.adjusted(-kOverlap, -kOverlap, kOverlap, kOverlap);
        painter.setClipRect(tile);
        painter.drawControl(QStyle::CE_PushButtonBevel, face);
      }
    }
    painter.setClipRect(painted);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(option);
      focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }
};

}  // namespace

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, std::make_unique<NativeWidget>(new PushButton)) {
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
