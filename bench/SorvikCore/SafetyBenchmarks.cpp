// The cost of the checks that every item of a deletion passes: the
// protected-path guard (both path forms, home tables, mount table) and the
// ignore-list test.

#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "VornKit/Platform/XdgDirectories.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_GuardValidate(benchmark::State& state) {
  const std::string home = vorn::homeDirectory().string();
  const std::string item = home + "/Downloads/archive/old-installer.iso";
  for (auto _ : state) {
    benchmark::DoNotOptimize(sorvik::SIPProtectedPathGuard::validate(item, home));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuardValidate)->Unit(benchmark::kMicrosecond);

void BM_IsIgnored(benchmark::State& state) {
  std::set<std::string> ignored;
  for (int index = 0; index < 50; ++index) {
    ignored.insert("/home/alex/projects/keep-" + std::to_string(index));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sorvik::IgnoreListStore::isIgnored("/home/alex/projects/build/output/app.o", ignored));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsIgnored)->Unit(benchmark::kMicrosecond);

}  // namespace
