// hold_file <file>: holds the file open with no sharing but reading, as a virus scanner or a backup
// might, so that it can be neither replaced nor deleted; then shows a window titled "held" and
// waits to be ended. Not a window of the program's class, so no installer asks it to close.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HWND window = CreateWindowExW(0, L"STATIC", L"held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  MSG message;
  while (window != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  CloseHandle(file);
  return 0;
}
