// A point and a size in pixels: the layer's one pair, for its controls, its seam's windows
// (internal/backend.h) and the test driver's readings alike.
#pragma once

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};
