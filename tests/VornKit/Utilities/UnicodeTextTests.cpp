/*
 * Text is counted, cut, ordered, folded and filtered here by what a reader sees rather than by
 * bytes. Most inputs are UTF-8 literals checked against exact output, and several groups add
 * ill-formed bytes, because the functions differ in how they treat them: some keep the byte, some
 * drop it, some put a replacement character in its place. Ordering is checked twice, by a sorted
 * list and by comparing sort keys with the direct comparison.
 */
#include "VornKit/Utilities/UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vorn {
namespace {

TEST(UnicodeTextTest, CountsUserPerceivedCharacters) {
  EXPECT_EQ(unicode::graphemeCount(""), 0u);
  EXPECT_EQ(unicode::graphemeCount("abc"), 3u);
  EXPECT_EQ(unicode::graphemeCount("\r\n"), 1u);
  // Six characters in eight bytes, since ü and ç take two bytes each; a byte count would fail
  // here.
  EXPECT_EQ(unicode::graphemeCount("Türkçe"), 6u);
  EXPECT_EQ(unicode::graphemeCount("e\xCC\x81"), 1u);                    // e + combining acute
  EXPECT_EQ(unicode::graphemeCount("\xF0\x9F\x87\xB9\xF0\x9F\x87\xB7"), 1u);  // flag of Türkiye
  // A byte that can't be decoded still counts as one character.
  EXPECT_EQ(unicode::graphemeCount("\xFF"), 1u);
}

TEST(UnicodeTextTest, PrefixAndSuffixByCharacters) {
  EXPECT_EQ(unicode::graphemePrefix("Türkçe", 3), "Tür");
  EXPECT_EQ(unicode::graphemeSuffix("Türkçe", 3), "kçe");
  EXPECT_EQ(unicode::graphemePrefix("ab", 3), "ab");
  EXPECT_EQ(unicode::graphemeSuffix("ab", 3), "ab");
  // Two characters are four bytes here: the e, the two bytes of its accent, and the t. Cutting by
  // code points would lose the t.
  EXPECT_EQ(unicode::graphemePrefix("e\xCC\x81tude", 2), "e\xCC\x81t");
  EXPECT_EQ(unicode::firstGrapheme("\r\nx"), "\r\n");
  EXPECT_EQ(unicode::firstGrapheme(""), "");
}

TEST(UnicodeTextTest, LocalizedStandardOrder) {
  std::vector<std::string> names{"file 10", "File 9", "apple", "Zebra", "Äpfel", "file 9"};
  // Äpfel lands before apple because, with the accent set aside, "apf" sorts before "app"; file 9
  // precedes file 10 because 9 is less than 10, though the character 9 sorts after 1.
  std::sort(names.begin(), names.end(), unicode::localizedStandardLess);
  // Accents and case only break ties; digits compare as numbers.
  EXPECT_EQ(names, (std::vector<std::string>{"Äpfel", "apple", "File 9", "file 9", "file 10", "Zebra"}));
  EXPECT_EQ(unicode::localizedStandardCompare("same", "same"), 0);
}

// Sorting by keys (and by bytes where keys tie) gives the order of the
// comparison itself, for every pair of a set of awkward names.
TEST(UnicodeTextTest, SortKeysOrderAsTheComparison) {
  const std::vector<std::string> names{
      "file 10", "File 9", "file 9", "file09", "file9", "file007", "file7", "apple", "Apple", "Äpfel", "äpfel",
      "e\xCC\x81", "\xC3\xA9", "Zebra", "zebra", "", " ", "-", "_", ".hidden", "a-b", "a_b", "a.b", "ab",
      "ǆ", "dž", "ﬁle", "file", "İstanbul", "istanbul", "Istanbul", "ıi", "日本", "\xF0\x9F\x98\x80", "1", "01",
      "1.5", "1,5", "10", "2", "x2y10", "x2y9", "x02y9", "ß", "ss", "SS"};
  const auto keyedLess = [](const std::string& left, const std::string& right) {
    const std::string leftKey = unicode::localizedStandardSortKey(left);
    const std::string rightKey = unicode::localizedStandardSortKey(right);
    // std::string compares its bytes as unsigned values, so keys holding bytes above 7F still
    // order correctly. The names themselves decide only when the keys are equal, which keeps
    // distinct names from counting as the same.
    return leftKey != rightKey ? leftKey < rightKey : left < right;
  };
  // Both orders of a pair are tried, and each name against itself, where neither side may be less.
  for (const std::string& left : names) {
    for (const std::string& right : names) {
      EXPECT_EQ(keyedLess(left, right), unicode::localizedStandardLess(left, right)) << left << " / " << right;
    }
  }
}

TEST(UnicodeTextTest, UppercasingIgnoresUserLocale) {
  EXPECT_EQ(unicode::uppercased("quartz"), "QUARTZ");
  EXPECT_EQ(unicode::uppercased("i"), "I");  // not the Turkish dotted capital
  // One character becomes two, so the result can't be built by replacing characters one for one.
  EXPECT_EQ(unicode::uppercased("ß"), "SS");
  EXPECT_EQ(unicode::uppercased("ç"), "Ç");
  EXPECT_EQ(unicode::uppercased("2"), "2");
}

TEST(UnicodeTextTest, DisplayTextReplacesInvalidBytes) {
  EXPECT_TRUE(unicode::isValidUtf8("Türkçe"));
  EXPECT_FALSE(unicode::isValidUtf8("caf\xE9"));
  EXPECT_FALSE(unicode::isValidUtf8("\xC0\xAF"));  // overlong "/"
  // E9 would open a three-byte sequence, but the exclamation mark can't continue it. Only the bad
  // byte is replaced, by U+FFFD, and the mark survives.
  EXPECT_EQ(unicode::displayText("caf\xE9!"), "caf\xEF\xBF\xBD!");
  EXPECT_EQ(unicode::displayText("ok"), "ok");
}

// A name drawn on one line: nothing in it breaks the line or vanishes.
TEST(UnicodeTextTest, OneLineTextShowsEveryControlByAStandIn) {
  // The input is a string_view because one case holds a NUL, at which a plain C string would end.
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* shown;
  };
  // Most ASCII controls map to U+2400 plus their code, so a tab (09) shows as U+2409 and an escape
  // (1B) as U+241B. Line feed is shown as U+2424 and DEL as U+2421, while C1 controls and the
  // Unicode separators become U+FFFD. Literals are split after some hex escapes because a
  // following b would be read as another hex digit.
  for (const Case& item : std::vector<Case>{
           {"plain", "Rapor 2025.pdf", "Rapor 2025.pdf"},
           {"line feed", "Old\nEditor", "Old\u2424Editor"},
           {"carriage return and tab", "a\r\tb", "a\u240D\u2409b"},
           {"NUL and escape", std::string_view("a\0\x1B" "b", 4), "a\u2400\u241Bb"},
           {"DEL", "a\x7F", "a\u2421"},
           {"C1 control (NEL)", "a\xC2\x85" "b", "a\uFFFDb"},
           {"line and paragraph separators", "a\u2028b\u2029", "a\uFFFDb\uFFFD"},
           {"ill-formed bytes", "caf\xE9\n", "caf\uFFFD\u2424"},
           {"other scripts and spaces stay", "d\u05D5\u05D7 \u00A0Türkçe", "d\u05D5\u05D7 \u00A0Türkçe"},
       }) {
    EXPECT_EQ(unicode::oneLineText(item.bytes), item.shown) << item.name;
  }
}

TEST(UnicodeTextTest, AlphanumericsOnlyKeepsLettersMarksAndDigitsOfAnyScript) {
  struct Case {
    const char* name;
    const char* text;
    const char* kept;
  };
  const Case cases[] = {
      {"ascii punctuation and blanks", "a-b_c d.e!", "abcde"},
      {"digits stay", "v1.2", "v12"},
      {"accented letters stay", "Türkçe 2", "Türkçe2"},
      {"a combining mark stays with its letter", "e\xCC\x81" "t\xC3\xA9", "e\xCC\x81" "t\xC3\xA9"},
      {"other scripts", "日本 語", "日本語"},
      {"symbols and emoji go", "a+b=c\xE2\x82\xAC\xF0\x9F\x98\x80", "abc"},
      {"controls go", "a\tb\nc", "abc"},
      {"ill-formed bytes go", "a\xFF" "b", "ab"},
      {"empty", "", ""},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(unicode::alphanumericsOnly(entry.text), entry.kept) << entry.name;
  }
}


TEST(UnicodeTextTest, WithoutInvisiblesDropsWhatShowsNothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* kept;
  };
  // Ill-formed bytes stay here, unlike in alphanumericsOnly, which drops them. The full-width
  // digit one also stays as it is: this function removes characters but does not fold them.
  const Case cases[] = {
      {"byte order mark and zero-width characters", "\xEF\xBB\xBF" "a\xE2\x80\x8B" "b\xE2\x81\xA0" "c", "abc"},
      {"white space of every kind", " a\tb\xC2\xA0" "c\xE3\x80\x80" "d\n", "abcd"},
      {"separators and other controls", "\x1C" "a\x1F" "b\x01" "c\x7F", "abc"},
      {"soft hyphen, joiners and variation selectors", "a\xC2\xAD" "b\xE2\x80\x8D" "c\xEF\xB8\x8F", "abc"},
      {"visible characters stay", "x-1.0_\xEF\xBC\x91", "x-1.0_\xEF\xBC\x91"},
      {"ill-formed bytes stay", "a\xFF" "b", "a\xFF" "b"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(unicode::withoutInvisibles(entry.text), entry.kept) << entry.name;
  }
  // Full-width plus, one and x, then a superscript one, all fold to their plain ASCII forms.
  EXPECT_EQ(unicode::compatibilityComposed("\xEF\xBC\x8B\xEF\xBC\x91\xEF\xBD\x98\xC2\xB9"), "+1x1");
  EXPECT_EQ(unicode::compatibilityComposed("caf\xE9"), "caf\xE9");  // ill-formed: as it is
}

}  // namespace
}  // namespace vorn
