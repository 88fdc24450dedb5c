/*
 * Takes the program's path and command line from the `os` functions; only when no path comes back
 * does the first word of the command line stand in.
 */
#include "platform/program.h"

#include "platform/internal/system.h"

std::string ProgramFilePath() {
  if (std::optional<std::string> path = os::ProgramFilePath()) return std::move(*path);
  const std::vector<std::string> commandLine = ProgramCommandLine();
  return commandLine.empty() ? std::string() : commandLine.front();
}

std::string ProgramFileName() {
  const std::string path = ProgramFilePath();
  // Without a separator npos + 1 wraps to 0, keeping the whole path.
  return path.substr(path.find_last_of(os::PathSeparators()) + 1);
}

std::vector<std::string> ProgramCommandLine() { return os::ProgramCommandLine(); }
