// The application's taskbar window: a visible window of no size that owns the main form, so that
// the taskbar button is its own, labelled with the application's title, while the form's title
// bar shows the caption. Minimising the form minimises it instead, which hides the form with it;
// restoring or activating it from the taskbar brings the form back.
#include "platform/win32/win32_native.h"

namespace {

HWND taskbar = nullptr;
HWND mainForm = nullptr;
// Windows hides an owned window with its owner. Where the system leaves the form shown instead
// (Wine), the window manager iconifies and restores the two together and tells each window of it
// on its own, the form at times only after the taskbar window is back: its minimise from this
// thread is then a late echo that would take both down again.
bool formOutlivesMinimise = false;

LRESULT CALLBACK TaskbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // Activated from the taskbar: the keyboard goes on to the form, or to the box it shows.
      if (LOWORD(wParam) != WA_INACTIVE && mainForm != nullptr && IsWindowVisible(mainForm) &&
          !IsIconic(window)) {
        SetActiveWindow(GetLastActivePopup(mainForm));
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // Activated while still minimised, it passed the keyboard to nobody: now that the form is
      // back, the form takes it.
      if ((wParam & 0xFFF0) == SC_RESTORE) {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        if (GetActiveWindow() == window && mainForm != nullptr && IsWindowVisible(mainForm))
          SetActiveWindow(GetLastActivePopup(mainForm));
        return result;
      }
      // Minimised from the taskbar or by the window manager, it takes the form down with it.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && mainForm != nullptr) {
        MinimiseTaskbarWindow(SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The taskbar's "Close window" closes the form, as its own close box does.
      if (mainForm != nullptr) PostMessageW(mainForm, WM_CLOSE, 0, 0);
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND TaskbarWindow(std::string_view label) {
  if (taskbar != nullptr) {
    SetWindowTextW(taskbar, Wide(label).c_str());
    return taskbar;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // The button shows the form's class icon, the program's.
  WNDCLASSEXW formClass{};
  formClass.cbSize = sizeof(formClass);
  GetClassInfoExW(instance, FormWindowClass(), &formClass);
  WNDCLASSEXW taskbarClass{};
  taskbarClass.cbSize = sizeof(taskbarClass);
  taskbarClass.lpfnWndProc = TaskbarProcedure;
  taskbarClass.hInstance = instance;
  taskbarClass.hIcon = formClass.hIcon;
  taskbarClass.hIconSm = formClass.hIconSm;
  taskbarClass.lpszClassName = L"SmoothingTaskbar";
  RegisterClassExW(&taskbarClass);
  taskbar = CreateWindowExW(0, taskbarClass.lpszClassName, Wide(label).c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 1, 1,
                            nullptr, nullptr, instance, nullptr);
  // One pixel that shows nothing and takes no click.
  SetWindowRgn(taskbar, CreateRectRgn(0, 0, 0, 0), FALSE);
  return taskbar;
}

void TaskbarWindowOwns(HWND form) { mainForm = form; }

void ShowTaskbarWindow() {
  if (taskbar == nullptr || IsWindowVisible(taskbar)) return;
  // Moved as it shows: a window manager answers a move, and Wine hears of the window's minimise
  // and restore only once its last change was answered.
  SetWindowPos(taskbar, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
}

void MinimiseTaskbarWindow(int show) {
  if (taskbar == nullptr) return;
  ShowWindow(taskbar, show);
  if (mainForm != nullptr && IsWindowVisible(mainForm)) formOutlivesMinimise = true;
}

bool FormMinimiseIsAnEcho() { return formOutlivesMinimise && !InSendMessage(); }

void ForgetTaskbarWindow(HWND form) {
  if (form != mainForm) return;
  mainForm = nullptr;
  if (taskbar != nullptr) ShowWindow(taskbar, SW_HIDE);
}

void DestroyTaskbarWindow() {
  if (taskbar != nullptr) DestroyWindow(taskbar);
  taskbar = nullptr;
  mainForm = nullptr;
}
