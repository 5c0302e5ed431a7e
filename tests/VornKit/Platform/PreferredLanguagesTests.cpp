/*
 * Checks which language tags are drawn from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, set or left
 * out through ScopedEnvironment.
 */
#include "VornKit/Platform/PreferredLanguages.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;

TEST(PreferredLanguagesTest, LanguageListThenLocaleVariables) {
  ScopedEnvironment language{"LANGUAGE", "tr_TR:de::en"};
  ScopedEnvironment all{"LC_ALL", std::nullopt};
  ScopedEnvironment messages{"LC_MESSAGES", "fr_FR.UTF-8@euro"};
  ScopedEnvironment lang{"LANG", "de"};
  // The empty item in "de::en" is passed over, "fr_FR.UTF-8@euro" loses its codeset and modifier,
  // and "de" is not listed again for LANG.
  EXPECT_EQ(preferredLanguageTags(), (std::vector<std::string>{"tr_TR", "de", "en", "fr_FR"}));
}

TEST(PreferredLanguagesTest, CAndPosixNameNoLanguage) {
  ScopedEnvironment language{"LANGUAGE", std::nullopt};
  ScopedEnvironment all{"LC_ALL", "C.UTF-8"};
  ScopedEnvironment messages{"LC_MESSAGES", "POSIX"};
  ScopedEnvironment lang{"LANG", std::nullopt};
  EXPECT_TRUE(preferredLanguageTags().empty());
}

}  // namespace
}  // namespace vorn
