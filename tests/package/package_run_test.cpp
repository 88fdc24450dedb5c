// The packaged program, unpacked into a throw-away root and started the way a desktop starts
// it: by its desktop entry's Exec line, found on the PATH. Nothing is installed on this machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "session_test.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;

// The one package cpack left in the test's package folder.
fs::path PackageFile() {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(SMOOTHING_PACKAGE_DIR))
    if (entry.path().extension() == ".deb") found.push_back(entry.path());
  if (found.size() != 1)
    throw std::runtime_error(std::to_string(found.size()) + " packages in " SMOOTHING_PACKAGE_DIR);
  return found.front();
}

class UnpackedPackage {
 public:
  UnpackedPackage() {
    std::string pattern = (fs::temp_directory_path() / "smoothing-package-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    const e2e::ToolOutput unpacked = e2e::RunTool(
        {"dpkg", "-x", PackageFile().string(), root_.string()}, e2e::EnvironmentWith({}));
    if (unpacked.status.code != 0) throw std::runtime_error("dpkg -x failed");
  }
  UnpackedPackage(const UnpackedPackage&) = delete;
  UnpackedPackage& operator=(const UnpackedPackage&) = delete;
  ~UnpackedPackage() { fs::remove_all(root_); }

  const fs::path& Root() const { return root_; }

  std::string DesktopEntryExec() const {
    std::ifstream entry(root_ / "usr/share/applications" / SMOOTHING_APP_ID ".desktop");
    for (std::string line; std::getline(entry, line);)
      if (line.starts_with("Exec=")) return line.substr(5);
    return {};
  }

 private:
  fs::path root_;
};

std::string Path() {
  const char* path = std::getenv("PATH");
  return path ? path : "/usr/bin:/bin";
}

using PackageRun = e2e::SessionTest;

TEST_F(PackageRun, StartsFromItsDesktopEntryAndClosesWithAltF4) {
  const UnpackedPackage package;
  const std::string exec = package.DesktopEntryExec();
  ASSERT_FALSE(exec.empty()) << "the desktop entry has no Exec line";

  const e2e::XSession& session = session_.emplace();
  std::vector<std::string> environment = session.Environment();
  std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("PATH="); });
  environment.push_back("PATH=" + (package.Root() / "usr/bin").string() + ":" + Path());
  // The shell looks the command up on the PATH given here, and exec keeps the process id that
  // the window is found by.
  e2e::ChildProcess program({"/bin/sh", "-c", "exec " + exec}, {environment, "", -1});

  const e2e::XWindow window = e2e::XWindow::Find(session, program.Pid(), "Form1");
  const e2e::ExitStatus status = e2e::CloseWithAltF4(window, program);
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);
}

}  // namespace
