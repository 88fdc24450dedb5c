#include "platform/internal/font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#include <system_error>

FontWarmUp::FontWarmUp() {
  // Only a head start: where no thread can be had, the first text asks fontconfig itself.
  try {
    thread_ = std::thread([] { QFontDatabase::families(); });
  } catch (const std::system_error&) {
  }
}

FontWarmUp::~FontWarmUp() {
  if (thread_.joinable()) thread_.join();
}
