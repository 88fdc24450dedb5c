// `make run` without a display: starts the program on a private X display, saves the window
// before and after pressing its button, closes it and says where the pictures are.
//
//   headless_run <program> <screenshot folder>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "screen.h"
#include "x_session.h"
#include "x_window.h"

namespace {

using e2e::Rect;

void SaveWindow(const e2e::XSession& session, const Rect& outer, const std::string& path) {
  const std::string crop = std::to_string(outer.width) + "x" + std::to_string(outer.height) + "+" +
                           std::to_string(outer.x) + "+" + std::to_string(outer.y);
  session.Tool({"import", "-window", "root", "-crop", crop, "+repage", "png:" + path});
}

bool IsGray(smoothing::Colour colour) {
  return smoothing::RedLevel(colour) == smoothing::GreenLevel(colour) &&
         smoothing::GreenLevel(colour) == smoothing::BlueLevel(colour);
}

int Run(const std::string& program, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::string before = (folder / "before.png").string();
  const std::string after = (folder / "after.png").string();

  e2e::XSession session;
  e2e::ChildProcess child = session.Launch({program});
  const e2e::XWindow window = e2e::XWindow::Find(session, child.Pid(), "Form1");
  const Rect client = window.Client();
  const Rect outer = window.Outer();

  // A point well inside the result view at the opening scroll position: teal until the
  // smoothed picture, which is gray, replaces it in one repaint.
  const int probe_x = client.x + 600;
  const int probe_y = client.y + 100;
  const smoothing::Colour teal = smoothing::Rgb(0, 128, 128);
  if (!e2e::PollUntil([&] { return e2e::Screenshot(session).Pixel(probe_x, probe_y) == teal; }))
    throw std::runtime_error("the result view never showed its teal picture");
  SaveWindow(session, outer, before);

  window.Activate();
  window.Key("space");
  if (!e2e::PollUntil([&] { return IsGray(e2e::Screenshot(session).Pixel(probe_x, probe_y)); }))
    throw std::runtime_error("the smoothed picture did not show after pressing the button");
  SaveWindow(session, outer, after);

  const e2e::ExitStatus status = e2e::CloseWithAltF4(window, child);

  std::printf("No display: ran the program on a private one (%s).\n", session.Display().c_str());
  std::printf("Before pressing Button1: %s\n", before.c_str());
  std::printf("After pressing Button1:  %s\n", after.c_str());
  std::printf("The program exited with code %d.\n", status.code);
  return status.code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <program> <screenshot folder>\n", argv[0]);
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
}
