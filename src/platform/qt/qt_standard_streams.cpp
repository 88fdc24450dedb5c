#include "platform/qt/qt_standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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
