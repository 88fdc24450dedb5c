// What the program shows when an exception leaves the entry: a message box titled
// "Application Error" naming the exception's class, the module and where it was raised, followed by
// the message; the program then ends with exit code 1 without taking anything down.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

// "Exception EReadError in module smoothing at src/platform/reader.cpp:120 (ReadProperty).\n\n"
// then the message with its full stop. `where` is null when the exception did not record it.
std::string ApplicationErrorText(std::string_view className, std::string_view module,
                                 const std::source_location* where, std::string_view message);

// Makes the above the program's std::terminate handler.
void InstallApplicationErrorHandler();
