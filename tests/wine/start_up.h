// A start-up request a launcher puts in STARTUPINFO, and what the window manager says of the
// window it opens: shared by the harness's tests and the program's.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/x_window.h"

namespace e2e {

struct StartUp {
  const char* name;
  int show;  // nCmdShow
  bool maximised;
  bool iconic;
};

inline void PrintTo(const StartUp& start_up, std::ostream* out) { *out << start_up.name; }

inline std::string StartUpName(const ::testing::TestParamInfo<StartUp>& info) {
  return info.param.name;
}

// Waits until the window is maximised, iconic or neither as `start_up` asks, in both EWMH's
// states and ICCCM's; false if it never is.
inline bool ReachesState(const XWindow& window, const StartUp& start_up) {
  return PollUntil([&] {
    const std::vector<std::string> state = window.NetWmState();
    const auto holds = [&](const char* atom) {
      return std::find(state.begin(), state.end(), atom) != state.end();
    };
    return holds("_NET_WM_STATE_MAXIMIZED_VERT") == start_up.maximised &&
           holds("_NET_WM_STATE_MAXIMIZED_HORZ") == start_up.maximised &&
           holds("_NET_WM_STATE_HIDDEN") == start_up.iconic &&
           (window.WmState() == "Iconic") == start_up.iconic;
  });
}

// Whether the window holds the keyboard, as the root window's _NET_ACTIVE_WINDOW says.
inline bool IsActive(const XSession& session, const XWindow& window) {
  // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0xc00001"; the id is xdotool's, in decimal.
  const std::string active = session.Tool({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
  const std::size_t hex = active.find("0x");
  return hex != std::string::npos &&
         std::stoul(active.substr(hex), nullptr, 16) == std::stoul(window.Id(), nullptr, 0);
}

}  // namespace e2e
