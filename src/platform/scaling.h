// The arithmetic of scaling a stored layout to another screen: number * multiplier / divisor,
// rounded to the nearest integer, halves away from zero, held within the range of int.
#pragma once

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>

inline int MulDiv(int number, int multiplier, int divisor) {
  assert(divisor != 0);
  const long long product = static_cast<long long>(number) * multiplier;
  const long long magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
  const long long result = (product < 0) != (divisor < 0) ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX));
}
