// Entries per second of the directory reader: listing one crowded folder,
// and summing a whole generated tree on one thread and in parallel; and the
// cost of the hard-link ledger per name of a file with several names.
// SORVIK_BENCH_FLAT names a folder of many entries and SORVIK_BENCH_TREE a
// generated tree (bench/reader-bench.sh makes both with sorvik-make-tree).

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/HardLinkLedger.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string environmentFolder(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void BM_ListCrowdedFolder(benchmark::State& state) {
  const std::string folder = environmentFolder("SORVIK_BENCH_FLAT");
  if (folder.empty()) {
    state.SkipWithError("SORVIK_BENCH_FLAT is not set");
    return;
  }
  sorvik::BulkReadBuffer buffer(sorvik::BulkReadBufferPool::defaultBufferSize);
  int64_t entries = 0;
  for (auto _ : state) {
    int64_t skipped = 0;
    const auto listed = sorvik::BulkDirectoryReader::readRawEntries(folder, buffer, std::nullopt, skipped);
    entries += static_cast<int64_t>(listed.size());
    benchmark::DoNotOptimize(listed.data());
  }
  state.SetItemsProcessed(entries);
}
BENCHMARK(BM_ListCrowdedFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

template <bool parallel>
void BM_MeasureTree(benchmark::State& state) {
  const std::string folder = environmentFolder("SORVIK_BENCH_TREE");
  if (folder.empty()) {
    state.SkipWithError("SORVIK_BENCH_TREE is not set");
    return;
  }
  int64_t files = 0;
  for (auto _ : state) {
    const auto summary = parallel ? sorvik::BulkDirectoryReader::measureSizeParallel(folder)
                                  : sorvik::BulkDirectoryReader::measureSize(folder);
    files += summary.fileCount;
  }
  state.SetItemsProcessed(files);
}
BENCHMARK(BM_MeasureTree<false>)->Name("BM_MeasureTree/singleThread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeasureTree<true>)->Name("BM_MeasureTree/parallel")->Unit(benchmark::kMillisecond)->UseRealTime();

// 300,000 files of two names each, every name claimed once: inode numbers
// one apart (ext4 gives a folder's files neighbouring numbers) or 4,099
// apart (scattered, as on XFS).
void BM_HardLinkLedgerClaims(benchmark::State& state) {
  constexpr uint64_t files = 300'000;
  const auto spacing = static_cast<uint64_t>(state.range(0));
  int64_t claims = 0;
  for (auto _ : state) {
    sorvik::HardLinkLedger ledger;
    int64_t first = 0;
    for (int name = 0; name < 2; ++name) {
      for (uint64_t file = 0; file < files; ++file) {
        first += ledger.claim(2049, static_cast<ino_t>(12 + file * spacing)) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(first);
    claims += 2 * files;
  }
  state.SetItemsProcessed(claims);
}
BENCHMARK(BM_HardLinkLedgerClaims)->ArgName("spacing")->Arg(1)->Arg(4099)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
