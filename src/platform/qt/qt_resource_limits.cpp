#include "platform/qt/qt_resource_limits.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

#include "platform/qt/qt_messages.h"

namespace {

// Nullopt means unlimited, which the checks below let pass.
std::optional<std::uint64_t> Limit(rlim_t value) {
  return value == RLIM_INFINITY ? std::nullopt : std::optional<std::uint64_t>(value);
}

// Raised towards `needed`, never past the hard limit nor lower than it was.
void Raise(int resource, std::uint64_t needed) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= needed)
    return;
  // With a soft limit of 1024 and a need of 2000, a hard limit of 4096 gives 2000 and one of 1500
  // gives 1500.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > needed
                       ? static_cast<rlim_t>(needed)
                       : limit.rlim_max;
  // The result is not looked at: callers read the limit again and judge what they find.
  setrlimit(resource, &limit);
}

// Those numbered at or above the limit take none of the numbers left to open new ones with.
std::uint64_t DescriptorsOpenBelow(std::optional<std::uint64_t> limit) {
  DIR* folder = opendir("/proc/self/fd");
  // Without /proc the three standard streams are assumed to be open.
  if (folder == nullptr) return 3;
  const int reading = dirfd(folder);
  std::uint64_t count = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const std::uint64_t number = std::strtoull(entry->d_name, nullptr, 10);
    // The descriptor that reads the folder is itself listed there, but is closed again below, so
    // it is left out.
    if (number != static_cast<std::uint64_t>(reading) && (!limit || number < *limit)) ++count;
  }
  closedir(folder);
  return count;
}

std::optional<std::uint64_t> SoftLimit(int resource) {
  rlimit limit{};
  // A limit that cannot be read counts as none, so it does not stop the start.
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
  return std::nullopt;
}

void RequireResourceLimits() {
  Raise(RLIMIT_NOFILE, DescriptorsOpenBelow(std::nullopt) + kDescriptorsNeeded);
  Raise(RLIMIT_AS, kAddressSpaceNeeded);
  // Threads Qt starts itself (more of them in Qt 6.8) reserve the stack limit each, 8 MB by
  // default; in a bounded address space they get 512 KiB, which they were measured to fit.
  if (SoftLimit(RLIMIT_AS)) {
    pthread_attr_t small{};
    if (pthread_attr_init(&small) == 0) {
      pthread_attr_setstacksize(&small, 512 * 1024);
      pthread_setattr_default_np(&small);
      pthread_attr_destroy(&small);
    }
  }
  const std::optional<std::uint64_t> files = SoftLimit(RLIMIT_NOFILE);
  if (const std::optional<std::string> problem =
          ResourceLimitProblem({files, DescriptorsOpenBelow(files), SoftLimit(RLIMIT_AS)}))
    FailToRun(*problem);
}
