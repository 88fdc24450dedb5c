#include "platform/posix/posix_resource_limits.h"

#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

#include "platform/posix/posix_standard_streams.h"

namespace {

std::optional<std::uint64_t> Limit(rlim_t value) {
  return value == RLIM_INFINITY ? std::nullopt : std::optional<std::uint64_t>(value);
}

// Raised towards `needed`, never past the hard limit nor lower than it was.
void Raise(int resource, std::uint64_t needed) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= needed)
    return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > needed
                       ? static_cast<rlim_t>(needed)
                       : limit.rlim_max;
  setrlimit(resource, &limit);
}

// Those numbered at or above the limit take none of the numbers left to open new ones with.
std::uint64_t DescriptorsOpenBelow(std::optional<std::uint64_t> limit) {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return 3;
  const int reading = dirfd(folder);
  std::uint64_t count = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const std::uint64_t number = std::strtoull(entry->d_name, nullptr, 10);
    if (number != static_cast<std::uint64_t>(reading) && (!limit || number < *limit)) ++count;
  }
  closedir(folder);
  return count;
}

std::optional<std::uint64_t> SoftLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return std::nullopt;
  return Limit(limit.rlim_cur);
}

}  // namespace

std::optional<std::string> ResourceLimitProblem(const ResourceLimits& limits) {
  const std::uint64_t descriptors = limits.descriptorsOpen + kDescriptorsNeeded;
  if (limits.descriptors && *limits.descriptors < descriptors) {
    return "the limit on open files (ulimit -n) is " + std::to_string(*limits.descriptors) +
           ", with " + std::to_string(limits.descriptorsOpen) + " open at the start; it needs " +
           std::to_string(descriptors);
  }
  if (limits.addressSpace && *limits.addressSpace < kAddressSpaceNeeded) {
    return "the limit on address space (ulimit -v) is " +
           std::to_string(*limits.addressSpace / 1024) + " kB; it needs " +
           std::to_string(kAddressSpaceNeeded / 1024) + " kB";
  }
  if (limits.stack && *limits.stack < kStackNeeded) {
    return "the limit on stack size (ulimit -s) is " + std::to_string(*limits.stack / 1024) +
           " kB; it needs " + std::to_string(kStackNeeded / 1024) + " kB";
  }
  return std::nullopt;
}

void RequireResourceLimits() {
  // Each thread that allocates would otherwise reserve an arena of 64 MB of address space of its
  // own, as many as fit under the limit; the window's image, mapped later, then found no room
  // where the need stated below was met three times over.
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 1);
  Raise(RLIMIT_NOFILE, DescriptorsOpenBelow(std::nullopt) + kDescriptorsNeeded);
  Raise(RLIMIT_AS, kAddressSpaceNeeded);
  // The main thread's stack grows as far as the soft limit is at the time.
  Raise(RLIMIT_STACK, kStackNeeded);
  const std::optional<std::uint64_t> files = SoftLimit(RLIMIT_NOFILE);
  if (const std::optional<std::string> problem = ResourceLimitProblem(
          {files, DescriptorsOpenBelow(files), SoftLimit(RLIMIT_AS), SoftLimit(RLIMIT_STACK)}))
    FailToRun(*problem);
  pthread_attr_t threads;
  if (pthread_getattr_default_np(&threads) == 0) {
    pthread_attr_setstacksize(&threads, kThreadStack);
    pthread_setattr_default_np(&threads);
    pthread_attr_destroy(&threads);
  }
}

std::uint64_t AddressSpaceNeededFor(ScreenExtent screen) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(screen.width, 0)) *
                               static_cast<std::uint64_t>(std::max(screen.height, 0));
  return std::max(kAddressSpaceNeeded, kAddressSpaceBesideWindow + pixels * kWindowBytesPerPixel);
}

std::optional<std::string> ScreenAddressSpaceProblem(std::optional<std::uint64_t> addressSpace,
                                                     ScreenExtent screen) {
  const std::uint64_t needed = AddressSpaceNeededFor(screen);
  if (!addressSpace || *addressSpace >= needed) return std::nullopt;
  return "the limit on address space (ulimit -v) is " + std::to_string(*addressSpace / 1024) +
         " kB; a window filling the " + std::to_string(screen.width) + " x " +
         std::to_string(screen.height) + " screen needs " + std::to_string(needed / 1024) + " kB";
}

void RequireAddressSpaceFor(ScreenExtent screen) {
  Raise(RLIMIT_AS, AddressSpaceNeededFor(screen));
  if (const std::optional<std::string> problem =
          ScreenAddressSpaceProblem(SoftLimit(RLIMIT_AS), screen))
    FailToRun(*problem);
}
