// The emblem renderer: all 75 emblems drawn into new bitmaps at 64 and 512
// pixels (what a cache miss costs), a cache hit, and the PNG export of this
// application's emblem.

#include "VornKit/Design/Emblems/VornAppIdentity.h"
#include "VornKit/Design/Emblems/VornEmblemRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

using namespace vorn;

void BM_RenderAllEmblems(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const VornAppIdentity identity : allAppIdentities()) {
      QImage image = VornEmblemRenderer::bitmap(identity, pixels);
      // constBits() reads the pixels without the detach that bits() may cause, so no copy is added
      // to the time.
      benchmark::DoNotOptimize(image.constBits());
    }
  }
  // An item is one emblem, so the rate is per emblem while the reported time is for the whole set.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vornAppIdentityCount));
}
BENCHMARK(BM_RenderAllEmblems)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_EmblemCacheHit(benchmark::State& state) {
  // Fills the cache before the timing starts; the arguments must match those in the loop, or its
  // first iteration would be a miss.
  VornEmblemRenderer::image(VornAppIdentity::sorvik, 32, 2, false);
  for (auto _ : state) {
    auto image = VornEmblemRenderer::image(VornAppIdentity::sorvik, 32, 2, false);
    benchmark::DoNotOptimize(image.get());
  }
}
BENCHMARK(BM_EmblemCacheHit);

void BM_EmblemPng(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QByteArray png = VornEmblemRenderer::pngData(VornAppIdentity::sorvik, pixels);
    benchmark::DoNotOptimize(png.constData());
  }
}
BENCHMARK(BM_EmblemPng)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt is shown the program's name alone, which leaves the benchmark flags in argv for Initialize
  // below. QGuiApplication keeps a reference to this count, so it must outlive the application.
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
