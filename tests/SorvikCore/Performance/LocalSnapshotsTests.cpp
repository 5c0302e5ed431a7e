#include "SorvikCore/Performance/BtrfsSnapshots.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <ctime>

namespace sorvik {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

struct SnapshotOutputCase {
  std::string name;
  std::string output;
  std::vector<APFSSnapshotItem> expected;
};

class SnapshotOutputTest : public ::testing::TestWithParam<SnapshotOutputCase> {};

TEST_P(SnapshotOutputTest, NamesAndDateStamps) {
  EXPECT_EQ(PerformanceAndMaintenanceService::parseLocalSnapshotsOutput(GetParam().output), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SnapshotOutputTest,
    ::testing::Values(
        SnapshotOutputCase{"HeadingOnly", "Snapshots for disk /:\n", {}},
        SnapshotOutputCase{"TimeMachineSnapshot",
                           "Snapshots for disk /:\ncom.apple.TimeMachine.2024-05-01-101530.local\n",
                           {{"com.apple.TimeMachine.2024-05-01-101530.local", "2024-05-01-101530"}}},
        SnapshotOutputCase{"TrimmedBeforeThePrefixTest", "  \tcom.apple.os.update-2024-05-01-101530.x \r\n",
                           {{"com.apple.os.update-2024-05-01-101530.x", "update-2024-05-01-101530"}}},
        SnapshotOutputCase{"AShortDatedPartIsNoStamp", "com.apple.TimeMachine.2024-5-1.local\n",
                           {{"com.apple.TimeMachine.2024-5-1.local", "com.apple.TimeMachine.2024-5-1.local"}}},
        SnapshotOutputCase{"TenCharactersAreAStamp", "com.apple.x.2024-05-01.y\n",
                           {{"com.apple.x.2024-05-01.y", "2024-05-01"}}},
        SnapshotOutputCase{"ConsecutiveDotsMakeNoEmptyParts", "com.apple..TimeMachine...2024-05-01-1.local\n",
                           {{"com.apple..TimeMachine...2024-05-01-1.local", "2024-05-01-1"}}},
        SnapshotOutputCase{"OtherLinesAndCasesArePassedOver",
                           "Com.apple.TimeMachine.2024-05-01-101530\nerror: something\n\n",
                           {}},
        SnapshotOutputCase{"DuplicatesStay", "com.apple.a.2024-05-01-1\n\xC2\x85" "com.apple.a.2024-05-01-1\n",
                           {{"com.apple.a.2024-05-01-1", "2024-05-01-1"}, {"com.apple.a.2024-05-01-1", "2024-05-01-1"}}}),
    [](const ::testing::TestParamInfo<SnapshotOutputCase>& info) { return info.param.name; });

TEST(BtrfsSnapshotsTest, SnapshotsAloneOldestFirstDatedInLocalTime) {
  const ScopedEnvironment zone("TZ", "UTC");
  ::tzset();
  const std::vector<BtrfsSnapshots::Subvolume> found{
      {".snapshots", false, 1'600'000'000},
      {".snapshots/2/snapshot", true, 1'714'558'530},  // 2024-05-01 10:15:30 UTC
      {".snapshots/1/snapshot", true, 1'700'000'000},
      {"home/projects", false, 1'500'000'000},
      {".snapshots/1b/snapshot", true, 1'700'000'000},
  };
  const std::vector<APFSSnapshotItem> items = BtrfsSnapshots::snapshotItems(found);
  EXPECT_EQ(items, (std::vector<APFSSnapshotItem>{{".snapshots/1/snapshot", "2023-11-14-221320"},
                                                  {".snapshots/1b/snapshot", "2023-11-14-221320"},
                                                  {".snapshots/2/snapshot", "2024-05-01-101530"}}));
  EXPECT_EQ(items.front().id, ".snapshots/1/snapshot");
}

TEST(BtrfsSnapshotsTest, AnotherFileSystemHasNone) {
  const TemporaryFolder folder;
  folder.makeFolder("looks/like/.snapshots/1/snapshot");
  EXPECT_TRUE(BtrfsSnapshots::subvolumes(folder.path()).empty());
  EXPECT_TRUE(BtrfsSnapshots::subvolumes(folder / "missing").empty());
}

}  // namespace
}  // namespace sorvik
