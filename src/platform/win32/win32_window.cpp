// A form's window: a top-level overlapped window that shows the form's controls, the windowed
// ones as its children and the others painted by it, moved together as the content scrolls, with
// the automatic scroll bars the content's range needs.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/win32_native.h"

namespace {

class Win32Window : public backend::NativeWindow,
                    public Win32WindowHolder,
                    public Win32Parent,
                    public Win32WindowEvents {
 public:
  // The window is made once it is needed, at its bounds and with the scroll bars its content
  // needs then: each change of a top-level window costs a round with the display.
  explicit Win32Window(TCustomForm& form) : form_(form) {}
  ~Win32Window() override {
    if (window_ == nullptr) return;
    // The children are the controls' own, destroyed with them; none may go with this window.
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(window_, GW_CHILD))
      ::SetParent(child, ParkingWindow());
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ForgetTaskbarWindow(window_);
    DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
    if (ownBrush_) DeleteObject(brush_);
  }

  // The object is never const itself: only the window is made here.
  HWND Handle() const override {
    if (window_ == nullptr) const_cast<Win32Window*>(this)->Make(nullptr);
    return window_;
  }
  HWND MadeHandle() const override { return window_; }
  void Await(Win32Waiting& child) override { waiting_.push_back(&child); }
  void StopAwaiting(Win32Waiting& child) override { std::erase(waiting_, &child); }
  void AddPainted(Win32Painted& control) override { painted_.push_back(&control); }
  void RemovePainted(Win32Painted& control) override { std::erase(painted_, &control); }
  const std::vector<Win32Painted*>& Painted() const override { return painted_; }
  HFONT Font() const override { return font_; }
  HBRUSH Background() const override { return brush_; }
  backend::Point ScrollPosition() const override { return position_; }

  void SetBounds(int left, int top, int width, int height) override {
    bounds_ = RECT{left, top, left + width, top + height};
    if (window_ == nullptr) return;
    const OwnChange own(*this);
    if (IsIconic(window_) || IsZoomed(window_)) {
      // The bounds it gets back when restored.
      WINDOWPLACEMENT placement{};
      placement.length = sizeof(placement);
      GetWindowPlacement(window_, &placement);
      placement.rcNormalPosition = RECT{left, top, left + width, top + height};
      SetWindowPlacement(window_, &placement);
      return;
    }
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetParent(backend::NativeWindow* /*parent*/) override {}
  void SetAccessibleName(std::string_view /*name*/) override {}
  void SetAccessibleDescription(std::string_view /*description*/) override {}

  void SetCaption(std::string_view caption) override {
    caption_ = Wide(caption);
    if (window_ != nullptr) SetWindowTextW(window_, caption_.c_str());
  }
  void SetColor(TColor color) override {
    if (ownBrush_) DeleteObject(brush_);
    ownBrush_ = !IsSystemColor(color);
    brush_ = ownBrush_ ? CreateSolidBrush(color) : GetSysColorBrush(static_cast<int>(color & 0xFF));
    if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
  }
  void SetFont(const TFont& font) override {
    HFONT previous = font_;
    font_ = MakeWin32Font(font);
    for (HWND child = window_ != nullptr ? GetWindow(window_, GW_CHILD) : nullptr; child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (previous != nullptr) DeleteObject(previous);
  }
  // Tab is the layer's; Windows keeps no order of its own outside a dialog box.
  void SetTabOrder(const std::vector<backend::NativeControl*>& /*order*/) override {}

  void SetScrollRange(backend::Size range) override {
    range_ = range;
    UpdateScrollBars();
  }
  void SetScrollPosition(backend::Point position) override {
    UpdateScrollBars();
    ScrollTo(position);
  }
  backend::Size ClientSize() const override {
    if (window_ == nullptr) {
      const Bars bars = Needed(ClientAtBounds());
      return {bars.pageWidth, bars.pageHeight};
    }
    RECT client{};
    GetClientRect(window_, &client);
    return {client.right, client.bottom};
  }

  // A window with a taskbar label is owned by the taskbar window, which then stands for it on the
  // taskbar and when minimised.
  void CreateHandle(std::optional<std::string_view> taskbarLabel) override {
    if (taskbarLabel) taskbar_ = TaskbarWindow(*taskbarLabel);
    if (window_ == nullptr)
      Make(taskbar_);
    else if (taskbar_ != nullptr)
      SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(taskbar_));
    if (taskbar_ != nullptr) TaskbarWindowOwns(window_);
  }

  void Show(TWindowState state) override {
    if (window_ == nullptr) Make(nullptr);
    // Told here, not on WM_SHOWWINDOW: a window shown maximised gets none.
    if (!shownBefore_) {
      shownBefore_ = true;
      backend::InputFirstShown(form_);
    }
    if (taskbar_ != nullptr) ShowTaskbarWindow();
    switch (state) {
      case wsNormal: ShowWindow(window_, SW_SHOWNORMAL); break;
      case wsMinimized:
        if (taskbar_ == nullptr) {
          ShowWindow(window_, SW_SHOWMINNOACTIVE);
          break;
        }
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        MinimiseTaskbarWindow(SW_SHOWMINNOACTIVE);
        // The window this thread gives the keyboard to once it has it again; the foreground
        // stays where it is.
        SetActiveWindow(window_);
        break;
      case wsMaximized: ShowWindow(window_, SW_SHOWMAXIMIZED); break;
    }
    // Painted now, not after whatever the queue holds.
    UpdateWindow(window_);
  }
  void SetState(TWindowState state) override {
    if (window_ == nullptr) Make(nullptr);
    if (state == wsMinimized) {
      Minimise();
      return;
    }
    if (taskbar_ != nullptr && IsIconic(taskbar_)) ShowWindow(taskbar_, SW_RESTORE);
    ShowWindow(window_, state == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
  }
  TWindowState State() const override {
    if (window_ == nullptr) return wsNormal;
    if (IsIconic(window_) || (taskbar_ != nullptr && IsIconic(taskbar_))) return wsMinimized;
    if (IsZoomed(window_)) return wsMaximized;
    return wsNormal;
  }
  // Minimised with the taskbar window, the form is hidden but still counts as shown.
  bool Visible() const override {
    return IsWindowVisible(window_) != FALSE ||
           (shownBefore_ && taskbar_ != nullptr && IsIconic(taskbar_));
  }
  // From the loop, as a close by the user comes.
  void Close() override { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self =
          static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(static_cast<Win32WindowEvents*>(self)));
    }
    auto* self = static_cast<Win32Window*>(
        reinterpret_cast<Win32WindowEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return ReceiveOrPass([&] { return self->Receive(message, wParam, lParam); },
                         [&] { return DefWindowProcW(window, message, wParam, lParam); });
  }

 private:
  // While one lives, what happens to the window is the backend's own doing.
  class OwnChange {
   public:
    // The former value is kept because these nest: SetBounds causes WM_SIZE, whose
    // UpdateScrollBars makes its own. If the inner one simply cleared the flag, the resize would
    // then be posted as the user's.
    explicit OwnChange(Win32Window& window) : window_(window), was_(window.own_) {
      window_.own_ = true;
    }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;
    ~OwnChange() { window_.own_ = was_; }

   private:
    Win32Window& window_;
    bool was_;
  };

  std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      // Painted with the controls, each pixel once.
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        PaintClient(dc);
        EndPaint(window_, &paint);
        return 0;
      }
      // What it shows, into another device context: a print of the window, say.
      case WM_PRINTCLIENT: PaintClient(reinterpret_cast<HDC>(wParam)); return 0;
      case WM_GETOBJECT: return AnswerGetObject(window_, wParam, lParam);
      case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(brush_);
      case WM_SIZE:
        if (!updatingBars_) UpdateScrollBars();
        if (wParam != SIZE_MINIMIZED) {
          // One message tells of every change since the last: the form lays out once for them.
          resizedByUser_ = resizedByUser_ || !own_;
          if (!resizePosted_) resizePosted_ = PostMessageW(window_, kClientResizedMessage, 0, 0);
        }
        return std::nullopt;
      case kClientResizedMessage:
        resizePosted_ = false;
        backend::InputClientResized(form_, !std::exchange(resizedByUser_, false));
        return 0;
      case kFocusEnteredMessage: {
        const HWND child = reinterpret_cast<HWND>(lParam);
        if (GetFocus() != child) return 0;
        if (auto* events = EventsOf(child)) events->FocusEntered();
        return 0;
      }
      // Activated, or given the keyboard itself (a box it owned has closed, say): the layer says
      // which control has it. Minimised, the window keeps it.
      case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam) != 0) return std::nullopt;
        return backend::InputActivated(form_) ? std::optional<LRESULT>(0) : std::nullopt;
      case WM_SETFOCUS:
        if (!IsIconic(window_)) backend::InputActivated(form_);
        return 0;
      case WM_DPICHANGED: {
        // The suggested rectangle lies in this process's memory, as Windows sends it.
        const RECT& bounds = *reinterpret_cast<const RECT*>(lParam);
        backend::InputResolutionChanged(
            form_, HIWORD(wParam),
            {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top});
        return 0;
      }
      case WM_COMMAND:
        if (lParam != 0) {
          const HWND child = reinterpret_cast<HWND>(lParam);
          if (auto* events = EventsOf(child)) events->Command(HIWORD(wParam));
          // What a handler changed shows now, not once the queue is empty.
          UpdateWindow(window_);
          return 0;
        }
        return std::nullopt;
      case WM_HSCROLL: UserScrolled(SB_HORZ, LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_VSCROLL: UserScrolled(SB_VERT, LOWORD(wParam), HIWORD(wParam)); return 0;
      case WM_MOUSEWHEEL: {
        const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA;
        const bool vertical = range_.height > ClientSize().height;
        backend::Point target = position_;
        (vertical ? target.y : target.x) += lines * LineStep();
        ScrollTo(target);
        backend::InputUserScrolled(form_);
        return 0;
      }
      // The taskbar window coming back shows the form again. Left to the system, that would be
      // as SW_SHOWNOACTIVATE, which Wine takes to restore a maximised window too: it is shown
      // as it was, maximised or at its place and size.
      case WM_SHOWWINDOW:
        if (wParam && lParam == SW_PARENTOPENING) {
          SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          return 0;
        }
        return std::nullopt;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE && taskbar_ != nullptr) {
          if (!FormMinimiseIsAnEcho()) Minimise();
          return 0;
        }
        return std::nullopt;
      case WM_CLOSE:
        if (taskbar_ != nullptr) ShowWindow(taskbar_, SW_HIDE);
        ShowWindow(window_, SW_HIDE);
        backend::InputClosed(form_);
        return 0;
      default: return std::nullopt;
    }
  }

  // The taskbar window goes down with the form in it; without one the form itself does.
  void Minimise() {
    if (taskbar_ != nullptr)
      MinimiseTaskbarWindow(SW_MINIMIZE);
    else
      ShowWindow(window_, SW_MINIMIZE);
  }

  // Made with the bars the content needs at its bounds, so that neither changes the frame again;
  // then its children, waiting for it, go into it.
  void Make(HWND owner) {
    const OwnChange own(*this);
    const Bars bars = Needed(ClientAtBounds());
    const DWORD style =
        kStyle | (bars.horizontal ? WS_HSCROLL : 0) | (bars.vertical ? WS_VSCROLL : 0);
    const bool placed = bounds_.has_value();
    const RECT at = bounds_.value_or(RECT{});
    CreateWindowExW(0, FormWindowClass(), caption_.c_str(), style, placed ? at.left : CW_USEDEFAULT,
                    placed ? at.top : CW_USEDEFAULT, placed ? at.right - at.left : CW_USEDEFAULT,
                    placed ? at.bottom - at.top : CW_USEDEFAULT, owner, nullptr,
                    GetModuleHandleW(nullptr), this);
    UpdateScrollBars();
    for (Win32Waiting* child : std::exchange(waiting_, {})) child->ParentMade();
  }

  static Win32WindowEvents* EventsOf(HWND child) {
    return reinterpret_cast<Win32WindowEvents*>(GetWindowLongPtrW(child, GWLP_USERDATA));
  }

  // The controls it paints where `dc` may draw, each over those before it, then its colour
  // around them (and, in a paint of its own, not under the child windows).
  void PaintClient(HDC dc) const {
    RECT box;
    if (GetClipBox(dc, &box) == NULLREGION) return;
    const int saved = SaveDC(dc);
    for (auto control = painted_.rbegin(); control != painted_.rend(); ++control) {
      const RECT place = (*control)->Place();
      RECT overlap;
      if (!IntersectRect(&overlap, &place, &box)) continue;
      (*control)->Paint(dc);
      ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
    }
    FillRect(dc, &box, brush_);
    RestoreDC(dc, saved);
  }

  int LineStep() const { return 16; }

  void UserScrolled(int bar, WORD action, WORD thumb) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    int position = bar == SB_HORZ ? position_.x : position_.y;
    const int page = static_cast<int>(info.nPage);
    // The horizontal bar's codes have the same values, SB_LINELEFT being SB_LINEUP, so one switch
    // serves both. Positions may overshoot: a line up from 10 gives -6, which ScrollTo clamps to
    // 0.
    switch (action) {
      case SB_LINEUP: position -= LineStep(); break;
      case SB_LINEDOWN: position += LineStep(); break;
      case SB_PAGEUP: position -= page; break;
      case SB_PAGEDOWN: position += page; break;
      // While the thumb is dragged; the range is too narrow for the message's 16 bits only past
      // any screen's size, so where it ends the message says.
      case SB_THUMBTRACK: position = info.nTrackPos; break;
      case SB_THUMBPOSITION: position = thumb; break;
      case SB_TOP: position = 0; break;
      case SB_BOTTOM: position = info.nMax; break;
      // SB_ENDSCROLL ends here, with nothing moved or reported.
      default: return;
    }
    backend::Point target = position_;
    (bar == SB_HORZ ? target.x : target.y) = position;
    ScrollTo(target);
    backend::InputUserScrolled(form_);
  }

  // One bar as the system keeps it: an empty range is kept as 0..0, and the page is never more
  // than the range holds.
  struct Bar {
    bool shown = false;
    int min = 0;
    int max = 0;
    UINT page = 0;
    friend bool operator==(const Bar&, const Bar&) = default;
  };
  static Bar Kept(bool shown, int extent, int page) {
    const int max = std::max(extent - 1, 0);
    return {shown, 0, max, static_cast<UINT>(std::clamp(page, 0, max + 1))};
  }
  std::optional<Bar> Shown(int bar, LONG style) const {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(window_, bar, &info)) return std::nullopt;
    return Bar{(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0, info.nMin, info.nMax,
               info.nPage};
  }

  struct Bars {
    bool horizontal = false;
    bool vertical = false;
    int pageWidth = 0;
    int pageHeight = 0;
  };
  // Each bar shows while the range exceeds the client area that the bars leave; one bar showing
  // can make the other needed. `client` is the client area without bars.
  Bars Needed(backend::Size client) const {
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    Bars bars;
    bars.horizontal = range_.width > client.width;
    bars.vertical = range_.height > client.height;
    if (bars.vertical && !bars.horizontal) bars.horizontal = range_.width > client.width - barWidth;
    if (bars.horizontal && !bars.vertical)
      bars.vertical = range_.height > client.height - barHeight;
    bars.pageWidth = client.width - (bars.vertical ? barWidth : 0);
    bars.pageHeight = client.height - (bars.horizontal ? barHeight : 0);
    return bars;
  }
  static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // Before the window is made: the client area, without bars, that its bounds will leave.
  backend::Size ClientAtBounds() const {
    if (!bounds_) return {};
    RECT frame{};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    return {std::max<int>(bounds_->right - bounds_->left - (frame.right - frame.left), 0),
            std::max<int>(bounds_->bottom - bounds_->top - (frame.bottom - frame.top), 0)};
  }

  void UpdateScrollBars() {
    if (window_ == nullptr) {
      const backend::Size client = ClientSize();
      position_ = Clamped(position_, client.width, client.height);
      return;
    }
    if (updatingBars_) return;
    updatingBars_ = true;
    const OwnChange own(*this);
    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    RECT client{};
    GetClientRect(window_, &client);
    const int width = client.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int height = client.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const auto [horizontal, vertical, pageWidth, pageHeight] = Needed({width, height});
    // Each change of the bars redraws the frame: none is made that would leave them as the system
    // has them now. What it has is asked, not remembered: the system changes them itself too.
    if (Shown(SB_HORZ, style) == Kept(horizontal, range_.width, pageWidth) &&
        Shown(SB_VERT, style) == Kept(vertical, range_.height, pageHeight)) {
      updatingBars_ = false;
      return;
    }
    ShowScrollBar(window_, SB_HORZ, horizontal);
    ShowScrollBar(window_, SB_VERT, vertical);
    const backend::Point position = Clamped(position_, pageWidth, pageHeight);
    // A hidden bar is told the range too, with a page it fits in, so that it stays hidden.
    for (const auto& [bar, extent, page, at] :
         {std::tuple{SB_HORZ, range_.width, pageWidth, position.x},
          std::tuple{SB_VERT, range_.height, pageHeight, position.y}}) {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMin = 0;
      info.nMax = extent - 1;
      info.nPage = static_cast<UINT>(std::max(page, 0));
      info.nPos = at;
      SetScrollInfo(window_, bar, &info, TRUE);
    }
    updatingBars_ = false;
    ScrollTo(position);
  }

  backend::Point Clamped(backend::Point position, int pageWidth, int pageHeight) const {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow;
    // content smaller than the page stays at 0.
    return {std::clamp(position.x, 0, std::max(range_.width - pageWidth, 0)),
            std::clamp(position.y, 0, std::max(range_.height - pageHeight, 0))};
  }

  void ScrollTo(backend::Point target) {
    const backend::Size client = ClientSize();
    target = Clamped(target, client.width, client.height);
    if (target == position_) return;
    if (window_ == nullptr) {
      position_ = target;
      return;
    }
    const int dx = position_.x - target.x;
    const int dy = position_.y - target.y;
    position_ = target;
    SetScrollPos(window_, SB_HORZ, position_.x, TRUE);
    SetScrollPos(window_, SB_VERT, position_.y, TRUE);
    // Every child moves, none drawn on the way nor its old pixels copied: moved one by one, one
    // would pass over another, and what it left there stayed. (ScrollWindowEx would leave them
    // where they are while the window is hidden, as it is when the opening view is set.) Then
    // everything is painted afresh at its new place.
    std::vector<std::pair<HWND, POINT>> moves;
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      RECT place;
      GetWindowRect(child, &place);
      MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
      moves.push_back({child, POINT{place.left + dx, place.top + dy}});
    }
    constexpr UINT kMove =
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS;
    HDWP batch = BeginDeferWindowPos(static_cast<int>(moves.size()));
    for (const auto& [child, at] : moves)
      if (batch != nullptr) batch = DeferWindowPos(batch, child, nullptr, at.x, at.y, 0, 0, kMove);
    if (batch == nullptr || !EndDeferWindowPos(batch))
      for (const auto& [child, at] : moves) SetWindowPos(child, nullptr, at.x, at.y, 0, 0, kMove);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    for (const Win32Painted* control : painted_)
      NotifyPainted(window_, *control, EVENT_OBJECT_LOCATIONCHANGE);
  }

  TCustomForm& form_;
  HWND window_ = nullptr;
  HWND taskbar_ = nullptr;
  std::optional<RECT> bounds_;
  std::wstring caption_;
  std::vector<Win32Waiting*> waiting_;
  std::vector<Win32Painted*> painted_;
  HFONT font_ = nullptr;
  HBRUSH brush_ = GetSysColorBrush(COLOR_BTNFACE);
  bool ownBrush_ = false;
  backend::Size range_;
  backend::Point position_;
  bool shownBefore_ = false;
  bool updatingBars_ = false;
  bool own_ = false;
  bool resizePosted_ = false;
  bool resizedByUser_ = false;
};

}  // namespace

const wchar_t* FormWindowClass() {
  // The static's initialiser runs once, so the class is registered at the first call and later
  // calls only return the name.
  static const wchar_t* const name = [] {
    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof(formClass);
    formClass.style = CS_DBLCLKS;
    formClass.lpfnWndProc = Win32Window::Procedure;
    formClass.hInstance = GetModuleHandleW(nullptr);
    formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon, where it has one; Windows' own otherwise.
    formClass.hIcon =
        static_cast<HICON>(LoadImageW(formClass.hInstance, L"MAINICON", IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    formClass.hIconSm = static_cast<HICON>(LoadImageW(formClass.hInstance, L"MAINICON", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
    formClass.lpszClassName = L"SmoothingForm";
    RegisterClassExW(&formClass);
    return formClass.lpszClassName;
  }();
  return name;
}

std::unique_ptr<backend::NativeWindow> backend::MakeWindow(TCustomForm& form) {
  // The window keeps a reference to the form, which must outlive it.
  return std::make_unique<Win32Window>(form);
}
