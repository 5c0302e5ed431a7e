#include "SorvikCore/Scanner/ScanContext.h"

#include "VornKit/Utilities/ForegroundGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace sorvik {
namespace {

using std::chrono::milliseconds;
using Instant = std::chrono::steady_clock::time_point;

// A clock the test moves by hand, counting how often it is read.
struct FakeClock {
  Instant now{};
  int reads = 0;
  ScanClock function() {
    return [this] {
      ++reads;
      return now;
    };
  }
};

LargeFileItem large(const std::string& name, int64_t allocated, int64_t logical) {
  return LargeFileItem("/big/" + name, name, allocated, logical, std::nullopt);
}

TEST(ScanContextTest, AFolderWaitsWhileTheWindowDrawsAFrame) {
  ScanContext context(std::nullopt, 100, 10, true, nullptr);
  const vorn::foregroundGate::Closed frame;
  const auto begun = std::chrono::steady_clock::now();
  context.checkCancellation();
  // Nobody opens the gate here: the folder goes on after the longest wait.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, vorn::foregroundGate::longestWait);
}

TEST(ScanContextTest, FractionFormula) {
  EXPECT_NEAR(ScanContext::estimatedFraction(4, 1, 35000), 0.350744, 1e-6);
  EXPECT_NEAR(ScanContext::estimatedFraction(1, 0, 35000), 0.537302, 1e-6);
  EXPECT_DOUBLE_EQ(ScanContext::estimatedFraction(1, 0, 0), 0.02);
  EXPECT_DOUBLE_EQ(ScanContext::estimatedFraction(3, 3, 10), 0.98);
  EXPECT_DOUBLE_EQ(ScanContext::estimatedFraction(0, 0, 0), 0.02);
}

TEST(ScanContextTest, ThrottlesToOneReportPer85Milliseconds) {
  FakeClock clock;
  std::vector<ScanProgress> reports;
  ScanContext context(std::nullopt, 100, 10, true, [&](const ScanProgress& p) { reports.push_back(p); }, {},
                      clock.function());
  std::vector<LargeFileItem> noLarge;
  std::vector<IndexedDuplicateCandidate> noDuplicates;

  clock.now += milliseconds(84);
  context.flushWorkerBatch(5, 500, 0, noLarge, noDuplicates, "/a");
  EXPECT_TRUE(reports.empty());
  clock.now += milliseconds(1);
  context.flushWorkerBatch(5, 500, 0, noLarge, noDuplicates, "/b");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].scannedItems, 10);
  EXPECT_EQ(reports[0].scannedBytes, 1000);
  EXPECT_EQ(reports[0].currentPath, "/b");
  EXPECT_EQ(reports[0].phase, ScanPhase::scanning);

  // A finished branch is always reported and restarts the interval.
  clock.now += milliseconds(10);
  context.markTopLevelBranchCompleted("/branch");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_DOUBLE_EQ(*reports[1].fractionCompleted, 0.98);  // one branch of one
  clock.now += milliseconds(80);
  context.flushWorkerBatch(1, 1, 0, noLarge, noDuplicates, "/c");
  EXPECT_EQ(reports.size(), 2u);
}

TEST(ScanContextTest, WithoutCallbackNoClockIsReadAfterCreation) {
  FakeClock clock;
  ScanContext context(std::nullopt, 100, 10, true, {}, {}, clock.function());
  std::vector<LargeFileItem> files{large("a", 200, 200)};
  std::vector<IndexedDuplicateCandidate> duplicates{{"/d", 5000, std::nullopt}};
  for (int round = 0; round < 10; ++round) {
    clock.now += milliseconds(100);
    std::vector<LargeFileItem> batch = files;
    std::vector<IndexedDuplicateCandidate> dups = duplicates;
    context.flushWorkerBatch(3, 30, 1, batch, dups, "/x");
    context.markTopLevelBranchCompleted("/x");
  }
  EXPECT_EQ(clock.reads, 1);
  const auto snapshot = context.finalizeSnapshot();
  EXPECT_EQ(snapshot.scannedItems, 30);
  EXPECT_EQ(snapshot.skippedEntries, 10);
  EXPECT_EQ(snapshot.dupCandidates.size(), 10u);
  EXPECT_EQ(snapshot.largeFiles.size(), 10u);
}

TEST(ScanContextTest, CompletedBranchesNeverExceedTotal) {
  FakeClock clock;
  std::vector<double> fractions;
  ScanContext context(std::nullopt, 100, 10, true,
                      [&](const ScanProgress& p) { fractions.push_back(*p.fractionCompleted); }, {},
                      clock.function());
  context.setTopLevelTotal(2);
  for (int index = 0; index < 4; ++index) {
    context.markTopLevelBranchCompleted("/b");
  }
  ASSERT_EQ(fractions.size(), 4u);
  EXPECT_NEAR(fractions[0], 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(fractions[3], 0.98);
}

TEST(ScanContextTest, LargeFileListIsCutOnlyPastTwiceTheCap) {
  ScanContext context(std::nullopt, 100, 10, false, {});
  std::vector<IndexedDuplicateCandidate> noDuplicates;
  std::vector<LargeFileItem> batch;
  for (int index = 0; index < 20; ++index) {
    batch.push_back(large("f" + std::to_string(index), 1000 + index, 1000 + index));
  }
  context.flushWorkerBatch(20, 0, 0, batch, noDuplicates, "/");
  context.withState([](ScanContext::MutableState& state) -> std::optional<ScanProgress> {
    EXPECT_EQ(state.largeFiles.size(), 20u);
    EXPECT_EQ(state.largeFiles.front().name, "f0");  // arrival order
    return std::nullopt;
  });
  std::vector<LargeFileItem> one{large("tiny", 0, 150)};
  context.flushWorkerBatch(1, 0, 0, one, noDuplicates, "/");
  context.withState([](ScanContext::MutableState& state) -> std::optional<ScanProgress> {
    EXPECT_EQ(state.largeFiles.size(), 10u);
    EXPECT_EQ(state.largeFiles.front().name, "f19");
    return std::nullopt;
  });
}

TEST(ScanContextTest, FinalListBreaksTiesByLogicalSize) {
  ScanContext context(std::nullopt, 100, 10, false, {});
  std::vector<IndexedDuplicateCandidate> noDuplicates;
  std::vector<LargeFileItem> batch{large("smallerLogical", 4096, 100), large("largerLogical", 4096, 200),
                                   large("biggest", 8192, 1)};
  context.flushWorkerBatch(3, 0, 0, batch, noDuplicates, "/");
  const auto snapshot = context.finalizeSnapshot();
  ASSERT_EQ(snapshot.largeFiles.size(), 3u);
  EXPECT_EQ(snapshot.largeFiles[0].name, "biggest");
  EXPECT_EQ(snapshot.largeFiles[1].name, "largerLogical");

  ScanContext none(std::nullopt, 100, 0, false, {});
  std::vector<LargeFileItem> more{large("x", 500, 500)};
  none.flushWorkerBatch(1, 0, 0, more, noDuplicates, "/");
  EXPECT_TRUE(none.finalizeSnapshot().largeFiles.empty());
}

TEST(ScanContextTest, ScannedBytesStopAtTheLargestValue) {
  ScanContext context(std::nullopt, 100, 10, true, {}, {});
  std::vector<LargeFileItem> noLargeFiles;
  std::vector<IndexedDuplicateCandidate> noDuplicates;
  for (int batch = 0; batch < 2; ++batch) {
    context.flushWorkerBatch(1, INT64_MAX, 0, noLargeFiles, noDuplicates, "/huge");
  }
  EXPECT_EQ(context.finalizeSnapshot().scannedBytes, INT64_MAX);
}

TEST(WorkerBatchAccumulatorTest, FlushesOnlyWithCountsOrFindings) {
  FakeClock clock;
  int reports = 0;
  ScanContext context(std::nullopt, 100, 10, true, [&](const ScanProgress&) { ++reports; }, {},
                      clock.function());
  WorkerBatchAccumulator batch;
  batch.bytes = 4096;
  clock.now += milliseconds(100);
  batch.flush(context, "/only-bytes");
  EXPECT_EQ(context.finalizeSnapshot().scannedBytes, 0);
  EXPECT_EQ(batch.bytes, 4096);
  EXPECT_EQ(reports, 0);

  batch.items = 2;
  batch.dupCandidates.push_back({"/d", 5000, 1.5});
  batch.flush(context, "/now");
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(batch.items, 0);
  EXPECT_EQ(batch.bytes, 0);
  EXPECT_TRUE(batch.dupCandidates.empty());
  const auto snapshot = context.finalizeSnapshot();
  EXPECT_EQ(snapshot.scannedItems, 2);
  EXPECT_EQ(snapshot.scannedBytes, 4096);
  EXPECT_EQ(snapshot.dupCandidates.size(), 1u);
}

}  // namespace
}  // namespace sorvik
