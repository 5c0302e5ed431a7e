/*
 * Checks the functions that turn junk items, category statistics and scan state into what the
 * system-junk panel shows and asks for. Each call gets its whole input as arguments and is judged
 * by its return value alone, so no widget, view model or disk is involved and the tests can run in
 * any order. Most tests loop over a local table of cases, giving inputs beside the expected text
 * or value. Items come from the shared fixtures, and texts are checked in English and Turkish
 * where the wording differs.
 */
#include "SorvikApp/Views/Junk/SystemJunkPresenter.h"
#include "SorvikUI/Views/Junk/JunkFixtures.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace JunkP = SystemJunkPresenter;
using testing::junkPanel::junkItem;
using testing::junkPanel::junkReport;
using vorn::VornLanguage;
using C = SystemJunkCategory;

// Expected sizes go through the formatter itself, so the tables hold for whatever rounding and
// units it uses. That also means they cannot notice a change in its output; the literal "3,5 KB"
// in the header test does that.
std::string junkSize(int64_t bytes, vorn::VornLanguage language = vorn::VornLanguage::en) {
  return vorn::VornByteFormatter::format(bytes, language);
}

// An entry of the user's Trash on another volume, as the scanner lists it.
SystemJunkItem volumeTrashItem(const std::string& path, int64_t sizeBytes) {
  // The name is what follows the last slash: "/media/usb/.Trash-1000/files/big.iso" gives
  // "big.iso". Without a slash, rfind returns npos, adding 1 wraps to 0, and the whole path
  // becomes the name.
  return SystemJunkItem(C::trashBins, path.substr(path.rfind('/') + 1), path, path, sizeBytes, 1, std::nullopt,
                        JunkSafetyLevel::safe);
}

// A request holds the URLs, their sizes, the total, the title and the URLs to be deleted for good.
// URLs and sizes run in parallel, so an item left out must be missing from both: {log, trashed,
// cache, cloud} keeps log and cache, giving {500, 1000} and 1500.
TEST(SystemJunkPresenterTest, CleanRequestLeavesOutCloudCopiesAndTrashEntries) {
  const SystemJunkItem cache = junkItem(C::userCaches, "cache", 1000);
  // The review level does not keep an item out of the request; only where it lies and whether it
  // is a cloud copy do.
  const SystemJunkItem log = junkItem(C::systemAndAppLogs, "log", 500, JunkSafetyLevel::review);
  // Has the same category and safety level as the two volume items below, but a path under the
  // home. The category alone therefore cannot decide whether a Trash entry may be asked for.
  const SystemJunkItem trashed = junkItem(C::trashBins, "trashed", 7000);
  // The Trash of another volume is junk of its own, deleted for good.
  const SystemJunkItem onVolume = volumeTrashItem("/media/usb/.Trash-1000/files/big.iso", 3000);
  // The second layout a volume's Trash can have: a shared .Trash directory with one folder per
  // user id, beside .Trash-1000 with the id in its name. Both must be recognised.
  const SystemJunkItem onShared = volumeTrashItem("/mnt/data/.Trash/1000/files/disk.img", 2000);
  const SystemJunkItem cloud = junkItem(C::cloudLocalCaches, "cloud", 9000, JunkSafetyLevel::safe, true);
  // A cloud copy filed under another category is still never moved.
  const SystemJunkItem cloudCache = junkItem(C::userCaches, "cloudCache", 9000, JunkSafetyLevel::safe, true);
  struct Case {
    const char* name;
    std::vector<SystemJunkItem> selected;
    VornLanguage language;
    // No value means that no confirmation is to be asked, which differs from a request with empty
    // lists.
    std::optional<JunkP::TrashRequest> expected;
  };
  const std::vector<Case> cases = {
      {"the movable items in the selection's order",
       {log, trashed, cache, cloud},
       VornLanguage::en,
       JunkP::TrashRequest{{log.url, cache.url}, {500, 1000}, 1500, "2 system junk item(s)", {}}},
      {"Turkish title", {cache}, VornLanguage::tr,
       JunkP::TrashRequest{{cache.url}, {1000}, 1000, "1 sistem çöpü öğesi", {}}},
      {"only home Trash entries and cloud copies: nothing to ask", {trashed, cloud, cloudCache}, VornLanguage::en,
       std::nullopt},
      {"a volume's Trash entries go for good",
       {cache, onVolume, trashed, onShared},
       VornLanguage::en,
       JunkP::TrashRequest{{cache.url, onVolume.url, onShared.url},
                           {1000, 3000, 2000},
                           6000,
                           "3 system junk item(s)",
                           {onVolume.url, onShared.url}}},
      {"nothing selected", {}, VornLanguage::en, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JunkP::cleanRequest(c.selected, c.language), c.expected);
  }
}

// The first chip has no category and counts items (1 + 2 = 3), while the category chips show
// bytes. A category needs at least one item to get a chip, unless it is the active filter: hiding
// that chip would leave the user filtered with nothing to tap to undo it.
TEST(SystemJunkPresenterTest, ChipsShowTheCategoriesWithItemsAndTheActiveFilter) {
  // The statistics as the view model keeps them (ignored items left out),
  // here out of category order; "All" counts what they count.
  const std::map<C, JunkCategoryStat> stats = {{C::aiAndMLCaches, {1, 4000}}, {C::userCaches, {2, 3000}}};
  struct Case {
    const char* name;
    std::map<C, JunkCategoryStat> stats;
    std::optional<C> filter;
    VornLanguage language;
    std::vector<JunkP::Chip> expected;
  };
  const std::vector<Case> cases = {
      {"no report: only All with 0", {}, std::nullopt, VornLanguage::en,
       {{std::nullopt, "All (0)", true}}},
      {"categories in category order",
       stats,
       std::nullopt,
       VornLanguage::en,
       {{std::nullopt, "All (3)", true},
        {C::userCaches, "User App Caches · " + junkSize(3000), false},
        {C::aiAndMLCaches, "AI & LLM Model Caches · " + junkSize(4000), false}}},
      {"the active filter",
       stats,
       C::aiAndMLCaches,
       VornLanguage::tr,
       {{std::nullopt, "Tümü (3)", false},
        {C::userCaches, "Uygulama Önbellekleri · " + junkSize(3000, VornLanguage::tr), false},
        {C::aiAndMLCaches, "AI & LLM Model Önbelleği · " + junkSize(4000, VornLanguage::tr), true}}},
      {"an active filter whose items are gone stays, at 0",
       stats,
       C::trashBins,
       VornLanguage::en,
       {{std::nullopt, "All (3)", false},
        {C::userCaches, "User App Caches · " + junkSize(3000), false},
        {C::trashBins, "Trash Bins · " + junkSize(0), true},
        {C::aiAndMLCaches, "AI & LLM Model Caches · " + junkSize(4000), false}}},
      {"a statistic of no items shows no chip",
       {{C::userCaches, {0, 0}}, {C::aiAndMLCaches, {3, 10}}},
       std::nullopt,
       VornLanguage::en,
       {{std::nullopt, "All (3)", true}, {C::aiAndMLCaches, "AI & LLM Model Caches · " + junkSize(10), false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares order, labels and active flags together. In each case exactly one chip is active,
    // "All" when there is no filter.
    EXPECT_EQ(JunkP::chips(c.stats, c.filter, c.language), c.expected);
  }
}

// The first argument is the current filter, the second the tapped category; the result is the
// filter to set next.
TEST(SystemJunkPresenterTest, TappingTheActiveChipClearsTheFilterAndAnotherSwitchesToIt) {
  EXPECT_EQ(JunkP::filterAfterTap(std::nullopt, C::userCaches), C::userCaches);
  EXPECT_EQ(JunkP::filterAfterTap(C::userCaches, C::userCaches), std::nullopt);
  EXPECT_EQ(JunkP::filterAfterTap(C::userCaches, C::trashBins), C::trashBins);
}

// A running scan wins over everything, even a report with rows to list. Without a scan, a missing
// report gives the first-run card, and a report gives the list or the no-match card depending on
// whether rows are left.
TEST(SystemJunkPresenterTest, StateTable) {
  struct Case {
    bool scanning, hasReport, listed;
    JunkP::LowerArea area;
    const char* emptyTitle;
  };
  for (const Case& c : {
           Case{false, false, false, JunkP::LowerArea::firstRunEmpty, "Deep System, Browser, AI & Log Junk Scanner"},
           Case{true, false, false, JunkP::LowerArea::scanning, "Deep System, Browser, AI & Log Junk Scanner"},
           Case{true, true, true, JunkP::LowerArea::scanning, "No matching junk items found"},
           Case{false, true, true, JunkP::LowerArea::list, "No matching junk items found"},
           Case{false, true, false, JunkP::LowerArea::noMatchEmpty, "No matching junk items found"},
       }) {
    SCOPED_TRACE(::testing::Message() << c.scanning << c.hasReport << c.listed);
    EXPECT_EQ(JunkP::lowerArea(c.scanning, c.hasReport, c.listed), c.area);
    // The title depends only on whether there is a report, so it is checked even for rows whose
    // area shows no empty card.
    EXPECT_EQ(JunkP::emptyTitle(c.hasReport, VornLanguage::en), c.emptyTitle);
  }
  EXPECT_EQ(JunkP::emptyTitle(true, VornLanguage::tr), "Filtreye uyan çöp öğesi bulunamadı");
  EXPECT_EQ(JunkP::emptyTitle(false, VornLanguage::tr), "Derin Sistem, Tarayıcı, AI ve Log Çöp Tarayıcısı");
}

TEST(SystemJunkPresenterTest, HeaderLinesAndCommands) {
  const auto report = junkReport({junkItem(C::userCaches, "a", 1000), junkItem(C::userCaches, "b", 2500)});
  EXPECT_EQ(JunkP::countLine({2, 3500, 0}, VornLanguage::en), "2 items · " + junkSize(3500));
  // Written out rather than built with junkSize, which pins the decimal units and the Turkish
  // comma: 3500 bytes read "3,5 KB".
  EXPECT_EQ(JunkP::countLine({2, 3500, 0}, VornLanguage::tr), "2 öğe · 3,5 KB");
  // The fixture's purgeable size defaults to 0, which gives no pill at all; a single byte is
  // enough for one.
  EXPECT_EQ(JunkP::purgeablePill(report), std::nullopt);
  EXPECT_EQ(JunkP::purgeablePill(junkReport({}, 1)), "Purgeable: " + junkSize(1));

  EXPECT_FALSE(JunkP::showsEmptyTrash(0));
  EXPECT_TRUE(JunkP::showsEmptyTrash(1));

  // The selection flag picks the wording, not the byte count: a selection of 0 bytes still gets
  // the label with a size.
  struct Case {
    bool hasSelection;
    int64_t bytes;
    VornLanguage language;
    std::string label;
  };
  for (const Case& c : {
           Case{false, 0, VornLanguage::en, "Clean Selected"},
           Case{false, 0, VornLanguage::tr, "Seçilenleri Temizle"},
           Case{true, 1500000, VornLanguage::en, "Trash (" + junkSize(1500000) + ")"},
           Case{true, 0, VornLanguage::tr, "Çöpe Taşı (" + junkSize(0) + ")"},
       }) {
    EXPECT_EQ(JunkP::cleanButton(c.hasSelection, c.bytes, c.language), c.label);
  }
  // All four combinations: the button is enabled only with a selection and no move running.
  struct Enablement {
    bool hasSelection, trashing, enabled;
  };
  for (const Enablement& c : {Enablement{false, false, false}, Enablement{true, false, true},
                              Enablement{true, true, false}, Enablement{false, true, false}}) {
    EXPECT_EQ(JunkP::cleanButtonEnabled(c.hasSelection, c.trashing), c.enabled);
  }
}

// The Trash that could not be read: the first place and why, and how many
// more; nothing when every Trash was read.
TEST(SystemJunkPresenterTest, TheTrashNoteNamesTheFirstPlaceAndCountsTheRest) {
  // The reasons are put into the note as they are, so the Turkish note below still carries the
  // English reason, with its own parentheses nested in the note's.
  const UnreadablePlace files{"/h/.local/share/Trash/files", "Permission denied"};
  const UnreadablePlace volume{"/media/usb/.Trash-1000/files", "Part of what it holds could not be read (2 entries)"};
  EXPECT_EQ(JunkP::trashNote({}, vorn::VornLanguage::en), "");
  EXPECT_EQ(JunkP::trashNote({files, volume}, vorn::VornLanguage::en),
            "The Trash could not be read: /h/.local/share/Trash/files (Permission denied) and 1 more place(s). What "
            "it holds is missing from this list and is not removed until it can be read.");
  // With a single place the "and 1 more place(s)" part is dropped rather than shown with 0.
  EXPECT_EQ(JunkP::trashNote({volume}, vorn::VornLanguage::tr),
            "Çöp Sepeti okunamadı: /media/usb/.Trash-1000/files (Part of what it holds could not be read (2 "
            "entries)). İçindekiler bu listede yok ve okunabilene dek silinmez.");
}

// In each row the two answers go together: a selectable item has no symbol, and one that cannot be
// selected shows a symbol where its checkbox would be. The split must agree with cleanRequest, or
// a user could tick a row that the request then leaves out.
TEST(SystemJunkPresenterTest, OnlyItemsOutsideTheTrashAndTheCloudGetACheckbox) {
  struct Case {
    SystemJunkItem item;
    bool selectable;
    std::string_view symbol;
  };
  for (const Case& c : {
           Case{junkItem(C::userCaches, "cache", 1), true, ""},
           Case{junkItem(C::aiAndMLCaches, "model", 1, JunkSafetyLevel::review), true, ""},
           Case{junkItem(C::trashBins, "trashed", 1), false, "trash.fill"},
           Case{volumeTrashItem("/media/usb/.Trash-1000/files/big.iso", 1), true, ""},
           Case{volumeTrashItem("/mnt/data/.Trash/1000/files/disk.img", 1), true, ""},
           Case{junkItem(C::cloudLocalCaches, "copy", 1, JunkSafetyLevel::safe, true), false, "icloud.fill"},
       }) {
    SCOPED_TRACE(c.item.name);
    EXPECT_EQ(JunkP::isSelectable(c.item), c.selectable);
    EXPECT_EQ(JunkP::leadSymbol(c.item), c.symbol);
  }
}

// The header and the empty state name only what the scan looks for in a
// home here: no property-list preferences, no phone backups.
TEST(SystemJunkPresenter, TheTextsNameNothingThatIsNotLookedForHere) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    for (const std::string& text : {JunkP::headerSubtitle(language), JunkP::emptyDescription(language)}) {
      // The search is case-sensitive and matches inside words, so "plist" also catches ".plist".
      for (const char* absent : {"plist", "iOS", "Xcode"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in: " << text;
      }
    }
  }
}

}  // namespace
}  // namespace sorvik
