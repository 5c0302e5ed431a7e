#include "VornKit/Utilities/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace vorn {
namespace {

// printf's "%.2g" in the C locale, whatever locale the process runs in.
TEST(NumberTextTest, SignificantDigitsIgnoreTheProcessLocale) {
  struct Case {
    double value;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {2.5, 2, "2.5"},   {10, 2, "10"},       {0.15, 2, "0.15"},  {0.6, 2, "0.6"},  {150, 2, "1.5e+02"},
      {0, 2, "0"},       {1.25, 2, "1.2"},    {0.001234, 2, "0.0012"}, {99.5, 2, "1e+02"}, {15, 2, "15"},
      {3.14159, 0, "3"},
  };
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* locale : {"C", "tr_TR.UTF-8", "de_DE.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) {
      continue;  // not generated on this machine (scripts/install-deps makes them)
    }
    for (const Case& each : cases) {
      EXPECT_EQ(number::significant(each.value, each.digits), each.expected) << each.value << " in " << locale;
    }
  }
  std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace vorn
