/*
 * Intersects a picture with the scrolled viewport in content coordinates and compares just that
 * part with the screenshot; the view can itself be worked out from the teal area on screen.
 */
#include "support/window_view.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace e2e {

using smoothing::Raster;

Visible VisiblePart(const View& view, int left, const Raster& picture) {
  // Without an overlap the width or height comes out zero or negative, so a caller must check both
  // before using the area.
  const int x0 = std::max(left, view.scroll_x);
  const int x1 = std::min(left + picture.Width(), view.scroll_x + view.viewport_width);
  const int y0 = std::max(kPictureTop, view.scroll_y);
  const int y1 = std::min(kPictureTop + picture.Height(), view.scroll_y + view.viewport_height);
  return Visible{Rect{x0 - left, y0 - kPictureTop, x1 - x0, y1 - y0},
                 view.client.x + x0 - view.scroll_x, view.client.y + y0 - view.scroll_y};
}

std::string ShownDifferently(const Raster& screen, const View& view, int left,
                             const Raster& picture) {
  const Visible part = VisiblePart(view, left, picture);
  if (part.area.width <= 0 || part.area.height <= 0) return "nothing of the picture shows\n";
  return Mismatches(screen, part.screen_x, part.screen_y, picture, part.area);
}

View OpeningView(const Raster& screen, const Rect& client) {
  View view;
  view.client = client;
  const int probe_y = client.y + 100;
  int x = kImage2Left;
  while (x < client.width && screen.Pixel(client.x + x, probe_y) == kTeal) ++x;
  view.viewport_width = x;
  view.viewport_height = client.height - (client.width - view.viewport_width);
  // Takes the view as scrolled to the very bottom: a client 500 high with a bar 16 thick leaves
  // 484, so scroll_y is 537 - 484 = 53.
  view.scroll_y = kContentBottom - view.viewport_height;
  return view;
}

}  // namespace e2e
