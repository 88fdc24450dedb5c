// send_sys_command <title> minimize|restore: sends the top-level window titled <title>
// WM_SYSCOMMAND SC_MINIMIZE or SC_RESTORE, as its title bar's buttons, its system menu and the
// taskbar's button send it, and waits until the window has handled it. Exit code 1 when there is
// no such window or it cannot be reached.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc == 3 ? argv[2] : L"";
  if (command != L"minimize" && command != L"restore") {
    std::fwprintf(stderr, L"usage: send_sys_command <title> minimize|restore\n");
    return 2;
  }
  HWND window = FindWindowW(nullptr, argv[1]);
  if (window == nullptr) return 1;
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_SYSCOMMAND,
                             command == L"minimize" ? SC_MINIMIZE : SC_RESTORE, 0, SMTO_NORMAL,
                             20000, &result)
             ? 0
             : 1;
}
