#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/qt/qt_appearance.h"
#include "platform/qt/qt_native.h"
#include "platform/qt/qt_window_manager.h"

namespace {

// A Wayland compositor places every window itself and tells the client nothing of where.
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The viewport shows the content widget, whose size is the scroll range; the controls are its
// children, so they scroll together and resizing the window never moves them.
class ScrollingArea : public QScrollArea {
 public:
  ScrollingArea() {
    static const bool accessibleInstalled = (QAccessible::installFactory(&Accessible), true);
    (void)accessibleInstalled;
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    auto* content = new QWidget;
    content->resize(0, 0);
    setWidget(content);
  }

 protected:
  // Qt's scroll area scrolls the focus into view on every Tab, even when the focus stays where it
  // was; our form scrolls only when the focus passes to another control.
  bool focusNextPrevChild(bool next) override {
    return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call): on purpose
  }
  // The form has no keyboard scrolling: keys the focused control leaves go nowhere.
  void keyPressEvent(QKeyEvent* event) override {
    QWidget::keyPressEvent(event);  // NOLINT(bugprone-parent-virtual-call): on purpose
  }

 private:
  // Qt calls every scroll area a client area; one that is a window is a frame to a screen reader,
  // named by its title.
  static QAccessibleInterface* Accessible(const QString& /*className*/, QObject* object) {
    auto* area = dynamic_cast<ScrollingArea*>(object);
    return area == nullptr || !area->isWindow() ? nullptr
                                                : new QAccessibleWidget(area, QAccessible::Window);
  }
};

class QtWindow : public backend::NativeWindow, public QtWidgetHolder, public QObject {
 public:
  explicit QtWindow(TCustomForm& form) : form_(form), area_(new ScrollingArea) {
    area_->installEventFilter(this);
    // A scroll bar's action is always the user's: a click, a drag, the wheel or a key.
    for (QScrollBar* bar : {area_->horizontalScrollBar(), area_->verticalScrollBar()})
      connect(bar, &QScrollBar::actionTriggered, this,
              [this] { backend::InputUserScrolled(form_); });
  }
  ~QtWindow() override {
    if (area_ != nullptr) area_->removeEventFilter(this);
    delete area_.data();
  }

  QWidget* Widget() const override { return area_.data(); }
  QWidget* Content() const override { return area_->widget(); }

  void SetBounds(int left, int top, int width, int height) override {
    bounds_ = QRect(left, top, width, height);
    ApplyBounds();
  }
  void SetParent(backend::NativeWindow* /*parent*/) override {}
  void SetAccessibleName(std::string_view name) override {
    area_->setAccessibleName(ToQString(name));
  }
  void SetAccessibleDescription(std::string_view description) override {
    area_->setAccessibleDescription(ToQString(description));
  }

  void SetCaption(std::string_view caption) override { area_->setWindowTitle(ToQString(caption)); }
  void SetColor(TColor color) override {
    QPalette palette = area_->palette();
    palette.setColor(QPalette::Window, ToQColor(color, QApplication::palette()));
    area_->setPalette(palette);
  }
  void SetFont(const TFont& font) override {
    area_->setFont(ToQFont(font));
    if (font.Color == clWindowText) return;
    QPalette palette = area_->palette();
    const QColor text = ToQColor(font.Color, QApplication::palette());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    area_->setPalette(palette);
  }
  void SetTabOrder(const std::vector<backend::NativeControl*>& order) override {
    for (std::size_t i = 1; i < order.size(); ++i) {
      QWidget* first = QtWidgetOf(*order[i - 1]);
      QWidget* second = QtWidgetOf(*order[i]);
      if (first != nullptr && second != nullptr) QWidget::setTabOrder(first, second);
    }
  }

  void SetScrollRange(backend::Size range) override {
    area_->widget()->resize(range.width, range.height);
  }
  backend::Point ScrollPosition() const override {
    return {area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value()};
  }
  void SetScrollPosition(backend::Point position) override {
    LayOutScrollBars();
    area_->horizontalScrollBar()->setValue(position.x);
    area_->verticalScrollBar()->setValue(position.y);
  }
  backend::Size ClientSize() const override {
    LayOutScrollBars();
    const QSize view = area_->viewport()->size();
    return {view.width(), view.height()};
  }

  void CreateHandle(std::optional<std::string_view> taskbarLabel) override {
    frame_ = windowManager_.Frame();
    ApplyBounds();
    area_->winId();
    // The answer may come late, after mapping, or only as the frame the window is put into.
    windowManager_.WatchFrame(area_, [this](FrameExtents frame) { FrameChanged(frame); });
    if (taskbarLabel) windowManager_.SetIconName(area_->winId(), *taskbarLabel);
    // With no window manager to ask, the platform's own frame, if it draws one, is what counts.
    if (frame_ == FrameExtents{}) {
      const QMargins margins = area_->windowHandle()->frameMargins();
      frame_ = {margins.left(), margins.right(), margins.top(), margins.bottom()};
      if (!margins.isNull()) ApplyBounds();
    }
  }

  void Show(TWindowState state) override {
    switch (state) {
      case wsNormal: area_->show(); break;
      case wsMinimized:
        if (OnWayland()) {
          area_->show();
          MinimiseOnceExposed();
        } else {
          area_->showMinimized();
        }
        break;
      case wsMaximized: area_->showMaximized(); break;
    }
    // Without a window manager nobody else gives the window the keyboard; a Wayland compositor
    // always does.
    if (state != wsMinimized && !OnWayland() && !windowManager_.Running()) area_->activateWindow();
    if (OnWayland()) FitShownFrame();
    // The window manager takes a few milliseconds to frame the window before it can be painted;
    // meanwhile the text's font is loaded, which the first paint would otherwise wait for.
    const QFontMetricsF metrics(area_->font());
    metrics.leading();
    metrics.horizontalAdvance(QStringLiteral("x"));
  }
  void SetState(TWindowState state) override {
    switch (state) {
      case wsNormal: area_->showNormal(); break;
      case wsMinimized: area_->showMinimized(); break;
      case wsMaximized: area_->showMaximized(); break;
    }
  }
  TWindowState State() const override {
    const Qt::WindowStates state = area_->windowState();
    if (state & Qt::WindowMinimized) return wsMinimized;
    if (state & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
  }
  bool Visible() const override { return area_->isVisible(); }
  void Close() override { area_->close(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != area_) {
      if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        // Queued: the exposed window draws its first frame before the request leaves.
        QMetaObject::invokeMethod(area_, &QWidget::showMinimized, Qt::QueuedConnection);
      }
      return false;
    }
    switch (event->type()) {
      case QEvent::Show: backend::InputFirstShown(form_); break;
      case QEvent::WindowActivate: backend::InputActivated(form_); break;
      case QEvent::WindowStateChange: WindowStateChanged(); break;
      case QEvent::Close: backend::InputClosed(form_); break;
      case QEvent::Resize:
        // After the window's own handling of the resize, which sets the scroll range.
        QMetaObject::invokeMethod(
            this,
            [this, corrected = std::ranges::count(applied_, area_->size()) > 0] {
              backend::InputClientResized(form_, corrected);
            },
            Qt::QueuedConnection);
        break;
      default: break;
    }
    return false;
  }

 private:
  // The scroll bars show or hide only when the event loop next runs; a position or a client size
  // must be right before that.
  void LayOutScrollBars() const {
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area_, &layout);
  }

  // The client geometry, placed so that the frame around it lies where the outer bounds say. A
  // frame that would leave no client area is not one a window manager can mean.
  void ApplyBounds() {
    const bool fits = frame_.left + frame_.right < bounds_.width() &&
                      frame_.top + frame_.bottom < bounds_.height();
    const FrameExtents frame = fits ? frame_ : FrameExtents{};
    const QRect client(bounds_.left() + frame.left, bounds_.top() + frame.top,
                       std::max(bounds_.width() - frame.left - frame.right, 1),
                       std::max(bounds_.height() - frame.top - frame.bottom, 1));
    if (std::ranges::count(applied_, client.size()) == 0) applied_.push_back(client.size());
    area_->setGeometry(client);
  }

  // The window manager's frame, whenever it tells, and the bounds put right for it.
  void FrameChanged(FrameExtents frame) {
    if (frame == frame_) return;
    frame_ = frame;
    // Placing a minimised or maximised window would undo that; the normal window gets its bounds
    // once it is back.
    boundsPending_ = State() != wsNormal;
    if (!boundsPending_) ApplyBounds();
  }

  void WindowStateChanged() {
    if (!boundsPending_ || State() != wsNormal) return;
    boundsPending_ = false;
    // Queued: Qt puts back its own geometry once this event has been handled.
    QMetaObject::invokeMethod(
        this, [this] { ApplyBounds(); }, Qt::QueuedConnection);
  }

  // Qt knows the frame it draws around a Wayland window only once the window is shown, and draws
  // the first frame only when the compositor has answered: the stored outer size holds from then
  // on. A compositor that draws the frame itself leaves the margins empty and the client the
  // stored size.
  void FitShownFrame() {
    const QMargins margins = area_->windowHandle()->frameMargins();
    FrameChanged({margins.left(), margins.right(), margins.top(), margins.bottom()});
  }

  // Wayland has no minimised start: a window asked to minimise before it has appeared opens
  // normally, so the request waits until the compositor has shown it once.
  void MinimiseOnceExposed() {
    if (QWindow* handle = area_->windowHandle()) handle->installEventFilter(this);
  }

  TCustomForm& form_;
  QPointer<ScrollingArea> area_;
  QRect bounds_;
  FrameExtents frame_;
  // The client sizes the window was given here. A resize to one of them is the program's own,
  // even when it comes late: the X server confirms each size asked for, in turn.
  std::vector<QSize> applied_;
  WindowManagerQuestion windowManager_;
  bool boundsPending_ = false;
};

}  // namespace

std::unique_ptr<backend::NativeWindow> backend::MakeWindow(TCustomForm& form) {
  return std::make_unique<QtWindow>(form);
}
