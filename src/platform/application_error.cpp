#include "platform/application_error.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "platform/application.h"
#include "platform/exception.h"
#include "platform/internal/backend.h"
#include "platform/internal/system.h"
#include "platform/object.h"
#include "platform/program.h"

namespace {

bool boxWatchedEverywhere = false;

// "void {anonymous}::Parser::Fail(int, std::string_view) const" -> "Parser::Fail".
std::string ShortFunctionName(std::string_view signature) {
  std::string_view name = signature.substr(0, signature.find('('));
  if (const auto space = name.rfind(' '); space != std::string_view::npos)
    name.remove_prefix(space + 1);
  std::string result(name);
  constexpr std::string_view kAnonymous = "{anonymous}::";
  for (auto at = result.find(kAnonymous); at != std::string::npos; at = result.find(kAnonymous))
    result.erase(at, kAnonymous.size());
  return result;
}

// An exception that nobody catches reaches std::terminate before the stack is unwound, so the
// code that called the runtime's throw is still on it, just below that call. A noexcept function
// that stopped one has unwound the stack up to itself: no place is known then.
std::optional<os::CodePlace> ThrowSiteOnStack() {
  void* returns[64];
  const int count = os::StackReturns(returns);
  // A return address points past its call, which may be the last instruction of the function.
  const auto code = [&](int frame) { return static_cast<const char*>(returns[frame]) - 1; };
  int frame = 0;
  while (frame < count && !os::IsThrowCall(code(frame))) ++frame;
  while (frame < count && os::IsThrowCall(code(frame))) ++frame;
  if (frame >= count) return std::nullopt;
  return os::PlaceOfCode(code(frame));
}

std::string CurrentExceptionText() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "Abnormal program termination.";
  const std::optional<os::CodePlace> site = ThrowSiteOnStack();
  const std::string module = site ? site->module : ProgramFileName();
  const std::optional<std::uintptr_t> address =
      site ? std::optional<std::uintptr_t>(site->offset) : std::nullopt;
  const std::string className = CurrentExceptionClassName().value_or("of unknown class");
  try {
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    return ApplicationErrorText(className, module, address, &e.Where(), e.Message());
  } catch (const std::exception& e) {
    return ApplicationErrorText(className, module, address, nullptr, e.what());
  } catch (...) {
    return ApplicationErrorText(className, module, address, nullptr, "");
  }
}

[[noreturn]] void ShowApplicationError() {
  try {
    const std::string text = CurrentExceptionText();
    // A form whose creation failed is no form; its construction never unwound to say so.
    FormCreation::EmptyReferencesOfUnfinished();
    const auto toStandardError = [&] {
      std::fprintf(stderr, "Application Error: %s\n", text.c_str());
      std::fflush(stderr);
    };
    if (Application != nullptr) {
      // Should there be no display to show the box on, this is all that is said of the failure.
      if (!backend::Initialized()) toStandardError();
      Application->Initialize();
      if (!backend::WindowsCanBeSeen() && !boxWatchedEverywhere) {
        toStandardError();
        std::_Exit(1);
      }
      backend::ShowApplicationError(text);
    }
  } catch (...) {
    // Nothing more can be shown; the exit code still tells.
  }
  // Nothing is taken down: the state that failed is not to be trusted with it.
  std::_Exit(1);
}

}  // namespace

std::string ApplicationErrorText(std::string_view className, std::string_view module,
                                 std::optional<std::uintptr_t> address,
                                 const std::source_location* where, std::string_view message) {
  std::string text = "Exception " + std::string(className) + " in module " + std::string(module);
  if (address) {
    char hex[2 + 2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(hex, sizeof hex, "0x%" PRIxPTR, *address);
    text += " at " + std::string(hex);
  } else {
    text += " at an unknown place";
  }
  if (where != nullptr) {
    // The file relative to the source tree, as the build's prefix map names it.
    text += " (" + std::string(where->file_name()) + ":" + std::to_string(where->line()) + ", " +
            ShortFunctionName(where->function_name()) + ")";
  }
  text += ".";
  if (!message.empty()) text += "\n\n" + MessageWithFullStop(std::string(message));
  return text;
}

void WatchApplicationErrorBoxEverywhere() { boxWatchedEverywhere = true; }

void InstallApplicationErrorHandler() {
  os::PrepareStackWalk();
  std::set_terminate(ShowApplicationError);
}
