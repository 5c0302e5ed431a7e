#include "VornKit/Localization/VornBilingualText.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

// A text composed of pieces keeps each language's own pieces together: the
// Turkish reading never takes an English piece, and a number or a name
// joins both alike.
TEST(VornBilingualTextTest, PiecesJoinPairwiseAndRenderInTheLanguageAsked) {
  const VornBilingualText count = VornBilingualText::untranslated("3");
  const VornBilingualText text =
      VornBilingualText("Moved ", "") + count + VornBilingualText(" items", " öğe taşındı") + " (12 KB).";
  EXPECT_EQ(text.english, "Moved 3 items (12 KB).");
  EXPECT_EQ(text.turkish, "3 öğe taşındı (12 KB).");
  struct Case {
    VornLanguage language;
    const char* shown;
  };
  for (const Case& c : {Case{VornLanguage::en, "Moved 3 items (12 KB)."},
                        Case{VornLanguage::tr, "3 öğe taşındı (12 KB)."},
                        // A language without a text here reads English.
                        Case{VornLanguage::de, "Moved 3 items (12 KB)."}}) {
    SCOPED_TRACE(std::string(c.language.rawValue()));
    EXPECT_EQ(text.in(c.language), c.shown);
  }
  // A value that knows its own texts per language gives both.
  EXPECT_EQ(VornBilingualText::of([](VornLanguage language) {
              return language == VornLanguage::tr ? std::string("Açık") : std::string("On");
            }),
            VornBilingualText("On", "Açık"));
  // An empty Turkish text reads as the English one.
  EXPECT_EQ(VornBilingualText("Done", "").in(VornLanguage::tr), "Done");
}

}  // namespace
}  // namespace vorn
