#include "platform/program.h"

#include <fcntl.h>
#include <unistd.h>

std::string ProgramFilePath() {
  // readlink itself: std::filesystem would page in some 200 KB of the C++ library at start.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) break;
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
  const std::vector<std::string> commandLine = ProgramCommandLine();
  return commandLine.empty() ? std::string() : commandLine.front();
}

std::string ProgramFileName() {
  const std::string path = ProgramFilePath();
  return path.substr(path.rfind('/') + 1);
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
