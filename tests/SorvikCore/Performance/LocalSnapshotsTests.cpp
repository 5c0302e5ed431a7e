/*
 * Checks the two ways in which local snapshots become items of a name and a date stamp: from lines
 * of text that list them, and from the subvolumes of a btrfs file system. The text parser is fed
 * from a table. The btrfs side works in two steps, first reading the subvolumes below a folder,
 * then picking out the snapshots, ordering them and writing their stamps. The second step is tried
 * on made-up data, and both together on a mounted image whose subvolumes the kernel makes.
 */
#include "SorvikCore/Performance/BtrfsSnapshots.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/btrfs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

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

// A stamp is a whole part between dots, so "update-" stays in front of the date in the third case.
// A part of 8 characters, 2024-5-1, is too short and the full name takes its place, while the 10
// of 2024-05-01 are enough. The bytes C2 85 are U+0085 (next line) in UTF-8 and must not hide the
// name behind them. That literal is split because the c of "com" is a hexadecimal digit and would
// be read into the escape.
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
  // Stamps are written in local time, so the zone is pinned; tzset makes the C library take up the
  // changed variable.
  const ScopedEnvironment zone("TZ", "UTC");
  ::tzset();
  // The newest snapshot stands first, so the order has to come from the dates. The two plain
  // subvolumes must drop out, although one of them is the oldest entry.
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

// Makes `name` inside `folder` a new subvolume or, with `source`, a snapshot
// of the subvolume `source` (read-only when asked).
void makeSubvolume(const std::filesystem::path& folder, const std::string& name,
                   const std::filesystem::path& source = {}, bool readOnly = false) {
  const vorn::UniqueDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A failed ASSERT leaves this helper only, not the test that called it, so the caller has to ask
  // for fatal failures itself.
  ASSERT_GE(parent.get(), 0) << folder;
  if (source.empty()) {
    btrfs_ioctl_vol_args arguments{};
    // The arguments start zeroed and the last byte is never written, so the name stays terminated
    // even when it fills the field.
    std::strncpy(arguments.name, name.c_str(), sizeof arguments.name - 1);
    ASSERT_EQ(::ioctl(parent.get(), BTRFS_IOC_SUBVOL_CREATE, &arguments), 0) << name << ": " << std::strerror(errno);
    return;
  }
  const vorn::UniqueDescriptor origin(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(origin.get(), 0) << source;
  btrfs_ioctl_vol_args_v2 arguments{};
  // The source is passed as an open descriptor, so `origin` has to stay open until the ioctl has
  // returned.
  arguments.fd = origin.get();
  arguments.flags = readOnly ? BTRFS_SUBVOL_RDONLY : 0;
  std::strncpy(arguments.name, name.c_str(), sizeof arguments.name - 1);
  ASSERT_EQ(::ioctl(parent.get(), BTRFS_IOC_SNAP_CREATE_V2, &arguments), 0) << name << ": " << std::strerror(errno);
}

// Every subvolume below the top one answers the kernel's subvolume query
// with a positive value, which is a success like 0.
TEST(BtrfsSnapshotsTest, ListsTheSubvolumesAndSnapshotsOfARealFileSystem) {
  const TemporaryFolder folder;
  // Declared after the folder that holds its image, so it is destroyed before that folder is.
  const sorvik::testing::MountedBtrfsImage volume(folder.path());
  if (!volume.mounted()) {
    GTEST_SKIP() << "cannot mount a btrfs image here (" << volume.error() << ")";
  }
  const std::filesystem::path top = volume.mountPoint();
  // The kernel stamps a subvolume from its coarse clock or from its fine
  // one (which may be a tick ahead): the bounds are the coarse clock's
  // reading before and the fine clock's after.
  const auto secondsNow = [](clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec);
  };
  const int64_t before = secondsNow(CLOCK_REALTIME_COARSE);
  makeSubvolume(top, "data");
  makeSubvolume(top / "data", "nested");
  // These are plain folders, not subvolumes: they show up inside the paths of the list but have no
  // entry of their own.
  std::filesystem::create_directories(top / "data/.snapshots");
  std::filesystem::create_directories(top / "snapshots");
  // Made in the order of their paths, so the list's order does not depend on
  // whether the clock ticked between them.
  makeSubvolume(top / "data/.snapshots", "scratch", top / "data", false);
  makeSubvolume(top / "snapshots", "data-1", top / "data", true);
  makeSubvolume(top / "snapshots", "data-2", top / "data", true);
  const int64_t after = secondsNow(CLOCK_REALTIME);
  // Without this the test would go on with some subvolumes missing, and the comparisons below
  // would bury the real cause.
  if (HasFatalFailure()) {
    return;
  }

  const std::vector<BtrfsSnapshots::Subvolume> found = BtrfsSnapshots::subvolumes(top);
  std::map<std::string, bool> snapshotByPath;
  for (const BtrfsSnapshots::Subvolume& subvolume : found) {
    snapshotByPath[subvolume.path] = subvolume.isSnapshot;
    EXPECT_GE(subvolume.createdAtSeconds, before) << subvolume.path;
    EXPECT_LE(subvolume.createdAtSeconds, after) << subvolume.path;
  }
  // No "snapshots/data-1/nested" is expected: a btrfs snapshot stops at subvolumes inside its
  // source and holds an empty folder in their place.
  EXPECT_EQ(snapshotByPath, (std::map<std::string, bool>{{"data", false},
                                                         {"data/nested", false},
                                                         {"data/.snapshots/scratch", true},
                                                         {"snapshots/data-1", true},
                                                         {"snapshots/data-2", true}}));
  // The map merges a path reported twice; comparing the counts brings such a duplicate to light.
  EXPECT_EQ(found.size(), snapshotByPath.size());
  const auto position = [&](const std::string& path) {
    return std::find_if(found.begin(), found.end(), [&](const auto& subvolume) { return subvolume.path == path; });
  };
  EXPECT_LT(position("data"), position("data/nested"));  // parents before their children
  EXPECT_LT(position("data"), position("data/.snapshots/scratch"));

  std::vector<std::string> listed;
  for (const APFSSnapshotItem& item : BtrfsSnapshots::snapshotItems(found)) {
    listed.push_back(item.id);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"data/.snapshots/scratch", "snapshots/data-1", "snapshots/data-2"}));

  // From a folder inside a subvolume: what lies below that subvolume, named
  // from the folder.
  std::vector<std::string> belowData;
  for (const BtrfsSnapshots::Subvolume& subvolume : BtrfsSnapshots::subvolumes(top / "data")) {
    belowData.push_back(subvolume.path);
  }
  // Sorted because the order of the two is not what is checked here. The snapshots in
  // top/snapshots are missing since they lie outside "data".
  std::sort(belowData.begin(), belowData.end());
  EXPECT_EQ(belowData, (std::vector<std::string>{".snapshots/scratch", "nested"}));
}

TEST(BtrfsSnapshotsTest, AnotherFileSystemHasNone) {
  const TemporaryFolder folder;
  // The path has the shape of a snapshot layout, but plain folders are no subvolumes whatever they
  // are called. A folder that does not exist gives an empty list too, not an error.
  folder.makeFolder("looks/like/.snapshots/1/snapshot");
  EXPECT_TRUE(BtrfsSnapshots::subvolumes(folder.path()).empty());
  EXPECT_TRUE(BtrfsSnapshots::subvolumes(folder / "missing").empty());
}

}  // namespace
}  // namespace sorvik
