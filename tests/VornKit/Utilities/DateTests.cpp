#include "VornKit/Utilities/Date.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(DateTest, OrdinaryIntervalsRoundTrip) {
  for (const double seconds : {0.0, 1.5, -86'400.25, 1'600'000'000.125, 9'000'000'000.0}) {
    EXPECT_DOUBLE_EQ(timeIntervalSince1970(dateFromTimeInterval(seconds)), seconds) << seconds;
  }
}

// Dates beyond Date's range come from damaged or hand-made timestamps; they
// must still sort where they belong (a file dated 2300 is no "oldest copy").
TEST(DateTest, IntervalsBeyondTheRangeBecomeItsEnds) {
  const Date year2020 = dateFromTimeInterval(1'600'000'000);
  EXPECT_EQ(dateFromTimeInterval(10'413'792'000), Date::max());  // 2300-01-01
  EXPECT_EQ(dateFromTimeInterval(infinity), Date::max());
  EXPECT_EQ(dateFromTimeInterval(1e300), Date::max());
  EXPECT_EQ(dateFromTimeInterval(-10'413'792'000), Date::min());
  EXPECT_EQ(dateFromTimeInterval(-infinity), Date::min());
  EXPECT_GT(dateFromTimeInterval(10'413'792'000), year2020);
  EXPECT_LT(dateFromTimeInterval(-infinity), dateFromTimeInterval(-1e9));
}

TEST(DateTest, NotANumberIsTheEpoch) {
  EXPECT_EQ(dateFromTimeInterval(std::numeric_limits<double>::quiet_NaN()), Date{});
}

}  // namespace
}  // namespace vorn
