// Starts in surroundings that work against the program: standard streams closed, a pipe nobody
// reads or a file at its size limit, a session bus that stalls or talks nonsense, a tight stack,
// a screen too large for the limit on address space, no fonts, warnings made fatal. Each ends in a working window or one line
// saying why there is none, never a hang, a black window or a silent death.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "smoothing/colour.h"
#include "support/child_process.h"
#include "support/screen.h"
#include "support/session_test.h"
#include "support/stand_in_bus.h"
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

enum class Descriptor3 {
  kNone,
  kBrokenPipe,  // a pipe whose reading end is closed
  kFullPipe,    // a pipe filled to the brim, its reading end open and never read
};

struct StreamsCase {
  const char* name;
  std::string shell;  // runs the program as "$0"; "{folder}" is a private folder
  Descriptor3 descriptor3 = Descriptor3::kNone;
};

void PrintTo(const StreamsCase& row, std::ostream* out) { *out << row.name; }

class StandardStreams : public SessionTest, public ::testing::WithParamInterface<StreamsCase> {};

// Without XDG_RUNTIME_DIR Qt warns on standard error while it starts. With that closed the X
// connection took its number and the warning went down it; a pipe without a reader ended the
// program at the warning with SIGPIPE, a full one kept it waiting in write for ever, and a file
// at `ulimit -f` ended it with SIGXFSZ.
TEST_P(StandardStreams, NeitherHangNorEndTheProgram) {
  const XSession& session = session_.emplace();
  const TemporaryFolder folder("streams");
  int pipe_ends[2] = {-1, -1};
  if (GetParam().descriptor3 != Descriptor3::kNone) {
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  }
  if (GetParam().descriptor3 == Descriptor3::kBrokenPipe) close(pipe_ends[0]);
  if (GetParam().descriptor3 == Descriptor3::kFullPipe) {
    const int flags = fcntl(pipe_ends[1], F_GETFL);
    fcntl(pipe_ends[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(pipe_ends[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);
    // The program gets the pipe as a shell would give it: writes to it wait.
    fcntl(pipe_ends[1], F_SETFL, flags);
  }
  std::string shell = GetParam().shell;
  for (auto at = shell.find("{folder}"); at != std::string::npos; at = shell.find("{folder}"))
    shell.replace(at, 8, folder.Path().string());
  ChildProcess program(
      {"sh", "-c", shell, PROGRAM_FILE},
      SpawnOptions{ChangedEnvironment(session.Environment(), {}, {"XDG_RUNTIME_DIR"}), "",
                   pipe_ends[1]});
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  ExpectAWorkingWindow(session, program);
  if (pipe_ends[0] >= 0 && GetParam().descriptor3 == Descriptor3::kFullPipe) close(pipe_ends[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardStreams,
    ::testing::Values(
        StreamsCase{"ErrorClosed", "exec \"$0\" 2>&-"},
        StreamsCase{"ErrorABrokenPipe", "exec \"$0\" 2>&3 3>&-", Descriptor3::kBrokenPipe},
        StreamsCase{"ErrorAFullPipe", "exec \"$0\" 2>&3 3>&-", Descriptor3::kFullPipe},
        StreamsCase{"OutputAndErrorAFullPipe", "exec \"$0\" >&3 2>&3 3>&-", Descriptor3::kFullPipe},
        StreamsCase{"ErrorAFileAtItsSizeLimit", "ulimit -f 0; exec \"$0\" 2>{folder}/output"}),
    [](const auto& info) { return std::string(info.param.name); });

using HostileStart = SessionTest;

enum class BusNamed { kByItsAddress, kAsTheRuntimeFolders };

struct BusCase {
  const char* name;
  BusTransport transport;
  BusBehaviour behaviour;
  BusNamed named;
  std::string what;  // the line's words after the bus's name
};

void PrintTo(const BusCase& row, std::ostream* out) { *out << row.name; }

class MisbehavingSessionBus : public SessionTest, public ::testing::WithParamInterface<BusCase> {};

// Qt's accessibility bridge talks to the session bus on the main thread before any window shows,
// and waits on a bus that stalls at any step, for ever or for 25 s. The start leaves such a bus
// out within 2 s and says so.
TEST_P(MisbehavingSessionBus, IsLeftOutWithOneLine) {
  const BusCase& row = GetParam();
  const XSession& session = session_.emplace();
  const TemporaryFolder folder("session-bus");
  const StandInBus bus(row.transport, row.behaviour, folder.Path());
  const std::vector<std::string> set =
      row.named == BusNamed::kByItsAddress
          ? std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + bus.Address()}
          : std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=unix:runtime=yes",
                                     "XDG_RUNTIME_DIR=" + folder.Path().string()};
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program({PROGRAM_FILE},
                       SpawnOptions{ChangedEnvironment(session.Environment(), set), output, -1});
  ExpectAWorkingWindow(session, program);
  const std::string said = FileText(output);
  EXPECT_NE(said.find("smoothing: the session bus at " + bus.Shown() + " " + row.what +
                      "; going on without it, so screen readers cannot see the window\n"),
            std::string::npos)
      << said;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MisbehavingSessionBus,
    ::testing::Values(BusCase{"SilentPath", BusTransport::kPath, BusBehaviour::kSilent,
                              BusNamed::kByItsAddress, "did not answer within 2 s"},
                      BusCase{"SilentTcp", BusTransport::kTcp, BusBehaviour::kSilent,
                              BusNamed::kByItsAddress, "did not answer within 2 s"},
                      BusCase{"NonsenseOnAPath", BusTransport::kPath, BusBehaviour::kNonsense,
                              BusNamed::kByItsAddress, "answered with bytes that are not D-Bus"},
                      BusCase{"NonsenseAbstract", BusTransport::kAbstract, BusBehaviour::kNonsense,
                              BusNamed::kByItsAddress, "answered with bytes that are not D-Bus"},
                      BusCase{"SilentAfterAuthenticationTcp", BusTransport::kTcp,
                              BusBehaviour::kSilentAfterAuth, BusNamed::kByItsAddress,
                              "did not answer within 2 s"},
                      BusCase{"SilentAfterAuthenticationInTheRuntimeFolder", BusTransport::kPath,
                              BusBehaviour::kSilentAfterAuth, BusNamed::kAsTheRuntimeFolders,
                              "did not answer within 2 s"},
                      BusCase{"TrickleAbstract", BusTransport::kAbstract, BusBehaviour::kTrickle,
                              BusNamed::kByItsAddress, "did not answer within 2 s"},
                      BusCase{"ClosesTcp", BusTransport::kTcp, BusBehaviour::kCloses,
                              BusNamed::kByItsAddress, "closed the connection before it answered"}),
    [](const auto& info) { return std::string(info.param.name); });

using HostileStart = SessionTest;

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

struct LargeScreenCase {
  const char* name;
  ScreenSize screen;
  std::uint64_t limit_kb;
};

void PrintTo(const LargeScreenCase& row, std::ostream* out) { *out << row.name; }

class LargeScreen : public SessionTest, public ::testing::WithParamInterface<LargeScreenCase> {};

// At the limit the start asks for and above it, the maximised window paints. Above it, each of
// Qt's threads took an arena of 64 MB of its own as long as they fitted, and the window's image
// then found no room: a black window, at 240000 kB on 3840 x 2160 every time.
TEST_P(LargeScreen, PaintsMaximisedAtOrAboveTheLimitItAsksFor) {
  const XSession& session = session_.emplace(GetParam().screen);
  ChildProcess program =
      session.Launch({"prlimit", "--as=" + std::to_string(GetParam().limit_kb << 10), "--",
                      PROGRAM_FILE, "-maximized"});
  ExpectAWorkingWindow(session, program);
}

INSTANTIATE_TEST_SUITE_P(Table, LargeScreen,
                         ::testing::Values(LargeScreenCase{"FourKAtItsNeed", {3840, 2160}, 134800},
                                           LargeScreenCase{"FourKAbove", {3840, 2160}, 240000},
                                           LargeScreenCase{"EightKAtItsNeed", {7680, 4320}, 232000},
                                           LargeScreenCase{"EightKAbove", {7680, 4320}, 300000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A user's own MALLOC_ARENA_MAX is kept, and with many arenas the window's image still finds no
// room: the start says so and ends instead of showing a black window.
TEST_F(HostileStart, AWindowImageThatCannotBeMappedEndsTheStartWithAMessage) {
  const XSession& session = session_.emplace(ScreenSize{3840, 2160});
  const TemporaryFolder folder("window-image");
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program(
      {"prlimit", "--as=" + std::to_string(240000 << 10), "--", PROGRAM_FILE, "-maximized"},
      SpawnOptions{ChangedEnvironment(session.Environment(), {"MALLOC_ARENA_MAX=8"}), output, -1});
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20));
  const std::string said = FileText(output);
  ASSERT_TRUE(status) << "still running; it said:\n" << said;
  EXPECT_EQ(status->signal, 0) << said;
  EXPECT_EQ(status->code, 1) << said;
  EXPECT_NE(said.find(" bytes of the window's image (Cannot allocate memory); is the limit on "
                      "address space (ulimit -v) too low?\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("smoothing: cannot map the "), std::string::npos) << said;
}

// With no font at all every caption was a row of boxes and nothing was said; the window still
// works.
TEST_F(HostileStart, NoUsableFontIsToldAndTheWindowWorks) {
  const XSession& session = session_.emplace();
  const TemporaryFolder folder("no-fonts");
  const std::filesystem::path config = folder.Path() / "fonts.conf";
  {
    std::ofstream file(config);
    file << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << (folder.Path() / "cache").string()
         << "</cachedir></fontconfig>\n";
  }
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program({PROGRAM_FILE},
                       SpawnOptions{ChangedEnvironment(session.Environment(),
                                                       {"FONTCONFIG_FILE=" + config.string()}),
                                    output, -1});
  ExpectAWorkingWindow(session, program);
  const std::string said = FileText(output);
  EXPECT_NE(said.find("smoothing: no usable font was found (none has letters in it), so the "
                      "window's text shows as boxes;"),
            std::string::npos)
      << said;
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
