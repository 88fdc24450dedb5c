// The smoothing of the built-in 500 x 375 photograph under Wine: the program's fast pass on the
// bitmap's words against the literal one, 25 GetPixel calls on a memory device context for each
// result pixel (tests/windows/gdi_smoothing.h); medians, and the two results compared bit for bit.
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/gui/median.h"
#include "gdi_smoothing.h"
#include "smoothing/smooth.h"
#include "support/mismatches.h"
#include "support/test_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Run>
double MedianMilliseconds(int runs, Run run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

}  // namespace

int main() {
  const smoothing::Raster source = smoothing::AssetPicture("source.bmp");
  smoothing::Raster fast(500, 375);
  const double fast_ms = MedianMilliseconds(101, [&] { smoothing::Smooth(source, fast); });
  smoothing::Raster literal;
  const double literal_ms =
      MedianMilliseconds(5, [&] { literal = smoothing::GdiSmoothed(source, 500, 375); });
  const std::string mismatches = smoothing::Mismatches(fast, literal);
  std::printf("| 500 x 375 under Wine | median |\n|---|---|\n");
  std::printf("| fast smoothing (the program's) | %.2f ms |\n", fast_ms);
  std::printf("| literal smoothing, 25 GetPixel per pixel on a memory DC | %.0f ms (%.0fx) |\n",
              literal_ms, literal_ms / fast_ms);
  std::printf("bit for bit the same: %s\n", mismatches.empty() ? "yes" : mismatches.c_str());
  return mismatches.empty() ? 0 : 1;
}
