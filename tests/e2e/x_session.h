// A private X session for one test: an Xvfb server on a free display with openbox managing it,
// both started by the constructor, which returns only once the window manager has finished
// starting, and stopped by their process ids in the destructor. Children and tools started
// through it see only this display. What the server and the window manager print is kept in a
// folder of the session's own, for a failing test to show.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

struct ScreenSize {
  int width = 1280;
  int height = 1024;
};

class XSession {
 public:
  explicit XSession(ScreenSize size = {});
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  const std::string& Display() const { return display_; }
  ScreenSize Size() const { return size_; }
  // The environment children run in: ours, on this display, on Qt's X11 platform.
  const std::vector<std::string>& Environment() const { return environment_; }

  // What Xvfb and openbox have printed so far, each under its name.
  std::string Logs() const;

  ChildProcess Launch(const std::vector<std::string>& argv) const;
  // Runs an X tool on this display; throws when it fails or outlives `bound`.
  std::string Tool(const std::vector<std::string>& argv,
                   std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

 private:
  // Polls `done` until it holds; throws, saying what openbox did not do, when openbox ends or
  // the bound passes first.
  template <typename Condition>
  void WaitForWindowManager(const std::string& what, Condition done);
  std::filesystem::path Log(const std::string& name) const { return folder_ / (name + ".log"); }

  ScreenSize size_;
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
