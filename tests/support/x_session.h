// A private X session for one test: an Xvfb server on a free display with a window manager (openbox
// unless told otherwise) managing it, both started by the constructor, which returns only once the
// window manager has finished starting, and stopped by their process ids in the destructor. Children and tools started
// through it see only this display. What the server and the window manager print is kept in a
// folder of the session's own, for a failing test to show.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace e2e {

struct ScreenSize {
  int width = 1280;
  int height = 1024;
  int depth = 24;  // bits per pixel
};

// The window managers a session can run: openbox, those with EWMH that answer the frame-extents
// request late or never (fluxbox) or otherwise (icewm), one without EWMH (twm), and none.
enum class WindowManager { kOpenbox, kFluxbox, kIcewm, kTwm, kNone };

const char* NameOf(WindowManager manager);
inline std::ostream& operator<<(std::ostream& out, WindowManager manager) {
  return out << NameOf(manager);
}

class XSession {
 public:
  explicit XSession(ScreenSize size = {}, WindowManager manager = WindowManager::kOpenbox);
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  const std::string& Display() const { return display_; }
  ScreenSize Size() const { return size_; }
  // The environment children run in: ours, on this display, on Qt's X11 platform.
  const std::vector<std::string>& Environment() const { return environment_; }

  WindowManager Manager() const { return manager_; }
  // What Xvfb and the window manager have printed so far, each under its name.
  std::string Logs() const;

  ChildProcess Launch(const std::vector<std::string>& argv) const;
  // Runs an X tool on this display; throws when it fails or outlives `bound`.
  std::string Tool(const std::vector<std::string>& argv,
                   std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

 private:
  void StartOpenbox();
  // Starts any other window manager, in a home folder of the session's own that holds only
  // `settings`.
  struct SettingsFile {
    std::string path;  // in the home folder
    std::string text;
  };
  void StartWindowManager(const std::vector<std::string>& argv, bool ewmh,
                          const std::vector<SettingsFile>& settings);
  // Polls `done` until it holds; throws, saying what the window manager did not do, when it ends
  // or the bound passes first.
  template <typename Condition>
  void WaitForWindowManager(const std::string& what, Condition done);
  std::filesystem::path Log(const std::string& name) const { return folder_ / (name + ".log"); }

  ScreenSize size_;
  WindowManager manager_;
  std::filesystem::path folder_;
  std::string display_;
  std::vector<std::string> environment_;
  std::optional<ChildProcess> server_;
  std::optional<ChildProcess> window_manager_;
};

// Calls `ready` until it returns true, at most until `bound` has passed; returns its last answer.
template <typename Condition>
bool PollUntil(Condition ready, std::chrono::milliseconds bound = std::chrono::seconds(20));

void PollPause();

// A new folder of the caller's own, smoothing-<name>-XXXXXX under TMPDIR (or /tmp).
std::filesystem::path MakeTemporaryFolder(const std::string& name);

// A folder of MakeTemporaryFolder's, removed with everything in it when this goes.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name) : path_(MakeTemporaryFolder(name)) {}
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file's whole content; empty when it cannot be read.
std::string FileText(const std::filesystem::path& path);

template <typename Condition>
bool PollUntil(Condition ready, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    PollPause();
  }
}

}  // namespace e2e
