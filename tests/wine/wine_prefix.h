// A Wine prefix of one test's own, in which it runs the Windows build's .exe files on its private X
// session: a copy of the build's prefix, removed with its Wine server when the test ends, all of
// it through the build's one Wine runner (cmake/wine-run.sh). Nothing reaches the user's ~/.wine
// or $HOME.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_session.h"

namespace e2e {

class WinePrefix {
 public:
  explicit WinePrefix(const std::string& name);
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;
  // Ends the prefix's Wine server, and with it whatever the test left running there.
  ~WinePrefix();

  // The session's environment with this prefix, a home folder inside it and Wine quiet.
  std::vector<std::string> Environment(const XSession& session) const;
  // `wine argv...` on the session, its output kept in the prefix's folder.
  ChildProcess Launch(const XSession& session, const std::vector<std::string>& argv) const;
  // Runs `wine argv...` on the session to its end, within `bound`; its standard output.
  ToolOutput Run(const XSession& session, const std::vector<std::string>& argv,
                 std::chrono::milliseconds bound = std::chrono::seconds(30)) const;
  // Waits, at most `bound`, until every program of the prefix, services included, has ended
  // and Wine has written the registry back.
  void WaitForServer(std::chrono::milliseconds bound = std::chrono::seconds(60)) const;
  // What the programs launched so far have printed.
  std::string Output() const;
  // The prefix's C: drive.
  std::filesystem::path DriveC() const { return folder_ / "prefix" / "drive_c"; }

 private:
  void CopyBuildPrefix();

  std::filesystem::path folder_;
};

// A Linux path as a Windows program names it under Wine: on drive Z:, with backslashes.
std::string WindowsPath(const std::filesystem::path& path);

}  // namespace e2e
