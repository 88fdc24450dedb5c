#include "platform/program.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string ProgramFilePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return path.string();
  const std::vector<std::string> commandLine = ProgramCommandLine();
  return commandLine.empty() ? std::string() : commandLine.front();
}

std::vector<std::string> ProgramCommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
