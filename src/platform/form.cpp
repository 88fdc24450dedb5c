#include "platform/form.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/internal/native_widget.h"
#include "platform/internal/window_manager.h"
#include "platform/reader.h"
#include "platform/scaling.h"
#include "platform/stored_items.h"

namespace {

// Qt's scroll area scrolls the focus into view on every Tab, even when the focus stays where it
// was; our form scrolls only when the focus passes to another control.
class ScrollingArea : public QScrollArea {
 public:
  // Qt calls every scroll area a client area; one that is a window is a frame to a screen reader,
  // named by its title.
  static QAccessibleInterface* Accessible(const QString& /*className*/, QObject* object) {
    auto* area = dynamic_cast<ScrollingArea*>(object);
    return area == nullptr || !area->isWindow() ? nullptr
                                                : new QAccessibleWidget(area, QAccessible::Window);
  }

 protected:
  bool focusNextPrevChild(bool next) override {
    return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call): on purpose
  }
};

// The viewport shows the content widget, whose size is the scroll range; the controls are its
// children, so they scroll together and resizing the window never moves them.
std::unique_ptr<NativeWidget> MakeScrollingWidget() {
  static const bool accessibleInstalled =
      (QAccessible::installFactory(&ScrollingArea::Accessible), true);
  (void)accessibleInstalled;
  auto* area = new ScrollingArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(false);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->viewport()->setBackgroundRole(QPalette::Window);
  area->viewport()->setAutoFillBackground(true);
  auto* content = new QWidget;
  content->resize(0, 0);
  area->setWidget(content);
  return std::make_unique<NativeWidget>(area, content);
}

QScrollArea* ScrollArea(const TControl& control) {
  return static_cast<QScrollArea*>(NativeOf(control).Widget());
}

QColor ToQColor(TColor color, const QPalette& palette) {
  switch (color) {
    case clBtnFace: return palette.color(QPalette::Active, QPalette::Button);
    case clBtnText: return palette.color(QPalette::Active, QPalette::ButtonText);
    case clWindow: return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText: return palette.color(QPalette::Active, QPalette::WindowText);
    default: break;
  }
  if (IsSystemColor(color)) return palette.color(QPalette::Active, QPalette::Window);
  return QColor(smoothing::RedLevel(color), smoothing::GreenLevel(color),
                smoothing::BlueLevel(color));
}

// The stored layouts name the fonts of another system; fontconfig's sans face stands in.
void SubstituteStoredFonts() {
  static const bool done = [] {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
    return true;
  }();
  (void)done;
}

QFont ToQFont(const TFont& font) {
  SubstituteStoredFonts();
  QFont result(QString::fromStdString(font.Name));
  result.setStyleHint(QFont::SansSerif);
  // A negative height is the character height and a positive one the cell height; Qt's pixel
  // size is the former, and the difference is too small to matter for our layouts.
  if (font.Height != 0) result.setPixelSize(std::abs(font.Height));
  result.setBold((font.Style & static_cast<std::uint8_t>(TFontStyle::fsBold)) != 0);
  result.setItalic((font.Style & static_cast<std::uint8_t>(TFontStyle::fsItalic)) != 0);
  result.setUnderline((font.Style & static_cast<std::uint8_t>(TFontStyle::fsUnderline)) != 0);
  result.setStrikeOut((font.Style & static_cast<std::uint8_t>(TFontStyle::fsStrikeOut)) != 0);
  return result;
}

// The scroll position that brings [start, start + length) into a view of `view` pixels at
// `position`: its far edge onto the view's far edge, or, if it is longer than the view or lies
// before it, its near edge onto the view's near edge.
int ScrolledIntoView(int position, int view, int start, int length) {
  if (start + length > position + view) position = std::min(start + length - view, start);
  if (start < position) position = start;
  return position;
}

// The windowed control among `parent`'s that `widget` belongs to, at any depth.
TWinControl* WindowedControlShowing(const TWinControl& parent, const QWidget* widget) {
  for (TControl* control : parent.Controls()) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (windowed == nullptr) continue;
    if (TWinControl* inner = WindowedControlShowing(*windowed, widget)) return inner;
    const QWidget* own = NativeOf(*windowed).Widget();
    if (own != nullptr && (own == widget || own->isAncestorOf(widget))) return windowed;
  }
  return nullptr;
}

// A Wayland compositor places every window itself and tells the client nothing of where.
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Larger than any screen. A window or control beyond it can only come from a broken description,
// and its backing store or button face would take gigabytes.
constexpr int kMaxExtent = 8192;

void RefuseOversized(std::string_view sourceName, const TControl& control) {
  if (control.Width() <= kMaxExtent && control.Height() <= kMaxExtent) return;
  throw EReadError(std::string(sourceName) + ": " + control.Name() + " is " +
                   std::to_string(control.Width()) + " x " + std::to_string(control.Height()) +
                   " pixels on this screen; at most " + std::to_string(kMaxExtent) + " x " +
                   std::to_string(kMaxExtent) + " can be shown");
}

int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

}  // namespace

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner, MakeScrollingWidget()) {}

void TScrollingWinControl::ControlsChanged() {
  int right = 0;
  int bottom = 0;
  for (const TControl* control : Controls()) {
    right = std::max(right, control->Left() + control->Width());
    bottom = std::max(bottom, control->Top() + control->Height());
  }
  if (QWidget* content = Native().Client()) content->resize(right, bottom);
}

void TScrollingWinControl::ScrollInView(const TControl& control) {
  QScrollArea* area = ScrollArea(*this);
  QWidget* widget = NativeOf(control).Widget();
  if (area == nullptr || area->widget() == nullptr || widget == nullptr ||
      !area->widget()->isAncestorOf(widget))
    return;
  // The scroll bars show or hide only when the event loop next runs; the position must be
  // right before that, so lay them out now.
  QEvent layout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(area, &layout);
  const QRect bounds(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
  const QSize view = area->viewport()->size();
  QScrollBar* horizontal = area->horizontalScrollBar();
  QScrollBar* vertical = area->verticalScrollBar();
  horizontal->setValue(
      ScrolledIntoView(horizontal->value(), view.width(), bounds.x(), bounds.width()));
  vertical->setValue(
      ScrolledIntoView(vertical->value(), view.height(), bounds.y(), bounds.height()));
}

// The form's part in the window's events: the first show, the keyboard focus moving within the
// window, leaving the maximised state, closing, and on Wayland the first exposure.
class TCustomForm::Events : public QObject {
 public:
  Events(TCustomForm& form, QWidget* window) : QObject(window), form_(form), window_(window) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
      connect(application, &QApplication::focusChanged, this,
              [this](QWidget*, QWidget* now) { FocusChanged(now); });
    // A scroll bar's action is always the user's: a click, a drag, the wheel or a key.
    auto* area = static_cast<QScrollArea*>(window);
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
      connect(bar, &QScrollBar::actionTriggered, this, [this] { openingView_ = false; });
  }

  // Scrolls the control into view unless it is the one that held the focus last: the focus
  // coming back to it, as when the window is activated again, leaves the view where it is.
  void FocusPassedTo(TWinControl& control) {
    QWidget* widget = NativeOf(control).Widget();
    if (widget == nullptr || widget == lastFocused_) return;
    lastFocused_ = widget;
    openingView_ = false;
    form_.ScrollInView(control);
  }

  // The opening view follows the window's size until the user scrolls or the focus moves: a
  // window manager that tells its frame late resizes the window after the first show.
  void KeepOpeningView() { openingView_ = true; }

  // Wayland has no minimised start: a window asked to minimise before it has appeared opens
  // normally, so the request waits until the compositor has shown it once.
  void MinimiseOnceExposed() {
    if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) {
      if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        // Queued: the exposed window draws its first frame before the request leaves.
        QMetaObject::invokeMethod(window_, &QWidget::showMinimized, Qt::QueuedConnection);
      }
      return false;
    }
    if (event->type() == QEvent::Show) form_.FirstShown();
    if (event->type() == QEvent::WindowStateChange) form_.WindowStateChanged();
    if (event->type() == QEvent::Close) form_.Closed();
    // After the window's own handling of the resize, which sets the scroll range.
    if (event->type() == QEvent::Resize && openingView_)
      QMetaObject::invokeMethod(this, &Events::ScrollFocusIntoView, Qt::QueuedConnection);
    return false;
  }

 private:
  void ScrollFocusIntoView() {
    if (!openingView_) return;
    if (TWinControl* control = WindowedControlShowing(form_, lastFocused_))
      form_.ScrollInView(*control);
  }

  void FocusChanged(QWidget* now) {
    if (now == nullptr || now->window() != window_) return;
    if (TWinControl* control = WindowedControlShowing(form_, now)) FocusPassedTo(*control);
  }

  TCustomForm& form_;
  QWidget* window_;
  QPointer<QWidget> lastFocused_;
  bool openingView_ = false;
};

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner), windowManager_(std::make_unique<WindowManagerQuestion>()) {
  QWidget* window = Native().Widget();
  events_ = new Events(*this, window);
  window->installEventFilter(events_);
  SetColor(color_);
  SetFont(font_);
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::ReadDescription(const TPublished& published) {
  const std::span<const std::uint8_t> bytes = LoadStoredItem(published.ClassName());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ReadDescription(published, ParseDescription(text, published.ClassName()), LoadStoredItem);
}

void TCustomForm::ReadDescription(const TPublished& published, const DescriptionObject& description,
                                  const StoredItemLoader& loader) {
  ApplyDescription(*this, published, description, loader, published.ClassName());
  Loaded(published.ClassName());
}

void TCustomForm::Loaded(std::string_view sourceName) {
  // The layout was made for PixelsPerInch and a font of TextHeight; on another screen the font
  // follows the screen and the controls follow the font. Pictures keep their size.
  const int screen = ScreenPixelsPerInch();
  if (screen != pixelsPerInch_) {
    TFont scaled = font_;
    scaled.Height = MulDiv(font_.Height, screen, pixelsPerInch_);
    SetFont(scaled);
    pixelsPerInch_ = screen;
    const int textHeight = QFontMetrics(ToQFont(font_)).height();
    if (textHeight != textHeight_) {
      const std::vector<TControl*> controls = Controls();
      for (TControl* control : controls) control->ChangeScale(textHeight, textHeight_);
      textHeight_ = textHeight;
    }
  }
  RefuseOversized(sourceName, *this);
  for (const TControl* control : Controls()) RefuseOversized(sourceName, *control);
  ApplyBounds();
}

void TCustomForm::SetCaption(std::string value) {
  caption_ = std::move(value);
  Native().Widget()->setWindowTitle(QString::fromStdString(caption_));
}

void TCustomForm::SetColor(TColor value) {
  color_ = value;
  QWidget* window = Native().Widget();
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, ToQColor(color_, QApplication::palette()));
  window->setPalette(palette);
}

void TCustomForm::SetFont(const TFont& value) {
  font_ = value;
  QWidget* window = Native().Widget();
  window->setFont(ToQFont(font_));
  if (font_.Color != clWindowText) {
    QPalette palette = window->palette();
    const QColor text = ToQColor(font_.Color, QApplication::palette());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    window->setPalette(palette);
  }
}

void TCustomForm::ApplyBounds() {
  // The client geometry, placed so that the frame around it lies where the outer bounds say. A
  // frame that would leave no client area is not one a window manager can mean.
  const bool fits = frame_.left + frame_.right < Width() && frame_.top + frame_.bottom < Height();
  const FrameExtents frame = fits ? frame_ : FrameExtents{};
  Native().Widget()->setGeometry(Left() + frame.left, Top() + frame.top,
                                 std::max(Width() - frame.left - frame.right, 1),
                                 std::max(Height() - frame.top - frame.bottom, 1));
}

void TCustomForm::FrameChanged(FrameExtents frame) {
  if (frame == frame_) return;
  frame_ = frame;
  // Placing a minimised or maximised window would undo that; the normal window gets its bounds
  // once it is back.
  boundsPending_ = WindowState() != wsNormal;
  if (!boundsPending_) ApplyBounds();
}

void TCustomForm::WindowStateChanged() {
  if (!boundsPending_ || WindowState() != wsNormal) return;
  boundsPending_ = false;
  // Queued: Qt puts back its own geometry once this event has been handled.
  QMetaObject::invokeMethod(
      Native().Widget(), [this] { ApplyBounds(); }, Qt::QueuedConnection);
}

void TCustomForm::CreateHandle() {
  QWidget* window = Native().Widget();
  frame_ = windowManager_->Frame();
  ApplyBounds();
  window->winId();
  // The answer may come late, after mapping, or only as the frame the window is put into.
  windowManager_->WatchFrame(window, [this](FrameExtents frame) { FrameChanged(frame); });
  // The application's taskbar button is the main form's; the title bar keeps the caption.
  if (Application != nullptr && Application->MainForm() == this)
    windowManager_->SetIconName(window->winId(), Application->Title());
  // With no window manager to ask, the platform's own frame, if it draws one, is what counts.
  if (frame_ == FrameExtents{}) {
    const QMargins margins = window->windowHandle()->frameMargins();
    frame_ = {margins.left(), margins.right(), margins.top(), margins.bottom()};
    if (!margins.isNull()) ApplyBounds();
  }
}

TWindowState TCustomForm::WindowState() const {
  const Qt::WindowStates state = Native().Widget()->windowState();
  if (state & Qt::WindowMinimized) return wsMinimized;
  if (state & Qt::WindowMaximized) return wsMaximized;
  return Visible() ? wsNormal : windowState_;
}

void TCustomForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  QWidget* window = Native().Widget();
  if (!window->isVisible()) return;
  switch (state) {
    case wsNormal: window->showNormal(); break;
    case wsMinimized: window->showMinimized(); break;
    case wsMaximized: window->showMaximized(); break;
  }
}

void TCustomForm::Show() {
  QWidget* window = Native().Widget();
  switch (windowState_) {
    case wsNormal: window->show(); break;
    case wsMinimized:
      if (OnWayland()) {
        window->show();
        events_->MinimiseOnceExposed();
      } else {
        window->showMinimized();
      }
      break;
    case wsMaximized: window->showMaximized(); break;
  }
  if (OnWayland()) FitShownFrame();
  // The window manager takes a few milliseconds to frame the window before it can be painted;
  // meanwhile the text's font is loaded, which the first paint would otherwise wait for.
  const QFontMetricsF metrics(window->font());
  metrics.leading();
  metrics.horizontalAdvance(QStringLiteral("x"));
}

// Qt knows the frame it draws around a Wayland window only once the window is shown, and draws
// the first frame only when the compositor has answered: the stored outer size holds from then on.
// A compositor that draws the frame itself leaves the margins empty and the client the stored size.
void TCustomForm::FitShownFrame() {
  const QMargins margins = Native().Widget()->windowHandle()->frameMargins();
  FrameChanged({margins.left(), margins.right(), margins.top(), margins.bottom()});
}

void TCustomForm::Close() { Native().Widget()->close(); }

bool TCustomForm::Visible() const { return Native().Widget()->isVisible(); }

void TCustomForm::FirstShown() {
  if (shownBefore_) return;
  shownBefore_ = true;
  // The first control in tab order that takes the focus gets it, scrolled just into view before
  // anything is painted; Qt tells of the focus only once the window is active.
  for (TWinControl* control : TabList()) {
    if (!control->CanFocus()) continue;
    control->SetFocus();
    events_->FocusPassedTo(*control);
    events_->KeepOpeningView();
    break;
  }
  // Without a window manager nobody else gives the window the keyboard; a Wayland compositor
  // always does.
  if (windowState_ != wsMinimized && !OnWayland() && !windowManager_->Running())
    Native().Widget()->activateWindow();
}

void TCustomForm::Closed() {
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}
