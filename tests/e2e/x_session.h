// A private X session for one test: an Xvfb server on a free display with openbox managing it,
// both started by the constructor, which returns only once the window manager is running, and
// stopped by their process ids in the destructor. Children and tools started through it see
// only this display.
#pragma once

#include <chrono>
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

  ChildProcess Launch(const std::vector<std::string>& argv) const;
  // Runs an X tool on this display; throws when it fails or outlives `bound`.
  std::string Tool(const std::vector<std::string>& argv,
                   std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

 private:
  ScreenSize size_;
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
