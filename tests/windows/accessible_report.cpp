// accessible_report read|press|walk <title> | at <title> <x> <y>: the children of the top-level
// window titled <title> as a screen reader finds them through MSAA, from the window's client
// object (AccessibleChildren), for the end-to-end tests:
// - read: for each child, one line of tab-separated "<role> <name> <description> <default action>
//   <left> <top> <width> <height> <state>", the role and the state as numbers, each text empty
//   where there is none, the place in the window's client area;
// - walk: "next <name>" for each child from the first child on (accNavigate), then "previous
//   <name>" for each from the last back;
// - press: does the default action of the child that is a push button;
// - at: "<role> <name>" of what lies at (x, y) in the window's client area, as a reader following
//   the mouse finds it (AccessibleObjectFromPoint).
// A child that is a window of its own is read from that window's client object, as a reader
// reads it; one that is not, from the window's object, by its number. Exit code 1 when there is
// no such window or a child cannot be read.
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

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

VARIANT Number(long value) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = value;
  return number;
}

IAccessible* ClientObject(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                        kAccessibleInterface,
                                        reinterpret_cast<void**>(&accessible))))
    return nullptr;
  return accessible;
}

// A window's own object, as AccessibleChildren gives it: what a reader reads is its client object.
// Holds a reference; nullptr where there is none.
IAccessible* ClientObjectOf(IDispatch* window) {
  IAccessible* object = nullptr;
  if (window == nullptr ||
      FAILED(window->QueryInterface(kAccessibleInterface, reinterpret_cast<void**>(&object))))
    return nullptr;
  HWND own = nullptr;
  const bool found = SUCCEEDED(WindowFromAccessibleObject(object, &own)) && own != nullptr;
  object->Release();
  return found ? ClientObject(own) : nullptr;
}

// The role's number, -1 where there is none.
long RoleOf(IAccessible* object, const VARIANT& id) {
  VARIANT role;
  VariantInit(&role);
  const long number =
      SUCCEEDED(object->get_accRole(id, &role)) && role.vt == VT_I4 ? role.lVal : -1;
  VariantClear(&role);
  return number;
}

bool Read(HWND window, IAccessible* child, const VARIANT& id, bool press) {
  const long number = RoleOf(child, id);
  if (press) return number != ROLE_SYSTEM_PUSHBUTTON || SUCCEEDED(child->accDoDefaultAction(id));
  long left = 0;
  long top = 0;
  long width = 0;
  long height = 0;
  if (FAILED(child->accLocation(&left, &top, &width, &height, id))) return false;
  POINT corner{left, top};
  ScreenToClient(window, &corner);
  VARIANT state{};
  if (FAILED(child->get_accState(id, &state)) || state.vt != VT_I4) return false;
  std::printf("%ld\t%s\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t%ld\n", number,
              Utf8(TextOf(child, &IAccessible::get_accName, id)).c_str(),
              Utf8(TextOf(child, &IAccessible::get_accDescription, id)).c_str(),
              Utf8(TextOf(child, &IAccessible::get_accDefaultAction, id)).c_str(), corner.x,
              corner.y, width, height, state.lVal);
  return true;
}

// The name of what `found` is, `form`'s child: a simple element by its number, a window by its
// own client object.
std::wstring NameOf(IAccessible* form, const VARIANT& found) {
  if (found.vt == VT_I4) return TextOf(form, &IAccessible::get_accName, found);
  IAccessible* client = found.vt == VT_DISPATCH ? ClientObjectOf(found.pdispVal) : nullptr;
  if (client == nullptr) return L"?";
  const std::wstring name = TextOf(client, &IAccessible::get_accName, Number(CHILDID_SELF));
  client->Release();
  return name;
}

// From the first child on by NEXT and from the last back by PREVIOUS, each asked of the form by
// the child's number, as for any child that is not an object of its own.
int Walk(IAccessible* form) {
  long count = 0;
  if (FAILED(form->get_accChildCount(&count))) return 1;
  for (const auto& [first, onward, word] :
       {std::tuple{NAVDIR_FIRSTCHILD, NAVDIR_NEXT, "next"},
        std::tuple{NAVDIR_LASTCHILD, NAVDIR_PREVIOUS, "previous"}}) {
    long number = first == NAVDIR_FIRSTCHILD ? 1 : count;
    VARIANT found{};
    HRESULT step = form->accNavigate(first, Number(CHILDID_SELF), &found);
    // One more than there are children shows a walk that does not end.
    for (long seen = 0; step == S_OK && seen <= count; ++seen) {
      std::printf("%s\t%s\n", word, Utf8(NameOf(form, found)).c_str());
      VariantClear(&found);
      step = form->accNavigate(onward, Number(number), &found);
      number += onward == NAVDIR_NEXT ? 1 : -1;
    }
    VariantClear(&found);
    if (FAILED(step)) return 1;
  }
  return 0;
}

// What lies at `point` of the window's client area.
int ReportAt(HWND window, POINT point) {
  ClientToScreen(window, &point);
  IAccessible* object = nullptr;
  VARIANT id{};
  if (FAILED(AccessibleObjectFromPoint(point, &object, &id)) || object == nullptr) return 1;
  std::printf("%ld\t%s\n", RoleOf(object, id),
              Utf8(TextOf(object, &IAccessible::get_accName, id)).c_str());
  VariantClear(&id);
  object->Release();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (!((argc == 3 && (what == L"read" || what == L"press" || what == L"walk")) ||
        (argc == 5 && what == L"at"))) {
    std::fprintf(stderr, "usage: accessible_report read|press|walk <title> | at <title> <x> <y>\n");
    return 2;
  }
  const bool press = what == L"press";
  // The places as the program, aware of each monitor's resolution, has them.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HWND window = FindWindowW(nullptr, argv[2]);
  if (window != nullptr && what == L"at") {
    const int status = ReportAt(window, POINT{_wtoi(argv[3]), _wtoi(argv[4])});
    CoUninitialize();
    return status;
  }
  IAccessible* form = window != nullptr ? ClientObject(window) : nullptr;
  if (form == nullptr) return 1;
  if (what == L"walk") {
    const int status = Walk(form);
    form->Release();
    CoUninitialize();
    return status;
  }
  int status = 0;
  long count = 0;
  std::vector<VARIANT> children;
  if (SUCCEEDED(form->get_accChildCount(&count)) && count > 0) {
    children.resize(static_cast<std::size_t>(count));
    long obtained = 0;
    if (FAILED(AccessibleChildren(form, 0, count, children.data(), &obtained))) status = 1;
    children.resize(static_cast<std::size_t>(obtained));
  }
  for (VARIANT& child : children) {
    if (child.vt == VT_DISPATCH) {
      IAccessible* client = ClientObjectOf(child.pdispVal);
      if (client == nullptr || !Read(window, client, Number(CHILDID_SELF), press)) status = 1;
      if (client != nullptr) client->Release();
    } else if (child.vt == VT_I4) {
      if (!Read(window, form, child, press)) status = 1;
    } else {
      status = 1;
    }
    VariantClear(&child);
  }
  form->Release();
  CoUninitialize();
  return status;
}
