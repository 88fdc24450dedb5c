/*
 * Compares pixels row by row, counting every difference but describing only the first few, so a
 * badly wrong picture still gives a short message.
 */
#include "support/mismatches.h"

#include <cstdio>

namespace smoothing {

std::string Mismatches(const Raster& actual, int at_x, int at_y, const Raster& expected,
                       Rect area) {
  constexpr long kShown = 5;
  long count = 0;
  std::string shown;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      // Moves the position from `expected` into `actual`: with area.x 10 and at_x 3, x 12 is
      // compared with column 5.
      const int actual_x = at_x + (x - area.x);
      const int actual_y = at_y + (y - area.y);
      const Colour want = expected.Pixel(x, y);
      const Colour got = actual.Pixel(actual_x, actual_y);
      // Equal pixels never reach the increment. With seven differences, five are described, the
      // last two only counted, and "..." ends the message.
      if (want == got || ++count > kShown) continue;
      char line[96];
      std::snprintf(line, sizeof line, "  (%d, %d): 0x%08X, expected 0x%08X", actual_x, actual_y,
                    got, want);
      shown += line;
      if (actual_x != x || actual_y != y) {
        std::snprintf(line, sizeof line, " from (%d, %d)", x, y);
        shown += line;
      }
      shown += '\n';
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " of " + std::to_string(long{area.width} * area.height) +
         " pixels differ\n" + shown + (count > kShown ? "  ...\n" : "");
}

std::string Mismatches(const Raster& actual, const Raster& expected) {
  // Sizes come first, since the pixel loop follows the size of `expected` and would ask a smaller
  // `actual` for pixels it does not have.
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return "size " + std::to_string(actual.Width()) + " x " + std::to_string(actual.Height()) +
           ", expected " + std::to_string(expected.Width()) + " x " +
           std::to_string(expected.Height()) + "\n";
  }
  return Mismatches(actual, 0, 0, expected, Rect{0, 0, expected.Width(), expected.Height()});
}

}  // namespace smoothing
