/*
 * Checks how an interface language and a system locale name combine into a locale tag, and that
 * formatted dates follow the language passed in. The tag cases are plain inputs and outputs. The
 * date cases set LC_ALL, LC_TIME and LANG around the formatter, because the environment still
 * decides between regional forms of the same language.
 */
#include "VornKit/Localization/VornDateText.h"
#include "VornKit/Utilities/Iso8601.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;

struct LocaleCase {
  VornLanguage language;
  const char* system;
  const char* expected;
};

class DateLocaleTagTest : public ::testing::TestWithParam<LocaleCase> {};

// The language decides; the system's region stays only under its own language.
TEST_P(DateLocaleTagTest, FollowsTheInterfaceLanguage) {
  const auto& [language, system, expected] = GetParam();
  EXPECT_EQ(dateLocaleTag(language, system), expected) << language << " under '" << system << "'";
}

// "en_US.UTF-8@x" loses its encoding and its modifier and swaps the underscore for a hyphen,
// giving "en-US". Turkish under "en_GB.UTF-8" stays a bare "tr", since that region belongs to
// English.
INSTANTIATE_TEST_SUITE_P(
    Tags, DateLocaleTagTest,
    ::testing::Values(LocaleCase{VornLanguage::tr, "en_GB.UTF-8", "tr"}, LocaleCase{VornLanguage::tr, "C", "tr"},
                      LocaleCase{VornLanguage::tr, "tr_TR.UTF-8", "tr-TR"},
                      LocaleCase{VornLanguage::en, "en_GB.UTF-8", "en-GB"},
                      LocaleCase{VornLanguage::en, "en_US.UTF-8@x", "en-US"},
                      LocaleCase{VornLanguage::en, "C", "en"}, LocaleCase{VornLanguage::en, "POSIX", "en"},
                      LocaleCase{VornLanguage::en, "", "en"}, LocaleCase{VornLanguage::en, "tr_TR.UTF-8", "en"},
                      // "en" must not take "eng" or "enx" for its own.
                      LocaleCase{VornLanguage::en, "enx_US", "en"},
                      // A language with a region or script of its own keeps it.
                      LocaleCase{VornLanguage::ptBR, "pt_PT.UTF-8", "pt-BR"},
                      LocaleCase{VornLanguage::zhHant, "zh_CN.UTF-8", "zh-Hant"}));

Date noonOfTheSixteenth() { return *iso8601::parse("2026-12-16T12:00:00Z"); }

// Noon UTC is the sixteenth in every time zone a test machine keeps.
TEST(VornDateTextTest, MonthNamesAndOrderFollowTheInterfaceLanguageNotTheProcessLocale) {
  for (const char* system : {"C", "en_GB.UTF-8", "en_US.UTF-8"}) {
    // LC_ALL outranks LC_TIME, and LC_TIME outranks LANG, so both are cleared to let the LANG
    // value of this round count.
    ScopedEnvironment all("LC_ALL", std::nullopt);
    ScopedEnvironment time("LC_TIME", std::nullopt);
    ScopedEnvironment lang("LANG", system);
    const std::string turkish = vornDateTimeText(noonOfTheSixteenth(), VornLanguage::tr);
    EXPECT_NE(turkish.find("16 Ara 2026"), std::string::npos) << turkish << " under " << system;
    EXPECT_EQ(turkish.find("Dec"), std::string::npos) << turkish;
    const std::string german = vornDateTimeText(noonOfTheSixteenth(), VornLanguage::de);
    // Looking for a substring leaves the time of day out of the check, as that depends on the
    // machine's time zone.
    EXPECT_NE(german.find("16.12.2026"), std::string::npos) << german << " under " << system;
  }
  {
    ScopedEnvironment all("LC_ALL", std::nullopt);
    ScopedEnvironment time("LC_TIME", "en_GB.UTF-8");
    EXPECT_NE(vornDateTimeText(noonOfTheSixteenth(), VornLanguage::en).find("16 Dec 2026"), std::string::npos);
    // LC_TIME still says en_GB here, so the change from "16 Dec 2026" to "Dec 16, 2026" shows that
    // LC_ALL wins.
    ScopedEnvironment lang("LC_ALL", "en_US.UTF-8");
    EXPECT_NE(vornDateTimeText(noonOfTheSixteenth(), VornLanguage::en).find("Dec 16, 2026"), std::string::npos);
  }
}

}  // namespace
}  // namespace vorn
