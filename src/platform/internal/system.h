// What the system provides to the form library beside windowing: the running program's file and
// command line, the code on the stack, the character set of names, and the items packed into the
// program. The system side linked in with the backend (posix/ with qt/, or win32/) provides these;
// only the layer's .cpp files see them, and the layer turns them into its public answers
// (program.h, stored_items.h, "Application Error").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The program file's path, where the system tells it.
std::optional<std::string> ProgramFilePath();
// The characters that end a folder's name in a path.
std::string_view PathSeparators();
// The program's name and its arguments, as it was started.
std::vector<std::string> ProgramCommandLine();

// The calling thread's return addresses, innermost first, as many as fit; how many there were.
int StackReturns(std::span<void*> returns);
// Whether `code` lies in the runtime's function that throws or rethrows an exception.
bool IsThrowCall(const void* code);
// The file name (without its folder) of the module `code` lies in, and code's offset into it.
struct CodePlace {
  std::string module;
  std::uintptr_t offset = 0;
};
std::optional<CodePlace> PlaceOfCode(const void* code);
// Readies the stack walk while memory is still to be had: its first use may load code.
void PrepareStackWalk();

// `name` with every character after the first in lower case, read in the character set of
// `locale` ("" for the one the environment names; a system with one character set for file
// names ignores it); a byte that is no character there is kept.
std::string LowerCaseAfterFirst(std::string_view name, const char* locale);

// The bytes of the packed item `name` where the program holds them, valid while it runs.
std::optional<std::span<const std::uint8_t>> FindStoredItem(std::string_view name);

}  // namespace os
