// What Windows says of the running program: its file, its command line, the code on its stack,
// and the case of its file names.
#include <cxxabi.h>

#include "platform/internal/system.h"
#include "platform/win32/win32_native.h"

namespace {

// The path of `module`'s file, nullptr for the program's; empty where the system cannot say.
std::wstring ModuleFilePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The start of the function that `code` lies in, from the image's unwind tables.
std::uintptr_t FunctionStart(const void* code) {
  DWORD64 image = 0;
  const RUNTIME_FUNCTION* function =
      RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(code), &image, nullptr);
  return function != nullptr ? static_cast<std::uintptr_t>(image + function->BeginAddress) : 0;
}

}  // namespace

std::optional<std::string> os::ProgramFilePath() {
  const std::wstring path = ModuleFilePath(nullptr);
  if (path.empty()) return std::nullopt;
  return Utf8(path);
}

std::string_view os::PathSeparators() { return "\\/"; }

// shell32 is loaded only here, where the program's file is not known otherwise, not at every
// start.
std::vector<std::string> os::ProgramCommandLine() {
  static auto* const split = SystemFunction<decltype(CommandLineToArgvW)>(
      LoadLibraryW(L"shell32.dll"), "CommandLineToArgvW");
  if (split == nullptr) return {};
  int count = 0;
  LPWSTR* words = split(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (words == nullptr) return result;
  for (int i = 0; i < count; ++i) result.push_back(Utf8(words[i]));
  LocalFree(words);
  return result;
}

bool os::IsThrowCall(const void* code) {
  const std::uintptr_t start = FunctionStart(code);
  return start != 0 && (start == reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_throw) ||
                        start == reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_rethrow));
}

int os::StackReturns(std::span<void*> returns) {
  return RtlCaptureStackBackTrace(0, static_cast<DWORD>(returns.size()), returns.data(), nullptr);
}

std::optional<os::CodePlace> os::PlaceOfCode(const void* code) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(code), &module))
    return std::nullopt;
  const std::wstring path = ModuleFilePath(module);
  return CodePlace{
      Utf8(path.substr(path.find_last_of(L"\\/") + 1)),
      reinterpret_cast<std::uintptr_t>(code) - reinterpret_cast<std::uintptr_t>(module)};
}

void os::PrepareStackWalk() {
  // The first walk maps what it needs while memory is still to be had.
  void* frame;
  RtlCaptureStackBackTrace(0, 1, &frame, nullptr);
}

// File names are UTF-16 here: the locale has no say.
std::string os::LowerCaseAfterFirst(std::string_view name, const char* /*locale*/) {
  std::wstring wide = Wide(name);
  if (wide.size() > 1) CharLowerBuffW(wide.data() + 1, static_cast<DWORD>(wide.size() - 1));
  return Utf8(wide);
}
