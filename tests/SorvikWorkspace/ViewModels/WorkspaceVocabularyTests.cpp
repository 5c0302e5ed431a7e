// The workspace's navigation and small records: tabs and sections, the
// sub-mode enumerations, toasts, Trash requests and the display groups.

#include "SorvikApp/ViewModels/CleanModuleTab.h"
#include "SorvikApp/ViewModels/DisplaySections.h"
#include "SorvikApp/ViewModels/ToastMessage.h"
#include "SorvikApp/ViewModels/TrashConfirmationRequest.h"
#include "SorvikApp/ViewModels/WorkspaceModes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

using vorn::VornLanguage;

// Pins the texts and identifiers of the workspace's enumerations and the behaviour of its small
// records. The enumeration tests walk the full list of cases beside a table of expected values, so
// a changed order, a missing case or an altered raw value fails, and they convert each raw value
// back to its case. The record tests build toasts, Trash requests and display sections through
// their make functions and check identity, order and totals. No view model or engine is involved.
TEST(CleanModuleTabTest, TabsListTheirRawValueSectionSymbolAndTitlesInOrder) {
  struct Row {
    std::string rawValue;
    CleanSidebarSection section;
    std::string symbol;
    std::string english;
    std::string turkish;
  };
  // Rows stand in the order the tabs are listed, because the loop pairs the two by index.
  const std::vector<Row> expected{
      {"smartCare", CleanSidebarSection::overview, "sparkles", "Smart Care", "Akıllı Bakım"},
      {"systemJunk", CleanSidebarSection::cleanup, "wand.and.stars", "System & AI Junk", "Sistem & AI Çöpleri"},
      {"vadUdara", CleanSidebarSection::cleanup, "hammer.fill", "VadUdara Pro", "VadUdara Pro"},
      {"diskMap", CleanSidebarSection::cleanup, "chart.pie.fill", "Disk Map", "Disk Haritası"},
      {"duplicates", CleanSidebarSection::cleanup, "doc.on.doc.fill", "Duplicates", "Kopyalar"},
      {"largeFiles", CleanSidebarSection::cleanup, "externaldrive.fill.badge.exclamationmark", "Large & Old",
       "Büyük Dosyalar"},
      {"protection", CleanSidebarSection::protectOptimize, "shield.lefthalf.filled.badge.checkmark", "Protection",
       "Güvenlik & Gizlilik"},
      {"performance", CleanSidebarSection::protectOptimize, "gauge.with.dots.needle.67percent", "Performance",
       "Performans & Bakım"},
      {"uninstaller", CleanSidebarSection::appsAndTools, "square.grid.2x2.fill", "Applications", "Uygulamalar"},
      {"shredder", CleanSidebarSection::appsAndTools, "flame.fill", "File Shredder", "Dosya Öğütücü"},
  };
  const auto& tabs = allCleanModuleTabs();
  // The sizes must match before the loop, which indexes `expected` by the tab count and would
  // otherwise read past its end.
  ASSERT_EQ(tabs.size(), expected.size());
  for (size_t index = 0; index < tabs.size(); ++index) {
    SCOPED_TRACE(expected[index].rawValue);
    EXPECT_EQ(rawValue(tabs[index]), expected[index].rawValue);
    EXPECT_EQ(section(tabs[index]), expected[index].section);
    EXPECT_EQ(symbolName(tabs[index]), expected[index].symbol);
    EXPECT_EQ(title(tabs[index], VornLanguage::en), expected[index].english);
    EXPECT_EQ(title(tabs[index], VornLanguage::tr), expected[index].turkish);
    // Parsing the raw value has to lead back to the same tab, so two tabs sharing a raw value
    // would fail here.
    EXPECT_EQ(cleanModuleTabFromRawValue(expected[index].rawValue), tabs[index]);
  }
}

TEST(CleanModuleTabTest, RawValuesAreExactAndCaseSensitive) {
  // Near misses of "smartCare": a capital first letter, an underscore, nothing at all, all lower
  // case and a leading space. Neither trimming nor case folding may turn them into a tab.
  for (const char* raw : {"SmartCare", "smart_care", "", "smartcare", " smartCare"}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(cleanModuleTabFromRawValue(raw), std::nullopt);
  }
  EXPECT_EQ(cleanSidebarSectionFromRawValue("Cleanup"), std::nullopt);
}

// Pairs the sections with their rows by index, as the tab test does, and checks both directions of
// the raw value as well as the two headings.
TEST(CleanSidebarSectionTest, SectionsInOrderWithTheirHeadings) {
  struct Row {
    std::string rawValue;
    std::string english;
    std::string turkish;
  };
  const std::vector<Row> expected{{"overview", "SMART CARE", "AKILLI BAKIM"},
                                  {"cleanup", "CLEANUP & SPACE", "TEMİZLİK & ALAN"},
                                  {"protectOptimize", "PROTECT & BOOST", "KORUMA & HIZ"},
                                  {"appsAndTools", "APPS & TOOLS", "UYGULAMA & ARAÇ"}};
  const auto& sections = allCleanSidebarSections();
  ASSERT_EQ(sections.size(), expected.size());
  for (size_t index = 0; index < sections.size(); ++index) {
    SCOPED_TRACE(expected[index].rawValue);
    EXPECT_EQ(rawValue(sections[index]), expected[index].rawValue);
    EXPECT_EQ(cleanSidebarSectionFromRawValue(expected[index].rawValue), sections[index]);
    EXPECT_EQ(title(sections[index], VornLanguage::en), expected[index].english);
    EXPECT_EQ(title(sections[index], VornLanguage::tr), expected[index].turkish);
  }
}

// German stands for a language without its own text here; the expected titles are the English ones
// from the tables above.
TEST(CleanModuleTabTest, OtherLanguagesFallBackToEnglishWithoutAPack) {
  EXPECT_EQ(title(CleanModuleTab::diskMap, VornLanguage::de), "Disk Map");
  EXPECT_EQ(title(CleanSidebarSection::cleanup, VornLanguage::de), "CLEANUP & SPACE");
}

// Checks one enumeration against its raw values in order, both ways. `fromRaw` is passed in
// because parsers that differ only in their return type cannot share a name, while rawValue is
// picked by its argument. Each name must be non-empty and begin with an ASCII letter, as its first
// character is changed below.
template <typename Enumeration, size_t Count>
void expectRawValues(const std::array<Enumeration, Count>& cases, const std::vector<std::string>& names,
                     std::optional<Enumeration> (*fromRaw)(std::string_view)) {
  // A failure returns from this helper only, so the calling test still goes on to its other
  // enumerations.
  ASSERT_EQ(cases.size(), names.size());
  for (size_t index = 0; index < Count; ++index) {
    SCOPED_TRACE(names[index]);
    EXPECT_EQ(rawValue(cases[index]), names[index]);
    EXPECT_EQ(fromRaw(names[index]), cases[index]);
    std::string wrongCase = names[index];
    // Flipping bit 0x20 swaps the case of an ASCII letter: 'i' (0x69) becomes 'I' (0x49), so
    // "installedApps" turns into "InstalledApps", which must not parse.
    wrongCase[0] = static_cast<char>(wrongCase[0] ^ 0x20);
    EXPECT_EQ(fromRaw(wrongCase), std::nullopt);
  }
  EXPECT_EQ(fromRaw(""), std::nullopt);
}

TEST(WorkspaceModesTest, EveryEnumerationListsItsCasesByRawValueInOrder) {
  expectRawValues(allApplicationsSubModes(), {"installedApps", "ghostLeftovers", "bundleInspector"},
                  applicationsSubModeFromRawValue);
  expectRawValues(allProtectionSubModes(), {"threatsAndPosture", "browserExtensions", "privacyTraces"},
                  protectionSubModeFromRawValue);
  expectRawValues(allAppFilterModes(), {"all", "unused90d", "universal", "intel", "running"},
                  appFilterModeFromRawValue);
  expectRawValues(allDuplicateSubModes(), {"exactSHA256", "similarPhotos"}, duplicateSubModeFromRawValue);
  expectRawValues(allLargeFileSortOrders(), {"largest", "oldest"}, largeFileSortOrderFromRawValue);
  expectRawValues(allDiskMapVisualStyles(), {"sunburst", "treemap"}, diskMapVisualStyleFromRawValue);
  expectRawValues(allDuplicateDisplayStyles(), {"tree", "groups"}, duplicateDisplayStyleFromRawValue);
  // The helper ties names to positions in the list; this line ties one name to the enumerator
  // itself.
  EXPECT_EQ(protectionSubModeFromRawValue("browserExtensions"), ProtectionSubMode::browserExtensions);
}

// Equality takes in the id, so two toasts with the same text and flag differ, while a copy carries
// the id along and stays equal.
TEST(ToastMessageTest, EveryToastIsItsOwnNoticeWhileACopyEqualsIt) {
  const vorn::VornBilingualText text("Moved 2 items", "2 öğe taşındı");
  const ToastMessage first = ToastMessage::make(text, false);
  const ToastMessage second = ToastMessage::make(text, false);
  EXPECT_NE(first, second);
  EXPECT_NE(first.id, second.id);
  const ToastMessage copy = first;
  EXPECT_EQ(copy, first);
  // Only the length of the id is checked, not its characters.
  EXPECT_EQ(first.id.size(), 36u);
}

// The paths are given out of alphabetical order so that sorting them would show. Both requests get
// the same arguments, which leaves the id as the only expected difference.
TEST(TrashConfirmationRequestTest, KeepsTheItemsInTheOrderGivenUnderAFreshId) {
  const auto request = TrashConfirmationRequest::make({"/b", "/a"}, 1234, "2 items");
  const auto other = TrashConfirmationRequest::make({"/b", "/a"}, 1234, "2 items");
  EXPECT_EQ(request.urls, (std::vector<std::string>{"/b", "/a"}));
  EXPECT_EQ(request.estimatedBytes, 1234);
  EXPECT_EQ(request.title, "2 items");
  EXPECT_NE(request.id, other.id);
}

// Empty here means items of zero bytes, not a section without items. Junk sections are built from
// pointers to items, developer sections from the items themselves.
TEST(DisplaySectionsTest, TotalsSumTheItemsAndStayZeroForEmptyItems) {
  const auto junkItem = [](const char* path, int64_t size) {
    return SystemJunkItem(SystemJunkCategory::userCaches, "cache", "", path, size, 1, std::nullopt,
                          JunkSafetyLevel::safe);
  };
  // A junk section names items that a report holds.
  const std::vector<SystemJunkItem> empty{junkItem("/a", 0), junkItem("/b", 0)};
  // The section refers to these elements by address, so the vector must outlive it and must not
  // reallocate. Their sizes give 300 + 700 = 1000.
  const std::vector<SystemJunkItem> sized{junkItem("/a", 300), junkItem("/b", 700)};
  EXPECT_EQ(JunkCategorySection::make(SystemJunkCategory::userCaches, ItemRefs<SystemJunkItem>({&empty[0], &empty[1]}))
                .totalBytes,
            0);
  const auto junk =
      JunkCategorySection::make(SystemJunkCategory::userCaches, ItemRefs<SystemJunkItem>({&sized[0], &sized[1]}));
  EXPECT_EQ(junk.totalBytes, 1000);
  // A section goes by its category, so its id needs no generated value.
  EXPECT_EQ(junk.id(), SystemJunkCategory::userCaches);

  // Path and size are the only things that vary, so the same helper serves the zero case and the
  // one at the 64-bit limit.
  const auto artifact = [](const char* path, int64_t size) {
    return DevArtifactItem(DevArtifactKind::rustTarget, path, "app", size, 1, std::nullopt, 0);
  };
  EXPECT_EQ(DevKindSection::make(DevArtifactKind::rustTarget, {artifact("/a", 0), artifact("/b", 0)}).totalBytes, 0);
  // Sums stop at the 64-bit limit instead of wrapping.
  EXPECT_EQ(DevKindSection::make(DevArtifactKind::rustTarget, {artifact("/a", INT64_MAX), artifact("/b", INT64_MAX)})
                .totalBytes,
            INT64_MAX);
}

}  // namespace
}  // namespace sorvik
