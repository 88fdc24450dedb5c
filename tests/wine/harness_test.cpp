// The Wine harness on a bare Win32 window: under Wine on openbox, with the build's prefix, a window
// opens with exactly the outer rectangle it asks for, the start-up request the launcher puts in
// STARTUPINFO reaches it, and closing it ends the program with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "start_up.h"
#include "support/x_window.h"
#include "wine_prefix.h"

namespace e2e {
namespace {

constexpr char kTitle[] = "Bare window";

// The window closed as a window manager's close button does, and the program's exit awaited.
void ExpectClosesWithZero(const XWindow& window, ChildProcess& program, const WinePrefix& prefix) {
  window.Close();
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(30));
  ASSERT_TRUE(status) << "still running 30 s after the close; " << window.Describe();
  EXPECT_EQ(status->code, 0) << prefix.Output();
}

TEST(WineHarnessTest, TheWindowHasTheOuterRectangleItAsksFor) {
  XSession session;
  WinePrefix prefix("bare-window");
  ChildProcess program = prefix.Launch(session, {BARE_WINDOW});
  const XWindow window = XWindow::Find(session, program.Pid(), kTitle);
  EXPECT_EQ(window.Outer(), (Rect{192, 114, 696, 480})) << window.Describe();
  ExpectClosesWithZero(window, program, prefix);
}

class WineStartUpTest : public ::testing::TestWithParam<StartUp> {};

TEST_P(WineStartUpTest, TheLaunchersRequestReachesTheWindow) {
  XSession session;
  WinePrefix prefix("start-up");
  ChildProcess launcher = prefix.Launch(
      session, {START_SHOWN, std::to_string(GetParam().show), WindowsPath(BARE_WINDOW)});
  const XWindow window = XWindow::FindByTitle(session, kTitle, !GetParam().iconic);

  ASSERT_TRUE(ReachesState(window, GetParam())) << window.Describe();
  if (GetParam().maximised) {
    EXPECT_EQ(window.Outer(), (Rect{0, 0, session.Size().width, session.Size().height}));
  }
  if (GetParam().iconic) {
    // Started without activation: the keyboard stays where it was.
    EXPECT_FALSE(IsActive(session, window));
  } else if (!GetParam().maximised) {
    EXPECT_EQ(window.Outer(), (Rect{192, 114, 696, 480}));
  }
  ExpectClosesWithZero(window, launcher, prefix);
}

INSTANTIATE_TEST_SUITE_P(, WineStartUpTest,
                         ::testing::Values(StartUp{"Normal", 1 /* SW_SHOWNORMAL */, false, false},
                                           StartUp{"Maximised", 3 /* SW_SHOWMAXIMIZED */, true,
                                                   false},
                                           StartUp{"MinimisedWithoutActivation",
                                                   7 /* SW_SHOWMINNOACTIVE */, false, true}),
                         StartUpName);

}  // namespace
}  // namespace e2e
