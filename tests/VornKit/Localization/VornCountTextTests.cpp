/*
 * Runs a table of counts and languages through the noun chooser and checks which of the three
 * supplied words comes back.
 */
#include "VornKit/Localization/VornCountText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace {

TEST(VornCountTextTest, TheNounFollowsTheCountsRuleInEachLanguage) {
  struct Case {
    int64_t count;
    VornLanguage language;
    const char* noun;
  };
  // In English the value 1 alone takes the singular here: 21 ends in one and -1 has a magnitude of
  // one, yet both stay plural. Turkish uses one form for 0, 1 and 5 alike.
  for (const Case& c : {Case{0, VornLanguage::en, "files"}, Case{1, VornLanguage::en, "file"},
                        Case{2, VornLanguage::en, "files"}, Case{21, VornLanguage::en, "files"},
                        Case{-1, VornLanguage::en, "files"}, Case{0, VornLanguage::tr, "dosya"},
                        Case{1, VornLanguage::tr, "dosya"}, Case{5, VornLanguage::tr, "dosya"},
                        // A language without its own text takes English's, count rule and all.
                        Case{1, VornLanguage::de, "file"}, Case{3, VornLanguage::de, "files"}}) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::string(c.language.rawValue()));
    EXPECT_EQ(vornCountNoun(c.count, "file", "files", "dosya", c.language), c.noun);
  }
}

}  // namespace
}  // namespace vorn
