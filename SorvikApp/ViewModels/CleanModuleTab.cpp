/*
 * Answers what a sidebar section or module tab is called and where it belongs from two constexpr
 * tables, one row per enumerator. Functions that start from an enumerator go through rowOf, which
 * uses its value as the row index, so the tables must keep the enums' declaration order. Functions
 * that start from raw text compare it with each row's rawValue in turn. Nothing here changes at
 * run time.
 */
#include "SorvikApp/ViewModels/CleanModuleTab.h"

#include "VornKit/Localization/VornText.h"

#include <cstddef>

namespace sorvik {
namespace {

struct SectionRow {
  CleanSidebarSection section;
  std::string_view rawValue;
  std::string_view english;
  std::string_view turkish;
};

// protectOptimize has the value 2 and so must be the third row. Swapped rows would still compile
// and give each section the other's texts.
constexpr std::array<SectionRow, 4> sectionRows{{
    {CleanSidebarSection::overview, "overview", "SMART CARE", "AKILLI BAKIM"},
    {CleanSidebarSection::cleanup, "cleanup", "CLEANUP & SPACE", "TEMİZLİK & ALAN"},
    {CleanSidebarSection::protectOptimize, "protectOptimize", "PROTECT & BOOST", "KORUMA & HIZ"},
    {CleanSidebarSection::appsAndTools, "appsAndTools", "APPS & TOOLS", "UYGULAMA & ARAÇ"},
}};

// The raw value identifies the tab and the two titles are for display; they can differ widely, as
// "uninstaller" and "Applications" do.
struct TabRow {
  CleanModuleTab tab;
  std::string_view rawValue;
  CleanSidebarSection section;
  std::string_view symbolName;
  std::string_view english;
  std::string_view turkish;
};

// A new tab needs a row at its enumerator's position and a larger size here. If the size grows
// without a row, the last row is value-initialised: empty texts, with smartCare and overview as
// its tab and section.
constexpr std::array<TabRow, 10> tabRows{{
    {CleanModuleTab::smartCare, "smartCare", CleanSidebarSection::overview, "sparkles", "Smart Care",
     "Akıllı Bakım"},
    {CleanModuleTab::systemJunk, "systemJunk", CleanSidebarSection::cleanup, "wand.and.stars", "System & AI Junk",
     "Sistem & AI Çöpleri"},
    {CleanModuleTab::vadUdara, "vadUdara", CleanSidebarSection::cleanup, "hammer.fill", "VadUdara Pro",
     "VadUdara Pro"},
    {CleanModuleTab::diskMap, "diskMap", CleanSidebarSection::cleanup, "chart.pie.fill", "Disk Map",
     "Disk Haritası"},
    {CleanModuleTab::duplicates, "duplicates", CleanSidebarSection::cleanup, "doc.on.doc.fill", "Duplicates",
     "Kopyalar"},
    {CleanModuleTab::largeFiles, "largeFiles", CleanSidebarSection::cleanup,
     "externaldrive.fill.badge.exclamationmark", "Large & Old", "Büyük Dosyalar"},
    {CleanModuleTab::protection, "protection", CleanSidebarSection::protectOptimize,
     "shield.lefthalf.filled.badge.checkmark", "Protection", "Güvenlik & Gizlilik"},
    {CleanModuleTab::performance, "performance", CleanSidebarSection::protectOptimize,
     "gauge.with.dots.needle.67percent", "Performance", "Performans & Bakım"},
    {CleanModuleTab::uninstaller, "uninstaller", CleanSidebarSection::appsAndTools, "square.grid.2x2.fill",
     "Applications", "Uygulamalar"},
    {CleanModuleTab::shredder, "shredder", CleanSidebarSection::appsAndTools, "flame.fill", "File Shredder",
     "Dosya Öğütücü"},
}};

// The index is not checked, so the value must be a declared enumerator.
const SectionRow& rowOf(CleanSidebarSection section) { return sectionRows[static_cast<std::size_t>(section)]; }
const TabRow& rowOf(CleanModuleTab tab) { return tabRows[static_cast<std::size_t>(tab)]; }

}  // namespace

const std::array<CleanSidebarSection, 4>& allCleanSidebarSections() {
  // Written out by hand, unlike the tabs below, so a new section must be added here as well as in
  // sectionRows.
  static constexpr std::array<CleanSidebarSection, 4> sections{
      CleanSidebarSection::overview, CleanSidebarSection::cleanup, CleanSidebarSection::protectOptimize,
      CleanSidebarSection::appsAndTools};
  return sections;
}

const std::array<CleanModuleTab, 10>& allCleanModuleTabs() {
  // Filled from tabRows during compilation. Were tabRows longer than this array, the write past
  // its end would stop the build.
  static constexpr std::array<CleanModuleTab, 10> tabs = [] {
    std::array<CleanModuleTab, 10> all{};
    for (std::size_t index = 0; index < tabRows.size(); ++index) {
      all[index] = tabRows[index].tab;
    }
    return all;
  }();
  return tabs;
}

// The view points into a string literal, so it stays valid for the whole run.
std::string_view rawValue(CleanSidebarSection section) { return rowOf(section).rawValue; }
std::string_view rawValue(CleanModuleTab tab) { return rowOf(tab).rawValue; }

std::optional<CleanSidebarSection> cleanSidebarSectionFromRawValue(std::string_view raw) {
  for (const SectionRow& row : sectionRows) {
    if (row.rawValue == raw) {
      return row.section;
    }
  }
  return std::nullopt;
}

std::optional<CleanModuleTab> cleanModuleTabFromRawValue(std::string_view raw) {
  // "diskMap" matches at the fourth row; the title "Disk Map" matches none and gives nullopt.
  for (const TabRow& row : tabRows) {
    if (row.rawValue == raw) {
      return row.tab;
    }
  }
  return std::nullopt;
}

std::string title(CleanSidebarSection section, vorn::VornLanguage language) {
  return vorn::vornText(rowOf(section).english, rowOf(section).turkish, language);
}

std::string title(CleanModuleTab tab, vorn::VornLanguage language) {
  return vorn::vornText(rowOf(tab).english, rowOf(tab).turkish, language);
}

CleanSidebarSection section(CleanModuleTab tab) { return rowOf(tab).section; }

std::string_view symbolName(CleanModuleTab tab) { return rowOf(tab).symbolName; }

}  // namespace sorvik
