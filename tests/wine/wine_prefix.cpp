/*
 * Makes a throwaway folder holding a copy of a ready-made Wine prefix and runs programs in it.
 * Every command takes its variables from the one folder_, so wine and wineserver meet in the same
 * prefix. Launch hands back a child that writes to output.log, which Output reads, while Run waits
 * and returns the output itself. The destructor stops the server before it deletes the folder.
 */
#include "wine_prefix.h"

#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

// For a folder /tmp/x, WINEPREFIX is /tmp/x/prefix and HOME is /tmp/x/home. The XDG variables are
// set too, since inherited ones would win over HOME. "=d" disables a module: no menu entries are
// written, and no prompt offers Mono or Gecko.
std::vector<std::string> WineVariables(const std::filesystem::path& folder) {
  const std::string home = (folder / "home").string();
  return {"WINEPREFIX=" + (folder / "prefix").string(),
          "HOME=" + home,
          "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_DATA_HOME=" + home + "/.local/share",
          "XDG_CACHE_HOME=" + home + "/.cache",
          "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree=d;mshtml=d"};
}

std::vector<std::string> UnderWine(const std::vector<std::string>& argv) {
  std::vector<std::string> command{"wine"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace

WinePrefix::WinePrefix(const std::string& name) : folder_(MakeTemporaryFolder("wine-" + name)) {
  try {
    CopyBuildPrefix();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the folder is removed here; the error
    // code keeps a failed removal from replacing the first exception.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

void WinePrefix::CopyBuildPrefix() {
  const std::filesystem::path build_prefix(WINE_PREFIX_DIR);
  if (!std::filesystem::exists(build_prefix / ".made"))
    throw std::runtime_error("no Wine prefix at " + build_prefix.string());
  const std::filesystem::path prefix = folder_ / "prefix";
  // Hard links need both folders on one filesystem. The target must not exist yet, or cp would put
  // the copy inside it.
  const ToolOutput copy = RunTool({"cp", "-al", build_prefix.string(), prefix.string()}, {});
  if (copy.status.code != 0) throw std::runtime_error("cannot copy " + build_prefix.string());
  for (const auto& entry : std::filesystem::directory_iterator(build_prefix)) {
    if (entry.path().extension() != ".reg") continue;
    // The link goes first: a copy onto it would be a copy onto the build's own file.
    std::filesystem::remove(prefix / entry.path().filename());
    std::filesystem::copy_file(entry.path(), prefix / entry.path().filename());
  }
  std::filesystem::create_directories(folder_ / "home");
}

WinePrefix::~WinePrefix() {
  try {
    // The exit status is not looked at, so having no server to end does not stop the removal.
    RunTool({WINESERVER, "-k"}, WineVariables(folder_));
  } catch (const std::exception&) {
    // A server that does not end in time holds the folder, which then stays for a look.
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> WinePrefix::Environment(const XSession& session) const {
  return ChangedEnvironment(session.Environment(), WineVariables(folder_));
}

ChildProcess WinePrefix::Launch(const XSession& session,
                                const std::vector<std::string>& argv) const {
  return ChildProcess(UnderWine(argv),
                      SpawnOptions{Environment(session), (folder_ / "output.log").string(), -1});
}

ToolOutput WinePrefix::Run(const XSession& session, const std::vector<std::string>& argv,
                           std::chrono::milliseconds bound) const {
  return RunTool(UnderWine(argv), Environment(session), bound);
}

void WinePrefix::WaitForServer(std::chrono::milliseconds bound) const {
  RunTool({WINESERVER, "-w"}, WineVariables(folder_), bound);
}

std::string WinePrefix::Output() const { return FileText(folder_ / "output.log"); }

std::string WindowsPath(const std::filesystem::path& path) {
  // Made absolute first, as "Z:a.txt" would be relative to the drive's current folder; /tmp/a.txt
  // becomes Z:\tmp\a.txt.
  std::string windows = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

}  // namespace e2e
