// Child processes for the end-to-end tests: started with posix_spawn, watched through a pidfd, and
// stopped by their own process id only (SIGTERM, then SIGKILL if they linger), since other tests
// share the machine. Every wait is bounded; running past a bound throws std::runtime_error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ExitStatus {
  int code = -1;   // exit code, or -1 when ended by a signal
  int signal = 0;  // the signal that ended it, or 0
  long max_rss_kb = 0;
};

struct SpawnOptions {
  std::vector<std::string> environment;  // the whole environment, "NAME=value"
  std::string output;                    // when set, stdout and stderr are appended to this file
  int pass_fd = -1;                      // inherited as descriptor 3 when >= 0
};

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && !status_; }

  // The exit status once it has ended within `bound`, nullopt if it is still running.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds bound);
  // SIGTERM, then SIGKILL if it has not ended within `grace`.
  ExitStatus Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<ExitStatus> status_;
};

struct ToolOutput {
  ExitStatus status;
  std::string out;
};

// Runs a command to its end and collects its standard output; throws when it outlives `bound`.
ToolOutput RunTool(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment,
                   std::chrono::milliseconds bound = std::chrono::seconds(30));

// The arguments joined by spaces, for messages.
std::string CommandLine(const std::vector<std::string>& argv);

// This process's environment with `set` entries added or replaced and `drop` names removed.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& drop = {});

}  // namespace e2e
