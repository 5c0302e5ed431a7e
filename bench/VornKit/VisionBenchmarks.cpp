// Image feature prints at the similar-photo finder's thumbnail size (512 px
// on the longer side): from decoded pixels, and from a JPEG file's bytes.

#include "VornKit/Vision/VornVisionServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using vorn::VornImage;

// A smooth picture with grain: cheap to make, not trivially compressible.
VornImage photo(int width, int height, uint32_t seed) {
  // Frequencies, phase and grain all come from this one generator, so a fixed seed gives a
  // benchmark the same pixels from run to run; adding or reordering a draw changes the picture.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double fx = 2 + unit(random) * 6, fy = 2 + unit(random) * 6, phase = unit(random) * 6;
  VornImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      uint8_t* pixel = image.pixel(x, y);
      // The wave spans 27 to 227 and the grain adds 0 to 15, so the sum stays between 27 and 242
      // and fits a byte; a larger amplitude could leave that range in the cast.
      pixel[0] = static_cast<uint8_t>(127 + 100 * std::sin(fx * u + phase) + (random() % 16));
      pixel[1] = static_cast<uint8_t>(127 + 100 * std::cos(fy * v) + (random() % 16));
      pixel[2] = static_cast<uint8_t>(127 + 100 * std::sin(fx * u * fy * v) + (random() % 16));
    }
  }
  return image;
}

void BM_FeaturePrint512(benchmark::State& state) {
  // Made before the loop, so that only the feature print is timed.
  const VornImage image = photo(512, 384, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorn::VornVisionServices::featurePrint(image));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeaturePrint512)->Unit(benchmark::kMicrosecond);

void BM_FeaturePrint512FromJpeg(benchmark::State& state) {
  // Encoded once outside the loop; each iteration then pays for decoding these bytes as well as
  // for the print.
  const std::string jpeg = photo(512, 384, 2).encodedJpeg(85);
  for (auto _ : state) {
    const auto image = VornImage::decode(jpeg);
    benchmark::DoNotOptimize(vorn::VornVisionServices::featurePrint(*image));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeaturePrint512FromJpeg)->Unit(benchmark::kMicrosecond);

void BM_FeaturePrintDistance(benchmark::State& state) {
  // Two seeds give two different pictures. Both prints are taken before the loop, which times the
  // comparison alone.
  const auto first = vorn::VornVisionServices::featurePrint(photo(512, 384, 3));
  const auto second = vorn::VornVisionServices::featurePrint(photo(512, 384, 4));
  for (auto _ : state) {
    benchmark::DoNotOptimize(first.distance(second));
  }
}
BENCHMARK(BM_FeaturePrintDistance);

}  // namespace
