/*
 * Checks the sums, percentages and short texts drawn from one set of memory figures. Each test
 * fills a summary by field name, leaves the other fields at their defaults and compares what the
 * methods derive from it. Nothing is read from the system, so the cases can hold figures no real
 * machine reports: more used than there is, negative bytes, or totals beyond 64 bits.
 */
#include "VornKit/System/VornVirtualMemorySummary.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn {
namespace {

// Decimal, as the texts expect: 2 * GB reads "2.00 GB". With 1024-based units the expected strings
// would not fit.
constexpr int64_t GB = 1'000'000'000;

TEST(VornVirtualMemorySummaryTest, NothingAtAll) {
  const VornVirtualMemorySummary empty;
  EXPECT_EQ(empty.compactBadgeText(), "");
  EXPECT_EQ(empty.virtualSpaceUsageText(), "0 B");
  EXPECT_EQ(empty.compactVirtualUsedToken(), "0G");
  // The totals are 0 here, so the percentages must be caught before the division; 0 / 0 would not
  // compare equal to 0.
  EXPECT_EQ(empty.physicalUsedPercent(), 0);
  EXPECT_EQ(empty.swapUsedPercent(), 0);
  EXPECT_EQ(empty.virtualUsedPercent(), 0);
  EXPECT_FALSE(empty.isAnyVirtualMemoryActive());
  EXPECT_FALSE(empty.isSwapActive());
  EXPECT_FALSE(empty.isTindleVirtualExpansionActive());
}

TEST(VornVirtualMemorySummaryTest, BadgeTexts) {
  struct Case {
    const char* name;
    VornVirtualMemorySummary summary;
    const char* badge;
  };
  // Swap that is merely set up is shown with its total, and only when there is nothing else to
  // show; beside a pool it drops out. Once in use it joins the others with its used bytes alone. A
  // pool is shown for its count, even with 0 bytes.
  const Case cases[] = {
      {"idle swap", {.swapTotalBytes = 2 * GB}, "Swap 0 B / 2.00 GB"},
      {"idle swap beside a pool",
       {.swapTotalBytes = 2 * GB, .activeDiskPoolCount = 1, .diskPoolVirtualBytes = 8 * GB},
       "Pool 8.00 GB"},
      {"pool, RAM disk and swap in use",
       {.swapTotalBytes = 2 * GB, .swapUsedBytes = 1'500'000'000, .activeDiskPoolCount = 1, .diskPoolVirtualBytes = 8 * GB,
        .mountedRAMDiskCount = 1, .ramDiskTotalBytes = 2 * GB},
       "Pool 8.00 GB + RAMDisk 2.00 GB + Swap 1.50 GB"},
      {"a disk image", {.mountedSparseDiskCount = 2, .sparseDiskVirtualBytes = 500'000'000}, "vDisk 500.0 MB"},
      {"a pool counted but empty of bytes", {.activeDiskPoolCount = 1}, "Pool 0 B"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(testCase.summary.compactBadgeText(), testCase.badge) << testCase.name;
  }
}

TEST(VornVirtualMemorySummaryTest, UsedTokens) {
  struct Case {
    VornVirtualMemorySummary summary;
    const char* token;
  };
  // The decimal goes by the value before rounding: 150 has none, while 99.96 is below 100, keeps
  // its place and so prints as 100.0. With nothing used the token falls back to what is allocated,
  // and there 12 already loses its decimal while 4 keeps it.
  const Case cases[] = {
      {{.swapUsedBytes = 150 * GB}, "150G"},
      {{.swapUsedBytes = 1'500'000'000}, "1.5G"},
      {{.swapUsedBytes = 99'960'000'000}, "100.0G"},  // below 100 G before rounding
      {{.swapUsedBytes = 500'000'000}, "500M"},
      {{.swapTotalBytes = 4 * GB}, "4.0G"},
      {{.swapTotalBytes = 12 * GB}, "12G"},
      {{.ramDiskTotalBytes = 3 * GB}, "3.0G"},  // a RAM disk counts as used
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(testCase.summary.compactVirtualUsedToken(), testCase.token);
  }
}

TEST(VornVirtualMemorySummaryTest, PercentagesAndTotals) {
  // More swap used than the total says, as when the two figures don't belong together. The
  // allocation rises to the 3 GB used, so the share stops at 100 and the text never shows more
  // used than there is.
  const VornVirtualMemorySummary oversold{.swapTotalBytes = 2 * GB, .swapUsedBytes = 3 * GB};
  EXPECT_EQ(oversold.totalVirtualAllocatedBytes(), 3 * GB);
  EXPECT_EQ(oversold.virtualUsedPercent(), 100);
  EXPECT_EQ(oversold.swapUsedPercent(), 100);
  EXPECT_EQ(oversold.virtualSpaceUsageText(), "3.00 GB / 3.00 GB");

  const VornVirtualMemorySummary overfull{.physicalTotalBytes = 8 * GB, .physicalUsedBytes = 9 * GB};
  EXPECT_EQ(overfull.physicalUsedPercent(), 100);

  // Capacity is pool 8 + image 4 + RAM disk 2 = 14 GB, and 16 with swap. In use are swap 1 + pool
  // 2 + image 1 + the whole RAM disk 2 = 6 GB. Physical memory adds 16 to the first and 4 to the
  // second, giving 32 and 10.
  const VornVirtualMemorySummary mixed{.physicalTotalBytes = 16 * GB,
                                       .physicalUsedBytes = 4 * GB,
                                       .swapTotalBytes = 2 * GB,
                                       .swapUsedBytes = 1 * GB,
                                       .diskPoolVirtualBytes = 8 * GB,
                                       .diskPoolActualDiskBytes = 2 * GB,
                                       .sparseDiskVirtualBytes = 4 * GB,
                                       .sparseDiskActualBytes = 1 * GB,
                                       .mountedRAMDiskCount = 1,
                                       .ramDiskTotalBytes = 2 * GB};
  EXPECT_EQ(mixed.physicalUsedPercent(), 25);
  EXPECT_EQ(mixed.totalTindleVirtualCapacityBytes(), 14 * GB);
  EXPECT_EQ(mixed.totalVirtualAllocatedBytes(), 16 * GB);
  EXPECT_EQ(mixed.totalVirtualUsedBytes(), 6 * GB);
  // 6 / 16 is 0.375, which a double holds exactly, so a plain comparison will do.
  EXPECT_EQ(mixed.virtualUsedPercent(), 37.5);
  EXPECT_EQ(mixed.totalEffectiveMemoryCapacityBytes(), 32 * GB);
  EXPECT_EQ(mixed.totalEffectiveUsedBytes(), 10 * GB);
  EXPECT_TRUE(mixed.isAnyVirtualMemoryActive());
  EXPECT_TRUE(mixed.isTindleVirtualExpansionActive());
  // The expansions count by their counts, not by their bytes.
  auto noCounts = mixed;
  // The RAM disk's was the only count set in mixed. Its 2 GB and the bytes of the pool and the
  // image are still there, yet no expansion counts as active.
  noCounts.mountedRAMDiskCount = 0;
  EXPECT_FALSE(noCounts.isTindleVirtualExpansionActive());

  // Twice INT64_MAX does not fit in 64 signed bits, and a signed overflow is undefined behaviour,
  // so the sum has to be limited and not just added.
  const VornVirtualMemorySummary huge{.physicalTotalBytes = INT64_MAX, .swapTotalBytes = INT64_MAX};
  EXPECT_EQ(huge.totalEffectiveMemoryCapacityBytes(), INT64_MAX);  // stops at the limit
}

// A sibling's figures come from outside: a total stops at the largest value
// instead of wrapping, and a negative figure after an absurd one still gives
// the true total, whatever the order of the figures.
TEST(VornVirtualMemorySummaryTest, TotalsOfAbsurdFiguresSaturateWhateverTheirOrder) {
  constexpr int64_t most = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* name;
    VornVirtualMemorySummary summary;
    int64_t used;
  };
  // Cutting off after every addition would turn most, 1, -1 into most - 1: the 1 is lost at the
  // limit and the -1 still counts. The true sum is most, so the limit may only be applied to the
  // finished sum. In the first case the sum is most + 1 and really is cut.
  const Case cases[] = {
      {"one figure at the top, one above it", {.swapUsedBytes = most, .diskPoolActualDiskBytes = 1}, most},
      {"a negative figure after the overflow",
       {.swapUsedBytes = most, .diskPoolActualDiskBytes = 1, .sparseDiskActualBytes = -1}, most},
      {"the same figures in another order",
       {.swapUsedBytes = -1, .diskPoolActualDiskBytes = most, .sparseDiskActualBytes = 1}, most},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(testCase.summary.totalVirtualUsedBytes(), testCase.used) << testCase.name;
  }
}

}  // namespace
}  // namespace vorn
