#include "VornKit/Localization/VornNumberText.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;

struct CountCase {
  VornLanguage language;
  const char* system;  // LANG, with LC_ALL and LC_NUMERIC unset
  int64_t count;
  const char* expected;
};

class VornGroupedCountTest : public ::testing::TestWithParam<CountCase> {};

// The interface language groups the digits, never the process's locale; the
// system's region counts only under its own language, as for dates.
TEST_P(VornGroupedCountTest, FollowsTheInterfaceLanguage) {
  const auto& [language, system, count, expected] = GetParam();
  ScopedEnvironment all("LC_ALL", std::nullopt);
  ScopedEnvironment numeric("LC_NUMERIC", std::nullopt);
  ScopedEnvironment lang("LANG", system);
  EXPECT_EQ(vornGroupedCount(count, language), expected) << language << " under '" << system << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Counts, VornGroupedCountTest,
    ::testing::Values(CountCase{VornLanguage::en, "C", 1275, "1,275"},
                      CountCase{VornLanguage::en, "C", 1234567, "1,234,567"},
                      CountCase{VornLanguage::en, "C", 999, "999"}, CountCase{VornLanguage::en, "C", 0, "0"},
                      CountCase{VornLanguage::en, "C", -12345, "-12,345"},
                      CountCase{VornLanguage::en, "tr_TR.UTF-8", 1275, "1,275"},
                      CountCase{VornLanguage::tr, "C", 1275, "1.275"},
                      CountCase{VornLanguage::tr, "en_US.UTF-8", 1234567, "1.234.567"},
                      CountCase{VornLanguage::tr, "", 1275, "1.275"},
                      // English under India's conventions: groups of two above the thousands.
                      CountCase{VornLanguage::en, "en_IN.UTF-8", 1234567, "12,34,567"},
                      // Languages without texts of their own write their counts
                      // as their dates: by their own conventions.
                      CountCase{VornLanguage::de, "C", 1275, "1.275"},
                      CountCase{VornLanguage::ptBR, "en_US.UTF-8", 1275, "1.275"},
                      CountCase{VornLanguage::fr, "C", 1275, "1\u202F275"}));

// A number with decimals takes the decimal sign of the interface language,
// chosen as its grouping is: never the process's locale.
TEST(VornDecimalTest, TakesTheDecimalSignOfTheInterfaceLanguage) {
  struct Case {
    VornLanguage language;
    const char* system;
    const char* expected;
  };
  const Case cases[] = {
      {VornLanguage::en, "C", "2.55"},           {VornLanguage::en, "tr_TR.UTF-8", "2.55"},
      {VornLanguage::tr, "C", "2,55"},           {VornLanguage::tr, "en_US.UTF-8", "2,55"},
      {VornLanguage::de, "C", "2,55"},           {VornLanguage::fr, "en_US.UTF-8", "2,55"},
      {VornLanguage::ja, "C", "2.55"},
  };
  ScopedEnvironment all("LC_ALL", std::nullopt);
  ScopedEnvironment numeric("LC_NUMERIC", std::nullopt);
  for (const Case& c : cases) {
    ScopedEnvironment lang("LANG", c.system);
    EXPECT_EQ(vornDecimal(2.549, 2, c.language), c.expected) << c.language << " under '" << c.system << "'";
  }
  EXPECT_EQ(vornDecimal(7, 0, VornLanguage::tr), "7");
  EXPECT_EQ(vornDecimalText("12.5%", VornLanguage::tr), "12,5%");
  EXPECT_EQ(vornDecimalText("12 files", VornLanguage::tr), "12 files");
}

// The first variable the C library reads decides the region, as for dates.
TEST(VornNumberLocaleTest, TheSystemsNumberLocaleIsTheCLibrarysChoice) {
  ScopedEnvironment all("LC_ALL", std::nullopt);
  ScopedEnvironment numeric("LC_NUMERIC", "en_IN.UTF-8");
  ScopedEnvironment lang("LANG", "en_US.UTF-8");
  EXPECT_EQ(systemNumberLocaleTag(), "en_IN.UTF-8");
  EXPECT_EQ(vornGroupedCount(1234567, VornLanguage::en), "12,34,567");
  ScopedEnvironment everything("LC_ALL", "en_US.UTF-8");
  EXPECT_EQ(vornGroupedCount(1234567, VornLanguage::en), "1,234,567");
}

}  // namespace
}  // namespace vorn
