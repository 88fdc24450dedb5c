// Start-up with a fault in the stored description: an error box instead of the window, then
// exit code 1.
#include <gtest/gtest.h>

#include <optional>

#include "child_process.h"
#include "session_test.h"
#include "x_window.h"

namespace e2e {
namespace {

using StartUpFailure = SessionTest;

TEST_F(StartUpFailure, ABrokenDescriptionShowsApplicationErrorAndExitsWithCodeOne) {
  const XSession& session = session_.emplace();
  ChildProcess program = session.Launch({BROKEN_PROGRAM_FILE});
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

}  // namespace
}  // namespace e2e
