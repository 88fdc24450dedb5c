// Qt's font database filled on a thread of its own, begun as soon as the windowing side is up:
// the main thread makes and shows the window meanwhile, and its first text finds the fonts
// already listed instead of asking fontconfig then. The database is Qt's and thread-safe; this
// only asks for it early. Only the layer's .cpp files see it.
#pragma once

#include <thread>

class FontWarmUp {
 public:
  FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;
  // Waits for the thread: it must end before the QApplication does.
  ~FontWarmUp();

 private:
  std::thread thread_;
};
