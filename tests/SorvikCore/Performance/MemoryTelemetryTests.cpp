#include "SorvikCore/Performance/LinuxMemoryReadings.h"
#include "SorvikCore/Performance/MemoryReadings.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;

constexpr int64_t GiB = int64_t{1} << 30;
constexpr int64_t total = 100 * GiB;
const vorn::Date capturedAt = vorn::dateFromTimeInterval(1'700'000'000);

// Readings whose only memory in use is `anonymous` bytes of programs.
MemoryReadings readings(int64_t anonymous, std::optional<int64_t> swapUsed = 0) {
  MemoryReadings result;
  result.physicalMemoryBytes = total;
  result.statistics = VirtualMemoryFigures{0, 0, 0, anonymous, 0};
  if (swapUsed) {
    result.swap = SwapFigures{*swapUsed, 8 * GiB};
  }
  return result;
}

struct LevelCase {
  std::string name;
  MemoryReadings readings;
  MemoryPressureLevel level;
};

class MemoryPressureLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MemoryPressureLevelTest, FollowsTheThresholds) {
  EXPECT_EQ(memorySnapshot(GetParam().readings, capturedAt).pressure, GetParam().level);
}

MemoryReadings withStall(MemoryReadings base, double some, double full) {
  base.stall = PressureStallFigures{some, full};
  return base;
}

MemoryReadings withoutStatistics(int64_t swapUsed) {
  MemoryReadings result = readings(0, swapUsed);
  result.statistics.reset();
  return result;
}

MemoryReadings withoutPhysicalMemory(int64_t swapUsed) {
  MemoryReadings result = readings(GiB, swapUsed);
  result.physicalMemoryBytes = 0;
  return result;
}

// 72 and 88 GiB of 100 GiB: the shares exactly.
constexpr int64_t warningBytes = total / 100 * 72;
constexpr int64_t criticalBytes = total / 100 * 88;

INSTANTIATE_TEST_SUITE_P(
    Thresholds, MemoryPressureLevelTest,
    ::testing::Values(
        LevelCase{"Idle", readings(GiB), MemoryPressureLevel::nominal},
        LevelCase{"JustBelowSeventyTwoPercent", readings(warningBytes - 1), MemoryPressureLevel::nominal},
        LevelCase{"SeventyTwoPercent", readings(warningBytes), MemoryPressureLevel::warning},
        LevelCase{"JustBelowEightyEightPercent", readings(criticalBytes - 1), MemoryPressureLevel::warning},
        LevelCase{"EightyEightPercent", readings(criticalBytes), MemoryPressureLevel::critical},
        LevelCase{"SwapJustBelowOneGiB", readings(GiB, GiB - 1), MemoryPressureLevel::nominal},
        LevelCase{"SwapOneGiB", readings(GiB, GiB), MemoryPressureLevel::warning},
        LevelCase{"SwapJustBelowFourGiB", readings(GiB, 4 * GiB - 1), MemoryPressureLevel::warning},
        LevelCase{"SwapFourGiB", readings(GiB, 4 * GiB), MemoryPressureLevel::critical},
        LevelCase{"FailedStatisticsWithTwoGiBOfSwap", withoutStatistics(2 * GiB), MemoryPressureLevel::warning},
        LevelCase{"FailedSwapQueryJudgesTheShareAlone", readings(warningBytes, std::nullopt),
                  MemoryPressureLevel::warning},
        LevelCase{"NoPhysicalMemoryJudgesSwapAlone", withoutPhysicalMemory(GiB), MemoryPressureLevel::warning},
        LevelCase{"NoPhysicalMemoryNoSwap", withoutPhysicalMemory(0), MemoryPressureLevel::nominal},
        LevelCase{"SomeTasksStalledTenPercent", withStall(readings(GiB), 10.0, 0.0), MemoryPressureLevel::warning},
        LevelCase{"AllTasksStalledTenPercent", withStall(readings(GiB), 10.0, 10.0), MemoryPressureLevel::critical},
        LevelCase{"BriefStallsChangeNothing", withStall(readings(GiB), 9.99, 9.99), MemoryPressureLevel::nominal},
        LevelCase{"StallsNeverLowerTheLevel", withStall(readings(criticalBytes), 0.0, 0.0),
                  MemoryPressureLevel::critical}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST(MemorySnapshotTest, AFailedStatisticsQueryLeavesOnlyTheTotal) {
  const MemoryTelemetrySnapshot snapshot = memorySnapshot(withoutStatistics(2 * GiB), capturedAt);
  EXPECT_EQ(snapshot, MemoryTelemetrySnapshot(total, 0, 0, 0, 0, 0, 2 * GiB, 8 * GiB, MemoryPressureLevel::warning,
                                              capturedAt));
}

TEST(MemorySnapshotTest, UsedIsWiredAndApplicationAndCompressedMemoryAtMostTheTotal) {
  MemoryReadings sample;
  sample.physicalMemoryBytes = total;
  sample.statistics = VirtualMemoryFigures{5 * GiB, 2 * GiB, GiB, 4 * GiB, GiB};
  const MemoryTelemetrySnapshot snapshot = memorySnapshot(sample, capturedAt);
  EXPECT_EQ(snapshot.usedBytes, 2 * GiB + 3 * GiB + GiB);
  EXPECT_EQ(snapshot.freeBytes, total - 6 * GiB);
  EXPECT_EQ(snapshot.activeBytes, 5 * GiB);
  EXPECT_EQ(snapshot.swapUsedBytes, 0);  // a failed swap query
  EXPECT_EQ(snapshot.swapTotalBytes, 0);

  sample.physicalMemoryBytes = 16 * GiB;
  sample.statistics = VirtualMemoryFigures{0, 10 * GiB, 4 * GiB, 8 * GiB, 0};
  const MemoryTelemetrySnapshot overfull = memorySnapshot(sample, capturedAt);
  EXPECT_EQ(overfull.usedBytes, 16 * GiB);
  EXPECT_EQ(overfull.freeBytes, 0);
  EXPECT_EQ(overfull.pressure, MemoryPressureLevel::critical);
  EXPECT_EQ(overfull.usageFraction(), 1.0);

  // Purgeable pages beyond the anonymous ones free nothing more.
  sample.statistics = VirtualMemoryFigures{0, GiB, 0, GiB, 3 * GiB};
  EXPECT_EQ(memorySnapshot(sample, capturedAt).usedBytes, GiB);
}

TEST(MemoryTelemetrySnapshotTest, StoresNegativeFiguresAsZero) {
  const MemoryTelemetrySnapshot snapshot(-1, -2, -3, -4, -5, -6, -7, -8, MemoryPressureLevel::nominal, capturedAt);
  EXPECT_EQ(snapshot, MemoryTelemetrySnapshot(0, 0, 0, 0, 0, 0, 0, 0, MemoryPressureLevel::nominal, capturedAt));
  EXPECT_EQ(snapshot.usageFraction(), 0.0);
  EXPECT_EQ(memoryPressureLevelFromRawValue("critical"), MemoryPressureLevel::critical);
  EXPECT_EQ(memoryPressureLevelFromRawValue("Critical"), std::nullopt);
  EXPECT_EQ(displayName(MemoryPressureLevel::warning, vorn::VornLanguage::tr), "Yüksek");
}

// /proc/meminfo of a machine with zswap, locked pages and swap in use.
constexpr std::string_view meminfo =
    "MemTotal:       16318500 kB\n"
    "MemFree:         1000000 kB\n"
    "Active:          6000000 kB\n"
    "Inactive:        2000000 kB\n"
    "Active(anon):    3000000 kB\n"
    "Inactive(anon):  1000000 kB\n"
    "Unevictable:       20000 kB\n"
    "SwapTotal:       8388604 kB\n"
    "SwapFree:        7340028 kB\n"
    "Zswap:            150000 kB\n"
    "SUnreclaim:       400000 kB\n"
    "KernelStack:       20000 kB\n"
    "PageTables:        60000 kB\n"
    "HugePages_Total:       0\n"
    "Hugetlb:               0 kB\n";

constexpr int64_t KiB = 1024;

TEST(LinuxMemoryReadingsTest, ReadsTheKindsOfMemoryAndTheSwapFromMeminfo) {
  const std::optional<VirtualMemoryFigures> figures = LinuxMemoryReadings::parseStatistics(meminfo);
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->activeBytes, 6'000'000 * KiB);
  EXPECT_EQ(figures->wiredBytes, (400'000 + 20'000 + 60'000 + 20'000) * KiB);
  EXPECT_EQ(figures->compressedBytes, 150'000 * KiB);
  EXPECT_EQ(figures->anonymousBytes, 4'000'000 * KiB);
  EXPECT_EQ(figures->purgeableBytes, 0);

  const std::optional<SwapFigures> swap = LinuxMemoryReadings::parseSwap(meminfo);
  ASSERT_TRUE(swap);
  EXPECT_EQ(swap->totalBytes, 8'388'604 * KiB);
  EXPECT_EQ(swap->usedBytes, (8'388'604 - 7'340'028) * KiB);

  // Without the anonymous lines or the swap lines a query has failed.
  EXPECT_EQ(LinuxMemoryReadings::parseStatistics("MemTotal: 100 kB\nActive(anon): 5 kB\n"), std::nullopt);
  EXPECT_EQ(LinuxMemoryReadings::parseSwap("SwapTotal: 100 kB\n"), std::nullopt);
  EXPECT_EQ(LinuxMemoryReadings::parseStatistics(""), std::nullopt);
}

TEST(LinuxMemoryReadingsTest, ReadsTheTenSecondStallAverages) {
  const auto stall = LinuxMemoryReadings::parsePressureStall(
      "some avg10=12.50 avg60=3.00 avg300=1.00 total=1234\nfull avg10=0.75 avg60=0.10 avg300=0.00 total=99\n");
  ASSERT_TRUE(stall);
  EXPECT_EQ(stall->someAverage10, 12.5);
  EXPECT_EQ(stall->fullAverage10, 0.75);
  EXPECT_EQ(LinuxMemoryReadings::parsePressureStall("some avg10=1.00 avg60=0 avg300=0 total=1\n")->fullAverage10, 0);
  EXPECT_EQ(LinuxMemoryReadings::parsePressureStall("full avg10=50.00\n"), std::nullopt);
  EXPECT_EQ(LinuxMemoryReadings::parsePressureStall("some avg10=-1 total=3\n"), std::nullopt);
}

TEST(LinuxMemoryReadingsTest, ReadsEachSourceOnItsOwn) {
  const TemporaryFolder proc;
  proc.writeFile("meminfo", meminfo);
  proc.writeFile("pressure/memory", "some avg10=20.00 avg60=0 avg300=0 total=5\nfull avg10=0.00 total=0\n");
  const MemoryReadings full = LinuxMemoryReadings::read(proc.path());
  EXPECT_GT(full.physicalMemoryBytes, 0);
  EXPECT_TRUE(full.statistics);
  EXPECT_TRUE(full.swap);
  ASSERT_TRUE(full.stall);
  EXPECT_EQ(full.stall->someAverage10, 20.0);

  const TemporaryFolder empty;
  const MemoryReadings nothing = LinuxMemoryReadings::read(empty.path());
  EXPECT_GT(nothing.physicalMemoryBytes, 0);
  EXPECT_FALSE(nothing.statistics);
  EXPECT_FALSE(nothing.swap);
  EXPECT_FALSE(nothing.stall);
}

TEST(LinuxMemoryReadingsTest, ASampleOfThisMachineAddsUp) {
  const MemoryTelemetrySnapshot snapshot = PerformanceAndMaintenanceService::currentMemoryTelemetry();
  EXPECT_GT(snapshot.totalBytes, 0);
  EXPECT_GT(snapshot.usedBytes, 0);
  EXPECT_LE(snapshot.usedBytes, snapshot.totalBytes);
  EXPECT_EQ(snapshot.freeBytes, snapshot.totalBytes - snapshot.usedBytes);
  EXPECT_LE(snapshot.swapUsedBytes, snapshot.swapTotalBytes);
}

}  // namespace
}  // namespace sorvik
