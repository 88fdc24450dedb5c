#include "support/weston_session.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {
namespace {

constexpr const char* kSocket = "wayland-smoothing";
constexpr const char* kOutputClass = "Weston Compositor";

// No panel, no screen lock, no animations: the desktop is one plain colour, and windows show and
// go at once.
void WriteConfig(const std::filesystem::path& path) {
  std::ofstream out(path);
  char colour[16];
  std::snprintf(colour, sizeof colour, "0xff%02x%02x%02x",
                smoothing::RedLevel(WestonSession::kBackground),
                smoothing::GreenLevel(WestonSession::kBackground),
                smoothing::BlueLevel(WestonSession::kBackground));
  out << "[core]\nidle-time=0\n"
      << "[shell]\nbackground-color=" << colour << "\npanel-position=none\nlocking=false\n"
      << "animation=none\nstartup-animation=none\nclose-animation=none\nfocus-animation=none\n";
  if (!out) throw std::runtime_error("cannot write weston.ini");
}

// The desktop colour, or that colour darkened by a shadow (black counts too: it is the darkest).
bool Desktop(smoothing::Colour colour) {
  const int r = smoothing::RedLevel(colour);
  const int g = smoothing::GreenLevel(colour);
  const int b = smoothing::BlueLevel(colour);
  const int br = smoothing::RedLevel(WestonSession::kBackground);
  const int bg = smoothing::GreenLevel(WestonSession::kBackground);
  const int bb = smoothing::BlueLevel(WestonSession::kBackground);
  if (b > bb) return false;
  // Each channel scaled by the same factor as blue, to within rounding.
  return std::abs(r * bb - b * br) <= 2 * bb && std::abs(g * bb - b * bg) <= 2 * bb;
}

}  // namespace

// The X screen leaves room for openbox's frame around weston's window.
WestonSession::WestonSession(bool xwayland, ScreenSize output)
    : output_(output),
      x_(ScreenSize{output.width + 256, output.height + 256}),
      folder_(MakeTemporaryFolder("weston")) {
  try {
    const std::filesystem::path runtime = folder_ / "runtime";
    std::filesystem::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    WriteConfig(folder_ / "weston.ini");
    const std::vector<std::string> environment =
        ChangedEnvironment(x_.Environment(), {"XDG_RUNTIME_DIR=" + runtime.string()});
    std::vector<std::string> argv{"weston", "--backend=x11-backend.so", "--use-pixman",
                                  "--width=" + std::to_string(output_.width),
                                  "--height=" + std::to_string(output_.height),
                                  // Idle, it would lock the screen, and new windows never show.
                                  "--idle-time=0", std::string("--socket=") + kSocket,
                                  "--config=" + (folder_ / "weston.ini").string(),
                                  "--log=" + (folder_ / "weston.log").string()};
    if (xwayland) argv.push_back("--xwayland");
    weston_.emplace(argv, SpawnOptions{environment, (folder_ / "weston.out").string(), -1});
    output_window_.emplace(XWindow::FindByClass(x_, kOutputClass));
    // Weston draws its pointer where the X pointer entered its window; in the top-left corner it
    // covers no window's content.
    x_.Tool({"xdotool", "mousemove", "--sync", "--window", output_window_->Id(), "0", "0"});

    wayland_environment_ = ChangedEnvironment(
        environment, {std::string("WAYLAND_DISPLAY=") + kSocket, "QT_QPA_PLATFORM=wayland"},
        {"DISPLAY"});
    if (xwayland) {
      const std::string marker = "xserver listening on display ";
      std::string display;
      PollUntil([&] {
        const std::string log = FileText(folder_ / "weston.log");
        const std::size_t at = log.find(marker);
        if (at != std::string::npos)
          display = log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
        return !display.empty() || !weston_->Running();
      });
      if (display.empty()) throw std::runtime_error("weston started no XWayland server");
      xwayland_environment_ = ChangedEnvironment(
          environment, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, {"WAYLAND_DISPLAY"});
    }
    // The desktop shell draws the background once it runs; the pointer is left out.
    const bool empty = PollUntil([&] {
      if (weston_->WaitForExit(std::chrono::milliseconds(0)))
        throw std::runtime_error("weston ended at start-up");
      const smoothing::Raster output = Screenshot();
      for (int y = 63; y < output_.height; y += 64)
        for (int x = 63; x < output_.width; x += 64)
          if (output.Pixel(x, y) != kBackground) return false;
      return true;
    });
    if (!empty) throw std::runtime_error("weston did not show its desktop in time");
  } catch (const std::exception& error) {
    const std::string logs = Logs();
    if (weston_) weston_->Stop();
    std::filesystem::remove_all(folder_);
    throw std::runtime_error(std::string(error.what()) + "\n" + logs);
  }
}

WestonSession::~WestonSession() {
  // Weston ends its own clients (the shell, XWayland) as it goes down.
  if (weston_) weston_->Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

smoothing::Raster WestonSession::Screenshot() const {
  const smoothing::Raster screen = e2e::Screenshot(x_);
  const Rect place = output_window_->Client();
  smoothing::Raster output(output_.width, output_.height);
  for (int y = 0; y < output_.height; ++y)
    for (int x = 0; x < output_.width; ++x)
      output.SetPixel(x, y, screen.Pixel(place.x + x, place.y + y));
  return output;
}

void WestonSession::Key(const std::string& keys) const {
  output_window_->Activate();
  output_window_->Key(keys);
}

void WestonSession::Click(int x, int y) const {
  PointAt(x, y);
  x_.Tool({"xdotool", "click", "1"});
}

void WestonSession::PointAt(int x, int y) const {
  output_window_->Activate();
  // Weston follows the X pointer's motion relative to where it entered, so the pointer leaves
  // the output first and enters it again right at the point.
  x_.Tool({"xdotool", "mousemove", "--sync", "0", "0"});
  x_.Tool({"xdotool", "mousemove", "--sync", "--window", output_window_->Id(), std::to_string(x),
           std::to_string(y)});
}

void WestonSession::Press() const { x_.Tool({"xdotool", "mousedown", "1"}); }

void WestonSession::Release() const { x_.Tool({"xdotool", "mouseup", "1"}); }

std::string WestonSession::Logs() const {
  constexpr std::size_t kKept = 8192;
  std::string logs = x_.Logs();
  for (const char* name : {"weston.log", "weston.out"}) {
    const std::string text = FileText(folder_ / name);
    logs += std::string("--- ") + name + "\n" +
            (text.size() > kKept ? "...\n" + text.substr(text.size() - kKept) : text);
  }
  return logs;
}

Rect WindowAround(const smoothing::Raster& output, int x, int y) {
  std::vector<bool> seen(static_cast<std::size_t>(output.Width()) * output.Height());
  std::vector<std::pair<int, int>> pending{{x, y}};
  int left = x, right = x, top = y, bottom = y;
  while (!pending.empty()) {
    const auto [px, py] = pending.back();
    pending.pop_back();
    if (!output.Contains(px, py)) continue;
    const std::size_t at = static_cast<std::size_t>(py) * output.Width() + px;
    if (seen[at] || Desktop(output.Pixel(px, py))) continue;
    seen[at] = true;
    left = std::min(left, px);
    right = std::max(right, px);
    top = std::min(top, py);
    bottom = std::max(bottom, py);
    pending.insert(pending.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace e2e
