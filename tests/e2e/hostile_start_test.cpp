// Starts in surroundings that work against the program: standard streams closed or a pipe
// nobody reads, a session bus that accepts and never answers, a tight stack, a screen too large
// for the limit on address space, warnings made fatal. Each ends in a working window or one line
// saying why there is none, never a hang, a black window or a silent death.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "smoothing/colour.h"
#include "support/child_process.h"
#include "support/screen.h"
#include "support/session_test.h"
#include "support/x_window.h"

namespace e2e {
namespace {

// Whether the window shows the teal of the result picture anywhere in its client area: a window
// that cannot paint stays black.
bool ShowsTheResultPicture(const XSession& session, const XWindow& window) {
  return PollUntil([&] {
    const Rect client = window.Client();
    const smoothing::Raster screen = Screenshot(session);
    for (int y = client.y; y < client.y + client.height; y += 4)
      for (int x = client.x; x < client.x + client.width; x += 4)
        if (screen.Pixel(x, y) == smoothing::Rgb(0, 128, 128)) return true;
    return false;
  });
}

// The whole life of a start that should work: the window paints, and closing it ends the
// program with code 0.
void ExpectAWorkingWindow(const XSession& session, ChildProcess& program) {
  const XWindow window = XWindow::Find(session, program.Pid(), "Form1");
  EXPECT_TRUE(ShowsTheResultPicture(session, window)) << "the window stays unpainted";
  const ExitStatus status = CloseWithAltF4(window, program);
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);
}

struct StreamsCase {
  const char* name;
  std::string redirections;  // for the shell that starts the program
  bool broken_pipe = false;  // descriptor 3 is a pipe whose reading end is closed
};

void PrintTo(const StreamsCase& row, std::ostream* out) { *out << row.name; }

class StandardStreams : public SessionTest, public ::testing::WithParamInterface<StreamsCase> {};

// Without XDG_RUNTIME_DIR Qt warns on standard error while it starts. With that closed the X
// connection took its number and the warning went down it; a pipe without a reader ended the
// program at the warning with SIGPIPE.
TEST_P(StandardStreams, NeitherHangNorEndTheProgram) {
  const XSession& session = session_.emplace();
  int pipe_ends[2] = {-1, -1};
  if (GetParam().broken_pipe) {
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    close(pipe_ends[0]);
  }
  ChildProcess program(
      {"sh", "-c", "exec \"$0\" " + GetParam().redirections, PROGRAM_FILE},
      SpawnOptions{ChangedEnvironment(session.Environment(), {}, {"XDG_RUNTIME_DIR"}), "",
                   pipe_ends[1]});
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  ExpectAWorkingWindow(session, program);
}

INSTANTIATE_TEST_SUITE_P(Table, StandardStreams,
                         ::testing::Values(StreamsCase{"ErrorClosed", "2>&-"},
                                           StreamsCase{"ErrorABrokenPipe", "2>&3 3>&-", true}),
                         [](const auto& info) { return std::string(info.param.name); });

using HostileStart = SessionTest;

// A session bus that takes connections and never says a word: Qt's accessibility bridge waits
// for it without end, so the program leaves it out and says so.
TEST_F(HostileStart, ASilentSessionBusIsLeftOutWithOneLine) {
  const XSession& session = session_.emplace();
  const TemporaryFolder folder("silent-bus");
  const std::string socket_path = folder.Path() / "bus";
  const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(bus, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(bus, 16), 0);

  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program(
      {PROGRAM_FILE},
      SpawnOptions{ChangedEnvironment(session.Environment(),
                                      {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket_path}),
                   output, -1});
  ExpectAWorkingWindow(session, program);
  close(bus);
  const std::string said = FileText(output);
  EXPECT_NE(said.find("smoothing: the session bus at " + socket_path +
                      " did not answer within 2 s; going on without it, so screen readers "
                      "cannot see the window\n"),
            std::string::npos)
      << said;
}

// `ulimit -s 64` where the hard limit allows more: fontconfig overflowed the main thread's stack
// at the first paint.
TEST_F(HostileStart, ASmallStackBelowALargerHardLimitStillPaints) {
  const XSession& session = session_.emplace();
  ChildProcess program = session.Launch({"prlimit", "--stack=65536:unlimited", "--", PROGRAM_FILE});
  ExpectAWorkingWindow(session, program);
}

// Maximised on a screen of 3840 x 2160, the window's image did not fit at the floor of 131072 kB:
// a black window that closed with code 0. Now the start asks for as much as that screen needs.
TEST_F(HostileStart, ALargeScreenBeyondTheLimitIsRefusedWithAMessage) {
  const XSession& session = session_.emplace(ScreenSize{3840, 2160});
  const TemporaryFolder folder("large-screen");
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program(
      {"prlimit", "--as=" + std::to_string(131072 << 10), "--", PROGRAM_FILE, "-maximized"},
      SpawnOptions{session.Environment(), output, -1});
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20));
  const std::string said = FileText(output);
  ASSERT_TRUE(status) << "still running; it said:\n" << said;
  EXPECT_EQ(status->signal, 0) << said;
  EXPECT_EQ(status->code, 1) << said;
  EXPECT_NE(said.find("smoothing: the limit on address space (ulimit -v) is 131072 kB; a window "
                      "filling the 3840 x 2160 screen needs 134800 kB\n"),
            std::string::npos)
      << said;
}

TEST_F(HostileStart, ALargeScreenAtTheLimitItAsksForPaintsMaximised) {
  const XSession& session = session_.emplace(ScreenSize{3840, 2160});
  ChildProcess program = session.Launch(
      {"prlimit", "--as=" + std::to_string(134800 << 10), "--", PROGRAM_FILE, "-maximized"});
  ExpectAWorkingWindow(session, program);
}

// QT_FATAL_WARNINGS aborts at the first warning, which Qt gives while its platform starts, when
// the program holds what Qt says back: the abort came with nothing on standard error.
// Qt 6.4 warns of the unset XDG_RUNTIME_DIR as its platform starts, Qt 6.8 of the locale that is
// not UTF-8 (and of no runtime folder there): either is the first warning, and so fatal.
TEST(FatalWarnings, TheWarningIsShownBeforeQtAborts) {
  const TemporaryFolder folder("fatal-warnings");
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program(
      {PROGRAM_FILE},
      SpawnOptions{EnvironmentWith({"QT_QPA_PLATFORM=offscreen", "QT_FATAL_WARNINGS=1", "LC_ALL=C"},
                                   {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "LANG"}),
                   output, -1});
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20));
  const std::string said = FileText(output);
  ASSERT_TRUE(status) << "still running; it said:\n" << said;
  EXPECT_EQ(status->signal, SIGABRT) << said;
  EXPECT_TRUE(said.find("XDG_RUNTIME_DIR not set") != std::string::npos ||
              said.find("Qt depends on a UTF-8 locale") != std::string::npos)
      << said;
}

}  // namespace
}  // namespace e2e
