// The scan, smart-care and hover monitors: the fraction bands, the cap
// below 1.0 until finish, elapsed time from the injected clock, and which
// operations publish.

#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/ViewModels/SmartCareProgressMonitor.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvik {
namespace {

using testing::ChangeCounter;
using testing::ManualClock;

// The scan snapshots in these tests differ in the item count and the fraction alone. A fraction of
// std::nullopt means the scan has no estimate.
ScanProgress snapshot(int64_t items, std::optional<double> fraction) {
  return ScanProgress{items, 0, "/Volumes/Work/Projects/a", ScanPhase::scanning, fraction};
}

// Each test gets its own fixture object, so a clock moved or a run left open in one test does not
// reach the next.
class ScanProgressMonitorTest : public ::testing::Test {
 protected:
  ScanProgressMonitorTest() { testing::workspaceApplication(); }

  // A foreground run without a display name of its own: the target name then comes from the last
  // part of the path, "Projects". The stage count is the one value the tests vary here.
  void begin(int64_t stages = 2) {
    monitor.begin("Scanning", "/Volumes/Work/Projects", std::nullopt, stages, true, false, std::nullopt, std::nullopt);
  }

  // Declared before the monitor, which is built on it: members are made in the order of their
  // declaration, and the monitor must see every later move of this clock.
  ManualClock clock;
  ScanProgressMonitor monitor{clock};
};

TEST_F(ScanProgressMonitorTest, StartsIdle) {
  EXPECT_FALSE(monitor.isScanning.get());
  EXPECT_FALSE(monitor.showFullScreenOverlay.get());
  EXPECT_EQ(monitor.scanProgress.get(), std::nullopt);
  EXPECT_EQ(monitor.targetName.get(), "");
  // Stages are counted from 1, so an idle monitor already stands at the first of two.
  EXPECT_EQ(monitor.activeStageIndex.get(), 1);
  EXPECT_EQ(monitor.totalStages.get(), 2);
  EXPECT_EQ(monitor.overallFraction.get(), 0.0);
  EXPECT_EQ(monitor.startedAt.get(), std::nullopt);
  EXPECT_EQ(monitor.itemsPerSecond(), 0);
}

TEST_F(ScanProgressMonitorTest, BeginSetsEveryFieldAndKeepsAtLeastOneStage) {
  // The run before is not finished between rounds, so begin also has to work on a monitor that is
  // still scanning. Counts of 0 and -4 are raised to 1; 3 stays 3.
  for (const auto& [given, expected] : std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 1}, {3, 3}, {-4, 1}}) {
    SCOPED_TRACE(given);
    // Leftovers of an earlier run, planted so that the checks below fail if begin does not clear
    // them.
    monitor.stageSummaries.set({{1, "old"}});
    monitor.overallFraction.set(0.7);
    begin(given);
    EXPECT_EQ(monitor.totalStages.get(), expected);
    EXPECT_EQ(monitor.activeStageIndex.get(), 1);
    // A run starts at 0.02 and not at zero, in the overall fraction as well as in the first
    // snapshot.
    EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 0.02);
    EXPECT_TRUE(monitor.stageSummaries.get().empty());
    EXPECT_TRUE(monitor.isScanning.get());
    EXPECT_EQ(monitor.targetName.get(), "Projects");
    EXPECT_EQ(monitor.startedAt.get(), clock.now());
    ASSERT_TRUE(monitor.scanProgress.get());
    EXPECT_EQ(monitor.scanProgress.get()->currentPath, "/Volumes/Work/Projects");
    EXPECT_EQ(monitor.scanProgress.get()->fractionCompleted, 0.02);
  }
  // A given display name wins over the last part of the path, which would be "x" here.
  monitor.begin(std::nullopt, "/x", std::string("Home"), 2, false, true, std::string("cluster"), std::string("note"));
  EXPECT_EQ(monitor.targetName.get(), "Home");
  EXPECT_EQ(monitor.stageText.get(), std::nullopt);
  EXPECT_EQ(monitor.clusterStatusText.get(), "cluster");
  EXPECT_EQ(monitor.backgroundNoteText.get(), "note");
  EXPECT_TRUE(monitor.isBackgroundPhase.get());
}

// The overall fraction is start + (end - start) * fraction, with the fraction held between 0 and 1
// first and the result capped at 0.99 afterwards.
TEST_F(ScanProgressMonitorTest, ProgressFillsTheStageBandAndStopsBelowOne) {
  struct Case {
    const char* name;
    double start;
    double end;
    std::optional<double> fraction;
    double expected;
  };
  // Half of the band 0.02 to 0.88 is 0.02 + 0.43 = 0.45. The last band would give 1.2 and stops at
  // 0.99. Not a number needs its own case, because comparisons with it are false and a plain clamp
  // would let it through.
  const std::vector<Case> cases{
      {"no estimate counts as 0.35", 0.02, 0.88, std::nullopt, 0.02 + 0.86 * 0.35},
      {"half of the band", 0.02, 0.88, 0.5, 0.45},
      {"a whole stage is capped at 0.99", 0.88, 0.99, 1.0, 0.99},
      {"above one counts as one", 0.88, 0.99, 1.5, 0.99},
      {"below zero counts as zero", 0.5, 0.9, -0.2, 0.5},
      {"not a number counts as zero", 0.5, 0.9, std::numeric_limits<double>::quiet_NaN(), 0.5},
      {"a band beyond one is capped", 0.95, 1.2, 1.0, 0.99},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Every case starts again from 0.02. Without this the 0.99 of the third case would hide the
    // 0.5 expected further down, since an update does not lower the fraction to a smaller
    // candidate.
    begin();
    monitor.updateProgress(snapshot(10, test.fraction), test.start, test.end);
    EXPECT_NEAR(monitor.overallFraction.get(), test.expected, 1e-12);
  }
  // The missing estimate once more, against a plain number instead of the formula used in the
  // table: 0.02 + 0.86 * 0.35 = 0.321.
  begin();
  monitor.updateProgress(snapshot(10, std::nullopt), 0.02, 0.88);
  EXPECT_NEAR(monitor.overallFraction.get(), 0.321, 1e-12);
}

TEST_F(ScanProgressMonitorTest, ALowerCandidateChangesOnlyTheSnapshotAndTheTime) {
  begin();
  monitor.updateProgress(snapshot(10, 0.8), 0.0, 1.0);
  // Without this step the elapsed time would stay at the 0.01 floor it had after the first update,
  // and there would be no new time to publish.
  clock.advance(std::chrono::seconds(3));
  // Made after the first update, so that it counts the changes of the second one alone. The
  // candidate 0.1 lies below 0.8, so the fraction is not among them.
  ChangeCounter changes(monitor);
  monitor.updateProgress(snapshot(20, 0.1), 0.0, 1.0);
  EXPECT_EQ(changes.count(), 2);  // the snapshot and the elapsed time
  EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 0.8);
  EXPECT_EQ(monitor.scanProgress.get()->scannedItems, 20);
  EXPECT_DOUBLE_EQ(monitor.elapsedSeconds.get(), 3.0);
}

// The cap is applied after the higher of the old and new fractions is taken. finish leaves 1.0 and
// the candidate is 1.5, yet the update ends at 0.99.
TEST_F(ScanProgressMonitorTest, AFractionAlreadyAboveTheCapFallsBackToIt) {
  begin();
  monitor.finish();
  monitor.updateProgress(snapshot(1, 1.0), 0.0, 1.5);
  EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 0.99);

  begin();
  monitor.advanceStage(1, "done", 2, "next", 0.995);
  monitor.updateProgress(snapshot(1, 1.0), 0.0, 1.2);
  EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 0.99);
}

// advanceStage follows the same rule as an update: 0.5 does not pull 0.7 down, 0.8 raises it.
// Summaries are kept by stage number, so the second one for stage 1 replaces the first.
TEST_F(ScanProgressMonitorTest, AdvanceStageKeepsTheHigherFractionAndTheLatestSummary) {
  begin(3);
  monitor.updateProgress(snapshot(5, 1.0), 0.0, 0.7);
  monitor.advanceStage(1, "first", 2, "Hashing", 0.5);
  EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 0.7);
  monitor.advanceStage(1, "second", 2, "Hashing", 0.8);
  EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 0.8);
  EXPECT_EQ(monitor.stageSummaries.get(), (std::map<int64_t, std::string>{{1, "second"}}));
  EXPECT_EQ(monitor.activeStageIndex.get(), 2);
  EXPECT_EQ(monitor.stageText.get(), "Hashing");
}

// The elapsed time is a stored value, worked out when updateProgress or advanceStage runs. Ten
// seconds on the clock alone leave it at zero.
TEST_F(ScanProgressMonitorTest, ElapsedTimeMovesOnlyWithUpdatesAndIsAtLeastOneHundredth) {
  begin();
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(monitor.elapsedSeconds.get(), 0.0);
  // Back to the very start of the run: the true difference is zero, and the update reports the
  // floor of 0.01.
  clock.set(*monitor.startedAt.get());
  monitor.updateProgress(snapshot(1, 0.1), 0, 1);
  EXPECT_DOUBLE_EQ(monitor.elapsedSeconds.get(), 0.01);
  clock.advance(std::chrono::milliseconds(2500));
  monitor.advanceStage(1, "", 2, "", 0);
  EXPECT_DOUBLE_EQ(monitor.elapsedSeconds.get(), 2.5);
}

// The rate is items divided by elapsed seconds, cut to a whole number: 999 / 2.0 = 499.5 gives
// 499. At 0.05 seconds exactly it is still 0; the time has to be longer than that.
TEST_F(ScanProgressMonitorTest, ItemsPerSecondWaitsForTheFirstTwentiethOfASecond) {
  struct Case {
    int64_t items;
    double seconds;
    int64_t expected;
  };
  for (const Case& test :
       std::vector<Case>{{1000, 0.04, 0}, {1000, 0.05, 0}, {1000, 2.5, 400}, {0, 2.5, 0}, {999, 2.0, 499}}) {
    SCOPED_TRACE(std::to_string(test.items) + " items after " + std::to_string(test.seconds) + " s");
    begin();
    clock.set(*monitor.startedAt.get());
    clock.advance(std::chrono::duration<double>(test.seconds));
    monitor.updateProgress(snapshot(test.items, 0.5), 0, 1);
    EXPECT_EQ(monitor.itemsPerSecond(), test.expected);
  }
}

// finish clears what describes a running scan (snapshot, stage text, start time) and keeps what
// sums it up. The start time is gone, so the four seconds must come from the stored value.
TEST_F(ScanProgressMonitorTest, FinishReachesOneAndKeepsWhatTheRunLeftBehind) {
  begin(3);
  monitor.advanceStage(1, "42 files", 2, "Hashing", 0.5);
  clock.advance(std::chrono::seconds(4));
  monitor.updateProgress(snapshot(42, 0.5), 0.5, 0.9);
  monitor.finish();
  EXPECT_DOUBLE_EQ(monitor.overallFraction.get(), 1.0);
  EXPECT_FALSE(monitor.isScanning.get());
  EXPECT_FALSE(monitor.showFullScreenOverlay.get());
  EXPECT_EQ(monitor.scanProgress.get(), std::nullopt);
  EXPECT_EQ(monitor.stageText.get(), std::nullopt);
  EXPECT_EQ(monitor.startedAt.get(), std::nullopt);
  EXPECT_EQ(monitor.targetName.get(), "Projects");
  EXPECT_EQ(monitor.activeStageIndex.get(), 2);
  EXPECT_EQ(monitor.totalStages.get(), 3);
  EXPECT_EQ(monitor.stageSummaries.get().at(1), "42 files");
  EXPECT_DOUBLE_EQ(monitor.elapsedSeconds.get(), 4.0);
}

// The two arguments treat std::nullopt differently: it clears the cluster status but leaves the
// stage text as it was.
TEST_F(ScanProgressMonitorTest, ClusterStatusKeepsTheStageTextWhenNoneIsGiven) {
  begin();
  monitor.setClusterStatus(std::string("Cluster 1 of 3"), std::nullopt);
  EXPECT_EQ(monitor.clusterStatusText.get(), "Cluster 1 of 3");
  EXPECT_EQ(monitor.stageText.get(), "Scanning");
  monitor.setClusterStatus(std::nullopt, std::string("Merging"));
  EXPECT_EQ(monitor.clusterStatusText.get(), std::nullopt);
  EXPECT_EQ(monitor.stageText.get(), "Merging");
}

TEST_F(ScanProgressMonitorTest, OnlyAnOpenForegroundRunComesBackToFullScreen) {
  begin();
  monitor.minimizeOverlay();
  EXPECT_FALSE(monitor.showFullScreenOverlay.get());
  monitor.expandOverlay();
  EXPECT_TRUE(monitor.showFullScreenOverlay.get());

  monitor.finish();
  ChangeCounter afterFinish(monitor);
  monitor.expandOverlay();
  EXPECT_FALSE(monitor.showFullScreenOverlay.get());
  // Expanding after the end is not just without effect on the overlay, it publishes nothing
  // either.
  EXPECT_EQ(afterFinish.count(), 0);

  // A background run is scanning too, but expandOverlay does not bring it to full screen.
  monitor.begin(std::nullopt, "/x", std::nullopt, 1, false, true, std::nullopt, std::nullopt);
  monitor.expandOverlay();
  EXPECT_FALSE(monitor.showFullScreenOverlay.get());
}

// The running fraction is completed / total held between 0.08 and 0.96, so 0 of 5 shows 0.08 and 5
// of 5 shows 0.96. A total of zero or below behaves like one: 3 of 0 becomes 3 and is held at
// 0.96.
TEST(SmartCareProgressMonitorTest, PillarsCompletedStayWithinTheRunningBand) {
  testing::workspaceApplication();
  SmartCareProgressMonitor monitor;
  monitor.begin("Launching");
  EXPECT_TRUE(monitor.isRunning.get());
  EXPECT_DOUBLE_EQ(monitor.progressFraction.get(), 0.08);
  struct Case {
    int64_t completed;
    int64_t total;
    double expected;
  };
  for (const Case& test :
       std::vector<Case>{{0, 5, 0.08}, {2, 4, 0.5}, {5, 5, 0.96}, {3, 0, 0.96}, {1, 1, 0.96}, {1, -3, 0.96}}) {
    SCOPED_TRACE(std::to_string(test.completed) + " of " + std::to_string(test.total));
    monitor.update(test.completed, test.total, "Junk done");
    EXPECT_DOUBLE_EQ(monitor.progressFraction.get(), test.expected);
    EXPECT_EQ(monitor.completedCount.get(), test.completed);
    EXPECT_EQ(monitor.stageText.get(), "Junk done");
  }
  // finish and cancel both leave the band, to 1.0 and 0.0, and both keep the completed count;
  // begin is what sets it back to zero.
  monitor.update(4, 5, "x");
  monitor.finish();
  EXPECT_DOUBLE_EQ(monitor.progressFraction.get(), 1.0);
  EXPECT_FALSE(monitor.isRunning.get());
  EXPECT_EQ(monitor.stageText.get(), "");
  EXPECT_EQ(monitor.completedCount.get(), 4);

  monitor.begin("again");
  EXPECT_EQ(monitor.completedCount.get(), 0);
  monitor.update(2, 5, "y");
  monitor.cancel();
  EXPECT_DOUBLE_EQ(monitor.progressFraction.get(), 0.0);
  EXPECT_FALSE(monitor.isRunning.get());
  EXPECT_EQ(monitor.completedCount.get(), 2);
}

// A fresh monitor has no hovered node, so clearing it changes nothing. After that "/a" counts once
// although it is set twice, "/b" makes two and the clearing makes three.
TEST(DiskHoverMonitorTest, PublishesOnlyWhenTheHoveredNodeChanges) {
  testing::workspaceApplication();
  DiskHoverMonitor monitor;
  ChangeCounter changes(monitor);
  monitor.setHovered(std::nullopt);
  EXPECT_EQ(changes.count(), 0);
  monitor.setHovered(std::string("/a"));
  monitor.setHovered(std::string("/a"));
  EXPECT_EQ(changes.count(), 1);
  monitor.setHovered(std::string("/b"));
  monitor.setHovered(std::nullopt);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(monitor.hoveredNodeID.get(), std::nullopt);
}

}  // namespace
}  // namespace sorvik
