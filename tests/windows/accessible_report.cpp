// accessible_report read|press <title>: the children of the top-level window titled <title> as a
// screen reader sees them through MSAA (AccessibleObjectFromWindow), for the end-to-end tests.
// - read: for each child, one line of tab-separated "<window class> <role> <name> <description>
//   <default action>", the role as its number and each text empty where there is none;
// - press: does the default action of the child that is a button.
// Exit code 1 when there is no such window or a child gives no object.
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/window_text.h"

namespace {

// MinGW's liboleacc.a resolves IID_IAccessible to an import thunk, not the GUID.
constexpr IID kAccessibleInterface = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

// One of the object's texts, by the getter given.
template <class Getter>
std::wstring TextOf(IAccessible* accessible, Getter get, const VARIANT& child) {
  BSTR text = nullptr;
  const HRESULT result = (accessible->*get)(child, &text);
  std::wstring taken = SUCCEEDED(result) && text != nullptr ? std::wstring(text) : std::wstring();
  SysFreeString(text);
  return taken;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || (std::wstring(argv[1]) != L"read" && std::wstring(argv[1]) != L"press")) {
    std::fprintf(stderr, "usage: accessible_report read|press <title>\n");
    return 2;
  }
  const bool press = std::wstring(argv[1]) == L"press";
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = FindWindowW(nullptr, argv[2]);
  if (window == nullptr) return 1;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  int status = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(child, static_cast<DWORD>(OBJID_CLIENT),
                                          kAccessibleInterface,
                                          reinterpret_cast<void**>(&accessible)))) {
      status = 1;
      continue;
    }
    const std::wstring name = TextOf(accessible, &IAccessible::get_accName, self);
    const std::wstring description = TextOf(accessible, &IAccessible::get_accDescription, self);
    const std::wstring action = TextOf(accessible, &IAccessible::get_accDefaultAction, self);
    VARIANT role;
    VariantInit(&role);
    const long role_number =
        SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4 ? role.lVal : -1;
    VariantClear(&role);
    if (press && role_number == ROLE_SYSTEM_PUSHBUTTON) {
      if (FAILED(accessible->accDoDefaultAction(self))) status = 1;
    } else if (!press) {
      std::printf("%s\t%ld\t%s\t%s\t%s\n", Utf8(ClassOf(child)).c_str(), role_number,
                  Utf8(name).c_str(), Utf8(description).c_str(), Utf8(action).c_str());
    }
    accessible->Release();
  }
  CoUninitialize();
  return status;
}
