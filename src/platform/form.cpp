#include "platform/form.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/internal/backend.h"
#include "platform/reader.h"
#include "platform/scaling.h"
#include "platform/stored_items.h"

namespace {

backend::NativeWindow& WindowOf(const TControl& form) {
  return static_cast<backend::NativeWindow&>(backend::NativeOf(form));
}

// The scroll position that brings [start, start + length) into a view of `view` pixels at
// `position`: its far edge onto the view's far edge, or, if it is longer than the view or lies
// before it, its near edge onto the view's near edge.
int ScrolledIntoView(int position, int view, int start, int length) {
  if (start + length > position + view) position = std::min(start + length - view, start);
  if (start < position) position = start;
  return position;
}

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

std::string Described(const backend::Rect& rect) {
  return std::to_string(rect.width) + " x " + std::to_string(rect.height) + " at (" +
         std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")";
}

// A window is on a screen while any pixel of its outer frame is: wholly off every screen, nobody
// could see it, nor drag it back. One of no size counts as its top-left pixel.
void RefuseOffEveryScreen(std::string_view sourceName, const TCustomForm& form) {
  const backend::Rect window{form.Left(), form.Top(), std::max(form.Width(), 1),
                             std::max(form.Height(), 1)};
  const std::vector<backend::Rect> screens = backend::Screens();
  const auto overlaps = [&](const backend::Rect& screen) {
    return window.left < screen.left + screen.width && screen.left < window.left + window.width &&
           window.top < screen.top + screen.height && screen.top < window.top + window.height;
  };
  if (screens.empty() || std::any_of(screens.begin(), screens.end(), overlaps)) return;
  std::string list;
  for (const backend::Rect& screen : screens)
    list += (list.empty() ? "" : ", ") + Described(screen);
  throw EReadError(std::string(sourceName) + ": " + form.Name() + ", " +
                   Described({form.Left(), form.Top(), form.Width(), form.Height()}) +
                   ", would open wholly outside " +
                   (screens.size() == 1 ? "the screen, " : "every screen: ") + list);
}

}  // namespace

void TScrollingWinControl::ControlsChanged() {
  if (Loading()) return;
  int right = 0;
  int bottom = 0;
  for (const TControl* control : Controls()) {
    right = std::max(right, control->Left() + control->Width());
    bottom = std::max(bottom, control->Top() + control->Height());
  }
  WindowOf(*this).SetScrollRange({right, bottom});
}

void TScrollingWinControl::ScrollInView(const TControl& control) {
  if (control.Parent() != this) return;
  backend::NativeWindow& window = WindowOf(*this);
  const backend::Size view = window.ClientSize();
  const backend::Point position = window.ScrollPosition();
  window.SetScrollPosition(
      {ScrolledIntoView(position.x, view.width, control.Left(), control.Width()),
       ScrolledIntoView(position.y, view.height, control.Top(), control.Height())});
}

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner, backend::MakeWindow(*this)) {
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
  // What is read goes to the model; Loaded() puts it onto the native side once. A failure leaves
  // the form as it was read so far, to be freed.
  struct Reading {
    TCustomForm& form;
    ~Reading() { form.SetLoading(false); }
  } reading{*this};
  SetLoading(true);
  ApplyDescription(*this, published, description, loader, published.ClassName());
  Loaded(published.ClassName());
}

void TCustomForm::Loaded(std::string_view sourceName) {
  stored_ = {font_, pixelsPerInch_, textHeight_, {}};
  for (const TControl* control : Controls())
    stored_.places.push_back(
        {control, control->Left(), control->Top(), control->Width(), control->Height()});
  ScaleStoredLayout(backend::ScreenPixelsPerInch());
  RefuseOversized(sourceName, *this);
  for (const TControl* control : Controls()) RefuseOversized(sourceName, *control);
  RefuseOffEveryScreen(sourceName, *this);
  SetLoading(false);
  ApplyFormLayout();
}

void TCustomForm::LayOutForResolution(int pixelsPerInch) {
  SetLoading(true);
  ScaleStoredLayout(pixelsPerInch);
  SetLoading(false);
  ApplyFormLayout();
}

// On a screen of another resolution the font follows the screen and the controls follow the font.
void TCustomForm::ScaleStoredLayout(int pixelsPerInch) {
  font_ = stored_.font;
  textHeight_ = stored_.textHeight;
  if (pixelsPerInch != stored_.pixelsPerInch) {
    font_.Height = MulDiv(stored_.font.Height, pixelsPerInch, stored_.pixelsPerInch);
    textHeight_ = backend::TextHeight(font_);
  }
  pixelsPerInch_ = pixelsPerInch;
  const auto scaled = [&](int value) { return MulDiv(value, textHeight_, stored_.textHeight); };
  for (TControl* control : Controls()) {
    const auto place = std::find_if(stored_.places.begin(), stored_.places.end(),
                                    [&](const StoredPlace& p) { return p.control == control; });
    if (place == stored_.places.end()) continue;
    control->SetBounds(scaled(place->left), scaled(place->top), scaled(place->width),
                       scaled(place->height));
  }
}

void TCustomForm::ApplyFormLayout() {
  WindowOf(*this).SetFont(font_);
  ApplyLayout();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove)
    std::erase_if(stored_.places, [&](const StoredPlace& p) { return p.control == AComponent; });
}

void TCustomForm::SetCaption(std::string value) {
  caption_ = std::move(value);
  WindowOf(*this).SetCaption(caption_);
}

void TCustomForm::SetColor(TColor value) {
  color_ = value;
  WindowOf(*this).SetColor(color_);
}

void TCustomForm::SetFont(const TFont& value) {
  font_ = value;
  if (!Loading()) WindowOf(*this).SetFont(font_);
}

void TCustomForm::BecomeMain(std::string taskbarLabel, std::function<void()> closed) {
  taskbarLabel_ = std::move(taskbarLabel);
  closedAsMain_ = std::move(closed);
}

void TCustomForm::CreateHandle() {
  // The application's taskbar button is the main form's; the title bar keeps the caption.
  WindowOf(*this).CreateHandle(taskbarLabel_);
}

TWindowState TCustomForm::WindowState() const {
  const TWindowState state = WindowOf(*this).State();
  if (state != wsNormal) return state;
  return Visible() ? wsNormal : windowState_;
}

void TCustomForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (Visible()) WindowOf(*this).SetState(state);
}

void TCustomForm::Show() { WindowOf(*this).Show(windowState_); }

void TCustomForm::Close() { WindowOf(*this).Close(); }

bool TCustomForm::Visible() const { return WindowOf(*this).Visible(); }

TWinControl* TCustomForm::ActiveControl() const {
  const auto& list = TabList();
  const auto found = std::find(list.begin(), list.end(), activeControl_);
  return found != list.end() ? *found : nullptr;
}

void TCustomForm::FocusControl(TWinControl& control) {
  activeControl_ = &control;
  backend::NativeOf(control).SetFocus();
}

void TCustomForm::FirstShown() {
  if (shownBefore_) return;
  shownBefore_ = true;
  // The first control in tab order that takes the focus gets it, scrolled just into view before
  // anything is painted; the toolkit may tell of the focus only once the window is active.
  if (TWinControl* control = FirstFocusable()) {
    control->SetFocus();
    FocusEntered(*control);
    openingView_ = true;
  }
}

TWinControl* TCustomForm::FirstFocusable() const {
  const auto& list = TabList();
  const auto first =
      std::find_if(list.begin(), list.end(), [](TWinControl* c) { return c->CanFocus(); });
  return first != list.end() ? *first : nullptr;
}

void TCustomForm::FocusEntered(TWinControl& control) {
  activeControl_ = &control;
  if (&control == lastFocused_) return;
  lastFocused_ = &control;
  openingView_ = false;
  ScrollInView(control);
}

// Whatever window had the keyboard before, or however the form came back, the focus goes where it
// was: the toolkit's own idea of it is not asked.
bool TCustomForm::Activated() {
  TWinControl* control = ActiveControl();
  if (control == nullptr || !control->CanFocus()) control = FirstFocusable();
  if (control == nullptr) return false;
  FocusControl(*control);
  return true;
}

bool TCustomForm::KeyDown(TWinControl& control, backend::Key key,
                          const backend::Modifiers& modifiers) {
  switch (key) {
    case backend::Key::kTab: {
      // Ctrl+Tab and Alt+Tab are the system's, or another control's.
      if (modifiers.control || modifiers.alt) return false;
      const auto& list = TabList();
      const auto at = std::find(list.begin(), list.end(), &control);
      if (at == list.end()) return false;
      const std::size_t count = list.size();
      const std::size_t from = static_cast<std::size_t>(at - list.begin());
      for (std::size_t step = 1; step < count; ++step) {
        const std::size_t next =
            modifiers.shift ? (from + count - step) % count : (from + step) % count;
        if (list[next]->CanFocus()) {
          list[next]->SetFocus();
          break;
        }
      }
      return true;
    }
    case backend::Key::kReturn:
    case backend::Key::kKeypadEnter: {
      // Return and the keypad's Enter alike click the focused button, but only on their own.
      if (modifiers.shift || modifiers.control || modifiers.alt) return false;
      return control.ReturnPressed();
    }
  }
  return false;
}

// A window manager that tells its frame only after the window is shown makes the backend resize
// the client area to keep the outer bounds: the opening view follows that, and nothing else.
void TCustomForm::ClientResized(bool corrected) {
  if (!corrected) openingView_ = false;
  if (!openingView_) return;
  const auto& list = TabList();
  const auto focused = std::find(list.begin(), list.end(), lastFocused_);
  if (focused != list.end()) ScrollInView(**focused);
}

void TCustomForm::ResolutionChanged(int pixelsPerInch, int left, int top, int width, int height) {
  SetBounds(left, top, width, height);
  LayOutForResolution(pixelsPerInch);
  if (TWinControl* focused = ActiveControl()) ScrollInView(*focused);
}

void TCustomForm::Closed() {
  if (closedAsMain_) closedAsMain_();
}

TCustomForm* GetParentForm(const TControl& control) {
  for (TWinControl* parent = control.Parent(); parent != nullptr; parent = parent->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(parent)) return form;
  return nullptr;
}

struct FormInput {
  static void FocusEntered(TCustomForm& form, TWinControl& control) { form.FocusEntered(control); }
  static bool Activated(TCustomForm& form) { return form.Activated(); }
  static bool KeyDown(TCustomForm& form, TWinControl& control, backend::Key key,
                      const backend::Modifiers& modifiers) {
    return form.KeyDown(control, key, modifiers);
  }
  static void ResolutionChanged(TCustomForm& form, int pixelsPerInch, const backend::Rect& b) {
    form.ResolutionChanged(pixelsPerInch, b.left, b.top, b.width, b.height);
  }
  static void FirstShown(TCustomForm& form) { form.FirstShown(); }
  static void ClientResized(TCustomForm& form, bool corrected) { form.ClientResized(corrected); }
  static void UserScrolled(TCustomForm& form) { form.openingView_ = false; }
  static void Closed(TCustomForm& form) { form.Closed(); }
};

void backend::InputFocusEntered(TWinControl& control) {
  if (TCustomForm* form = GetParentForm(control)) FormInput::FocusEntered(*form, control);
}

bool backend::InputActivated(TCustomForm& form) { return FormInput::Activated(form); }

bool backend::InputKeyDown(TWinControl& control, Key key, Modifiers modifiers) {
  TCustomForm* form = GetParentForm(control);
  return form != nullptr && FormInput::KeyDown(*form, control, key, modifiers);
}

void backend::InputResolutionChanged(TCustomForm& form, int pixelsPerInch, Rect bounds) {
  FormInput::ResolutionChanged(form, pixelsPerInch, bounds);
}

void backend::InputFirstShown(TCustomForm& form) { FormInput::FirstShown(form); }

void backend::InputClientResized(TCustomForm& form, bool corrected) {
  FormInput::ClientResized(form, corrected);
}

void backend::InputUserScrolled(TCustomForm& form) { FormInput::UserScrolled(form); }

void backend::InputClosed(TCustomForm& form) { FormInput::Closed(form); }
