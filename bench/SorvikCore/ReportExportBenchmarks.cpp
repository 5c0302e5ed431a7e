// Report export at the size of a large scan: 100,000 rows per CSV table, and
// the JSON audit summary over 100,000 developer artefacts.

#include "SorvikCore/Reports/CleanupReportExporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace sorvik;

// Each benchmark counts this many items per iteration, so their rates can be compared.
constexpr int rowCount = 100'000;

// The comma in the folder name makes a CSV field need quoting. Index 100 gives
// "/home/user/Projects/client-3/build, cache/item-100".
std::string path(int index) {
  return "/home/user/Projects/client-" + std::to_string(index % 97) + "/build, cache/item-" + std::to_string(index);
}

void BM_ExportSystemJunkCsv(benchmark::State& state) {
  std::vector<SystemJunkItem> items;
  for (int index = 0; index < rowCount; ++index) {
    // Every thirteenth row, from row 0 on, has a name starting with "=", which spreadsheets read
    // as a formula; that is 7,693 of the 100,000 rows.
    items.emplace_back(static_cast<SystemJunkCategory>(index % 10), index % 13 == 0 ? "=formula" : "Cache entry", "",
                       path(index), 1'000LL * index, index % 50, std::nullopt, static_cast<JunkSafetyLevel>(index % 3));
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = CleanupReportExporter::exportSystemJunkCSV(items);
    // The input does not change, so the last pass's size stands for them all.
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.SetItemsProcessed(state.iterations() * rowCount);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportSystemJunkCsv)->Unit(benchmark::kMillisecond);

// Shared by the CSV and JSON benchmarks, which build it before their timed loops. Kinds repeat
// every 14 items: item 15 has kind 1 and 61,440 bytes.
std::vector<DevArtifactItem> artifacts() {
  std::vector<DevArtifactItem> items;
  for (int index = 0; index < rowCount; ++index) {
    items.emplace_back(static_cast<DevArtifactKind>(index % 14), path(index), "project " + std::to_string(index),
                       4096LL * index, index, std::nullopt, index % 400);
  }
  return items;
}

void BM_ExportDevArtifactsCsv(benchmark::State& state) {
  const auto items = artifacts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(CleanupReportExporter::exportVadUdaraCSV(items));
  }
  state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_ExportDevArtifactsCsv)->Unit(benchmark::kMillisecond);

void BM_ExportDiskBreakdownCsv(benchmark::State& state) {
  std::vector<DiskNode> children;
  for (int index = 0; index < rowCount; ++index) {
    // Sizes fall from 819,200,000 bytes at index 0 to 8,192 at the last, so the children are
    // already ordered largest first. Every fourth one is a directory, given no children of its
    // own.
    children.emplace_back(std::nullopt, "file " + std::to_string(index), path(index), index % 4 == 0,
                          8192LL * (rowCount - index), 8000LL * (rowCount - index), 1);
  }
  const DiskNode root(std::nullopt, "root", "/home/user", true, 0, 0, rowCount, std::move(children));
  for (auto _ : state) {
    benchmark::DoNotOptimize(CleanupReportExporter::exportDiskBreakdownCSV(root));
  }
  state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_ExportDiskBreakdownCsv)->Unit(benchmark::kMillisecond);

void BM_ExportDuplicatesCsv(benchmark::State& state) {
  std::vector<DuplicateGroup> groups;
  // Each step of four makes one group of four paths, so 25,000 groups hold 100,000 paths. The last
  // group starts at 99,996 and ends at 99,999, which works because the row count divides by four.
  for (int index = 0; index < rowCount; index += 4) {
    // Since the index moves in fours, the remainder is only 0, 4 or 2, and the 64 letters are all
    // a, e or c. Many groups therefore share a digest.
    groups.emplace_back(std::string(64, static_cast<char>('a' + index % 6)), 1'000'000,
                        std::vector<std::string>{path(index), path(index + 1), path(index + 2), path(index + 3)});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(CleanupReportExporter::exportDuplicatesCSV(groups));
  }
  // Counts paths, not groups.
  state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_ExportDuplicatesCsv)->Unit(benchmark::kMillisecond);

void BM_ExportJsonSummary(benchmark::State& state) {
  const auto items = artifacts();
  for (auto _ : state) {
    // The null and the empty list leave the artefacts as the only rows supplied.
    benchmark::DoNotOptimize(CleanupReportExporter::exportJSONSummary(nullptr, items, {}));
  }
  state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_ExportJsonSummary)->Unit(benchmark::kMillisecond);

}  // namespace
