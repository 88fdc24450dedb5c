// The installer under Wine, as a Windows user or an administrator's script runs it: /S installs
// the program into Program Files with a Start-menu entry and an entry in the list of installed
// programs, the installed program runs, and the uninstaller's /S takes all of it away again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/session_test.h"
#include "support/x_window.h"
#include "wine_prefix.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\smoothing";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WineInstallerTest : public SessionTest {
 protected:
  void SetUp() override { session_.emplace(); }

  // `reg query` of the uninstall entry: its output, or empty when there is no such key.
  std::string UninstallEntry() const {
    const ToolOutput query = prefix_.Run(*session_, {"reg", "query", kUninstallKey});
    return query.status.code == 0 ? query.out : std::string();
  }

  WinePrefix prefix_{"installer"};
};

TEST_F(WineInstallerTest, InstallsSilentlyRunsAndUninstallsSilently) {
  ASSERT_EQ(prefix_.Run(*session_, {INSTALLER, "/S"}, std::chrono::seconds(60)).status.code, 0)
      << prefix_.Output();
  const fs::path folder = prefix_.DriveC() / "Program Files" / "smoothing";
  const fs::path entry =
      prefix_.DriveC() / "ProgramData/Microsoft/Windows/Start Menu/Programs/smoothing.lnk";
  EXPECT_EQ(Bytes(folder / "smoothing.exe"), Bytes(PROGRAM_FILE));
  EXPECT_TRUE(fs::is_regular_file(folder / "uninstall.exe"));
  EXPECT_TRUE(fs::is_regular_file(entry));
  const std::string installed = UninstallEntry();
  for (const std::string& value : {std::string("DisplayName    REG_SZ    smoothing"),
                                   std::string("DisplayVersion    REG_SZ    ") + SMOOTHING_VERSION,
                                   std::string("QuietUninstallString    REG_SZ    \"C:\\Program "
                                               "Files\\smoothing\\uninstall.exe\" /S")})
    EXPECT_NE(installed.find(value), std::string::npos) << value << " in\n" << installed;

  // The installed copy is the program.
  ChildProcess program = prefix_.Launch(*session_, {"C:\\Program Files\\smoothing\\smoothing.exe"});
  const XWindow window = XWindow::Find(*session_, program.Pid(), "Form1");
  EXPECT_EQ(window.Outer(), (Rect{192, 114, 696, 480}));
  window.Close();
  const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(30));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);

  // The uninstaller hands over to a copy of itself and returns at once: done is when every
  // program of the prefix has ended.
  EXPECT_EQ(
      prefix_.Run(*session_, {"C:\\Program Files\\smoothing\\uninstall.exe", "/S"}).status.code, 0);
  prefix_.WaitForServer();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(UninstallEntry(), "");
}

}  // namespace
}  // namespace e2e
