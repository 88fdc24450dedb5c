// start_shown <nCmdShow> <program> [argument]...: starts a program with that nCmdShow in its
// STARTUPINFO, as a shortcut set to "Minimised" or another program's CreateProcess does (`wine
// start /min` cannot: it passes SW_SHOWMINIMIZED, never SW_SHOWMINNOACTIVE), waits for it and
// exits with its exit code.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const wchar_t* argument) {
  std::wstring quoted = L"\"";
  int backslashes = 0;
  for (const wchar_t* c = argument; *c != L'\0'; ++c) {
    if (*c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(*c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += *c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fwprintf(stderr, L"usage: start_shown <nCmdShow> <program> [argument]...\n");
    return 125;
  }
  wchar_t* end = nullptr;
  const long show = std::wcstol(argv[1], &end, 10);
  if (*end != L'\0' || show < 0 || show > SW_MAX) {
    std::fwprintf(stderr, L"start_shown: '%ls' is no nCmdShow\n", argv[1]);
    return 125;
  }
  std::wstring command_line = Quoted(argv[2]);
  for (int i = 3; i < argc; ++i) command_line += L" " + Quoted(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[2], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fwprintf(stderr, L"start_shown: cannot start %ls (error %lu)\n", argv[2], GetLastError());
    return 126;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
