// The controls as screen readers see them through MSAA (and UI Automation, which bridges it): the
// system's own object for each window, which keeps location, focus and state, with the control's
// role, name, description and default action put over it; the controls a window paints are
// simple elements of its object, after its child windows. oleacc, ole32 and oleaut32 are loaded
// at the first question, so that a start nobody reads pays nothing for them.
#include <oleacc.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "platform/win32/win32_native.h"

namespace {

// MinGW's liboleacc.a resolves IID_IAccessible to an import thunk, not the GUID.
constexpr IID kAccessibleInterface = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct AccessibilityFunctions {
  decltype(CreateStdAccessibleObject)* createStandard = nullptr;
  decltype(LresultFromObject)* resultFromObject = nullptr;
  decltype(AccessibleObjectFromWindow)* objectFromWindow = nullptr;
  decltype(SysAllocString)* allocateString = nullptr;
  bool ready = false;
};

const AccessibilityFunctions& Functions() {
  static const AccessibilityFunctions functions = [] {
    AccessibilityFunctions f;
    const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    const HMODULE com = LoadLibraryW(L"ole32.dll");
    const HMODULE automation = LoadLibraryW(L"oleaut32.dll");
    f.createStandard =
        SystemFunction<decltype(CreateStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
    f.resultFromObject = SystemFunction<decltype(LresultFromObject)>(oleacc, "LresultFromObject");
    f.objectFromWindow =
        SystemFunction<decltype(AccessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
    f.allocateString = SystemFunction<decltype(SysAllocString)>(automation, "SysAllocString");
    auto* initialize = SystemFunction<decltype(CoInitializeEx)>(com, "CoInitializeEx");
    // The object is marshalled to the reader, which needs an apartment on this thread, the
    // windows' own.
    const bool apartment =
        initialize != nullptr && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    f.ready = apartment && f.createStandard != nullptr && f.resultFromObject != nullptr &&
              f.objectFromWindow != nullptr && f.allocateString != nullptr;
    return f;
  }();
  return functions;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// What shows the window, looked up at each question: a reader may keep the object longer than the
// control lives.
Win32WindowEvents* EventsOf(HWND window) {
  if (!IsWindow(window)) return nullptr;
  return reinterpret_cast<Win32WindowEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The windowed control the window shows; nullptr for a form, of which the system says all.
Win32Accessible* ControlOf(HWND window) { return dynamic_cast<Win32Accessible*>(EventsOf(window)); }

// The controls the window paints, in the order they are painted.
std::vector<Win32Painted*> PaintedIn(HWND window) {
  const auto* parent = dynamic_cast<const Win32Parent*>(EventsOf(window));
  return parent != nullptr ? parent->Painted() : std::vector<Win32Painted*>();
}

long ChildWindowCount(HWND window) {
  long count = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    ++count;
  return count;
}

// The window's children are numbered as the system numbers them, its child windows from 1, then
// the controls it paints.
long ChildCount(HWND window) {
  return ChildWindowCount(window) + static_cast<long>(PaintedIn(window).size());
}

long PaintedNumber(HWND window, std::size_t index) {
  return ChildWindowCount(window) + static_cast<long>(index) + 1;
}

HWND ChildWindow(HWND window, long number) {
  HWND child = GetWindow(window, GW_CHILD);
  for (long i = 1; child != nullptr && i < number; ++i) child = GetWindow(child, GW_HWNDNEXT);
  return child;
}

// Made here, not by oleaut32's VariantInit, which a start would have to load.
VARIANT Number(long value) {
  VARIANT number{};
  number.vt = VT_I4;
  number.lVal = value;
  return number;
}

// What a control has not: no text.
HRESULT None(BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  return S_FALSE;
}

HRESULT Text(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = Functions().allocateString(text.c_str());
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The system's object, with what the control says of itself and of the controls it paints in front
// of it.
class ControlAccessible final : public IAccessible {
 public:
  ControlAccessible(HWND window, IAccessible* system) : window_(window), system_(system) {}
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
        IsEqualIID(id, kAccessibleInterface)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(id, names, count, locale, ids);
  }
  // Through the interface's type information onto this object, so that a late-bound caller gets
  // the answers an early-bound one does.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID /*id*/, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument) override {
    ITypeInfo* info = nullptr;
    if (const HRESULT found = system_->GetTypeInfo(0, locale, &info); FAILED(found)) return found;
    const HRESULT invoked = info->Invoke(static_cast<IAccessible*>(this), member, flags, parameters,
                                         result, exception, argument);
    info->Release();
    return invoked;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_INVALIDARG;
    *count = ChildCount(window_);
    return S_OK;
  }
  // A child window is an object of its own, a painted control a simple element of this one.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    if (child.vt != VT_I4 || child.lVal <= 0) return system_->get_accChild(child, object);
    if (const HWND childWindow = ChildWindow(window_, child.lVal))
      return Functions().objectFromWindow(childWindow, static_cast<DWORD>(OBJID_WINDOW),
                                          IID_IDispatch, reinterpret_cast<void**>(object));
    return PaintedChild(child) != nullptr ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    Win32Accessible* control = Answering(child);
    if (control == nullptr) return system_->get_accName(child, name);
    return Text(control->AccessibleNameText(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (PaintedChild(child) != nullptr) return None(value);
    return system_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    Win32Accessible* control = Answering(child);
    if (control == nullptr) return system_->get_accDescription(child, description);
    return Text(control->AccessibleDescriptionText(), description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    Win32Accessible* control = Answering(child);
    if (control == nullptr) return system_->get_accRole(child, role);
    if (role == nullptr) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = control->AccessibleRole();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const Win32Painted* painted = PaintedChild(child);
    if (painted == nullptr) return system_->get_accState(child, state);
    if (state == nullptr) return E_INVALIDARG;
    RECT client;
    RECT overlap;
    GetClientRect(window_, &client);
    const RECT place = painted->Place();
    state->vt = VT_I4;
    state->lVal = STATE_SYSTEM_READONLY;
    if (!IsWindowVisible(window_)) state->lVal |= STATE_SYSTEM_INVISIBLE;
    if (!IntersectRect(&overlap, &place, &client)) state->lVal |= STATE_SYSTEM_OFFSCREEN;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    if (PaintedChild(child) != nullptr) return None(help);
    return system_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (PaintedChild(child) != nullptr) {
      if (topic == nullptr) return E_INVALIDARG;
      *topic = -1;
      return None(file);
    }
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (PaintedChild(child) != nullptr) return None(shortcut);
    return system_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    Win32Accessible* control = Answering(child);
    if (control == nullptr) return system_->get_accDefaultAction(child, action);
    if (control->DefaultActionName().empty())
      return PaintedChild(child) != nullptr ? None(action)
                                            : system_->get_accDefaultAction(child, action);
    return Text(control->DefaultActionName(), action);
  }
  // A painted control takes neither the focus nor a selection.
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (PaintedChild(child) != nullptr) return DISP_E_MEMBERNOTFOUND;
    return system_->accSelect(flags, child);
  }
  // On the screen, as the system gives a window's.
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    const Win32Painted* painted = PaintedChild(child);
    if (painted == nullptr) return system_->accLocation(left, top, width, height, child);
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_INVALIDARG;
    const RECT place = painted->Place();
    POINT corner{place.left, place.top};
    ClientToScreen(window_, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = place.right - place.left;
    *height = place.bottom - place.top;
    return S_OK;
  }
  // To the first and last child, and from a child to the next and previous, in their numbers'
  // order; from a painted control in a direction on the screen, nowhere; the rest (from this
  // object in a direction on the screen, say) as the system goes.
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_INVALIDARG;
    const long count = ChildCount(window_);
    const bool fromChild = start.vt == VT_I4 && start.lVal >= 1 && start.lVal <= count;
    long to = 0;
    if (IsSelf(start) && direction == NAVDIR_FIRSTCHILD) {
      to = 1;
    } else if (IsSelf(start) && direction == NAVDIR_LASTCHILD) {
      to = count;
    } else if (fromChild && direction == NAVDIR_NEXT) {
      to = start.lVal + 1;
    } else if (fromChild && direction == NAVDIR_PREVIOUS) {
      to = start.lVal - 1;
    } else if (PaintedChild(start) == nullptr) {
      return system_->accNavigate(direction, start, end);
    }
    end->vt = VT_EMPTY;
    if (to < 1 || to > count) return S_FALSE;
    IDispatch* object = nullptr;
    const VARIANT number = Number(to);
    if (FAILED(get_accChild(number, &object))) return S_FALSE;
    if (object == nullptr) {
      *end = number;
    } else {
      end->vt = VT_DISPATCH;
      end->pdispVal = object;
    }
    return S_OK;
  }
  // The painted control on top at the point, where the system finds only this window's client
  // area.
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    const HRESULT found = system_->accHitTest(left, top, child);
    if (found != S_OK || child == nullptr || !IsSelf(*child)) return found;
    POINT point{left, top};
    ScreenToClient(window_, &point);
    RECT client;
    GetClientRect(window_, &client);
    if (!PtInRect(&client, point)) return found;
    const std::vector<Win32Painted*> painted = PaintedIn(window_);
    for (std::size_t i = painted.size(); i-- > 0;) {
      const RECT place = painted[i]->Place();
      if (PtInRect(&place, point)) {
        *child = Number(PaintedNumber(window_, i));
        break;
      }
    }
    return found;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    Win32Accessible* control = Answering(child);
    if (control == nullptr) return system_->accDoDefaultAction(child);
    if (control->DefaultActionName().empty())
      return PaintedChild(child) != nullptr ? DISP_E_MEMBERNOTFOUND
                                            : system_->accDoDefaultAction(child);
    control->DoDefaultAction();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    if (PaintedChild(child) != nullptr) return DISP_E_MEMBERNOTFOUND;
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    if (PaintedChild(child) != nullptr) return DISP_E_MEMBERNOTFOUND;
    return system_->put_accValue(child, value);
  }

 private:
  // The control, where the question is of the window's control or of one it paints, and it still
  // lives; otherwise the system's object answers.
  Win32Accessible* Answering(const VARIANT& child) const {
    if (IsSelf(child)) return ControlOf(window_);
    return PaintedChild(child);
  }

  Win32Painted* PaintedChild(const VARIANT& child) const {
    if (child.vt != VT_I4 || child.lVal <= 0) return nullptr;
    const std::vector<Win32Painted*> painted = PaintedIn(window_);
    const long index = child.lVal - PaintedNumber(window_, 0);
    return index >= 0 && index < static_cast<long>(painted.size())
               ? painted[static_cast<std::size_t>(index)]
               : nullptr;
  }

  ~ControlAccessible() { system_->Release(); }

  HWND window_;
  IAccessible* system_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

void NotifyPainted(HWND window, const Win32Painted& control, DWORD event) {
  if (window == nullptr) return;
  const std::vector<Win32Painted*> painted = PaintedIn(window);
  for (std::size_t i = 0; i < painted.size(); ++i)
    if (painted[i] == &control)
      NotifyWinEvent(event, window, OBJID_CLIENT, PaintedNumber(window, i));
}

std::optional<LRESULT> AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != OBJID_CLIENT ||
      (ControlOf(window) == nullptr && dynamic_cast<Win32Parent*>(EventsOf(window)) == nullptr))
    return std::nullopt;
  const AccessibilityFunctions& functions = Functions();
  if (!functions.ready) return std::nullopt;
  IAccessible* system = nullptr;
  if (FAILED(functions.createStandard(window, OBJID_CLIENT, kAccessibleInterface,
                                      reinterpret_cast<void**>(&system))))
    return std::nullopt;
  // Called from the system's code: nothing may be thrown back into it.
  auto* object = new (std::nothrow) ControlAccessible(window, system);
  if (object == nullptr) {
    system->Release();
    return std::nullopt;
  }
  const LRESULT result = functions.resultFromObject(kAccessibleInterface, wParam, object);
  object->Release();
  if (result < 0) return std::nullopt;
  return result;
}
