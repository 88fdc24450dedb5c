#include "platform/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

std::string ProgramFilePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return path.string();
  const std::vector<std::string> commandLine = ProgramCommandLine();
  return commandLine.empty() ? std::string() : commandLine.front();
}

std::string ProgramFileName() {
  return std::filesystem::path(ProgramFilePath()).filename().string();
}

std::vector<std::string> ProgramCommandLine() {
  // Read with the system's calls: a file stream's first use sets up the C++ locales, over half
  // a megabyte of the standard library that nothing else here touches.
  std::string text;
  if (const int file = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC); file >= 0) {
    char buffer[4096];
    ssize_t count;
    while ((count = read(file, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(count));
    close(file);
  }
  // Each word ends in a NUL.
  std::vector<std::string> words;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}
