// Border rule: the source is read as if an endless frame of level kOutsideLevel (255, the red level
// of a read outside) surrounded it. Each row of red levels gets kWindowBefore columns of 255 in
// front and is cut or padded with 255 behind to reach the last result column's window; rows above
// and below the source are rows of 255 throughout. Nothing else differs between edge and inner
// pixels, so every size, down to 1 x 1 and a source of another size than the result, takes the same
// path.
//
// The 5 x 5 sum is a running sum down the columns of horizontal 5-column sums: entering a row adds
// its horizontal sums and takes off those of the row five above, kept in a ring of five rows. The
// sums start as if five rows above the picture had been entered, all outside, so the first rows
// need no case of their own. Source and result are each passed over once, in the same loop.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "smoothing/smooth.h"

// EnterRow() does nearly all the work. An AVX2 copy of it runs where the CPU has it (at 500 x 375
// it takes two thirds of the time of the SSE2 one); the build itself stays portable. The choice is
// an ELF ifunc: Windows' PE files have none, so there the SSE2 one runs everywhere.
#if defined(__x86_64__) && defined(__ELF__)
#define SMOOTHING_VECTOR_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define SMOOTHING_VECTOR_LOOP
#endif

namespace smoothing {

namespace {

// Every sum fits, and unsigned 16-bit lanes are what the loops vectorise best.
using Sum = std::uint16_t;
static_assert(kLargestSum <= 0xFFFF);
static_assert(kWindowSide == 5, "EnterRow() adds five terms");

constexpr Sum kOutsideRowSum = kWindowSide * kOutsideLevel;
constexpr Sum kOutsideWindowSum = kWindowSide * kOutsideRowSum;

// A result word is written as its two 16-bit halves, green-blue and 0xFF-red: interleaving two
// 16-bit lanes is much cheaper than widening each level to 32 bits and shifting it into place.
// may_alias makes this 16-bit view of the words legal.
using WordHalf = std::uint16_t __attribute__((may_alias));
constexpr int kLowHalf = std::endian::native == std::endian::little ? 0 : 1;
constexpr Sum LowHalf(Sum level) { return static_cast<Sum>(level * 0x0101); }
constexpr Sum HighHalf(Sum level) { return static_cast<Sum>(0xFF00 | level); }

constexpr bool HalvesMakeTheRastersGray() {
  for (Sum level = 0; level <= 255; ++level) {
    const Raster::Word word = Raster::Word{HighHalf(level)} << 16 | LowHalf(level);
    if (word != Raster::WordFromColour(Gray(static_cast<std::uint8_t>(level)))) return false;
  }
  return true;
}
static_assert(HalvesMakeTheRastersGray());

// Every row of sums and levels starts a 32-byte vector: the loop stores five vectors per 16
// pixels, and a store that straddles a cache line costs two.
constexpr std::size_t kVectorBytes = 32;
constexpr std::size_t kLanes = kVectorBytes / sizeof(Sum);

// `size` values of which entry `lead` starts a vector.
class AlignedSums {
 public:
  AlignedSums(std::size_t size, Sum fill, std::size_t lead = 0)
      : storage_(size + kLanes - 1, fill) {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data() + lead);
    offset_ = (kVectorBytes - address % kVectorBytes) % kVectorBytes / sizeof(Sum);
  }
  // Moving keeps the storage and so the alignment; a copy would not.
  AlignedSums(AlignedSums&&) = default;
  AlignedSums& operator=(AlignedSums&&) = default;

  Sum* Data() { return storage_.data() + offset_; }

 private:
  std::vector<Sum> storage_;
  std::size_t offset_ = 0;
};

// The levels of source columns -kWindowBefore .. width + kWindowAfter - 1, Data()[0] being the
// first; column 0, where extraction stores, starts a vector.
AlignedSums LevelRow(int width) {
  return AlignedSums(static_cast<std::size_t>(width) + kWindowSide - 1, kOutsideLevel,
                     kWindowBefore);
}

constexpr Sum RedOf(Raster::Word word) { return Raster::RedLevelOfWord(word); }

// levels[kWindowBefore ..] receives the row's first `count` red levels; the entries around them
// hold kOutsideLevel for good.
void ExtractLevels(const Raster::Word* row, int count, Sum* levels) {
  for (int u = 0; u < count; ++u) levels[kWindowBefore + u] = RedOf(row[u]);
}

// Enters one row of levels into the window sums and writes the result row they now give;
// leaving[x] holds the horizontal sum of the row five above and receives this row's. Meanwhile
// it extracts the next source row's levels, so that reading the source and writing the result
// overlap instead of taking turns.
SMOOTHING_VECTOR_LOOP
void EnterRow(const Sum* __restrict levels, Sum* __restrict leaving, Sum* __restrict sums,
              Raster::Word* __restrict out, int width, const Raster::Word* __restrict next_row,
              int next_count, Sum* __restrict next_levels) {
  WordHalf* const halves = reinterpret_cast<WordHalf*>(out);
  const auto enter = [=](int x) {
    const Sum across =
        static_cast<Sum>(levels[x] + levels[x + 1] + levels[x + 2] + levels[x + 3] + levels[x + 4]);
    const Sum sum = static_cast<Sum>(sums[x] + across - leaving[x]);
    leaving[x] = across;
    sums[x] = sum;
    const Sum level = LevelFromSum(sum);
    halves[2 * x + kLowHalf] = LowHalf(level);
    halves[2 * x + 1 - kLowHalf] = HighHalf(level);
  };
  const int both = std::min(width, next_count);
  for (int x = 0; x < both; ++x) {
    enter(x);
    next_levels[kWindowBefore + x] = RedOf(next_row[x]);
  }
  for (int x = both; x < width; ++x) enter(x);
  for (int u = both; u < next_count; ++u) next_levels[kWindowBefore + u] = RedOf(next_row[u]);
}

}  // namespace

void Smooth(const Raster& source, Raster& result) {
  assert(&source != &result);
  const int width = result.Width();
  const int height = result.Height();
  if (width > 0 && height > 0) {
    const int inside = std::min(source.Width(), width + kWindowAfter);
    AlignedSums outside_levels = LevelRow(width);
    AlignedSums levels = LevelRow(width);
    AlignedSums next_levels = LevelRow(width);
    const std::size_t ring_stride =
        (static_cast<std::size_t>(width) + kLanes - 1) / kLanes * kLanes;
    AlignedSums ring(kWindowSide * ring_stride, kOutsideRowSum);
    AlignedSums sums(static_cast<std::size_t>(width), kOutsideWindowSum);

    // Row v >= 0 enters with its levels ready in `levels` when it lies in the source.
    if (source.Height() > 0) ExtractLevels(source.Row(0).data(), inside, levels.Data());
    const auto enter = [&](int v, Raster::Word* out) {
      const bool next_inside = v + 1 < source.Height();
      EnterRow(v < source.Height() ? levels.Data() : outside_levels.Data(),
               ring.Data() + v % kWindowSide * ring_stride, sums.Data(), out, width,
               next_inside ? source.Row(v + 1).data() : nullptr, next_inside ? inside : 0,
               next_levels.Data());
      std::swap(levels, next_levels);
    };

    // Rows 0 .. 2 fill the window before result row 0 is due (row -1 is outside, which the sums
    // already assume); what they write to that row is overwritten when row 3 enters.
    Raster::Word* const first_row = result.Row(0).data();
    for (int v = 0; v < kWindowAfter; ++v) enter(v, first_row);
    for (int y = 0; y < height; ++y) enter(y + kWindowAfter, result.Row(y).data());
  }
  result.NotifyChanged();
}

}  // namespace smoothing
