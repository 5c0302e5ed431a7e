// The history's summaries: built in either language and read back in the
// language shown, with their counts, names and tails; anything else as it
// was recorded.

#include "SorvikApp/ViewModels/CleanupSummaryText.h"

#include <gtest/gtest.h>

namespace sorvik::cleanupSummary {
namespace {

using vorn::VornLanguage;

// Each row holds one recorded summary and the two texts inLanguage() must give for it. Rows
// recorded in English and in Turkish both go through both calls, so translating is checked
// together with the case where the recorded language is already the one shown.
TEST(CleanupSummaryTextTest, ARecordedSummaryReadsInTheLanguageShown) {
  struct Case {
    const char* recorded;
    const char* english;
    const char* turkish;
  };
  // The Turkish "öğe" serves one item and many, so the English wording has to come from the count:
  // "Geri alma: 1 öğe ..." must read "1 item". Digits in a name are no count: in "Zed 2 (1,500
  // items)" the 2 stays while 1,500 becomes 1.500. The last rows are near misses. "many" is not a
  // number, and "3 duplicate file(s) and more" starts like a form but has words left over, so a
  // form must match the whole text, not only its beginning.
  const Case cases[] = {
      {"Undo: 3 items restored from the Trash", "Undo: 3 items restored from the Trash",
       "Geri alma: 3 öğe Çöp Sepetinden geri yüklendi"},
      {"Undo: 1 item restored from the Trash", "Undo: 1 item restored from the Trash",
       "Geri alma: 1 öğe Çöp Sepetinden geri yüklendi"},
      {"Geri alma: 1 öğe Çöp Sepetinden geri yüklendi", "Undo: 1 item restored from the Trash",
       "Geri alma: 1 öğe Çöp Sepetinden geri yüklendi"},
      {"3 duplicate file(s)", "3 duplicate file(s)", "3 kopya dosya"},
      {"12 kopya dosya", "12 duplicate file(s)", "12 kopya dosya"},
      // Counts of thousands grouped as each language writes them, read
      // back grouped or as recorded before they were.
      {"60000 duplicate file(s)", "60,000 duplicate file(s)", "60.000 kopya dosya"},
      {"60,000 duplicate file(s)", "60,000 duplicate file(s)", "60.000 kopya dosya"},
      {"1.234.567 kopya dosya", "1,234,567 duplicate file(s)", "1.234.567 kopya dosya"},
      {"Undo: 1,024 items restored from the Trash", "Undo: 1,024 items restored from the Trash",
       "Geri alma: 1.024 öğe Çöp Sepetinden geri yüklendi"},
      {"Zed 2 (1,500 items)", "Zed 2 (1,500 items)", "Zed 2 (1.500 öğe)"},
      {"3 system junk item(s)", "3 system junk item(s)", "3 sistem çöpü öğesi"},
      {"Securely shredded 1 file(s) (3-pass)", "Securely shredded 1 file(s) (3-pass)",
       "1 dosya kalıcı öğütüldü (3 geçiş)"},
      {"Securely shredded 4 file(s) (7-pass); 2 file(s) only unlinked, not overwritten (hard links)",
       "Securely shredded 4 file(s) (7-pass); 2 file(s) only unlinked, not overwritten (hard links)",
       "4 dosya kalıcı öğütüldü (7 geçiş); 2 dosyanın yalnızca bağlantısı silindi, üzerine yazılmadı (sabit "
       "bağlantı)"},
      {"Empty the Trash", "Empty the Trash", "Çöp Sepeti Boşaltma"},
      {"Empty the Trash (1 item counted when moved there)", "Empty the Trash (1 item counted when moved there)",
       "Çöp Sepeti Boşaltma (1 öğe taşındığında sayılmıştı)"},
      {"Smart Care safe cleanup (5 items)", "Smart Care safe cleanup (5 items)",
       "Akıllı Bakım güvenli temizlik (5 öğe)"},
      {"Zed Editor leftovers (2 items)", "Zed Editor leftovers (2 items)", "Zed Editor uygulama artıkları (2 öğe)"},
      {"Zed Editor (1 item)", "Zed Editor (1 item)", "Zed Editor (1 öğe)"},
      {"1 developer cache folder", "1 developer cache folder", "1 geliştirici önbellek klasörü"},
      {"2 large file(s) (5 names)", "2 large file(s) (5 names)", "2 büyük dosya (5 adıyla)"},
      {"1 büyük dosya (2 adıyla)", "1 large file(s) (2 names)", "1 büyük dosya (2 adıyla)"},
      {"Remove 2 threat finding(s)", "Remove 2 threat finding(s)", "2 tehdit bulgusunu kaldır"},
      // Names and titles of no form stay as recorded.
      {"node_modules", "node_modules", "node_modules"},
      {"film.mkv (3 names)", "film.mkv (3 names)", "film.mkv (3 names)"},
      {"Undo: many items restored from the Trash", "Undo: many items restored from the Trash",
       "Undo: many items restored from the Trash"},
      {"3 duplicate file(s) and more", "3 duplicate file(s) and more", "3 duplicate file(s) and more"},
      {"", "", ""},
  };
  for (const Case& test : cases) {
    // Names the row in a failure message; the expectations below would otherwise print only the
    // two texts that differ.
    SCOPED_TRACE(test.recorded);
    EXPECT_EQ(inLanguage(test.recorded, VornLanguage::en), test.english);
    EXPECT_EQ(inLanguage(test.recorded, VornLanguage::tr), test.turkish);
  }
}

// A summary of items taken told with another count, in the language it was
// written in; what counts no items taken, and free text, stay as they are.
TEST(CleanupSummaryTextTest, ASummaryOfItemsTakenIsToldWithTheCountTaken) {
  // Recorded text first, then what withCount() must return for a count of 1024, which is large
  // enough to show each language's grouping. In "Editor 3 (12 items)" only the 12 is replaced,
  // because the 3 belongs to the name. The last four rows must come back untouched, even the undo
  // and shredder summaries that do carry numbers.
  const std::pair<std::string, std::string> cases[] = {
      {"4731 duplicate file(s)", "1,024 duplicate file(s)"},
      {"4,731 duplicate file(s)", "1,024 duplicate file(s)"},
      {"4731 kopya dosya", "1.024 kopya dosya"},
      {"Smart Care safe cleanup (7 items)", "Smart Care safe cleanup (1,024 items)"},
      {"Editor leftovers (12 items)", "Editor leftovers (1,024 items)"},
      {"Editor 3 (12 items)", "Editor 3 (1,024 items)"},
      {"12 developer cache folders", "1,024 developer cache folders"},
      {"Empty the Trash", "Empty the Trash"},
      {"Undo: 4 items restored from the Trash", "Undo: 4 items restored from the Trash"},
      {"Securely shredded 3 file(s) (7-pass)", "Securely shredded 3 file(s) (7-pass)"},
      {"report.pdf", "report.pdf"},
  };
  for (const auto& [recorded, told] : cases) {
    EXPECT_EQ(withCount(recorded, 1024), told) << recorded;
  }
  // The noun follows the new count, not the recorded one: 12 items told as 1 become "1 item". The
  // table above uses 1024 throughout and never reaches the singular.
  EXPECT_EQ(withCount("Editor leftovers (12 items)", 1), "Editor leftovers (1 item)");
  EXPECT_EQ(withCount("5 developer cache folders", 1), "1 developer cache folder");
}

// A count of thousands is written with its digits grouped, as each language
// groups them, beside the other counts of the window ("120,000").
TEST(CleanupSummaryTextTest, ACountOfThousandsIsGroupedInEachLanguage) {
  // The values go in as plain digits and text() does the grouping, so callers don't group them
  // first.
  EXPECT_EQ(std::string(text(Form::duplicateFiles, {"60000"}, VornLanguage::en)), "60,000 duplicate file(s)");
  EXPECT_EQ(std::string(text(Form::duplicateFiles, {"60000"}, VornLanguage::tr)), "60.000 kopya dosya");
  EXPECT_EQ(std::string(text(Form::appLeftovers, {"Zed", "1024"}, VornLanguage::en)), "Zed leftovers (1,024 items)");
  // 999 is the largest count that takes no separator.
  EXPECT_EQ(std::string(text(Form::duplicateFiles, {"999"}, VornLanguage::en)), "999 duplicate file(s)");
}

// Feeds what text() builds to inLanguage(), so writer and reader are checked against each other. A
// wording changed in only one of them fails here; one changed in both passes, and only the literal
// texts of the other tests catch it. The table is kept by hand: a new form is not covered until it
// has a row.
TEST(CleanupSummaryTextTest, EveryFormBuiltInOneLanguageReadsBackInTheOther) {
  struct Case {
    Form form;
    // Order matters: the app forms take the name before the count, the shredder its file count
    // before its passes, and the emptied Trash takes nothing.
    std::vector<std::string> values;
  };
  // "Foo (Beta)" has parentheses of its own, so the reader must take the count from the last pair
  // and leave the name whole. "Foo 2" does the same for a name ending in a digit, beside a grouped
  // count.
  const Case cases[] = {
      {Form::duplicateFiles, {"3"}},       {Form::similarPhotos, {"2"}},     {Form::largeFiles, {"1"}},
      {Form::systemJunkItems, {"40"}},     {Form::ghostLeftovers, {"5"}},    {Form::privacyTraces, {"7"}},
      {Form::developerCacheFolders, {"2"}}, {Form::threatFindings, {"2"}},   {Form::smartCareSafeCleanup, {"1"}},
      {Form::appLeftovers, {"Foo (Beta)", "3"}}, {Form::appItems, {"Foo", "1"}}, {Form::undoRestored, {"9"}},
      {Form::shredded, {"2", "35"}},       {Form::emptiedTrash, {}},
      // Counts of thousands, grouped in each language.
      {Form::duplicateFiles, {"60000"}},   {Form::shredded, {"1500", "35"}}, {Form::appItems, {"Foo 2", "2500"}},
  };
  for (const Case& test : cases) {
    const std::string english = text(test.form, test.values, VornLanguage::en);
    const std::string turkish = text(test.form, test.values, VornLanguage::tr);
    SCOPED_TRACE(english);
    // If both languages gave the same text, the two translations below would pass without
    // translating anything.
    EXPECT_NE(english, turkish);
    EXPECT_EQ(inLanguage(english, VornLanguage::tr), turkish);
    EXPECT_EQ(inLanguage(turkish, VornLanguage::en), english);
    // Text already in the language shown comes back identical, which holds for thousands too
    // because text() has grouped them already.
    EXPECT_EQ(inLanguage(english, VornLanguage::en), english);
  }
}

}  // namespace
}  // namespace sorvik::cleanupSummary
