#include "platform/posix/posix_standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/program.h"

void GuardStandardStreams() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (fcntl(stream, F_GETFD) != -1) continue;
    // The lowest free number, which is this one while those below it are open.
    const int opened = open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
  // A pipe on standard error whose reader has gone would end the program at its next warning;
  // ignored, the write fails and the program goes on.
  signal(SIGPIPE, SIG_IGN);
}

void FailToRun(std::string_view problem) {
  Tell(problem);
  std::_Exit(1);
}

void Tell(std::string_view problem) {
  std::string name = "smoothing";
  try {
    if (std::string file = ProgramFileName(); !file.empty()) name = std::move(file);
  } catch (...) {
    // Short of memory: the line still says what is wrong.
  }
  std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(problem.size()),
               problem.data());
  std::fflush(stderr);
}
