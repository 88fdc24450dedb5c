// The accessibility side of a desktop session for one test: a session bus of its own beside an X
// session, on which the accessibility bus (at-spi2-core's launcher, started by the bus when first
// asked for) announces itself, and a client that reads what a screen reader reads. Programs
// started with its environment find both buses; nothing here reads or writes the user's settings.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_session.h"

namespace e2e {

// One accessible object as a screen reader is told of it.
struct Accessible {
  int depth = 0;  // 0 for the application, 1 for its windows, and so on down
  std::string role;
  std::string name;
  std::string description;
  std::vector<std::string> states;

  bool Has(const std::string& state) const;
};

class AccessibilityBus {
 public:
  // Returns once the accessibility bus answers, with no screen reader announced.
  explicit AccessibilityBus(const XSession& session);
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;
  ~AccessibilityBus();

  // The session's environment with the session bus added.
  const std::vector<std::string>& Environment() const { return environment_; }
  ChildProcess Launch(const std::vector<std::string>& argv) const;

  // Says on the bus that a screen reader runs, as one does when it starts.
  void AnnounceScreenReader() const;
  // The accessible objects of process `pid`, depth first; empty while it has not registered.
  std::vector<Accessible> Tree(pid_t pid) const;
  // Runs the first action (a button's press) of the object of `pid` named `name`.
  void Press(pid_t pid, const std::string& name) const;

 private:
  std::string Client(const std::vector<std::string>& arguments) const;

  std::filesystem::path folder_;
  std::vector<std::string> environment_;
  std::optional<ChildProcess> bus_;
};

// The first object with this role and name, if any.
const Accessible* FindAccessible(const std::vector<Accessible>& tree, const std::string& role,
                                 const std::string& name);

}  // namespace e2e
