// The installer and the uninstaller under Wine, as a Windows user or an administrator's script runs
// them: /S installs the program for all users or (/CurrentUser) for the user alone, the installed
// program runs, an upgrade goes where the program is and closes it first, and the uninstaller's /S
// takes all of it away again. When a file cannot be replaced or removed, either of them says so by
// its exit code and leaves the installation as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "support/session_test.h"
#include "support/x_window.h"
#include "wine_prefix.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kEntryPath[] =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\smoothing";
constexpr char kLaterVersion[] = "1.0.1";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names and values of `reg query`'s lines "    <name>    <type>    <value>".
std::map<std::string, std::string> RegistryValues(const std::string& query) {
  std::map<std::string, std::string> values;
  std::istringstream lines(query);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t type = line.find("    REG_");
    if (line.rfind("    ", 0) != 0 || type == std::string::npos) continue;
    const std::size_t value = line.find("    ", type + 4);
    values[line.substr(4, type - 4)] = value == std::string::npos ? "" : line.substr(value + 4);
  }
  return values;
}

class WineInstallerTest : public SessionTest {
 protected:
  void SetUp() override { session_.emplace(); }

  int Run(const std::vector<std::string>& argv) const {
    return prefix_.Run(*session_, argv, std::chrono::seconds(90)).status.code;
  }

  // The uninstall entry's values under HKLM or HKCU; empty when there is no such key.
  std::map<std::string, std::string> Entry(const std::string& root) const {
    const ToolOutput query = prefix_.Run(*session_, {"reg", "query", root + kEntryPath});
    return query.status.code == 0 ? RegistryValues(query.out)
                                  : std::map<std::string, std::string>{};
  }

  // A Windows path of the prefix's C: drive as the Linux side reaches it.
  fs::path OnDriveC(std::string windows) const {
    EXPECT_EQ(windows.rfind("C:\\", 0), 0u) << windows;
    for (char& c : windows)
      if (c == '\\') c = '/';
    return prefix_.DriveC() / windows.substr(3);
  }

  std::string LocalAppData() const {
    std::string out = prefix_.Run(*session_, {"cmd", "/c", "echo %LOCALAPPDATA%"}).out;
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
    return out;
  }

  // The installer of a later version, made as the build makes its own, holding a program whose
  // bytes differ from the build's (a tail the loader never reads), so that a replaced file shows.
  fs::path LaterInstaller() {
    const fs::path program = later_.Path() / "smoothing.exe";
    fs::copy_file(PROGRAM_FILE, program);
    std::ofstream(program, std::ios::binary | std::ios::app) << "smoothing " << kLaterVersion;
    later_program_ = Bytes(program);
    const ToolOutput made = RunTool({RELEASE_SCRIPT, MAKENSIS, PROGRAM_ICON, program.string(),
                                     kLaterVersion, later_.Path().string()},
                                    {}, std::chrono::seconds(120));
    EXPECT_EQ(made.status.code, 0) << made.out;
    return later_.Path() / (std::string("smoothing-") + kLaterVersion + "-setup.exe");
  }

  // Starts an installed copy and waits for its window.
  ChildProcess Start(const std::string& program) const {
    ChildProcess started = prefix_.Launch(*session_, {program});
    XWindow::Find(*session_, started.Pid(), "Form1");
    return started;
  }

  static void ExpectClosedWell(ChildProcess& program) {
    const std::optional<ExitStatus> status = program.WaitForExit(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "the installer left the program running";
    EXPECT_EQ(status->code, 0);
  }

  WinePrefix prefix_{"installer"};
  TemporaryFolder later_{"later-installer"};
  std::string later_program_;
};

const fs::path kAllUsersMenu = "ProgramData/Microsoft/Windows/Start Menu/Programs/smoothing.lnk";

TEST_F(WineInstallerTest, InstallsForAllUsersRunsAndUninstallsWhileRunning) {
  ASSERT_EQ(Run({INSTALLER, "/S"}), 0) << prefix_.Output();
  const fs::path folder = prefix_.DriveC() / "Program Files" / "smoothing";
  EXPECT_EQ(Bytes(folder / "smoothing.exe"), Bytes(PROGRAM_FILE));
  EXPECT_TRUE(fs::is_regular_file(folder / "uninstall.exe"));
  EXPECT_TRUE(fs::is_regular_file(prefix_.DriveC() / kAllUsersMenu));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  std::map<std::string, std::string> entry = Entry("HKLM");
  const std::uintmax_t kib =
      (fs::file_size(folder / "smoothing.exe") + fs::file_size(folder / "uninstall.exe")) / 1024;
  const std::string size = entry["EstimatedSize"];
  EXPECT_NEAR(std::stoul(size.empty() ? "0" : size, nullptr, 16), kib, 1) << size;
  for (const auto& [name, value] : std::map<std::string, std::string>{
           {"DisplayName", "smoothing"},
           {"DisplayVersion", SMOOTHING_VERSION},
           {"Publisher", "The Smoothing developers"},
           {"InstallLocation", "C:\\Program Files\\smoothing"},
           {"DisplayIcon", "C:\\Program Files\\smoothing\\smoothing.exe,0"},
           {"UninstallString", "\"C:\\Program Files\\smoothing\\uninstall.exe\""},
           {"QuietUninstallString", "\"C:\\Program Files\\smoothing\\uninstall.exe\" /S"},
           {"NoModify", "0x1"},
           {"NoRepair", "0x1"}})
    EXPECT_EQ(entry[name], value) << name;
  EXPECT_TRUE(Entry("HKCU").empty());

  // The installed copy is the program; the uninstaller closes it before it removes it, and its own
  // file and the folder go when it has ended.
  ChildProcess program = Start("C:\\Program Files\\smoothing\\smoothing.exe");
  EXPECT_EQ(Run({"C:\\Program Files\\smoothing\\uninstall.exe", "/S"}), 0) << prefix_.Output();
  ExpectClosedWell(program);
  prefix_.WaitForServer();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(prefix_.DriveC() / kAllUsersMenu));
  EXPECT_TRUE(Entry("HKLM").empty());
}

TEST_F(WineInstallerTest, UpgradesWhereTheProgramIsAndClosesItFirst) {
  const fs::path later = LaterInstaller();
  ASSERT_EQ(Run({INSTALLER, "/S", "/D=C:\\Tools\\smoothing"}), 0) << prefix_.Output();
  ChildProcess program = Start("C:\\Tools\\smoothing\\smoothing.exe");

  ASSERT_EQ(Run({later.string(), "/S"}), 0) << prefix_.Output();
  ExpectClosedWell(program);
  const fs::path folder = prefix_.DriveC() / "Tools" / "smoothing";
  EXPECT_EQ(Bytes(folder / "smoothing.exe"), later_program_);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  EXPECT_FALSE(fs::exists(prefix_.DriveC() / "Program Files" / "smoothing"));
  std::map<std::string, std::string> entry = Entry("HKLM");
  EXPECT_EQ(entry["DisplayVersion"], kLaterVersion);
  EXPECT_EQ(entry["InstallLocation"], "C:\\Tools\\smoothing");
  EXPECT_TRUE(Entry("HKCU").empty());
}

// A file held by another program (a scanner, a backup): neither the upgrade nor the uninstaller
// may leave half an installation.
TEST_F(WineInstallerTest, AFileThatCannotGoLeavesTheInstallationWhole) {
  const fs::path later = LaterInstaller();
  ASSERT_EQ(Run({INSTALLER, "/S"}), 0) << prefix_.Output();
  const fs::path folder = prefix_.DriveC() / "Program Files" / "smoothing";
  const std::string uninstaller = Bytes(folder / "uninstall.exe");
  const std::map<std::string, std::string> installed = Entry("HKLM");
  ChildProcess holder =
      prefix_.Launch(*session_, {HOLD_FILE, "C:\\Program Files\\smoothing\\smoothing.exe"});
  XWindow::Find(*session_, holder.Pid(), "held");

  const auto expect_whole = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(Bytes(folder / "smoothing.exe"), Bytes(PROGRAM_FILE));
    EXPECT_EQ(Bytes(folder / "uninstall.exe"), uninstaller);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_regular_file(prefix_.DriveC() / kAllUsersMenu));
    EXPECT_EQ(Entry("HKLM"), installed);
  };
  EXPECT_EQ(Run({later.string(), "/S"}), 2);
  expect_whole("the upgrade");
  EXPECT_EQ(Run({"C:\\Program Files\\smoothing\\uninstall.exe", "/S"}), 2);
  expect_whole("the uninstaller");

  holder.Stop();
  EXPECT_EQ(Run({"C:\\Program Files\\smoothing\\uninstall.exe", "/S"}), 0);
  prefix_.WaitForServer();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(Entry("HKLM").empty());
}

TEST_F(WineInstallerTest, InstallsForTheUserAloneRunsAndUninstalls) {
  ASSERT_EQ(Run({INSTALLER, "/S", "/CurrentUser"}), 0) << prefix_.Output();
  const std::string location = LocalAppData() + "\\Programs\\smoothing";
  const fs::path folder = OnDriveC(location);
  EXPECT_EQ(Bytes(folder / "smoothing.exe"), Bytes(PROGRAM_FILE));
  const fs::path menu_entry = OnDriveC(LocalAppData()).parent_path() /
                              "Roaming/Microsoft/Windows/Start Menu/Programs/smoothing.lnk";
  EXPECT_TRUE(fs::is_regular_file(menu_entry));
  EXPECT_FALSE(fs::exists(prefix_.DriveC() / kAllUsersMenu));
  EXPECT_FALSE(fs::exists(prefix_.DriveC() / "Program Files" / "smoothing"));
  std::map<std::string, std::string> entry = Entry("HKCU");
  EXPECT_EQ(entry["InstallLocation"], location);
  EXPECT_EQ(entry["QuietUninstallString"], "\"" + location + "\\uninstall.exe\" /S");
  EXPECT_TRUE(Entry("HKLM").empty());

  ChildProcess program = Start(location + "\\smoothing.exe");
  EXPECT_EQ(Run({location + "\\uninstall.exe", "/S"}), 0) << prefix_.Output();
  ExpectClosedWell(program);
  prefix_.WaitForServer();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(menu_entry));
  EXPECT_TRUE(Entry("HKCU").empty());
}

}  // namespace
}  // namespace e2e
