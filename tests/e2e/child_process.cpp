/*
 * Starts programs with posix_spawnp and reaps them with wait4, which also yields their peak
 * memory. Both ways in share Spawn: ChildProcess keeps the child under a pidfd for later waiting
 * or stopping, while RunTool reads the child's output through a pipe until it closes or a deadline
 * passes. A process id is signalled only before it has been reaped, since afterwards the system
 * may give it to another process. Failed system calls become exceptions through Fail, which reads
 * errno.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Called through syscall(): glibc 2.36 declares pidfd_open without C linkage for C++.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Call it directly after the failing call, before anything else can change errno.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The pointers borrow from `strings`, which must outlive them unchanged. The closing null marks
// the end for posix_spawnp, whose parameter types also require the const_cast; nothing here writes
// through the pointers.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns with stdout going to `stdout_fd` when it is >= 0.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The child carries out these actions in the order added, so descriptor 1 must be the file
    // before 2 is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // The duplicate does not inherit close-on-exec, so a pipe end opened with O_CLOEXEC survives in
  // the child as descriptor 1 alone.
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  if (options.pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, options.pass_fd, 3);
  // A child of its own process group, so that a terminal's Ctrl+C reaches only us.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's own process id.
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<char*> args = CStrings(argv);
  std::vector<char*> env = CStrings(options.environment);
  pid_t pid = -1;
  // Searches PATH when the name has no slash. argv needs at least one element, the program itself.
  const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    // posix_spawnp returns its error number instead of setting errno, where Fail looks for it.
    errno = error;
    Fail("cannot start " + argv[0]);
  }
  return pid;
}

}  // namespace

// pid_ is declared before pidfd_ and so is set first, as OpenPidfd needs it. A child that has
// already ended still has its process id until it is reaped.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options)
    : pid_(Spawn(argv, options, -1)), pidfd_(OpenPidfd(pid_)) {
  if (pidfd_ < 0) Fail("pidfd_open");
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), pidfd_(other.pidfd_), status_(other.status_) {
  // Leaves the source with nothing to stop or close, so its destructor does nothing.
  other.pid_ = -1;
  other.pidfd_ = -1;
}

ChildProcess::~ChildProcess() {
  // Stopping comes before closing because the wait inside Stop polls the pidfd.
  if (Running()) Stop();
  if (pidfd_ >= 0) close(pidfd_);
}

std::optional<ExitStatus> ChildProcess::WaitForExit(std::chrono::milliseconds bound) {
  // A child can be reaped only once, so later calls return the stored status; a moved-from object
  // has no child to wait for.
  if (status_ || pid_ <= 0) return status_;
  // A pidfd becomes readable when its process ends, which gives a wait with a time limit that
  // wait4 itself lacks.
  pollfd ready{pidfd_, POLLIN, 0};
  int polled;
  do polled = poll(&ready, 1, static_cast<int>(bound.count()));
  while (polled < 0 && errno == EINTR);
  if (polled == 0) return std::nullopt;

  int raw = 0;
  rusage usage{};
  if (wait4(pid_, &raw, 0, &usage) != pid_) Fail("wait4");
  ExitStatus status;
  // Exit code 3 gives code 3 and signal 0; death by SIGKILL gives code -1 and signal 9.
  if (WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
  status.max_rss_kb = usage.ru_maxrss;
  status_ = status;
  return status_;
}

ExitStatus ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (Running()) {
    kill(pid_, SIGTERM);
    if (!WaitForExit(grace)) {
      kill(pid_, SIGKILL);
      // SIGKILL cannot be caught or ignored, so the hour is a ceiling and not an expected delay.
      WaitForExit(std::chrono::hours(1));
    }
  }
  return status_.value_or(ExitStatus{});
}

ToolOutput RunTool(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment, std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) Fail("pipe");
  SpawnOptions options{environment, "", -1};
  pid_t pid;
  try {
    pid = Spawn(argv, options, pipe_fds[1]);
  } catch (...) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw;
  }
  // While this process held a write end, the read below would never see the end of the output.
  close(pipe_fds[1]);

  std::string out;
  bool timed_out = false;
  for (;;) {
    // Worked out afresh on each pass, so neither interruptions nor slowly trickling output extend
    // the bound: 12 s into a 30 s bound, poll gets 18000 ms at most.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd readable{pipe_fds[0], POLLIN, 0};
    const int polled = poll(&readable, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      timed_out = polled == 0;
      break;
    }
    char buffer[65536];
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means that the last write end has been closed.
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  // Must precede the wait below, which has no time limit of its own.
  if (timed_out) kill(pid, SIGKILL);

  // The tool has closed its output; it ends at once, or was just killed.
  int raw = 0;
  rusage usage{};
  // Reaps the child after a timeout too, before throwing, so no zombie stays behind.
  while (wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
  }
  if (timed_out)
    throw std::runtime_error(CommandLine(argv) + " did not finish within " +
                             std::to_string(bound.count()) + " ms");

  ToolOutput result;
  result.out = std::move(out);
  if (WIFEXITED(raw)) result.status.code = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) result.status.signal = WTERMSIG(raw);
  result.status.max_rss_kb = usage.ru_maxrss;
  return result;
}

std::string CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  // Arguments are not quoted, so one containing a space looks like two.
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
  return line;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& drop) {
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> names;
  // Cuts at the first '=', so "A=b=c" is named "A". Entries of `drop` are already bare names.
  for (const std::string& entry : set) names.push_back(name_of(entry));
  names.insert(names.end(), drop.begin(), drop.end());

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool replaced = false;
    // Compares whole names: dropping "PATH" keeps "PATHEXT".
    for (const std::string& name : names) replaced = replaced || name_of(variable) == name;
    if (!replaced) environment.push_back(variable);
  }
  // Added last and unfiltered, so a name in both `set` and `drop` ends up set.
  environment.insert(environment.end(), set.begin(), set.end());
  return environment;
}

}  // namespace e2e
