/*
 * Checks that a MemTotal line in kB becomes a byte count, that text without a usable one yields no
 * value, and that the reader then falls back to the page count from sysconf.
 */
#include "VornKit/System/VornPhysicalMemory.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

TEST(VornPhysicalMemoryTest, MemTotalLineInBytes) {
  struct Case {
    const char* name;
    const char* meminfo;
    std::optional<uint64_t> expected;
  };
  // Sizes are scaled by 1024, so 2048 kB gives 2097152. The overflow row holds the largest
  // uint64_t: the number itself still fits, and only the scaling exceeds 64 bits.
  const Case cases[] = {
      {"sixteen GiB", "MemTotal:       16777216 kB\nMemFree:  1 kB\n", 17179869184ULL},
      {"not the first line", "MemFree:        5 kB\nMemTotal: 2048 kB\n", 2097152ULL},
      {"tab and carriage return", "MemTotal:\t1 kB\r\n", 1024ULL},
      {"missing", "MemFree:        5 kB\nSwapTotal: 0 kB\n", std::nullopt},
      {"a look-alike label", "MemTotalX: 5 kB\nMemTotal_: 6 kB\n", std::nullopt},
      {"no number", "MemTotal: lots kB\n", std::nullopt},
      {"another unit", "MemTotal: 16 MB\n", std::nullopt},
      {"overflows a byte count", "MemTotal: 18446744073709551615 kB\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(VornPhysicalMemory::parseMemTotal(each.meminfo), each.expected) << each.name;
  }
}

TEST(VornPhysicalMemoryTest, ReadsTheGivenProcFolderAndFallsBackToSysconf) {
  TemporaryFolder proc;
  proc.writeFile("meminfo", "MemTotal:        8388608 kB\n");
  EXPECT_EQ(VornPhysicalMemory::bytes(proc.path()), 8589934592ULL);

  // No readable MemTotal: the page count of the machine.
  TemporaryFolder empty;
  // Each factor is widened before multiplying, so the product is 64-bit even where long is 32.
  const uint64_t fromSysconf =
      static_cast<uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(VornPhysicalMemory::bytes(empty.path()), fromSysconf);
  // The file now exists but has no MemTotal line, unlike the missing file above.
  empty.writeFile("meminfo", "garbage\n");
  EXPECT_EQ(VornPhysicalMemory::bytes(empty.path()), fromSysconf);

  // The real file reports no size up front; it is still read whole.
  const uint64_t real = VornPhysicalMemory::bytes();
  EXPECT_GT(real, 0U);
  // A bound rather than equality, which still catches a size scaled by 1024 twice.
  EXPECT_LE(real, fromSysconf + 4096);
}

}  // namespace
}  // namespace vorn
