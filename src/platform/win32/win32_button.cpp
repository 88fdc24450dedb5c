// A button: Windows' own BUTTON, which the mouse and Space click. Tab, Return and Enter go to the
// layer, which decides what they do: outside a dialog box the BUTTON would ignore them.
#include <oleacc.h>

#include <utility>

#include "platform/button.h"
#include "platform/win32/win32_native.h"

namespace {

class Win32Button : public Win32Child<backend::NativeButton>, public Win32WindowEvents {
 public:
  explicit Win32Button(TButton& button)
      : Win32Child(L"BUTTON", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON),
        button_(button) {}
  ~Win32Button() override {
    if (MadeHandle() == nullptr) return;
    SetWindowLongPtrW(MadeHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    SetWindowLongPtrW(MadeHandle(), GWLP_USERDATA, 0);
  }

  void SetCaption(std::string_view caption) override { SetText(caption); }
  bool CanFocus() const override { return IsWindowEnabled(Handle()) != FALSE; }
  bool Focused() const override { return GetFocus() == Handle(); }
  void SetFocus() override {
    // Focusing a child of an inactive window would activate it, as a minimised start must not.
    if (GetActiveWindow() == GetAncestor(Handle(), GA_ROOT)) ::SetFocus(Handle());
  }

  long AccessibleRole() const override { return ROLE_SYSTEM_PUSHBUTTON; }
  std::wstring DefaultActionName() const override { return L"Press"; }
  // From the loop, as a press comes, not inside the screen reader's call.
  void DoDefaultAction() override { PostMessageW(Handle(), BM_CLICK, 0, 0); }

  void Command(WORD code) override {
    if (code == BN_CLICKED) backend::InputClicked(button_);
  }
  void FocusEntered() override { backend::InputFocusEntered(button_); }

 private:
  void Made() override {
    SetWindowLongPtrW(Handle(), GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(static_cast<Win32WindowEvents*>(this)));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32Button*>(
        reinterpret_cast<Win32WindowEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    return ReceiveOrPass(
        [&] { return self->Receive(message, wParam, lParam); },
        [&] { return CallWindowProcW(self->previous_, window, message, wParam, lParam); });
  }

  static bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

  std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_GETDLGCODE: return DLGC_BUTTON | DLGC_WANTALLKEYS;
      case WM_GETOBJECT: return AnswerGetObject(Handle(), wParam, lParam);
      // With Alt held the key comes as a system key.
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        std::optional<backend::Key> key;
        if (wParam == VK_TAB) key = backend::Key::kTab;
        // The keypad's Enter is Return with the extended-key bit.
        if (wParam == VK_RETURN)
          key = (lParam & (LPARAM{1} << 24)) ? backend::Key::kKeypadEnter : backend::Key::kReturn;
        if (!key || !backend::InputKeyDown(
                        button_, *key, {Pressed(VK_SHIFT), Pressed(VK_CONTROL), Pressed(VK_MENU)}))
          return std::nullopt;
        swallowChar_ = true;
        // What a handler changed shows now, not once the queue is empty.
        if (Parent() != nullptr) UpdateWindow(Parent()->Handle());
        return 0;
      }
      case WM_CHAR:
      case WM_SYSCHAR:
        if (std::exchange(swallowChar_, false)) return 0;
        return std::nullopt;
      case WM_SETFOCUS:
        if (Parent() != nullptr)
          PostMessageW(Parent()->Handle(), kFocusEnteredMessage, 0,
                       reinterpret_cast<LPARAM>(Handle()));
        return std::nullopt;
      default: return std::nullopt;
    }
  }

  TButton& button_;
  WNDPROC previous_ = nullptr;
  // The character of a key the layer took.
  bool swallowChar_ = false;
};

}  // namespace

std::unique_ptr<backend::NativeButton> backend::MakeButton(TButton& button) {
  return std::make_unique<Win32Button>(button);
}
