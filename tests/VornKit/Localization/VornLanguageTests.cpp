/*
 * Exercises the language type from tag matching up to the stored user preference. Tags are mapped
 * onto supported languages first, then the fixed table of codes and names is checked, including
 * under a Turkish C locale. The fixture tests write a preference into a settings file in a
 * temporary folder, fix the system's languages through LANGUAGE, and record the change
 * notifications, so each test can compare what was stored, what is in force and what was
 * announced.
 */
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <cctype>
#include <clocale>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// An expected value of nullopt means that the tag matches no supported language.
struct TagCase {
  const char* tag;
  std::optional<VornLanguage> expected;
};

class LanguageMatchTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(LanguageMatchTest, MapsTagOntoLanguage) {
  const auto& [tag, expected] = GetParam();
  EXPECT_EQ(VornLanguage::match(tag), expected) << "tag '" << tag << "'";
}

// For Chinese the region outweighs the script: "zh-Hans-HK" gives zhHant although it names Hans.
// For Portuguese the PT region leads to ptPT, while a bare "pt" or "pt-AO" gives ptBR. Case,
// surrounding blanks and a leading separator do not matter, so "  EN \n" and "-de" still match.
INSTANTIATE_TEST_SUITE_P(
    Tags, LanguageMatchTest,
    ::testing::Values(
        TagCase{"en_US", VornLanguage::en}, TagCase{"en-GB", VornLanguage::en},
        TagCase{"  EN \n", VornLanguage::en}, TagCase{"de-AT", VornLanguage::de},
        TagCase{"iw-IL", VornLanguage::he}, TagCase{"in", VornLanguage::id},
        TagCase{"pt", VornLanguage::ptBR}, TagCase{"pt-PT", VornLanguage::ptPT},
        TagCase{"pt_PT", VornLanguage::ptPT}, TagCase{"PT-pt-x", VornLanguage::ptPT},
        TagCase{"pt-AO", VornLanguage::ptBR}, TagCase{"PT-br", VornLanguage::ptBR},
        TagCase{"zh", VornLanguage::zhHans}, TagCase{"zh-Hans-CN", VornLanguage::zhHans},
        TagCase{"zh-Hant", VornLanguage::zhHant}, TagCase{"ZH-HANT", VornLanguage::zhHant},
        TagCase{"zh-TW", VornLanguage::zhHant}, TagCase{"zh-HK", VornLanguage::zhHant},
        TagCase{"zh-MO", VornLanguage::zhHant}, TagCase{"zh-Hans-HK", VornLanguage::zhHant},
        TagCase{"no", VornLanguage::nb}, TagCase{"nb-NO", VornLanguage::nb},
        TagCase{"nn", VornLanguage::nb}, TagCase{"nn-NO", VornLanguage::nb},
        TagCase{"tr_TR", VornLanguage::tr}, TagCase{"-de", VornLanguage::de},
        TagCase{"", std::nullopt}, TagCase{"   ", std::nullopt}, TagCase{"-", std::nullopt},
        TagCase{"xx", std::nullopt}, TagCase{"sr-Latn", std::nullopt}),
    [](const ::testing::TestParamInfo<TagCase>& info) {
      // GoogleTest needs unique names made of letters, digits and underscores. "pt-PT" and "pt_PT"
      // both turn into "pt_PT", so the index in front keeps them apart.
      std::string name = std::to_string(info.index) + "_";
      for (const char character : std::string_view(info.param.tag)) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast.
        name.push_back(std::isalnum(static_cast<unsigned char>(character)) ? character : '_');
      }
      return name;
    });

// The order of the list is the order of preference. "sr" matches nothing and is passed over, so
// "de-AT" decides; an empty list and a list without a match both end in English.
TEST(VornLanguageTest, ResolveTakesFirstMatchingTagElseEnglish) {
  EXPECT_EQ(VornLanguage::resolve({"sr", "de-AT"}), VornLanguage::de);
  EXPECT_EQ(VornLanguage::resolve({}), VornLanguage::en);
  EXPECT_EQ(VornLanguage::resolve({"xx", "sr"}), VornLanguage::en);
}

TEST(VornLanguageTest, TableMembers) {
  // The size and both ends of the table are pinned, so adding or removing a language means
  // changing this number, and the sorted list further down too.
  EXPECT_EQ(VornLanguage::allCases().size(), 37u);
  EXPECT_EQ(VornLanguage::allCases().front(), VornLanguage::ar);
  EXPECT_EQ(VornLanguage::allCases().back(), VornLanguage::zhHant);
  EXPECT_EQ(VornLanguage(VornLanguage::en).displayName(), "English");
  EXPECT_EQ(VornLanguage(VornLanguage::tr).displayName(), "Türkçe (Turkish)");
  EXPECT_EQ(VornLanguage(VornLanguage::ptBR).displayName(), "Português (Brasil) (Portuguese (Brazil))");
  EXPECT_EQ(VornLanguage(VornLanguage::ptBR).rawValue(), "pt-BR");
  // The short code drops the region or script for the main variant, ptBR or zhHans, and keeps one
  // for the other, so that the two variants stay distinguishable.
  EXPECT_EQ(VornLanguage(VornLanguage::de).shortCode(), "DE");
  EXPECT_EQ(VornLanguage(VornLanguage::ptBR).shortCode(), "PT");
  EXPECT_EQ(VornLanguage(VornLanguage::ptPT).shortCode(), "PT-PT");
  EXPECT_EQ(VornLanguage(VornLanguage::zhHans).shortCode(), "ZH");
  EXPECT_EQ(VornLanguage(VornLanguage::zhHant).shortCode(), "ZH-TW");
  EXPECT_EQ(VornLanguage(VornLanguage::ptPT).fallbackParent(), VornLanguage::ptBR);
  EXPECT_EQ(VornLanguage(VornLanguage::zhHant).fallbackParent(), VornLanguage::zhHans);
  EXPECT_EQ(VornLanguage(VornLanguage::de).fallbackParent(), std::nullopt);
  std::vector<std::string_view> rightToLeft;
  for (const VornLanguage language : VornLanguage::allCases()) {
    if (language.isRTL()) {
      rightToLeft.push_back(language.rawValue());
    }
  }
  // The codes come out in the order of allCases, so this comparison depends on that order as well
  // as on the three languages.
  EXPECT_EQ(rightToLeft, (std::vector<std::string_view>{"ar", "fa", "he"}));
  EXPECT_EQ(VornLanguage::fromRawValue("pt-BR"), VornLanguage::ptBR);
  // Raw values are compared exactly, unlike in match, which takes "PT-br" for ptBR.
  EXPECT_EQ(VornLanguage::fromRawValue("pt-br"), std::nullopt);
}

// The interface sets the C library's locale to the user's; under a Turkish one
// 'i' and 'I' are not each other's case, which must not touch language codes.
TEST(VornLanguageTest, CodesIgnoreTurkishLocale) {
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale tr_TR.UTF-8 is not installed (scripts/install-deps generates it)";
  }
  // Upper-casing "it" by the locale's rules would not yield a plain "I" here, so these codes show
  // that the conversion ignores the locale.
  EXPECT_EQ(VornLanguage(VornLanguage::it).shortCode(), "IT");
  EXPECT_EQ(VornLanguage(VornLanguage::fi).shortCode(), "FI");
  EXPECT_EQ(VornLanguage::match("IT"), VornLanguage::it);
  EXPECT_EQ(VornLanguage::match("HI_IN"), VornLanguage::hi);
  EXPECT_EQ(VornLanguage::match("IW"), VornLanguage::he);
  EXPECT_EQ(VornLanguage::match("IN"), VornLanguage::id);
  // The C locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above use EXPECT, which carries on after a mismatch, so this line is still reached.
  std::setlocale(LC_ALL, "C");
}

// The order follows the English names, not the codes: "de" (German) comes after "fr" (French),
// "fa" (Persian) sits between "nb" and "pl", and both Chinese variants stand near the front.
TEST(VornLanguageTest, SortedCasesFollowEnglishNames) {
  std::vector<std::string_view> codes;
  for (const VornLanguage language : VornLanguage::sortedCases()) {
    codes.push_back(language.rawValue());
  }
  const std::vector<std::string_view> expected{
      "ar", "az", "bg", "ca", "zh-Hans", "zh-Hant", "hr", "cs", "da", "nl", "en", "fi", "fr",
      "de", "el", "he", "hi", "hu", "id", "it", "ja", "ko", "ms", "nb", "fa", "pl", "pt-BR",
      "pt-PT", "ro", "ru", "sk", "es", "sv", "th", "tr", "uk", "vi"};
  EXPECT_EQ(codes, expected);
}

// Gives each test its own settings file, a known system language and a log of announced changes.
// The order of the members matters: folder_ has to exist before defaults_ takes a path inside it,
// and posted_ has to outlive registration_, whose callback appends to it.
class StoredLanguageTest : public ::testing::Test {
 protected:
  StoredLanguageTest() : defaults_(folder_ / "settings.json") {}

  void store(const std::string& value) { defaults_.set(VornLanguage::defaultsKey, value); }
  std::optional<std::string> stored() { return defaults_.string(VornLanguage::defaultsKey); }

  // Observes language changes for the lifetime of the test.
  std::vector<VornLanguage> posted_;
  // The cast throws unless the notification carries exactly a VornLanguage, so the type of the
  // payload is checked along with its value.
  VornNotificationCenter::Registration registration_ = VornNotificationCenter::shared().addObserver(
      std::string(vornLanguageDidChange), [this](const VornNotification& notification) {
        posted_.push_back(std::any_cast<VornLanguage>(notification.object));
      });
  // "sr" is not supported, so the system language resolves to French through "fr-CA". That is why
  // fr is the expected fallback throughout these tests.
  ScopedEnvironment language_{"LANGUAGE", "sr:fr-CA"};
  TemporaryFolder folder_;
  VornUserDefaults defaults_;
};

TEST_F(StoredLanguageTest, AbsentOrBlankPreferenceFollowsSystem) {
  EXPECT_EQ(VornLanguage::storedPreferenceCode(defaults_), "system");
  EXPECT_TRUE(VornLanguage::isFollowingSystem(defaults_));
  EXPECT_EQ(VornLanguage::current(defaults_), VornLanguage::fr);
  store(" \t\n");
  EXPECT_TRUE(VornLanguage::isFollowingSystem(defaults_));
  // Blanks are trimmed before the code is returned, but its case is kept. The comparison with
  // "system" ignores case, so "System" still follows the system.
  store("  System \n");
  EXPECT_EQ(VornLanguage::storedPreferenceCode(defaults_), "System");
  EXPECT_TRUE(VornLanguage::isFollowingSystem(defaults_));
  EXPECT_TRUE(VornLanguageSelection::current(defaults_).isSystem());
}

TEST_F(StoredLanguageTest, ExplicitPreferenceAcceptsAnyTag) {
  store("pt_BR");
  EXPECT_EQ(VornLanguage::current(defaults_), VornLanguage::ptBR);
  EXPECT_FALSE(VornLanguage::isFollowingSystem(defaults_));
  EXPECT_EQ(VornLanguageSelection::current(defaults_),
            VornLanguageSelection::explicitLanguage(VornLanguage::ptBR));
}

// The language in force and the kind of preference are separate answers. "klingon" cannot be
// matched, so French is used, yet the stored word is not "system" and therefore still counts as an
// explicit choice.
TEST_F(StoredLanguageTest, UnknownPreferenceFallsBackToSystemButStaysExplicit) {
  store("klingon");
  EXPECT_EQ(VornLanguage::current(defaults_), VornLanguage::fr);
  EXPECT_FALSE(VornLanguage::isFollowingSystem(defaults_));
  EXPECT_FALSE(VornLanguageSelection::current(defaults_).isSystem());
}

// Setting the same language twice posts twice, so observers have to cope with a notification that
// changes nothing.
TEST_F(StoredLanguageTest, SetCurrentStoresAndPostsEvenWhenUnchanged) {
  VornLanguage::setCurrent(VornLanguage::de, defaults_);
  VornLanguage::setCurrent(VornLanguage::de, defaults_);
  EXPECT_EQ(stored(), "de");
  EXPECT_EQ(posted_, (std::vector<VornLanguage>{VornLanguage::de, VornLanguage::de}));
}

// The notification carries the language the system resolves to, here fr, and not the word "system"
// that is stored.
TEST_F(StoredLanguageTest, SetFollowSystemPostsSystemLanguage) {
  store("de");
  VornLanguage::setFollowSystem(defaults_);
  EXPECT_EQ(stored(), "system");
  EXPECT_EQ(posted_, (std::vector<VornLanguage>{VornLanguage::fr}));
}

// applyFollowSystem announces fr before the body announces de. The body's setCurrent still posts,
// but its write is held back, so the preference remains "system". Once the body has returned,
// setCurrent writes again and "it" is stored.
TEST_F(StoredLanguageTest, FollowSystemBodySuppressesPersistenceOnlyWhileItRuns) {
  VornLanguage::applyFollowSystem([&] { VornLanguage::setCurrent(VornLanguage::de, defaults_); },
                                  defaults_);
  EXPECT_EQ(stored(), "system");
  EXPECT_EQ(posted_, (std::vector<VornLanguage>{VornLanguage::fr, VornLanguage::de}));

  VornLanguage::setCurrent(VornLanguage::it, defaults_);
  EXPECT_EQ(stored(), "it");
}

// The exception reaches the caller, and the suppression has to end on that path too; otherwise
// every later choice of language in the process would be lost.
TEST_F(StoredLanguageTest, FollowSystemBodyThatThrowsStillEndsSuppression) {
  EXPECT_THROW(VornLanguage::applyFollowSystem([] { throw std::runtime_error("body"); }, defaults_),
               std::runtime_error);
  VornLanguage::setCurrent(VornLanguage::it, defaults_);
  EXPECT_EQ(stored(), "it");
}

// Decoding does not fail on bad input: an empty string, the number 42 and an unknown word all give
// the system language, fr. Other strings are matched as loosely as tags, so "pt_br" gives ptBR.
TEST_F(StoredLanguageTest, DecodingIsLenient) {
  EXPECT_EQ(VornLanguage::decode("system"), VornLanguage::fr);
  EXPECT_EQ(VornLanguage::decode(""), VornLanguage::fr);
  EXPECT_EQ(VornLanguage::decode(42), VornLanguage::fr);
  EXPECT_EQ(VornLanguage::decode("pt_br"), VornLanguage::ptBR);
  EXPECT_EQ(VornLanguage::decode("zh-TW"), VornLanguage::zhHant);
  EXPECT_EQ(VornLanguage::decode("nonsense"), VornLanguage::fr);
  // Encoding writes the canonical raw value, whichever spelling was read.
  EXPECT_EQ(nlohmann::json(VornLanguage(VornLanguage::zhHant)), nlohmann::json("zh-Hant"));
  EXPECT_EQ(nlohmann::json("de").get<VornLanguage>(), VornLanguage::de);
}

TEST(VornLanguageSelectionTest, ResolvedLanguage) {
  ScopedEnvironment language{"LANGUAGE", "ja"};
  EXPECT_EQ(VornLanguageSelection::system().resolvedLanguage(), VornLanguage::ja);
  EXPECT_EQ(VornLanguageSelection::explicitLanguage(VornLanguage::ko).resolvedLanguage(),
            VornLanguage::ko);
  // Both selections resolve to Japanese here but must not compare equal, since one would change
  // with the system and the other would not.
  EXPECT_NE(VornLanguageSelection::system(), VornLanguageSelection::explicitLanguage(VornLanguage::ja));
}

}  // namespace
}  // namespace vorn
