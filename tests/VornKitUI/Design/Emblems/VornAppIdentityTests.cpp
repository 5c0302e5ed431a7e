/*
 * Covers the ways from text to an app identity. The exact lookup and the JSON form accept the
 * current raw value only, while resolveAppIdentity also takes bundle identifiers, other spellings
 * and older names. currentAppIdentity is tested on top of that, with bundle entries and a process
 * name as its candidates. An older name such as quessar therefore resolves, yet is refused when
 * read from JSON.
 */
#include "VornKit/Design/Emblems/VornAppIdentity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <optional>
#include <set>
#include <string>

namespace vorn {
namespace {

TEST(VornAppIdentityTest, SeventyFiveCasesInDeclarationOrder) {
  const auto& all = allAppIdentities();
  ASSERT_EQ(all.size(), 75u);
  std::set<std::string> seen;
  for (size_t index = 0; index < all.size(); ++index) {
    const std::string raw(rawValue(all[index]));
    SCOPED_TRACE(raw);
    // position() must be the inverse of indexing the list, so the list has to follow declaration
    // order without gaps.
    EXPECT_EQ(position(all[index]), index);
    EXPECT_TRUE(seen.insert(raw).second) << "raw value twice";
    EXPECT_FALSE(raw.empty());
    for (const char character : raw) {
      // The cast is needed because std::islower is undefined for a negative char.
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(character)));
    }
    EXPECT_EQ(appIdentityFromRawValue(raw), all[index]);
  }
  // The group boundaries the artwork dispatches by.
  EXPECT_EQ(all[0], VornAppIdentity::ambrel);
  // The checked edges split the list into 0 to 26, 27 to 42 and 43 to 74, which is 27, 16 and 32
  // cases. An identity inserted in the middle shifts the later edges.
  EXPECT_EQ(all[26], VornAppIdentity::arkenn);
  EXPECT_EQ(all[27], VornAppIdentity::brevan);
  EXPECT_EQ(all[42], VornAppIdentity::quorrin);
  EXPECT_EQ(all[43], VornAppIdentity::sorvik);
  EXPECT_EQ(all[74], VornAppIdentity::arvessa);
  // quessar is a second name for the same enumerator value, so it adds nothing to the 75.
  EXPECT_EQ(VornAppIdentity::quessar, VornAppIdentity::cindrel);
}

TEST(VornAppIdentityTest, RawValueMatchesExactlyAndKnowsNoOlderNames) {
  for (const char* text : {"Sorvik", "SORVIK", " sorvik", "sorvik ", "", "quessar", "bexwin", "com.velmora.sorvik"}) {
    EXPECT_EQ(appIdentityFromRawValue(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(VornAppIdentityTest, ResolvesNamesIdentifiersAndOlderNames) {
  using enum VornAppIdentity;
  struct Case {
    const char* name;
    std::optional<VornAppIdentity> expected;
  };
  // The expectations amount to this: take the last non-empty piece between dots, lower its case,
  // drop spaces, hyphens and symbols, then look for a current or older name. "com.velmora.BexWin"
  // becomes "bexwin" and gives bexlin; "sorvik.app" leaves "app" and gives nothing. Digits stay,
  // so "sorvik2" fails. In a new row, a hex escape must not be followed directly by a digit or a
  // letter from a to f, which would be read as part of it.
  const Case cases[] = {
      {"com.velmora.sorvik", sorvik},
      {"sorvik", sorvik},
      {"Sorvik", sorvik},
      {"SORVIK", sorvik},
      {"com.velmora.sorvik.", sorvik},      // the empty last piece is dropped
      {"com.velmora.sorvik...", sorvik},
      {"sorvik tools", std::nullopt},       // joined to "sorviktools"
      {"Sorvik Tools", std::nullopt},
      {"sor-vik", sorvik},                  // hyphens and underscores go
      {"Sor_Vik", sorvik},
      {"  arvessa  ", arvessa},
      {"BEXWIN", bexlin},                   // older names in any case
      {"com.velmora.BexWin", bexlin},
      {"jovar", jovalt},
      {"com.velmora.Jovar", jovalt},
      {"quessar", cindrel},
      {"QUESSAR", cindrel},
      {"tessamor", corvady},
      {"Tessal", corvady},
      {"org.example.tessal", corvady},
      {"sorvik.app", std::nullopt},         // resolves by the extension
      {"Sorvik.json", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"...", std::nullopt},
      {"sorv\xC3\xADk", std::nullopt},      // an accented letter survives the filter
      {"sorvik2", std::nullopt},
      {"\xF0\x9F\x98\x80sorvik!", sorvik},  // symbols go
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(resolveAppIdentity(entry.name), entry.expected) << '"' << entry.name << '"';
  }
}

TEST(VornAppIdentityTest, EncodesAsTheRawValueAndRefusesAnythingElse) {
  // Both names share one value, so the older spelling cannot survive encoding.
  const nlohmann::json encoded = VornAppIdentity::quessar;
  EXPECT_EQ(encoded, "cindrel");
  EXPECT_EQ(encoded.get<VornAppIdentity>(), VornAppIdentity::cindrel);
  EXPECT_EQ(nlohmann::json("sorvik").get<VornAppIdentity>(), VornAppIdentity::sorvik);
  // 43 is sorvik's position in the list and is refused all the same: positions are not a stored
  // form.
  for (const nlohmann::json& stored :
       {nlohmann::json("quessar"), nlohmann::json("Sorvik"), nlohmann::json(""), nlohmann::json(43),
        nlohmann::json(nullptr)}) {
    EXPECT_THROW(stored.get<VornAppIdentity>(), VornAppIdentityDecodingError) << stored.dump();
  }
}

VornBundle bundleWith(nlohmann::json info) {
  VornBundle bundle;
  bundle.infoDictionary = std::move(info);
  return bundle;
}

// The order is identifier, display name, bundle name, process name. The first three rows put
// another resolvable name behind the expected one, so a wrong order would return a different
// identity.
TEST(VornAppIdentityTest, CurrentTakesTheFirstCandidateThatResolves) {
  using enum VornAppIdentity;
  struct Case {
    const char* name;
    // nlohmann reads a braced list of pairs that each start with a string as an object, so the
    // double braces around a single pair are needed.
    nlohmann::json info;
    const char* processName;
    std::optional<VornAppIdentity> expected;
  };
  // A display name of 7 is passed over without an error. "sorvik-tests" loses its hyphen and
  // becomes "sorviktests", which matches no identity.
  const Case cases[] = {
      {"identifier first",
       {{"CFBundleIdentifier", "com.velmora.sorvik"}, {"CFBundleDisplayName", "Vellis"}}, "tindle", sorvik},
      {"display name when the identifier does not resolve",
       {{"CFBundleIdentifier", "org.example.other"}, {"CFBundleDisplayName", "Vellis"}, {"CFBundleName", "Tindle"}},
       "tindle", vellis},
      {"bundle name after a display name that is no string",
       {{"CFBundleDisplayName", 7}, {"CFBundleName", "Tindle"}}, "sorvik", tindle},
      {"process name last", {{"CFBundleName", "Other"}}, "sorvik", sorvik},
      {"nothing resolves", {{"CFBundleName", "Other"}}, "sorvik-tests", std::nullopt},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(currentAppIdentity(bundleWith(entry.info), entry.processName), entry.expected) << entry.name;
  }
}

}  // namespace
}  // namespace vorn
