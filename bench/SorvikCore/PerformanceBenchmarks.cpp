// The cost of one memory sample, which the menu-bar monitor and the
// dashboards take while they draw and the workspace every 60 seconds: two
// reads of /proc and the classification. Goal: well under 1 ms.

#include "SorvikCore/Performance/LinuxMemoryReadings.h"
#include "SorvikCore/Performance/MemoryReadings.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_MemorySample(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(sorvik::PerformanceAndMaintenanceService::currentMemoryTelemetry());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySample)->Unit(benchmark::kMicrosecond);

// The classification alone, without the reads.
void BM_MemorySampleClassification(benchmark::State& state) {
  const sorvik::MemoryReadings readings = sorvik::LinuxMemoryReadings::read();
  const auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sorvik::memorySnapshot(readings, now));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySampleClassification)->Unit(benchmark::kMicrosecond);

}  // namespace
