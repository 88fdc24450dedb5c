// The least the program needs of the limits a user can set with `ulimit`: below them Qt fails in
// ways that say nothing (a black window, a crash, a wait without end, a display it claims it
// cannot open), so the start stops first and says which limit is too low. Only the layer's .cpp
// files see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Measured with the program on an X server with openbox, with a D-Bus session: it runs with 6
// descriptors beyond standard input, output and error; in 86300 kB of address space at its stored
// size, and in 91500 kB beside 4 bytes a pixel of a larger window's image; its main thread's
// deepest stack, in fontconfig's first read of its settings, is under 128 kB.
inline constexpr std::uint64_t kDescriptorsNeeded = 10;
inline constexpr std::uint64_t kAddressSpaceNeeded = 128ull << 20;
inline constexpr std::uint64_t kAddressSpaceBesideWindow = 100ull << 20;
inline constexpr std::uint64_t kWindowBytesPerPixel = 4;
inline constexpr std::uint64_t kStackNeeded = 512ull << 10;
// Every thread Qt makes without asking for a size (the X event reader, the D-Bus connection, and
// more of them in Qt 6.8) gets this much, which they were measured to fit on Debian 12 and 13.
// The default follows `ulimit -s`: 64 kB of it is too little, and each thread's 8 MB by default
// (32 MB where it is unlimited) counts against the limit on address space.
inline constexpr std::uint64_t kThreadStack = 512ull << 10;

struct ResourceLimits {
  std::optional<std::uint64_t> descriptors;   // RLIMIT_NOFILE; nullopt: unlimited
  std::uint64_t descriptorsOpen = 0;          // already open when the program starts
  std::optional<std::uint64_t> addressSpace;  // RLIMIT_AS in bytes; nullopt: unlimited
  std::optional<std::uint64_t> stack;         // RLIMIT_STACK in bytes; nullopt: unlimited
};

// "the limit on open files (ulimit -n) is 12, with 3 open; it needs 13", or nothing when all
// limits leave enough.
std::optional<std::string> ResourceLimitProblem(const ResourceLimits& limits);

// Raises a soft limit that is too low as far as its hard limit allows, then ends the program
// through FailToRun if one is still too low. Qt's own threads get kThreadStack from here on.
void RequireResourceLimits();

// The largest screen, in device pixels.
struct ScreenExtent {
  int width = 0;
  int height = 0;
};

// The address space the program needs with a window filling `screen`, maximised or full screen:
// never less than kAddressSpaceNeeded.
std::uint64_t AddressSpaceNeededFor(ScreenExtent screen);

// "the limit on address space (ulimit -v) is 131072 kB; a window filling the 3840 x 2160 screen
// needs 134800 kB", or nothing when `addressSpace` (nullopt: unlimited) leaves room for one.
std::optional<std::string> ScreenAddressSpaceProblem(std::optional<std::uint64_t> addressSpace,
                                                     ScreenExtent screen);

// Raises the soft limit on address space to what a window filling `screen` needs, as far as the
// hard limit allows, or ends the program through FailToRun.
void RequireAddressSpaceFor(ScreenExtent screen);
