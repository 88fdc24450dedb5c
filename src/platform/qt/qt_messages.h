// What Qt says on its way up and while it runs, and what the user hears of it. Qt gives up on a
// platform it cannot start, or on a thread or pipe it cannot make, with an abort or a wait that
// never ends; here each becomes one line on standard error naming the problem, and exit code 1.
// Only the Qt backend's files see it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Routes Qt's messages through the watch below, for the rest of the program's life; calling it
// again does nothing.
void WatchQtMessages();

// While one lives, Qt is bringing up its platform: what it says is held back, and shown only if
// the start succeeds; if no platform starts, the user reads why instead of Qt's advice.
class PlatformStartWatch {
 public:
  PlatformStartWatch();
  PlatformStartWatch(const PlatformStartWatch&) = delete;
  PlatformStartWatch& operator=(const PlatformStartWatch&) = delete;
  ~PlatformStartWatch();
};

// One platform plugin that Qt tried, as it told of it.
struct PlatformAttempt {
  std::string name;
  bool found = true;  // false: Qt has no plugin of that name
};

// What Qt reported while failing to start any platform.
struct PlatformFailure {
  std::vector<PlatformAttempt> attempts;
  std::vector<std::string> available;
};

// The environment that decides what a platform connects to; nullopt where a variable is unset.
struct DisplayEnvironment {
  std::optional<std::string> display;
  std::optional<std::string> waylandDisplay;
};

// "cannot open display ':199' (is an X server or Wayland compositor running?)": what went
// wrong with each platform tried, in the order tried, on one line.
std::string PlatformFailureText(const PlatformFailure& failure,
                                const DisplayEnvironment& environment);

// Reads Qt's messages about platform plugins into `failure`; false for any other message.
bool ReadPlatformMessage(std::string_view message, PlatformFailure& failure);
