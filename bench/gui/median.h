// The middle of a benchmark's samples: what its figures quote, steady against a few slow runs on
// a shared machine.
#pragma once

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}
