#pragma once
// The workspace's navigation: the four sections of the sidebar and the ten
// module tabs, each under one section, with their titles and symbols. A tab's
// raw value is its stable module name: the cleanup history records a move to
// the Trash under it, and exported report names carry it. Raw values and
// identities are the case names; every function is safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class CleanSidebarSection { overview, cleanup, protectOptimize, appsAndTools };

enum class CleanModuleTab {
  smartCare,
  systemJunk,
  vadUdara,
  diskMap,
  duplicates,
  largeFiles,
  protection,
  performance,
  uninstaller,
  shredder,
};

// In declaration order: the order of the sidebar.
const std::array<CleanSidebarSection, 4>& allCleanSidebarSections();
const std::array<CleanModuleTab, 10>& allCleanModuleTabs();

std::string_view rawValue(CleanSidebarSection section);
std::string_view rawValue(CleanModuleTab tab);
// Exact and case-sensitive; nothing for any other text.
std::optional<CleanSidebarSection> cleanSidebarSectionFromRawValue(std::string_view raw);
std::optional<CleanModuleTab> cleanModuleTabFromRawValue(std::string_view raw);

// The section heading ("SMART CARE") and the tab title ("Disk Map").
std::string title(CleanSidebarSection section, vorn::VornLanguage language);
std::string title(CleanModuleTab tab, vorn::VornLanguage language);
// The section the tab is listed under.
CleanSidebarSection section(CleanModuleTab tab);
// The name of the symbol shown beside the tab's title.
std::string_view symbolName(CleanModuleTab tab);

}  // namespace sorvik
