// Border rule: the source is read as if an endless frame of level kOutsideLevel (255, the red level
// of a read outside) surrounded it. Each row of red levels gets kWindowBefore columns of 255 in front
// and is cut or padded with 255 behind to reach the last result column's window; rows above and
// below the source are rows of 255 throughout. Nothing else differs between edge and inner pixels,
// so every size, down to 1 x 1 and a source of another size than the result, takes the same path.
//
// The 5 x 5 sum is a 5-row sum of horizontal 5-column sums. Each source row's horizontal sums are
// made once, into a ring of five rows, so the source and the result are each passed over once.
#include <array>
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "smoothing/smooth.h"

// The two loops below carry all the work; an AVX2 copy of them more than halves the time on the
// machines that have it, and the portable build still runs everywhere.
#if defined(__x86_64__) && defined(__GNUC__)
#define SMOOTHING_VECTOR_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define SMOOTHING_VECTOR_LOOP
#endif

namespace smoothing {

namespace {

using Sum = std::uint16_t;  // kLargestSum fits
static_assert(kLargestSum <= 0xFFFF);

// levels[kWindowBefore ..] receives the row's first `inside` red levels; the entries around them
// hold kOutsideLevel for good. sums[x] is then the sum of levels[x .. x + kWindowSide - 1].
SMOOTHING_VECTOR_LOOP
void RowSums(const Raster::Word* __restrict row, int inside, Sum* __restrict levels,
             Sum* __restrict sums, int width) {
  for (int u = 0; u < inside; ++u) levels[kWindowBefore + u] = row[u] >> 16 & 0xFF;
  for (int x = 0; x < width; ++x) {
    sums[x] = static_cast<Sum>(levels[x] + levels[x + 1] + levels[x + 2] + levels[x + 3] +
                               levels[x + 4]);
  }
}

SMOOTHING_VECTOR_LOOP
void ResultRow(const Sum* __restrict a, const Sum* __restrict b, const Sum* __restrict c,
               const Sum* __restrict d, const Sum* __restrict e, Raster::Word* __restrict out,
               int width) {
  for (int x = 0; x < width; ++x) {
    const Sum sum = static_cast<Sum>(a[x] + b[x] + c[x] + d[x] + e[x]);
    out[x] = Raster::WordFromColour(Gray(LevelFromSum(sum)));
  }
}

}  // namespace

void Smooth(const Raster& source, Raster& result) {
  static_assert(kWindowSide == 5, "RowSums() and ResultRow() add five terms");
  assert(&source != &result);
  const int width = result.Width();
  const int height = result.Height();
  if (width > 0 && height > 0) {
    const int inside = std::min(source.Width(), width + kWindowAfter);
    std::vector<Sum> levels(width + kWindowSide - 1, kOutsideLevel);
    const std::vector<Sum> outside_row(width, kWindowSide * kOutsideLevel);
    std::vector<Sum> ring(static_cast<std::size_t>(kWindowSide) * width);

    // Row v's sums go to ring slot (v + kWindowBefore) % kWindowSide, which last held row v - 5.
    const auto row_sums = [&](int v) -> const Sum* {
      if (v < 0 || v >= source.Height()) return outside_row.data();
      Sum* slot = ring.data() + static_cast<std::size_t>((v + kWindowBefore) % kWindowSide) * width;
      RowSums(source.Row(v).data(), inside, levels.data(), slot, width);
      return slot;
    };

    std::array<const Sum*, kWindowSide> window{};  // the sums of rows y - 1 .. y + 3
    for (int k = 1; k < kWindowSide; ++k) window[k] = row_sums(k - 1 - kWindowBefore);
    for (int y = 0; y < height; ++y) {
      std::copy(window.begin() + 1, window.end(), window.begin());
      window.back() = row_sums(y + kWindowAfter);
      ResultRow(window[0], window[1], window[2], window[3], window[4], result.Row(y).data(), width);
    }
  }
  result.NotifyChanged();
}

}  // namespace smoothing
