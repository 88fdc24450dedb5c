#include "platform/application_error.h"


#include <QMessageBox>
#include <QString>

#include <cstdlib>
#include <exception>

#include "platform/application.h"
#include "platform/exception.h"
#include "platform/object.h"
#include "platform/program.h"

namespace {

// Paths relative to the source tree, as a developer would look them up.
std::string_view SourceFileName(std::string_view path) {
  constexpr std::string_view kSourceDir = SMOOTHING_SOURCE_DIR "/";
  if (path.starts_with(kSourceDir)) path.remove_prefix(kSourceDir.size());
  return path;
}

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

std::string CurrentExceptionText() {
  const std::exception_ptr current = std::current_exception();
  const std::string module = ProgramFileName();
  if (!current) return "Abnormal program termination.";
  const std::string className = CurrentExceptionClassName().value_or("of unknown class");
  try {
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    return ApplicationErrorText(className, module, &e.Where(), e.Message());
  } catch (const std::exception& e) {
    return ApplicationErrorText(className, module, nullptr, e.what());
  } catch (...) {
    return ApplicationErrorText(className, module, nullptr, "");
  }
}

[[noreturn]] void ShowApplicationError() {
  try {
    const std::string text = CurrentExceptionText();
    if (Application != nullptr) {
      Application->Initialize();
      QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                      QString::fromStdString(text), QMessageBox::Ok);
      box.setTextFormat(Qt::PlainText);
      box.setWindowModality(Qt::ApplicationModal);
      box.exec();
    }
  } catch (...) {
    // Nothing more can be shown; the exit code still tells.
  }
  // Nothing is taken down: the state that failed is not to be trusted with it.
  std::_Exit(1);
}

}  // namespace

std::string ApplicationErrorText(std::string_view className, std::string_view module,
                                 const std::source_location* where, std::string_view message) {
  std::string text = "Exception " + std::string(className) + " in module " + std::string(module);
  if (where != nullptr) {
    text += " at " + std::string(SourceFileName(where->file_name())) + ":" +
            std::to_string(where->line()) + " (" + ShortFunctionName(where->function_name()) + ").";
  } else {
    text += " at an unknown place.";
  }
  if (!message.empty()) text += "\n\n" + MessageWithFullStop(std::string(message));
  return text;
}

void InstallApplicationErrorHandler() { std::set_terminate(ShowApplicationError); }
