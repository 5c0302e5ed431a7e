/*
 * Made-up mount lists and raw capacity figures go through a fake source into the volume service,
 * and the tests check which volumes come back, in what order, and with which names, flags and byte
 * counts. The fake holds two independent parts, the list of mount paths and the figures for each
 * path, so a test can leave out either one. The low-space and identity tests skip the service and
 * build a volume value directly. The last test runs against the real mounts of the machine and
 * therefore checks relations between figures rather than fixed numbers.
 */
#include "SorvikCore/Scanner/VolumeTelemetryService.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvik {
namespace {

// Decimal units serve the volume lists, where only sums and order matter. The low-space rule is
// tested in binary units, because its limit is 15 GiB, which is 16,106,127,360 bytes and not
// 15,000,000,000.
constexpr int64_t GB = 1'000'000'000;
constexpr int64_t GiB = 1LL << 30;

// With paths left unset the fake acts as a platform that cannot list its mounts, which is
// different from an empty list. Figures are looked up by the exact string, so a key must be
// spelled as it is in the list, trailing slash included.
class FakeVolumeSource final : public VolumeInfoSource {
 public:
  std::optional<std::vector<std::string>> paths;
  std::map<std::string, VolumeResourceValues> values;  // a missing entry cannot be examined

  std::optional<std::vector<std::string>> mountedVolumePaths() const override { return paths; }
  std::optional<VolumeResourceValues> resourceValues(const std::string& mountPoint) const override {
    const auto found = values.find(mountPoint);
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
};

// One set of raw figures and the three byte counts the service must derive from it. In each row
// used is the total minus available, so purgeable space already counts as available and is not
// taken off a second time.
struct CapacityCase {
  std::string name;
  VolumeResourceValues values;
  int64_t available;
  int64_t purgeable;
  int64_t used;
};

class VolumeCapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(VolumeCapacityTest, FreeAndPurgeableSpaceFromRawValues) {
  FakeVolumeSource source;
  source.paths = std::vector<std::string>{"/data"};
  source.values["/data"] = GetParam().values;
  const auto volumes = VolumeTelemetryService::currentVolumes(source);
  // An assertion that stops the test, because the lines below index the first element.
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].availableBytes, GetParam().available);
  EXPECT_EQ(volumes[0].purgeableBytes, GetParam().purgeable);
  EXPECT_EQ(volumes[0].usedBytes, GetParam().used);
}

// Fills in the three capacity figures and leaves name, locality and internal flag unset, which the
// service has to treat as unknown. Tests that care about those set them afterwards.
VolumeResourceValues capacity(std::optional<int64_t> total, std::optional<int64_t> important,
                              std::optional<int64_t> plain) {
  VolumeResourceValues values;
  values.totalCapacity = total;
  values.availableCapacityForImportantUsage = important;
  values.availableCapacity = plain;
  return values;
}

// The important-usage figure wins over the plain one when it is there, and the purgeable part is
// the difference: 120 − 100 = 20 GB. A negative difference, as in 90 − 100, gives 0. Results are
// capped at the total, so 300 − 10 = 290 GB becomes 100. Negative inputs are raised to zero before
// the subtraction: −5 − (−7) would otherwise report 2 purgeable bytes.
INSTANTIATE_TEST_SUITE_P(
    Capacities, VolumeCapacityTest,
    ::testing::Values(
        CapacityCase{"ImportantUsageCountsPurgeable", capacity(500 * GB, 120 * GB, 100 * GB), 120 * GB, 20 * GB,
                     380 * GB},
        CapacityCase{"PlainOnly", capacity(500 * GB, std::nullopt, 100 * GB), 100 * GB, 0, 400 * GB},
        CapacityCase{"NeitherKnown", capacity(500 * GB, std::nullopt, std::nullopt), 0, 0, 500 * GB},
        CapacityCase{"ImportantBelowPlainIsNotPurgeable", capacity(500 * GB, 90 * GB, 100 * GB), 90 * GB, 0,
                     410 * GB},
        CapacityCase{"FreeAboveCapacityIsCapped", capacity(100 * GB, std::nullopt, 150 * GB), 100 * GB, 0, 0},
        CapacityCase{"PurgeableCappedAtCapacity", capacity(100 * GB, 300 * GB, 10 * GB), 100 * GB, 100 * GB, 0},
        CapacityCase{"NegativeFiguresCountAsZero", capacity(100 * GB, -5, -7), 0, 0, 100 * GB}),
    [](const ::testing::TestParamInfo<CapacityCase>& info) { return info.param.name; });

// Four of the six volumes must drop out, each for a different reason: marked as not local, a total
// of zero, no total at all, and no entry to read. An unset locality is no ground for dropping, so
// "/unknown" stays beside the volume that is explicitly local.
TEST(VolumeTelemetryServiceTest, KeepsLocalOrUnknownVolumesWithCapacity) {
  FakeVolumeSource source;
  source.paths = std::vector<std::string>{"/unknown", "/network", "/empty", "/nocapacity", "/unreadable", "/local"};
  source.values["/unknown"] = capacity(1000 * GB, std::nullopt, GB);
  source.values["/network"] = capacity(1000 * GB, std::nullopt, GB);
  source.values["/network"].isLocal = false;
  source.values["/empty"] = capacity(0, std::nullopt, 0);
  source.values["/nocapacity"] = capacity(std::nullopt, std::nullopt, GB);
  source.values["/local"] = capacity(10 * GB, std::nullopt, GB);
  source.values["/local"].isLocal = true;
  std::vector<std::string> kept;
  for (const VolumeTelemetry& volume : VolumeTelemetryService::currentVolumes(source)) {
    kept.push_back(volume.id);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"/unknown", "/local"}));
}

// The root has the smallest capacity here and sits in the middle of the list, so only a rule of
// its own can put it first. The others go by falling total, and equal totals keep the order of the
// list: "two" before "twin" at 2000 GB, "one" before "three" at 1000 GB. An unstable sort could
// break that.
TEST(VolumeTelemetryServiceTest, RootFirstThenLargestWithTiesInPlatformOrder) {
  FakeVolumeSource source;
  source.paths = std::vector<std::string>{"/media/one", "/media/two", "/", "/media/three", "/media/twin"};
  source.values["/media/one"] = capacity(1000 * GB, std::nullopt, GB);
  source.values["/media/two"] = capacity(2000 * GB, std::nullopt, GB);
  source.values["/"] = capacity(500 * GB, std::nullopt, GB);
  source.values["/media/three"] = capacity(1000 * GB, std::nullopt, GB);
  source.values["/media/twin"] = capacity(2000 * GB, std::nullopt, GB);
  std::vector<std::string> order;
  for (const VolumeTelemetry& volume : VolumeTelemetryService::currentVolumes(source)) {
    order.push_back(volume.id);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/", "/media/two", "/media/twin", "/media/one", "/media/three"}));
  EXPECT_EQ(VolumeTelemetryService::primaryVolume(source)->id, "/");
}

// The indices below rest on the sort: the root first, then the 500 GB volume, then the 100 GB one.
// Changing these capacities would change which volume each line looks at.
TEST(VolumeTelemetryServiceTest, NamesAndFlags) {
  FakeVolumeSource source;
  source.paths = std::vector<std::string>{"/", "/run/media/u/Backup/", "/srv/data"};
  source.values["/"] = capacity(500 * GB, std::nullopt, GB);
  source.values["/run/media/u/Backup/"] = capacity(500 * GB, std::nullopt, GB);
  source.values["/srv/data"] = capacity(100 * GB, std::nullopt, GB);
  source.values["/srv/data"].name = "Archive";
  source.values["/srv/data"].isInternal = false;
  const auto volumes = VolumeTelemetryService::currentVolumes(source);
  ASSERT_EQ(volumes.size(), 3u);
  // The root came without a name and has no last path component to borrow, so it gets a fixed
  // fallback name, which is what the display name translates.
  EXPECT_EQ(volumes[0].name, VolumeTelemetryService::rootVolumeFallbackName);
  // Shown in the interface language; a volume's own name stays as it is.
  EXPECT_EQ(VolumeTelemetryService::displayName(volumes[0], vorn::VornLanguage::en), "File System");
  EXPECT_EQ(VolumeTelemetryService::displayName(volumes[0], vorn::VornLanguage::tr), "Dosya Sistemi");
  EXPECT_EQ(VolumeTelemetryService::displayName(volumes[2], vorn::VornLanguage::tr), "Archive");
  EXPECT_TRUE(volumes[0].isRootVolume);
  EXPECT_TRUE(volumes[0].isInternal);  // unknown: internal exactly at "/"
  // Without a name from the source, the last path component serves, and the trailing slash must
  // not make it empty. The id loses that slash while the mount URL keeps the spelling of the
  // source.
  EXPECT_EQ(volumes[1].name, "Backup");
  EXPECT_EQ(volumes[1].id, "/run/media/u/Backup");
  EXPECT_EQ(volumes[1].mountURL, "/run/media/u/Backup/");
  EXPECT_FALSE(volumes[1].isInternal);
  EXPECT_FALSE(volumes[1].isRootVolume);
  EXPECT_EQ(volumes[2].name, "Archive");
  EXPECT_FALSE(volumes[2].isInternal);
}

// "/other" has readable figures but must not appear: with no list the service has no way to learn
// of it, and asks for "/" alone.
TEST(VolumeTelemetryServiceTest, WithoutAListTheRootAloneIsExamined) {
  FakeVolumeSource source;
  source.values["/"] = capacity(500 * GB, std::nullopt, GB);
  source.values["/other"] = capacity(500 * GB, std::nullopt, GB);
  const auto volumes = VolumeTelemetryService::currentVolumes(source);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].id, "/");

  // Neither a list nor figures for the root: the result is empty and there is no primary volume,
  // rather than an error.
  FakeVolumeSource nothing;
  EXPECT_TRUE(VolumeTelemetryService::currentVolumes(nothing).empty());
  EXPECT_EQ(VolumeTelemetryService::primaryVolume(nothing), std::nullopt);
}

struct LowSpaceCase {
  std::string name;
  int64_t total;
  int64_t available;
  bool low;
  double fraction;
};

class LowSpaceTest : public ::testing::TestWithParam<LowSpaceCase> {};

// Two rules joined by "or": at least 88 % used, or less than 15 GiB free. The fraction is compared
// with a tolerance because it is a floating-point quotient.
TEST_P(LowSpaceTest, LowAtEightyEightPercentOrUnderFifteenGiB) {
  const VolumeTelemetry volume("v", "/v", GetParam().total, GetParam().available, 0, true, false);
  EXPECT_EQ(volume.isLowSpace(), GetParam().low);
  EXPECT_NEAR(volume.usageFraction(), GetParam().fraction, 1e-9);
}

// With 120 of 1000 GiB free, 880/1000 = 0.88 is already low, while 121 free gives 0.879 and is
// not. In the 100 GiB rows the fraction stays under 0.88, so the free space decides: 14 is low and
// exactly 15 is not. Zero capacity is not low although nothing is free. The fraction is held
// between 0 and 1: −5 GiB free of 100 would give 1.05 and counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Rule, LowSpaceTest,
    ::testing::Values(LowSpaceCase{"EightyEightPercentUsed", 1000 * GiB, 120 * GiB, true, 0.88},
                      LowSpaceCase{"JustBelowEightyEightPercent", 1000 * GiB, 121 * GiB, false, 0.879},
                      LowSpaceCase{"FourteenGiBFreeAtEightySixPercent", 100 * GiB, 14 * GiB, true, 0.86},
                      LowSpaceCase{"SixteenGiBFreeAtEightyFourPercent", 100 * GiB, 16 * GiB, false, 0.84},
                      LowSpaceCase{"ExactlyFifteenGiBFree", 100 * GiB, 15 * GiB, false, 0.85},
                      LowSpaceCase{"OneByteUnderFifteenGiB", 20 * GiB, 15 * GiB - 1, true,
                                   (5.0 * GiB + 1) / (20.0 * GiB)},
                      LowSpaceCase{"NoCapacity", 0, 0, false, 0},
                      LowSpaceCase{"FreeAboveCapacityNeverPastZero", 10 * GiB, 20 * GiB, false, 0},
                      LowSpaceCase{"NegativeFreeNeverPastOne", 100 * GiB, -5 * GiB, true, 1}),
    [](const ::testing::TestParamInfo<LowSpaceCase>& info) { return info.param.name; });

// The purgeable 5 bytes do not enter the used figure, which is 100 − 30 = 70. The last comparison
// differs in that field alone, 5 against 6, so equality has to include it.
TEST(VolumeTelemetryTest, IdIsStandardisedAndUsedIsTotalMinusAvailable) {
  const VolumeTelemetry volume("Data", "/mnt/data/", 100, 30, 5, false, false);
  EXPECT_EQ(volume.id, "/mnt/data");
  EXPECT_EQ(volume.usedBytes, 70);
  EXPECT_EQ(volume, VolumeTelemetry("Data", "/mnt/data/", 100, 30, 5, false, false));
  EXPECT_NE(volume, VolumeTelemetry("Data", "/mnt/data/", 100, 30, 6, false, false));
}

// This machine's own mounts: the root is always there, first, with figures
// that hang together, and nothing purgeable (Linux has no such space).
TEST(VolumeTelemetryServiceTest, SmokeRunOnThisMachine) {
  // Called without a source, the service reads the platform itself.
  const auto volumes = VolumeTelemetryService::currentVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().id, "/");
  EXPECT_TRUE(volumes.front().isRootVolume);
  for (const VolumeTelemetry& volume : volumes) {
    // Adds the mount to the failure messages, since the loop checks volumes that differ from
    // machine to machine.
    SCOPED_TRACE(volume.id);
    // Follows from the rule that a volume without capacity is dropped.
    EXPECT_GE(volume.totalBytes, 1);
    EXPECT_GE(volume.availableBytes, 0);
    EXPECT_LE(volume.availableBytes, volume.totalBytes);
    EXPECT_EQ(volume.usedBytes, volume.totalBytes - volume.availableBytes);
    EXPECT_EQ(volume.purgeableBytes, 0);
    EXPECT_FALSE(volume.name.empty());
    EXPECT_FALSE(volume.id.starts_with("/proc") || volume.id.starts_with("/sys") || volume.id == "/dev/shm");
  }
}

}  // namespace
}  // namespace sorvik
