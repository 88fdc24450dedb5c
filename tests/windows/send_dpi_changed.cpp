// send_dpi_changed <title> <dpi> <left> <top> <width> <height>: sends the top-level window titled
// <title> WM_DPICHANGED as Windows sends it when the window reaches a screen of <dpi>, with the
// rectangle suggested there. The rectangle is written into the window's own process, as the
// message's pointer must be readable there (Wine passes it on unchanged), and the call waits until
// the window has handled it. Exit code 1 when there is no such window or it cannot be reached.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 7) {
    std::fwprintf(stderr, L"usage: send_dpi_changed <title> <dpi> <left> <top> <width> <height>\n");
    return 2;
  }
  HWND window = FindWindowW(nullptr, argv[1]);
  if (window == nullptr) return 1;
  const int dpi = _wtoi(argv[2]);
  const int left = _wtoi(argv[3]);
  const int top = _wtoi(argv[4]);
  const RECT suggested{left, top, left + _wtoi(argv[5]), top + _wtoi(argv[6])};
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
  if (process == nullptr) return 1;
  void* remote = VirtualAllocEx(process, nullptr, sizeof(suggested), MEM_COMMIT, PAGE_READWRITE);
  int status = 1;
  if (remote != nullptr &&
      WriteProcessMemory(process, remote, &suggested, sizeof(suggested), nullptr)) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                            reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 20000, &result))
      status = 0;
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return status;
}
