#include "support/x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    const int polled = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) throw std::runtime_error("Xvfb did not report its display in time");
    char c;
    if (read(fd, &c, 1) != 1) throw std::runtime_error("Xvfb ended before reporting its display");
    number += c;
  }
  number.pop_back();
  return number;
}

// A window manager holds the root window's substructure redirection from the moment it manages the
// screen; before that, a new window would be mapped as if none ran.
bool RootRedirected(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XWindowAttributes root;
  const bool redirected = XGetWindowAttributes(connection, DefaultRootWindow(connection), &root) &&
                          (root.all_event_masks & SubstructureRedirectMask) != 0;
  XCloseDisplay(connection);
  return redirected;
}

}  // namespace

std::filesystem::path MakeTemporaryFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/smoothing-" + name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a folder for " + name);
  return pattern;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* NameOf(WindowManager manager) {
  switch (manager) {
    case WindowManager::kOpenbox: return "openbox";
    case WindowManager::kFluxbox: return "fluxbox";
    case WindowManager::kIcewm: return "icewm";
    case WindowManager::kTwm: return "twm";
    case WindowManager::kNone: return "none";
  }
  return "";
}

void PollPause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

XSession::XSession(ScreenSize size, WindowManager manager)
    : size_(size), manager_(manager), folder_(MakeTemporaryFolder("x-session")) {
  try {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height) +
                               "x" + std::to_string(size.depth);
    try {
      // Without -noreset the server starts over whenever its last client leaves, and refuses
      // connections meanwhile: a window manager connecting just as a probe of ours disconnects
      // would find no display.
      server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                               "-nolisten", "tcp", "-dpi", "96", "-noreset"},
                      SpawnOptions{EnvironmentWith({}), Log("Xvfb"), pipe_fds[1]});
      close(pipe_fds[1]);
      display_ = ":";
      display_ += ReadDisplayNumber(pipe_fds[0], std::chrono::seconds(20));
    } catch (...) {
      close(pipe_fds[0]);
      throw;
    }
    close(pipe_fds[0]);

    // A user's openbox settings or a session manager must not change what the tests see. The
    // caches are the ones the test run warmed before any session started, so that no program
    // here waits for fontconfig to rebuild them.
    environment_ = EnvironmentWith(
        {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "XDG_CACHE_HOME=" SESSION_CACHE_DIR},
        {"XAUTHORITY", "SESSION_MANAGER", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
         "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"});
    switch (manager_) {
      case WindowManager::kOpenbox: StartOpenbox(); break;
      // fluxbox's style would set a wallpaper, and a failure to would pop up a message over the
      // program's window.
      case WindowManager::kFluxbox:
        StartWindowManager({"fluxbox", "-no-slit"}, true,
                           {{".fluxbox/overlay", "background: unset\n"}});
        break;
      case WindowManager::kIcewm: StartWindowManager({"icewm"}, true, {}); break;
      case WindowManager::kTwm: StartWindowManager({"twm"}, false, {}); break;
      case WindowManager::kNone: break;
    }
  } catch (const std::exception& error) {
    const std::string logs = Logs();
    if (window_manager_) window_manager_->Stop();
    if (server_) server_->Stop();
    std::filesystem::remove_all(folder_);
    throw std::runtime_error(std::string(error.what()) + "\n" + logs);
  }
}

void XSession::StartOpenbox() {
  // openbox runs its start-up command once it manages the screen and has read its theme.
  const std::filesystem::path started = folder_ / "openbox-started";
  window_manager_.emplace(std::vector<std::string>{"openbox", "--sm-disable", "--debug",
                                                   "--config-file", "/etc/xdg/openbox/rc.xml",
                                                   "--startup", "touch '" + started.string() + "'"},
                          SpawnOptions{environment_, Log("openbox"), -1});
  WaitForWindowManager("take over " + display_, [&] { return std::filesystem::exists(started); });
  // The first synthetic key press of a session tells openbox the keyboard map changed, and it
  // lets go of its key bindings for a moment to take them again: a test's first Alt+F4 would
  // reach the program instead. A lone Shift spends that on nothing.
  Tool({"xdotool", "key", "shift"});
  WaitForWindowManager("take its key bindings again", [&] {
    return FileText(Log("openbox")).find("Reloading keyboard bindings") != std::string::npos;
  });
}

void XSession::StartWindowManager(const std::vector<std::string>& argv, bool ewmh,
                                  const std::vector<SettingsFile>& settings) {
  const std::filesystem::path home = folder_ / "home";
  std::filesystem::create_directory(home);
  for (const SettingsFile& file : settings) {
    std::filesystem::create_directories((home / file.path).parent_path());
    std::ofstream(home / file.path) << file.text;
  }
  // Its own settings, not the user's, and none shared with another session's.
  window_manager_.emplace(argv,
                          SpawnOptions{ChangedEnvironment(environment_, {"HOME=" + home.string()}),
                                       Log(argv.front()), -1});
  WaitForWindowManager("take over " + display_, [&] { return RootRedirected(display_); });
  // An EWMH window manager names its check window on the root once it can answer requests.
  if (ewmh)
    WaitForWindowManager("announce itself on the root window", [&] {
      const ToolOutput check =
          RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, environment_);
      return check.out.find("window id #") != std::string::npos;
    });
}

template <typename Condition>
void XSession::WaitForWindowManager(const std::string& what, Condition done) {
  const bool did = PollUntil([&] {
    if (window_manager_->WaitForExit(std::chrono::milliseconds(0)))
      throw std::runtime_error(std::string(NameOf(manager_)) + " ended at start-up");
    return done();
  });
  if (!did)
    throw std::runtime_error(std::string(NameOf(manager_)) + " did not " + what + " in time");
}

XSession::~XSession() {
  // The window manager first: it may still talk to the server while it ends.
  if (window_manager_) window_manager_->Stop();
  if (server_) server_->Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string XSession::Logs() const {
  // openbox's debugging output grows with every event; its end is what tells.
  constexpr std::size_t kKept = 8192;
  std::string logs;
  for (const char* name : {"Xvfb", NameOf(manager_)}) {
    const std::string text = FileText(Log(name));
    logs += std::string("--- ") + name + " (" + display_ + ")\n" +
            (text.size() > kKept ? "...\n" + text.substr(text.size() - kKept) : text);
  }
  return logs;
}

ChildProcess XSession::Launch(const std::vector<std::string>& argv) const {
  return ChildProcess(argv, SpawnOptions{environment_, "", -1});
}

std::string XSession::Tool(const std::vector<std::string>& argv,
                           std::chrono::milliseconds bound) const {
  ToolOutput output = RunTool(argv, environment_, bound);
  if (output.status.code != 0)
    throw std::runtime_error(CommandLine(argv) + " failed with code " +
                             std::to_string(output.status.code));
  return output.out;
}

}  // namespace e2e
