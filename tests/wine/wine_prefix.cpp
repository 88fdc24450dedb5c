/*
 * Gives a test a Wine prefix of its own: a temporary folder filled from the build's prefix and
 * deleted at the end. InFolder turns a command into the runner's argument list, which goes to
 * RunTool or ChildProcess. The folder is the state they share, so the constructor copies into it
 * first, and the destructor ends the server before deleting it.
 */
#include "wine_prefix.h"

#include <sstream>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

// Every Wine run goes through the build's one runner, which holds the environment, the copy of
// the prefix and the server.
std::vector<std::string> Runner(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), WINE_RUN);
  return arguments;
}

// For the folder /tmp/p, {"--server", "-k"} becomes WINE_RUN --in /tmp/p --server -k.
std::vector<std::string> InFolder(const std::filesystem::path& folder,
                                  const std::vector<std::string>& argv) {
  std::vector<std::string> command = Runner({"--in", folder.string()});
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace

WinePrefix::WinePrefix(const std::string& name) : folder_(MakeTemporaryFolder("wine-" + name)) {
  try {
    CopyBuildPrefix();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the folder is removed here; the
    // error code keeps a failed removal from replacing the first exception.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

void WinePrefix::CopyBuildPrefix() {
  const ToolOutput copy =
      RunTool(Runner({"--copy", WINE_DIR, folder_.string()}), EnvironmentWith({}));
  if (copy.status.code != 0)
    throw std::runtime_error("cannot copy the Wine prefix of " + std::string(WINE_DIR));
}

WinePrefix::~WinePrefix() {
  try {
    RunTool(InFolder(folder_, {"--server", "-k"}), EnvironmentWith({}));
  } catch (const std::exception&) {
    // A server that does not end in time holds the folder, which then stays for a look.
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> WinePrefix::Environment(const XSession& session) const {
  std::vector<std::string> variables;
  // Each line printed is taken as one variable, so a value cannot span lines.
  std::istringstream lines(
      RunTool(Runner({"--environment", folder_.string()}), EnvironmentWith({})).out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) variables.push_back(line);
  return ChangedEnvironment(session.Environment(), variables);
}

ChildProcess WinePrefix::Launch(const XSession& session,
                                const std::vector<std::string>& argv) const {
  // The log lies in the prefix's folder, so Output must be read before the prefix is destroyed.
  return ChildProcess(InFolder(folder_, argv),
                      SpawnOptions{session.Environment(), (folder_ / "output.log").string(), -1});
}

ToolOutput WinePrefix::Run(const XSession& session, const std::vector<std::string>& argv,
                           std::chrono::milliseconds bound) const {
  return RunTool(InFolder(folder_, argv), session.Environment(), bound);
}

void WinePrefix::WaitForServer(std::chrono::milliseconds bound) const {
  RunTool(InFolder(folder_, {"--server", "-w"}), EnvironmentWith({}), bound);
}

std::string WinePrefix::Output() const { return FileText(folder_ / "output.log"); }

std::string WindowsPath(const std::filesystem::path& path) {
  // Made absolute first, since "Z:" without a root would be relative to the drive's current
  // folder: /tmp/a becomes Z:\tmp\a.
  std::string windows = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

}  // namespace e2e
