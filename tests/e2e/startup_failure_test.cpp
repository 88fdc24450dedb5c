// Start-up failures: a fault in the stored description shows an error box instead of the
// window; no display, no usable platform, too tight a limit, or an error box nobody could see
// give one line on standard error. Each ends with exit code 1, never an abort or a wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "smoothing/colour.h"
#include "support/child_process.h"
#include "support/screen.h"
#include "support/session_test.h"
#include "support/x_window.h"

namespace e2e {
namespace {

using StartUpFailure = SessionTest;

// A display number with no server: neither its socket nor its lock file is there.
std::string FreeDisplay() {
  for (int number = 917;; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
        !std::filesystem::exists("/tmp/.X" + n + "-lock"))
      return ":" + n;
  }
}

struct BrokenProgram {
  const char* name;
  const char* file;
};

void PrintTo(const BrokenProgram& broken, std::ostream* out) { *out << broken.name; }

class BrokenDescription : public SessionTest, public testing::WithParamInterface<BrokenProgram> {};

TEST_P(BrokenDescription, ShowsApplicationErrorAndExitsWithCodeOne) {
  const XSession& session = session_.emplace();
  ChildProcess program = session.Launch({GetParam().file});
  const XWindow box = XWindow::Find(session, program.Pid(), "Application Error");
  EXPECT_TRUE(XWindow::Ids(session, program.Pid(), "Form1", true).empty());
  EXPECT_FALSE(program.WaitForExit(std::chrono::milliseconds(0)))
      << "ended before the box was closed";

  box.Activate();
  box.Key("Return");
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20));
  ASSERT_TRUE(status) << "still running after its error box was closed";
  EXPECT_EQ(status->signal, 0);
  EXPECT_EQ(status->code, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenDescription,
                         testing::Values(BrokenProgram{"UnknownClass", BROKEN_PROGRAM_FILE},
                                         // Stored at Left = 9999, beyond the 1280 x 1024 screen.
                                         BrokenProgram{"OffEveryScreen", OFF_SCREEN_PROGRAM_FILE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt cannot paint on 8 bits per pixel: the start says so instead of showing a black window.
TEST_F(StartUpFailure, AnEightBitScreenIsRefusedWithAMessage) {
  const XSession& session = session_.emplace(ScreenSize{640, 480, 8});
  const TemporaryFolder folder("start");
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program({PROGRAM_FILE}, SpawnOptions{session.Environment(), output, -1});
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20));
  const std::string said = FileText(output);
  ASSERT_TRUE(status) << "still running; it said:\n" << said;
  EXPECT_EQ(status->signal, 0);
  EXPECT_EQ(status->code, 1);
  EXPECT_NE(said.find("smoothing: the screen has 8 bits per pixel, too few to paint on"),
            std::string::npos)
      << said;
}

// The descriptors a child of this process starts with: those not closed on exec.
int InheritedDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ++count;
  }
  return count;
}

// At the lowest limits the start asks for, ten descriptors beyond those it inherits and 128 MB
// of address space, the window paints and closes as always: Qt's threads and descriptors fit.
TEST_F(StartUpFailure, AtTheLowestLimitsItWorks) {
  const XSession& session = session_.emplace();
  ChildProcess program =
      session.Launch({"prlimit", "--nofile=" + std::to_string(InheritedDescriptors() + 10),
                      "--as=" + std::to_string(128 << 20), "--", PROGRAM_FILE});
  const XWindow window = XWindow::Find(session, program.Pid(), "Form1");
  const Rect client = window.Client();
  // The teal result picture, where the opening view shows it.
  const bool painted = PollUntil([&] {
    return Screenshot(session).Pixel(client.x + 600, client.y + 100) == smoothing::Rgb(0, 128, 128);
  });
  EXPECT_TRUE(painted) << "the window stays unpainted";
  const ExitStatus status = CloseWithAltF4(window, program);
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);
}

struct StartCase {
  const char* name;
  const char* program;
  std::vector<std::string> prefix;  // run before the program, such as prlimit
  std::vector<std::string> set;     // environment entries; "{folder}" is a private folder
  std::vector<std::string> drop;
  std::string line;  // what standard error says; "{display}" is a display with no server
};

void PrintTo(const StartCase& row, std::ostream* out) { *out << row.name; }

class StartWithoutAWindow : public testing::TestWithParam<StartCase> {};

TEST_P(StartWithoutAWindow, SaysWhatIsWrongAndExitsWithCodeOne) {
  const StartCase& start = GetParam();
  const TemporaryFolder folder("start");
  const std::string display = FreeDisplay();
  const auto filled = [&](std::string text) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{folder}", folder.Path()}, {"{display}", display}})
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), value);
    return text;
  };
  std::vector<std::string> set;
  for (const std::string& entry : start.set) set.push_back(filled(entry));
  // Nothing of the machine's own session may reach the program.
  std::vector<std::string> drop = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                   "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"};
  drop.insert(drop.end(), start.drop.begin(), start.drop.end());
  std::vector<std::string> argv = start.prefix;
  argv.push_back(start.program);
  const std::filesystem::path output = folder.Path() / "output";
  ChildProcess program(argv, SpawnOptions{EnvironmentWith(set, drop), output, -1});
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(20));
  const std::string said = FileText(output);
  ASSERT_TRUE(status) << "still running; it said:\n" << said;
  EXPECT_EQ(status->signal, 0) << said;
  EXPECT_EQ(status->code, 1) << said;
  EXPECT_NE(said.find(filled(start.line)), std::string::npos) << said;
  EXPECT_EQ(said.find("Reinstalling"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartWithoutAWindow,
    testing::Values(
        StartCase{"NoDisplay",
                  PROGRAM_FILE,
                  {},
                  {},
                  {},
                  "smoothing: cannot open a display: DISPLAY is not set (is an X server or "
                  "Wayland compositor running?)\n"},
        StartCase{"DisplayWithoutServer",
                  PROGRAM_FILE,
                  {},
                  {"DISPLAY={display}"},
                  {},
                  "smoothing: cannot open display '{display}' (is an X server or Wayland "
                  "compositor running?)\n"},
        StartCase{"WaylandWithoutCompositor",
                  PROGRAM_FILE,
                  {},
                  {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-smoothing",
                   "XDG_RUNTIME_DIR={folder}"},
                  {},
                  "smoothing: cannot connect to the Wayland compositor 'wayland-smoothing' (is a "
                  "Wayland compositor running?)\n"},
        StartCase{"UnknownPlatform",
                  PROGRAM_FILE,
                  {},
                  {"QT_QPA_PLATFORM=smoothing"},
                  {},
                  "smoothing: unknown platform 'smoothing' (QT_QPA_PLATFORM can name "},
        // It loads, then says only that it shows Vulkan surfaces, and waits.
        StartCase{"PlatformThatShowsNoWidget",
                  PROGRAM_FILE,
                  {},
                  {"QT_QPA_PLATFORM=vkkhrdisplay"},
                  {},
                  "smoothing: the platform 'vkkhrdisplay' cannot show the window (QT_QPA_PLATFORM "
                  "can name xcb or wayland instead)\n"},
        // Offscreen nobody can press the box's OK.
        StartCase{"ApplicationErrorOffscreen",
                  BROKEN_PROGRAM_FILE,
                  {},
                  {"QT_QPA_PLATFORM=offscreen"},
                  {},
                  "Application Error: Exception EReadError in module smoothing_broken at 0x"},
        StartCase{
            "OffEveryScreenOffscreen",
            OFF_SCREEN_PROGRAM_FILE,
            {},
            {"QT_QPA_PLATFORM=offscreen"},
            {},
            "TForm1: Form1, 696 x 480 at (9999, 114), would open wholly outside the screen, "},
        StartCase{"TooFewFiles",
                  PROGRAM_FILE,
                  {"prlimit", "--nofile=6", "--"},
                  {"QT_QPA_PLATFORM=offscreen"},
                  {},
                  "smoothing: the limit on open files (ulimit -n) is 6, with "},
        // `ulimit -s 64`, the hard limit with it: fontconfig overflowed the main thread's stack.
        StartCase{"TooSmallAStack",
                  PROGRAM_FILE,
                  {"prlimit", "--stack=65536", "--"},
                  {"QT_QPA_PLATFORM=offscreen"},
                  {},
                  "smoothing: the limit on stack size (ulimit -s) is 64 kB; it needs 512 kB\n"},
        StartCase{"TooLittleAddressSpace",
                  PROGRAM_FILE,
                  {"prlimit", "--as=104857600", "--"},
                  {"QT_QPA_PLATFORM=offscreen"},
                  {},
                  "smoothing: the limit on address space (ulimit -v) is 102400 kB; it needs "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
