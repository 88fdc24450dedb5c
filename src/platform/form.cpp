#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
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

namespace {

// Qt's scroll area scrolls the focus into view on every Tab, even when the focus stays where it
// was; our form scrolls only when the focus passes to another control.
class ScrollingArea : public QScrollArea {
 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// The viewport shows the content widget, whose size is the scroll range; the controls are its
// children, so they scroll together and resizing the window never moves them.
std::unique_ptr<NativeWidget> MakeScrollingWidget() {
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
// window, and closing.
class TCustomForm::Events : public QObject {
 public:
  Events(TCustomForm& form, QWidget* window) : QObject(window), form_(form), window_(window) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
      connect(application, &QApplication::focusChanged, this,
              [this](QWidget*, QWidget* now) { FocusChanged(now); });
  }

  // Scrolls the control into view unless it is the one that held the focus last: the focus
  // coming back to it, as when the window is activated again, leaves the view where it is.
  void FocusPassedTo(TWinControl& control) {
    QWidget* widget = NativeOf(control).Widget();
    if (widget == nullptr || widget == lastFocused_) return;
    lastFocused_ = widget;
    form_.ScrollInView(control);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) form_.FirstShown();
    if (event->type() == QEvent::Close) form_.Closed();
    return false;
  }

 private:
  void FocusChanged(QWidget* now) {
    if (now == nullptr || now->window() != window_) return;
    if (TWinControl* control = WindowedControlShowing(form_, now)) FocusPassedTo(*control);
  }

  TCustomForm& form_;
  QWidget* window_;
  QPointer<QWidget> lastFocused_;
};

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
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
  Loaded();
}

void TCustomForm::Loaded() {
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
  // The client geometry, placed so that the frame around it lies where the outer bounds say.
  Native().Widget()->setGeometry(Left() + frame_.left, Top() + frame_.top,
                                 std::max(Width() - frame_.left - frame_.right, 1),
                                 std::max(Height() - frame_.top - frame_.bottom, 1));
}

void TCustomForm::CreateHandle() {
  QWidget* window = Native().Widget();
  frame_ = RequestFrameExtents();
  ApplyBounds();
  window->winId();
  // The application's taskbar button is the main form's; the title bar keeps the caption.
  if (Application != nullptr && Application->MainForm() == this)
    SetIconName(window->winId(), Application->Title());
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
    case wsMinimized: window->showMinimized(); break;
    case wsMaximized: window->showMaximized(); break;
  }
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
    break;
  }
  // Without a window manager nobody else gives the window the keyboard.
  if (windowState_ != wsMinimized && !WindowManagerRunning()) Native().Widget()->activateWindow();
}

void TCustomForm::Closed() {
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}
