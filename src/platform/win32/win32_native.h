// The Win32 side of a control: the window (HWND) that shows it, and the text conversions every
// part of the backend needs. Only the Win32 backend's files see it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/backend.h"

// The program's windows speak UTF-16; the layer's strings are UTF-8.
std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);

class Win32WindowHolder {
 public:
  virtual HWND Handle() const = 0;

 protected:
  ~Win32WindowHolder() = default;
};

// The window of any control's native side; nullptr for one that has none.
HWND HandleOf(const backend::NativeControl& native);

// A child control's window, which waits to be made until its parent's window is.
class Win32Waiting {
 public:
  // The parent's window has been made: the child's goes into it.
  virtual void ParentMade() = 0;

 protected:
  ~Win32Waiting() = default;
};

class Win32Painted;

// The top-level window's part in its children's lives: where they go, the font they take and the
// colour behind them, and the painting of those that have no window of their own.
class Win32Parent {
 public:
  virtual HWND Handle() const = 0;
  // The window if it has been made; asking Handle() makes it.
  virtual HWND MadeHandle() const = 0;
  virtual HFONT Font() const = 0;
  virtual HBRUSH Background() const = 0;
  virtual backend::Point ScrollPosition() const = 0;
  // `child` is told once the window is made, in the order the children came.
  virtual void Await(Win32Waiting& child) = 0;
  virtual void StopAwaiting(Win32Waiting& child) = 0;
  // `control` is painted in the window from now on, over those that came before it, until it
  // is taken out.
  virtual void AddPainted(Win32Painted& control) = 0;
  virtual void RemovePainted(Win32Painted& control) = 0;
  virtual const std::vector<Win32Painted*>& Painted() const = 0;

 protected:
  ~Win32Parent() = default;
};

// What a window tells the object that shows it, found through the window's GWLP_USERDATA.
class Win32WindowEvents {
 public:
  // A notification (WM_COMMAND) from a child to its parent.
  virtual void Command(WORD /*code*/) {}
  virtual void FocusEntered() {}

 protected:
  ~Win32WindowEvents() = default;
};

// What a control tells a screen reader (MSAA) beyond what Windows knows of its window: for a
// windowed control, found through its window's Win32WindowEvents.
class Win32Accessible {
 public:
  // ROLE_SYSTEM_...
  virtual long AccessibleRole() const = 0;
  virtual std::wstring AccessibleNameText() const = 0;
  virtual std::wstring AccessibleDescriptionText() const = 0;
  // The default action's name, empty for none, and doing it.
  virtual std::wstring DefaultActionName() const { return {}; }
  virtual void DoDefaultAction() {}

 protected:
  ~Win32Accessible() = default;
};

// A control with no window of its own (an image view), which the window it sits in paints and
// which is a simple element of that window's object for a screen reader.
class Win32Painted : public Win32Accessible {
 public:
  // Where it lies in the window's client area now, scrolled with the content.
  virtual RECT Place() const = 0;
  // All of its place, into `dc`, whose origin is the client area's.
  virtual void Paint(HDC dc) const = 0;

 protected:
  ~Win32Painted() = default;
};

// The answer to WM_GETOBJECT for a window: for its client object, the system's own object with
// the control's role, name, description and default action put over it, and the controls the
// window paints as its children after its child windows; nullopt for any other object, and
// where accessibility cannot be had, for the system to answer.
std::optional<LRESULT> AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);
// Tells a screen reader that `event` (EVENT_OBJECT_...) happened to `control`, which `window`
// paints, as the system tells of what happens to a window.
void NotifyPainted(HWND window, const Win32Painted& control, DWORD event);

// The font a form stores, as the system makes it.
HFONT MakeWin32Font(const TFont& font);

// The backend's window classes, registered at the first need.
const wchar_t* FormWindowClass();
// Where a control's window waits while it has no parent: a child window must always have one.
HWND ParkingWindow();
// The window whose taskbar button stands for the application, labelled `label`: it owns the
// main form, which is made after it and then named by TaskbarWindowOwns. Forgotten with the form;
// destroyed as the toolkit goes down.
HWND TaskbarWindow(std::string_view label);
void TaskbarWindowOwns(HWND form);
void ShowTaskbarWindow();
// Takes the taskbar window down (`show`: SW_MINIMIZE or SW_SHOWMINNOACTIVE), and the form with it.
void MinimiseTaskbarWindow(int show);
// Whether the form's own minimise from this thread is only the window manager's late word (see
// win32_taskbar_window.cpp), not a request.
bool FormMinimiseIsAnEcho();
void ForgetTaskbarWindow(HWND form);
void DestroyTaskbarWindow();
// Posted to a form when a child has gained the focus: lParam is the child.
constexpr UINT kFocusEnteredMessage = WM_APP + 1;
// Posted to a form when its client area changed size: wParam is whether the backend resized it.
constexpr UINT kClientResizedMessage = WM_APP + 2;
// What an exception escaping a window procedure becomes: the default handler's box, and the loop
// goes on.
void HandleWindowProcedureException();

// A window procedure's body: `receive` answers the message or, with nullopt, leaves it to
// `otherwise`; what it throws stops here, as it must not unwind through the system's code.
template <class Receive, class Otherwise>
LRESULT ReceiveOrPass(Receive receive, Otherwise otherwise) {
  try {
    if (const std::optional<LRESULT> result = receive()) return *result;
  } catch (...) {
    HandleWindowProcedureException();
    return 0;
  }
  return otherwise();
}

// `name` in `module`, nullptr where either is missing: for what a start must not pay to load.
template <class Function>
Function* SystemFunction(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Through void (*)(): the one function pointer type every other converts from without a word.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The layout of a raster's words, which a 32-bit DIB of rows from the top shares.
inline BITMAPINFO TopDownDibFormat(int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}

// What every child control does the same way: `Interface` is the seam's class it provides. Its
// window is made once its parent's is, straight into it, or earlier where its handle is asked.
template <class Interface>
class Win32Child : public Interface,
                   public Win32WindowHolder,
                   public Win32Accessible,
                   private Win32Waiting {
 public:
  Win32Child(const wchar_t* className, DWORD style) : className_(className), style_(style) {}
  ~Win32Child() override {
    if (parent_ != nullptr) parent_->StopAwaiting(*this);
    if (window_ != nullptr) DestroyWindow(window_);
  }

  // The object is never const itself: only the window is made here.
  HWND Handle() const override {
    if (window_ == nullptr) const_cast<Win32Child*>(this)->Make(ParkingWindow(), 0);
    return window_;
  }

  void SetBounds(int left, int top, int width, int height) override {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Place();
  }
  void SetParent(backend::NativeWindow* parent) override {
    if (parent_ != nullptr) parent_->StopAwaiting(*this);
    parent_ = dynamic_cast<Win32Parent*>(parent);
    if (parent_ == nullptr) {
      if (window_ == nullptr) return;
      ShowWindow(window_, SW_HIDE);
      ::SetParent(window_, ParkingWindow());
      return;
    }
    if (parent_->MadeHandle() == nullptr) {
      parent_->Await(*this);
      return;
    }
    ParentMade();
  }
  void SetAccessibleName(std::string_view name) override { accessibleName_ = Wide(name); }
  void SetAccessibleDescription(std::string_view description) override {
    accessibleDescription_ = Wide(description);
  }
  // With no name of its own, the window's text names it: the button's caption.
  std::wstring AccessibleNameText() const override {
    if (!accessibleName_.empty()) return accessibleName_;
    if (window_ == nullptr) return text_;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  std::wstring AccessibleDescriptionText() const override { return accessibleDescription_; }

  // Where the parent's scrolled content puts it now.
  void Place() {
    if (window_ == nullptr) return;
    const backend::Point scrolled = Scrolled();
    SetWindowPos(window_, nullptr, left_ - scrolled.x, top_ - scrolled.y, width_, height_,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

 protected:
  Win32Parent* Parent() const { return parent_; }
  // The window, nullptr while it is not made.
  HWND MadeHandle() const { return window_; }
  void SetText(std::string_view text) {
    text_ = Wide(text);
    if (window_ != nullptr) SetWindowTextW(window_, text_.c_str());
  }
  // Just made: what the control's own procedure needs of the window.
  virtual void Made() {}

 private:
  backend::Point Scrolled() const {
    return parent_ != nullptr ? parent_->ScrollPosition() : backend::Point{};
  }

  void Make(HWND parent, DWORD visible) {
    const backend::Point scrolled = Scrolled();
    window_ = CreateWindowExW(0, className_, text_.c_str(), style_ | visible, left_ - scrolled.x,
                              top_ - scrolled.y, width_, height_, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    Made();
  }

  void ParentMade() override {
    if (window_ == nullptr) {
      Make(parent_->MadeHandle(), WS_VISIBLE);
      SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_->Font()), FALSE);
      return;
    }
    ::SetParent(window_, parent_->MadeHandle());
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_->Font()), FALSE);
    Place();
    ShowWindow(window_, SW_SHOWNA);
  }

  const wchar_t* className_;
  DWORD style_;
  HWND window_ = nullptr;
  Win32Parent* parent_ = nullptr;
  std::wstring text_;
  std::wstring accessibleName_;
  std::wstring accessibleDescription_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
};
