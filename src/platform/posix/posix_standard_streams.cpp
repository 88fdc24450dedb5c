#include "platform/posix/posix_standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
  for (int stream = 1; stream <= 2; ++stream) {
    // A full pipe makes each write wait for a reader, who may never come. An opening of the same
    // pipe of the program's own, not shared with whoever started it, can fail such a write at
    // once instead; the line is lost, the start is not. No reader at all fails the opening: the
    // writes fail as they are.
    struct stat file {};
    if (fstat(stream, &file) != 0 || !S_ISFIFO(file.st_mode)) continue;
    const std::string name = "/proc/self/fd/" + std::to_string(stream);
    const int own = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) continue;
    dup2(own, stream);
    close(own);
  }
  // A pipe on standard error whose reader has gone would end the program at its next warning,
  // as would standard error a file grown to `ulimit -f`; ignored, the write fails and the
  // program goes on.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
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
