// What Windows says of the running program: its file, its command line, and where an exception
// was thrown.
#include <cxxabi.h>

#include <iterator>
#include <optional>

#include "platform/program.h"
#include "platform/win32/win32_native.h"

std::string ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) break;
    if (length < path.size()) {
      path.resize(length);
      return Utf8(path);
    }
    path.resize(path.size() * 2);
  }
  const std::vector<std::string> commandLine = ProgramCommandLine();
  return commandLine.empty() ? std::string() : commandLine.front();
}

std::string ProgramFileName() {
  const std::string path = ProgramFilePath();
  return path.substr(path.find_last_of("\\/") + 1);
}

std::vector<std::string> ProgramCommandLine() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (words == nullptr) return result;
  for (int i = 0; i < count; ++i) result.push_back(Utf8(words[i]));
  LocalFree(words);
  return result;
}

namespace {

// The start of the function that `code` lies in, from the image's unwind tables.
std::uintptr_t FunctionStart(const void* code) {
  DWORD64 image = 0;
  const RUNTIME_FUNCTION* function =
      RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(code), &image, nullptr);
  return function != nullptr ? static_cast<std::uintptr_t>(image + function->BeginAddress) : 0;
}

bool IsThrowCall(const void* code) {
  const std::uintptr_t start = FunctionStart(code);
  return start != 0 && (start == reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_throw) ||
                        start == reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_rethrow));
}

}  // namespace

// An exception that nobody catches reaches std::terminate from inside __cxa_throw, whose caller,
// the code that threw, is still on the stack just below it: the unwinder gives the throw back
// when no frame handles it.
std::optional<backend::ThrowSite> backend::ThrowSiteOnStack() {
  void* returns[64];
  const int count =
      RtlCaptureStackBackTrace(0, static_cast<DWORD>(std::size(returns)), returns, nullptr);
  // A return address points past its call, which may be the last instruction of the function.
  const auto code = [&](int frame) { return static_cast<const char*>(returns[frame]) - 1; };
  int frame = 0;
  while (frame < count && !IsThrowCall(code(frame))) ++frame;
  while (frame < count && IsThrowCall(code(frame))) ++frame;
  if (frame >= count) return std::nullopt;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(code(frame)), &module))
    return std::nullopt;
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
  const std::string name = Utf8(path.substr(path.find_last_of(L"\\/") + 1));
  return ThrowSite{name, reinterpret_cast<std::uintptr_t>(code(frame)) -
                             reinterpret_cast<std::uintptr_t>(module)};
}

void backend::PrepareThrowSites() {
  // The first walk maps what it needs while memory is still to be had.
  void* frame;
  RtlCaptureStackBackTrace(0, 1, &frame, nullptr);
}
