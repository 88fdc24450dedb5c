// Work that Qt would otherwise do on the main thread the first time it is needed, begun on a
// thread of its own as soon as the windowing side is up, so that the main thread finds it done or
// under way while it makes and shows the window. Only for work that is Qt's and thread-safe, and
// only a head start: where no thread can be had, the work is left to its first use. Only the
// layer's .cpp files see it.
#pragma once

#include <functional>
#include <thread>

class WarmUp {
 public:
  explicit WarmUp(std::function<void()> work);
  WarmUp(const WarmUp&) = delete;
  WarmUp& operator=(const WarmUp&) = delete;
  // Waits for the thread: it must end before the QApplication does.
  ~WarmUp();

 private:
  std::thread thread_;
};
