// Pixels per second of the reference and the fast smoothing, single-threaded, beside a memcpy of
// the picture's 24-bit bytes (the memory floor) and, where OpenCV is installed, its exact pipeline.
// 500 x 375 runs on the built-in source picture, any other size on seeded random gray.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "smoothing/smooth.h"
#include "smoothing/stored_picture.h"

#ifdef SMOOTHING_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace smoothing {
namespace {

constexpr int kBuiltInWidth = 500;
constexpr int kBuiltInHeight = 375;

Raster BuiltInSource() {
  std::ifstream in(SMOOTHING_ASSETS_DIR "/source.bmp", std::ios::binary);
  const std::vector<std::uint8_t> bmp{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  return DecodeBmp(bmp);
}

Raster RandomGray(int width, int height) {
  Raster picture(width, height);
  std::mt19937 random(42);
  for (Raster::Word& word : picture.Words()) {
    word = Raster::WordFromColour(Gray(static_cast<std::uint8_t>(random())));
  }
  return picture;
}

const Raster& Source(int width, int height) {
  static std::map<std::pair<int, int>, Raster> sources;
  auto [it, added] = sources.try_emplace({width, height});
  if (added) {
    it->second = width == kBuiltInWidth && height == kBuiltInHeight ? BuiltInSource()
                                                                    : RandomGray(width, height);
  }
  return it->second;
}

std::int64_t Pixels(const benchmark::State& state) { return state.range(0) * state.range(1); }

template <void (*kSmooth)(const Raster&, Raster&)>
void RunSmoothing(benchmark::State& state) {
  const Raster& source = Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Raster result(source.Width(), source.Height());
  for (auto _ : state) {
    kSmooth(source, result);
    benchmark::DoNotOptimize(result.Words().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Pixels(state));
}

void BM_ReferenceSmooth(benchmark::State& state) { RunSmoothing<ReferenceSmooth>(state); }
void BM_Smooth(benchmark::State& state) { RunSmoothing<Smooth>(state); }

void BM_Memcpy(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(Pixels(state)) * 3;
  const std::vector<std::uint8_t> from(bytes, 0x5A);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Pixels(state));
}

#ifdef SMOOTHING_BENCH_OPENCV
const Raster& ReferenceResult(int width, int height) {
  static std::map<std::pair<int, int>, Raster> results;
  auto [it, added] = results.try_emplace({width, height});
  if (added) {
    it->second = Raster(width, height);
    ReferenceSmooth(Source(width, height), it->second);
  }
  return it->second;
}

// The same result built from OpenCV's parts: the red channel, a 255 frame one pixel before and
// three after, an unnormalised 5 x 5 box sum whose window starts one before the pixel, floor(s /
// 25) as round((s - 12) / 25), which is equal for whole s, and the gray written back as 32-bit
// pixels.
void OpenCvSmooth(const Raster& source, Raster& result, cv::Mat& red, cv::Mat& framed,
                  cv::Mat& sums, cv::Mat& levels) {
  const cv::Mat pixels(source.Height(), source.Width(), CV_8UC4,
                       const_cast<Raster::Word*>(source.Words().data()));
  cv::extractChannel(pixels, red, 2);
  cv::copyMakeBorder(red, framed, kWindowBefore, kWindowAfter, kWindowBefore, kWindowAfter,
                     cv::BORDER_CONSTANT, cv::Scalar(kOutsideLevel));
  // Filtering the inner part of the framed picture reads the frame itself around it.
  const cv::Mat inner =
      framed(cv::Rect(kWindowBefore, kWindowBefore, source.Width(), source.Height()));
  cv::boxFilter(inner, sums, CV_16U, cv::Size(kWindowSide, kWindowSide),
                cv::Point(kWindowBefore, kWindowBefore), false);
  sums.convertTo(levels, CV_8U, 1.0 / kWindowArea, -12.0 / kWindowArea);
  cv::Mat out(result.Height(), result.Width(), CV_8UC4, result.Words().data());
  cv::cvtColor(levels, out, cv::COLOR_GRAY2BGRA);
}

void BM_OpenCvSmooth(benchmark::State& state) {
  cv::setNumThreads(0);
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const Raster& source = Source(width, height);
  Raster result(width, height);
  cv::Mat red, framed, sums, levels;
  OpenCvSmooth(source, result, red, framed, sums, levels);
  if (!(result == ReferenceResult(width, height))) {
    state.SkipWithError("OpenCV's pipeline differs from the reference smoothing");
    return;
  }
  for (auto _ : state) {
    OpenCvSmooth(source, result, red, framed, sums, levels);
    benchmark::DoNotOptimize(result.Words().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Pixels(state));
}
#endif

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"width", "height"})
      ->Args({kBuiltInWidth, kBuiltInHeight})
      ->Args({4000, 3000})
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_Smooth)->Apply(Sizes);
BENCHMARK(BM_ReferenceSmooth)->Apply(Sizes);
#ifdef SMOOTHING_BENCH_OPENCV
BENCHMARK(BM_OpenCvSmooth)->Apply(Sizes);
#endif

}  // namespace
}  // namespace smoothing
