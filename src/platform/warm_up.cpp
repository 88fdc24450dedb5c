/*
 * Runs work on a thread that the destructor joins; if none can start, the work is skipped.
 */
#include "platform/internal/warm_up.h"

#include <system_error>
#include <utility>

WarmUp::WarmUp(std::function<void()> work) {
  try {
    thread_ = std::thread(std::move(work));
  } catch (const std::system_error&) {
  }
}

WarmUp::~WarmUp() {
  if (thread_.joinable()) thread_.join();
}
