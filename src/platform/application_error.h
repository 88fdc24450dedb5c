// What the program shows when an exception leaves the entry: a message box titled
// "Application Error" naming the exception's class, the module and the address where it was
// raised, followed by the message; the program then ends with exit code 1 without taking anything
// down. Where nobody could see the box (a platform that draws only into memory) the text goes to
// standard error instead, after "Application Error: ", and the program ends at once.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

// "Exception EReadError in module smoothing at 0x1d2f4 (src/platform/reader.cpp:120,
// ReadProperty).\n\n" then the message with its full stop. `address` is an offset into `module`,
// as addr2line takes it; `where` is what the exception recorded. Either may be missing.
std::string ApplicationErrorText(std::string_view className, std::string_view module,
                                 std::optional<std::uintptr_t> address,
                                 const std::source_location* where, std::string_view message);

// For a program that watches its own windows where nobody else sees them, as a test does on the
// offscreen platform: the box is shown there too.
void WatchApplicationErrorBoxEverywhere();

// Makes the above the program's std::terminate handler.
void InstallApplicationErrorHandler();
