// The test driver on the Win32 backend, under Wine on a desktop of the test's own: clicks and keys
// posted as the system would deliver them, clicks to the window under the point, what the
// controls show printed into memory and the form's background read back from its window. A
// control with no window of its own (an image) is found where its bounds put it in its form's.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/native.h"
#include "platform/win32/win32_native.h"
#include "support/driver.h"
#include "windows/window_text.h"

namespace driver {

namespace {

// Lets tests act on and look at controls through their window handles. Input is posted to the
// control's window and then drained, so a call returns with its effects done; WaitFor is for
// states that take longer, such as activation. Scroll state is read back from the window itself,
// and pixels come from having the control paint into a bitmap in memory. Paints and message boxes
// are caught by a replaced window procedure and a hook, each in place only for a limited time.
// Everything must run on the thread that owns the windows, as the queue, the keyboard state and
// the hook belong to a thread.
HWND HandleOf(const TControl& control) { return WindowHandleOf(control); }

POINT ScrollPositionOf(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const auto position = [&](int bar, LONG shown) {
    return (style & shown) ? GetScrollPos(window, bar) : 0;
  };
  return {position(SB_HORZ, WS_HSCROLL), position(SB_VERT, WS_VSCROLL)};
}

// The window a control shows in, and where in its client area.
struct Showing {
  HWND window = nullptr;
  RECT place{};
};

Showing ShowingOf(const TControl& control) {
  if (const HWND own = HandleOf(control)) {
    Showing showing{own, {}};
    GetClientRect(own, &showing.place);
    return showing;
  }
  if (control.Parent() == nullptr) return {};
  const HWND window = HandleOf(*control.Parent());
  const POINT scrolled = ScrollPositionOf(window);
  const int left = control.Left() - scrolled.x;
  const int top = control.Top() - scrolled.y;
  return {window, {left, top, left + control.Width(), top + control.Height()}};
}

struct Stroke {
  UINT key;
  bool extended = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

Stroke StrokeOf(Key key) {
  switch (key) {
    case Key::kSpace: return {VK_SPACE};
    case Key::kReturn: return {VK_RETURN};
    case Key::kKeypadEnter: return {VK_RETURN, true};
    case Key::kShiftReturn: return {VK_RETURN, false, true};
    case Key::kControlReturn: return {VK_RETURN, false, false, true};
    case Key::kAltReturn: return {VK_RETURN, false, false, false, true};
    case Key::kControlKeypadEnter: return {VK_RETURN, true, false, true};
    case Key::kEscape: return {VK_ESCAPE};
    case Key::kLetterA: return {'A'};
    case Key::kTab: return {VK_TAB};
    case Key::kShiftTab: return {VK_TAB, false, true};
    case Key::kControlTab: return {VK_TAB, false, false, true};
    case Key::kPageUp: return {VK_PRIOR, true};
    case Key::kPageDown: return {VK_NEXT, true};
    case Key::kUp: return {VK_UP, true};
    case Key::kDown: return {VK_DOWN, true};
    case Key::kLeft: return {VK_LEFT, true};
    case Key::kRight: return {VK_RIGHT, true};
    case Key::kHome: return {VK_HOME, true};
    case Key::kEnd: return {VK_END, true};
  }
  return {0};
}

// The stroke's modifiers held as the keyboard's state says, for the keys posted meanwhile.
class ModifiersHeld {
 public:
  explicit ModifiersHeld(const Stroke& stroke) : stroke_(stroke) { Set(0x80); }
  ModifiersHeld(const ModifiersHeld&) = delete;
  ModifiersHeld& operator=(const ModifiersHeld&) = delete;
  ~ModifiersHeld() { Set(0); }

 private:
  void Set(BYTE value) const {
    BYTE state[256];
    GetKeyboardState(state);
    if (stroke_.shift) state[VK_SHIFT] = state[VK_LSHIFT] = value;
    if (stroke_.control) state[VK_CONTROL] = state[VK_LCONTROL] = value;
    if (stroke_.alt) state[VK_MENU] = state[VK_LMENU] = value;
    SetKeyboardState(state);
  }
  const Stroke& stroke_;
};

LPARAM KeyParameter(const Stroke& stroke, bool up) {
  const UINT scan = MapVirtualKeyW(stroke.key, MAPVK_VK_TO_VSC);
  LPARAM parameter = 1 | static_cast<LPARAM>(scan) << 16;
  if (stroke.extended) parameter |= LPARAM{1} << 24;
  if (stroke.alt) parameter |= LPARAM{1} << 29;
  if (up) parameter |= LPARAM{3} << 30;
  return parameter;
}

// The foreground window is the desktop's, the active one this thread's; either will do.
bool Active(HWND window) { return GetForegroundWindow() == window || GetActiveWindow() == window; }

}  // namespace

std::string KeyName(Key key) {
  const Stroke stroke = StrokeOf(key);
  wchar_t name[64] = {};
  GetKeyNameTextW(static_cast<LONG>(KeyParameter(stroke, false)), name, 64);
  return std::string(stroke.control ? "Ctrl+" : "") + (stroke.alt ? "Alt+" : "") +
         (stroke.shift ? "Shift+" : "") + Utf8(name);
}

void DrainEvents() {
  // The later rounds take up messages that arrive after the queue was first found empty.
  for (int round = 0; round < 3; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    DrainEvents();
    // Checked before the deadline is, so a slow drain cannot time out a condition that already
    // holds.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Wakes on a message or after 10 ms, as the condition may change without one.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void ShowAndActivate(TCustomForm& form) {
  form.CreateHandle();
  form.Show();
  const HWND window = HandleOf(form);
  // With no window manager on the test's desktop, nobody else hands the window the keyboard.
  SetForegroundWindow(window);
  // A failed assertion leaves only this function; the test is marked as failed but its caller goes
  // on.
  ASSERT_TRUE(WaitFor([&] { return Active(window); }));
  // Paints what is still due now, so that a PaintCounter made later does not count the first
  // paint.
  UpdateWindow(window);
  DrainEvents();
}

namespace {

// The window a click at `where` on the screen goes to, found as the system finds it: the deepest
// visible window there, or the nearest one above it that does not let clicks through (one that
// answers WM_NCHITTEST with HTTRANSPARENT).
HWND WindowUnder(HWND top, POINT where) {
  HWND deepest = top;
  for (;;) {
    POINT local = where;
    ScreenToClient(deepest, &local);
    const HWND child = ChildWindowFromPointEx(deepest, local, CWP_SKIPINVISIBLE);
    if (child == nullptr || child == deepest) break;
    deepest = child;
  }
  for (HWND window = deepest; window != nullptr; window = GetAncestor(window, GA_PARENT)) {
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(where.x, where.y));
    if (hit != HTTRANSPARENT || window == top) return window;
  }
  return top;
}

// Where a user clicks, to the window under that point, at the point in its own coordinates;
// posted as the system delivers a click to a window of an active form, so that the X server's
// pointer and focus never take part.
void ClickOnScreen(HWND window, Point at, MouseButton button) {
  POINT where{at.x, at.y};
  ClientToScreen(window, &where);
  const HWND target = WindowUnder(GetAncestor(window, GA_ROOT), where);
  ScreenToClient(target, &where);
  const LPARAM position = MAKELPARAM(where.x, where.y);
  const bool left = button == MouseButton::kLeft;
  PostMessageW(target, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON,
               position);
  PostMessageW(target, left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, position);
  DrainEvents();
}

}  // namespace

void Click(const TControl& control, MouseButton button) {
  const Showing showing = ShowingOf(control);
  ClickOnScreen(showing.window,
                {(showing.place.left + showing.place.right) / 2,
                 (showing.place.top + showing.place.bottom) / 2},
                button);
}

void ClickAt(const TControl& control, Point at) {
  const Showing showing = ShowingOf(control);
  ClickOnScreen(showing.window, {showing.place.left + at.x, showing.place.top + at.y},
                MouseButton::kLeft);
}

void Press(const TWinControl& control, Key key) {
  const Stroke stroke = StrokeOf(key);
  const HWND window = HandleOf(control);
  const ModifiersHeld held(stroke);
  // With Alt held, the system sends keys as its own.
  PostMessageW(window, stroke.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, stroke.key,
               KeyParameter(stroke, false));
  DrainEvents();
  PostMessageW(window, stroke.alt ? WM_SYSKEYUP : WM_KEYUP, stroke.key, KeyParameter(stroke, true));
  DrainEvents();
}

Point ScrollPosition(const TCustomForm& form) {
  const POINT position = ScrollPositionOf(HandleOf(form));
  return {position.x, position.y};
}

Size ClientSize(const TCustomForm& form) {
  RECT client;
  GetClientRect(HandleOf(form), &client);
  return {client.right, client.bottom};
}

Size ScrollRange(const TCustomForm& form) {
  const HWND window = HandleOf(form);
  const auto extent = [&](int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE;
    GetScrollInfo(window, bar, &info);
    // Both ends belong to the range: 0 to 299 makes 300. A window that has no range to give leaves
    // the zeros, which make 1.
    return info.nMax - info.nMin + 1;
  };
  return {extent(SB_HORZ), extent(SB_VERT)};
}

ScrollBars ScrollBarsShown(const TCustomForm& form) {
  const LONG style = GetWindowLongW(HandleOf(form), GWL_STYLE);
  return {(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
}

// The position travels in the high word of the parameter, so it has 16 bits. The messages are
// sent, not posted: the form has scrolled before the drain runs the repaints.
void ScrollToAsUser(TCustomForm& form, Point position) {
  const HWND window = HandleOf(form);
  // As a drag of each bar's thumb ends.
  SendMessageW(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position.x), 0);
  SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position.y), 0);
  DrainEvents();
}

void ResizeClientAsUser(TCustomForm& form, Size size) {
  const HWND window = HandleOf(form);
  // The client area with its scroll bars is what the user sizes by the frame.
  RECT outer{0, 0, size.width, size.height};
  // The given size includes the strips the bars cover, so they must not count as part of the
  // frame.
  const LONG style = GetWindowLongW(window, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL);
  AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  // The frame grows the rectangle to all sides, so left and top turn negative: with 8 pixels on
  // either side, a width of 300 becomes -8 to 308, which is 316.
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DrainEvents();
}

void ActivateAnotherWindowAndBack(TCustomForm& form) {
  const HWND other =
      CreateWindowExW(0, L"STATIC", L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 100, 100,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(WaitFor([&] { return Active(other); }));
  const HWND window = HandleOf(form);
  SetForegroundWindow(window);
  ASSERT_TRUE(WaitFor([&] { return Active(window); }));
  // Only after the form is active again; destroyed earlier, the window would leave the choice of
  // the next active one to the system.
  DestroyWindow(other);
  DrainEvents();
}

namespace {

// `width` x `height` pixels of what `draw` puts into memory at the origin.
template <class Draw>
smoothing::Raster DrawnInMemory(int width, int height, Draw draw) {
  smoothing::Raster drawn(width, height);
  if (width <= 0 || height <= 0) return drawn;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  const BITMAPINFO format = TopDownDibFormat(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  draw(memory);
  GdiFlush();
  const auto* words = static_cast<const std::uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = words[static_cast<std::size_t>(y) * width + x];
      drawn.SetPixel(
          x, y,
          smoothing::Rgb(static_cast<std::uint8_t>(word >> 16),
                         static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)));
    }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return drawn;
}

}  // namespace

smoothing::Raster Shown(const TControl& control) {
  const auto [window, place] = ShowingOf(control);
  return DrawnInMemory(place.right - place.left, place.bottom - place.top, [&](HDC memory) {
    SetViewportOrgEx(memory, -place.left, -place.top, nullptr);
    // Painted into memory, whether or not the control lies in view.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                 PRF_CLIENT | PRF_ERASEBKGND);
  });
}

namespace {

// The window's client area once the paints due have run.
RECT PaintedClient(HWND window) {
  UpdateWindow(window);
  DrainEvents();
  RECT client;
  GetClientRect(window, &client);
  return client;
}

}  // namespace

smoothing::Raster ClientShown(const TCustomForm& form) {
  const HWND window = HandleOf(form);
  const RECT client = PaintedClient(window);
  // Copied from the window's surface, where a paint left what it left.
  return DrawnInMemory(client.right, client.bottom, [&](HDC memory) {
    HDC surface = GetDC(window);
    BitBlt(memory, 0, 0, client.right, client.bottom, surface, 0, 0, SRCCOPY);
    ReleaseDC(window, surface);
  });
}

smoothing::Colour BackgroundColour(const TCustomForm& form) {
  // Read back from the window's surface, at the first point from the client area's far corner
  // that no control covers.
  const HWND window = HandleOf(form);
  const RECT client = PaintedClient(window);
  HDC surface = GetDC(window);
  const auto covered = [&](POINT point) {
    if (ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE) != window) return true;
    return std::any_of(form.Controls().begin(), form.Controls().end(), [&](const TControl* c) {
      const Showing showing = ShowingOf(*c);
      return showing.window == window && PtInRect(&showing.place, point);
    });
  };
  for (int y = client.bottom - 1; y >= 0; --y)
    for (int x = client.right - 1; x >= 0; --x) {
      if (covered(POINT{x, y})) continue;
      const COLORREF painted = GetPixel(surface, x, y);
      ReleaseDC(window, surface);
      return smoothing::Rgb(GetRValue(painted), GetGValue(painted), GetBValue(painted));
    }
  ReleaseDC(window, surface);
  ADD_FAILURE() << "controls cover the whole client area";
  return smoothing::Rgb(0, 0, 0);
}

// In front of the procedure of the window the control shows in, a count of the paints that reach
// the control.
struct PaintCounter::Watch {
  const TControl* control = nullptr;
  HWND window = nullptr;
  int paints = 0;

  // Whether the paint now due covers some of the control.
  bool Reached(HWND shownIn) const {
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    const RECT place = ShowingOf(*control).place;
    const bool reached =
        GetUpdateRgn(shownIn, update, FALSE) > NULLREGION && RectInRegion(update, &place);
    DeleteObject(update);
    return reached;
  }

  // A watched window's own procedure and the watches in front of it: one window, however many of
  // its controls are watched, is subclassed once.
  struct Watched {
    WNDPROC previous = nullptr;
    std::vector<Watch*> watches;
  };
  static std::map<HWND, Watched>& Windows() {
    static std::map<HWND, Watched> windows;
    return windows;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Watched& watched = Windows().at(window);
    if (message == WM_PAINT)
      for (Watch* watch : watched.watches)
        if (watch->Reached(window)) ++watch->paints;
    return CallWindowProcW(watched.previous, window, message, wParam, lParam);
  }
};

PaintCounter::PaintCounter(const TControl& control) : watch_(new Watch) {
  watch_->control = &control;
  watch_->window = ShowingOf(control).window;
  Watch::Watched& watched = Watch::Windows()[watch_->window];
  if (watched.watches.empty())
    watched.previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        watch_->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch::Procedure)));
  watched.watches.push_back(watch_);
}

PaintCounter::~PaintCounter() {
  Watch::Watched& watched = Watch::Windows().at(watch_->window);
  std::erase(watched.watches, watch_);
  if (watched.watches.empty()) {
    SetWindowLongPtrW(watch_->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched.previous));
    Watch::Windows().erase(watch_->window);
  }
  delete watch_;
}

int PaintCounter::Paints() const { return watch_->paints; }

namespace {

// A hook procedure has no parameter for the caller's data, so the list is reached through here;
// null while nobody is collecting.
std::vector<ShownBox>* boxesSeen = nullptr;

// A message box is a dialog of the system's class; it is read when it is activated, with its
// controls made, then closed by its OK button, or dismissed.
LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
  const HWND box = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && boxesSeen != nullptr && ClassOf(box) == L"#32770") {
    ShownBox seen;
    seen.caption = Utf8(TextOf(box));
    // The system's icons are shared, so the box holds this same handle and comparing handles is
    // enough; it is not ours to destroy.
    const HICON error = LoadIconW(nullptr, IDI_ERROR);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring kind = ClassOf(child);
      if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        std::wstring text = TextOf(child);
        // The ampersand only marks the access key: &Yes is read as Yes.
        std::erase(text, L'&');
        seen.buttons.push_back(Utf8(text));
      } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        if (icon != nullptr) {
          seen.errorIcon = seen.errorIcon || icon == error;
        } else if (GetDlgCtrlID(child) == 0xFFFF) {
          // A static without an icon and with this identifier holds the message itself.
          seen.text = Utf8(TextOf(child));
        }
      }
    }
    boxesSeen->push_back(std::move(seen));
    // Posted, not sent, because the box is still being activated: its own loop takes the command
    // afterwards, and the call that showed it returns.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

std::vector<ShownBox> MessageBoxesShownDuring(const std::function<void()>& action) {
  std::vector<ShownBox> seen;
  boxesSeen = &seen;
  // Bound to this thread, so the action has to show its boxes here; a box from another thread is
  // not seen.
  const HHOOK hook = SetWindowsHookExW(WH_CBT, WatchBoxes, nullptr, GetCurrentThreadId());
  action();
  UnhookWindowsHookEx(hook);
  // The list is local to this call, so the pointer must not outlast it.
  boxesSeen = nullptr;
  return seen;
}

}  // namespace driver
