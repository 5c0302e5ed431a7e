#include "SorvikCore/Models/ScanThreadLimit.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <optional>

namespace sorvik {
namespace {

size_t processLimit() { return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism); }

// Work wider than the processors gets its width while it runs (oneTBB would
// otherwise grant the default and warn on standard error), and the process's
// limit comes back afterwards; narrower work never lowers it.
TEST(ScanThreadLimitTest, WideWorkGetsItsWidthOnlyWhileItRuns) {
  const size_t before = processLimit();
  const size_t wide = static_cast<size_t>(tbb::info::default_concurrency()) + 8;
  ASSERT_LT(ScanThreadLimit::arenaWidth(wide), static_cast<int>(wide));
  {
    const ScanThreadLimit limit(wide);
    EXPECT_EQ(ScanThreadLimit::arenaWidth(wide), static_cast<int>(wide));
    {
      const ScanThreadLimit narrow(1);
      EXPECT_EQ(processLimit(), wide);
      EXPECT_EQ(ScanThreadLimit::arenaWidth(1), 1);
    }
    std::optional<ScanThreadLimit> wider(std::in_place, wide + 4);
    EXPECT_EQ(processLimit(), wide + 4);
    wider.reset();
    EXPECT_EQ(processLimit(), wide);
  }
  EXPECT_EQ(processLimit(), before);
  EXPECT_EQ(ScanThreadLimit::arenaWidth(0), 1);
}

}  // namespace
}  // namespace sorvik
