// The least the program needs of the limits a user can set with `ulimit`: below them Qt fails in
// ways that say nothing (a black window, a crash, a wait without end, a display it claims it
// cannot open), so the start stops first and says which limit is too low. Only the layer's .cpp
// files see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Measured with the program on an X server, with a D-Bus session: it runs with 6 descriptors
// beyond standard input, output and error, and in 108000 kB of address space.
inline constexpr std::uint64_t kDescriptorsNeeded = 10;
inline constexpr std::uint64_t kAddressSpaceNeeded = 128ull << 20;

struct ResourceLimits {
  std::optional<std::uint64_t> descriptors;   // RLIMIT_NOFILE; nullopt: unlimited
  std::uint64_t descriptorsOpen = 0;          // already open when the program starts
  std::optional<std::uint64_t> addressSpace;  // RLIMIT_AS in bytes; nullopt: unlimited
};

// "the limit on open files (ulimit -n) is 12, with 3 open; it needs 13", or nothing when both
// limits leave enough.
std::optional<std::string> ResourceLimitProblem(const ResourceLimits& limits);

// Raises a soft limit that is too low as far as its hard limit allows, then ends the program
// through FailToRun if one is still too low.
void RequireResourceLimits();
