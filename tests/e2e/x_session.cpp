/*
 * Starts Xvfb, learns through a pipe which display it took, builds an environment naming that
 * display and starts openbox in it. The order is fixed: the environment needs the display number,
 * and openbox and the xprop probe need the environment. Launch and Tool later run their commands
 * in that same environment. A server or window manager that is not up in time makes the
 * constructor throw std::runtime_error.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

// Xvfb writes the display number it chose, then a newline, once it accepts connections.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds bound) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (number.empty() || number.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    // A negative timeout would make poll wait without limit, so a deadline already passed counts
    // as a timeout here.
    const int polled = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) throw std::runtime_error("Xvfb did not report its display in time");
    char c;
    // One byte per successful poll, so read does not block past the deadline; "99\n" takes three
    // rounds and returns "99".
    if (read(fd, &c, 1) != 1) throw std::runtime_error("Xvfb ended before reporting its display");
    number += c;
  }
  number.pop_back();
  return number;
}

}  // namespace

void PollPause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

XSession::XSession(ScreenSize size) : size_(size) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string screen =
      std::to_string(size.width) + "x" + std::to_string(size.height) + "x24";
  try {
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                             "-nolisten", "tcp", "-dpi", "96"},
                    SpawnOptions{EnvironmentWith({}), true, pipe_fds[1]});
    // Our copy of the write end must go before reading: while it is open, an Xvfb that dies gives
    // no end of file, and the read would only time out.
    close(pipe_fds[1]);
    display_ = ":";
    display_ += ReadDisplayNumber(pipe_fds[0], std::chrono::seconds(20));
  } catch (...) {
    close(pipe_fds[0]);
    throw;
  }
  close(pipe_fds[0]);

  // A user's openbox settings or a session manager must not change what the tests see.
  environment_ = EnvironmentWith({"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"},
                                 {"XAUTHORITY", "SESSION_MANAGER", "WAYLAND_DISPLAY",
                                  "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"});
  window_manager_.emplace(std::vector<std::string>{"openbox", "--sm-disable", "--config-file",
                                                   "/etc/xdg/openbox/rc.xml"},
                          SpawnOptions{environment_, true, -1});
  // openbox sets the check window on the root once it manages the screen.
  const bool managed = PollUntil([&] {
    // A zero wait only looks. Throwing from the condition leaves PollUntil at once instead of
    // using up its bound.
    if (window_manager_->WaitForExit(std::chrono::milliseconds(0)))
      throw std::runtime_error("openbox ended at start-up");
    const ToolOutput check =
        RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, environment_);
    // xprop also exits with 0 when the property is missing, so the text has to be checked too.
    return check.status.code == 0 && check.out.find("window id #") != std::string::npos;
  });
  if (!managed) throw std::runtime_error("openbox did not take over " + display_ + " in time");
}

XSession::~XSession() {
  // The window manager first: it may still talk to the server while it ends.
  if (window_manager_) window_manager_->Stop();
  if (server_) server_->Stop();
}

// The caller owns the child; the session's destructor stops only openbox and Xvfb.
ChildProcess XSession::Launch(const std::vector<std::string>& argv) const {
  return ChildProcess(argv, SpawnOptions{environment_, false, -1});
}

// Turns a non-zero exit into an exception naming the command, its arguments joined by spaces.
// Where such an exit is an ordinary answer, RunTool is called directly, as in XWindow::Ids.
std::string XSession::Tool(const std::vector<std::string>& argv,
                           std::chrono::milliseconds bound) const {
  ToolOutput output = RunTool(argv, environment_, bound);
  if (output.status.code != 0) {
    std::string command;
    for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + arg;
    throw std::runtime_error(command + " failed with code " + std::to_string(output.status.code));
  }
  return output.out;
}

}  // namespace e2e
