// An observer that counts how often a raster told it about changes.
#pragma once

#include "smoothing/raster.h"

namespace smoothing {

class CountingObserver : public RasterObserver {
 public:
  void RasterChanged() override { ++changes; }
  int changes = 0;
};

}  // namespace smoothing
