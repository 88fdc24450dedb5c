// A button: Windows' own BUTTON, which the mouse and Space click; Return and Enter are taught to
// it here, as outside a dialog box it ignores them, and Tab moves on in the form's tab order.
#include "platform/button.h"
#include "platform/win32/win32_native.h"

namespace {

// Puts its own procedure in front of the system button's: each message goes to Receive first, and
// what that leaves unanswered goes on to previous_. A mouse click comes back from the parent form
// as Command, while Return reports the click straight from Receive. Gaining the focus is posted to
// the form, which answers with FocusEntered.
class Win32Button : public Win32Child<backend::NativeButton>, public Win32ChildEvents {
 public:
  explicit Win32Button(TButton& button)
      : Win32Child(CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                   0, 0, ParkingWindow(), nullptr, GetModuleHandleW(nullptr),
                                   nullptr)),
        button_(button) {
    // Stored as Win32ChildEvents*, the type the form reads back without knowing the class. It must
    // be in place before the procedure is swapped, since Procedure uses it unchecked.
    SetWindowLongPtrW(Handle(), GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(static_cast<Win32ChildEvents*>(this)));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
  }
  ~Win32Button() override {
    // The base destructor destroys the window after this body, so its last messages must find the
    // system's procedure, not this half-gone object.
    SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    SetWindowLongPtrW(Handle(), GWLP_USERDATA, 0);
  }

  void SetCaption(std::string_view caption) override {
    SetWindowTextW(Handle(), Wide(caption).c_str());
  }
  bool CanFocus() const override { return IsWindowEnabled(Handle()) != FALSE; }
  bool Focused() const override { return GetFocus() == Handle(); }
  void SetFocus() override {
    if (Parent() != nullptr) Parent()->FocusChild(Handle());
  }

  void Command(WORD code) override {
    if (code == BN_CLICKED) backend::InputClicked(button_);
  }
  void FocusEntered() override { backend::InputFocusEntered(button_); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32Button*>(
        reinterpret_cast<Win32ChildEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    return ReceiveOrPass(
        [&] { return self->Receive(message, wParam, lParam); },
        [&] { return CallWindowProcW(self->previous_, window, message, wParam, lParam); });
  }

  static bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

  std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
      case WM_GETDLGCODE: return DLGC_BUTTON | DLGC_WANTALLKEYS;
      case WM_KEYDOWN:
        // Return and the keypad's Enter alike, with no modifier.
        if (wParam == VK_RETURN && !Pressed(VK_SHIFT) && !Pressed(VK_CONTROL) &&
            !Pressed(VK_MENU)) {
          backend::InputClicked(button_);
          if (Parent() != nullptr) UpdateWindow(Parent()->Handle());
          return 0;
        }
        if (wParam == VK_TAB && !Pressed(VK_CONTROL) && !Pressed(VK_MENU)) {
          if (Parent() != nullptr) Parent()->FocusNext(Handle(), !Pressed(VK_SHIFT));
          return 0;
        }
        return std::nullopt;
      // A key handled above still arrives as a character, Ctrl+Enter as '\n'; swallowed here, it
      // never reaches the system button.
      case WM_CHAR:
        if (wParam == L'\r' || wParam == L'\n' || wParam == L'\t') return 0;
        return std::nullopt;
      case WM_SETFOCUS:
        // Posted, so the form hears of it once the focus change is over and can check that the
        // child still has it.
        if (Parent() != nullptr)
          PostMessageW(Parent()->Handle(), kFocusEnteredMessage, 0,
                       reinterpret_cast<LPARAM>(Handle()));
        return std::nullopt;
      default: return std::nullopt;
    }
  }

  TButton& button_;
  WNDPROC previous_ = nullptr;
};

}  // namespace

std::unique_ptr<backend::NativeButton> backend::MakeButton(TButton& button) {
  return std::make_unique<Win32Button>(button);
}
