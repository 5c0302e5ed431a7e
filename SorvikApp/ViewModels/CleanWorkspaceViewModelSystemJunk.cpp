#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/SearchText.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <map>
#include <utility>

namespace sorvik {

void CleanWorkspaceViewModel::rebuildJunkDisplayCaches() {
  const std::optional<SystemJunkScanReport>& report = systemJunkReport.get();
  const std::set<std::string>& ignored = ignoredPaths.get();
  const std::optional<SystemJunkCategory> filter = activeJunkCategoryFilter.get();
  const std::string query = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(junkSearchText.get()));

  std::map<SystemJunkCategory, ByteCountTotal> bytesByCategory;
  JunkCategoryStats stats;
  std::vector<SystemJunkItem> listed;
  if (report) {
    for (const SystemJunkItem& item : report->items) {
      if (IgnoreListStore::isIgnored(item.url, ignored)) {
        continue;
      }
      stats[item.category].count += 1;
      bytesByCategory[item.category].add(item.sizeBytes);
      const bool inCategory = !filter || *filter == item.category;
      const bool matches = containsLoweredQuery(item.name, query) || containsLoweredQuery(item.detail, query);
      if (inCategory && matches) {
        listed.push_back(item);
      }
    }
  }
  for (auto& [category, total] : bytesByCategory) {
    stats[category].bytes = total.value();
  }

  // Sections in the categories' declaration order, then largest first: the
  // stable sort leaves sections of equal totals in category order.
  std::map<SystemJunkCategory, std::vector<SystemJunkItem>> grouped;
  for (const SystemJunkItem& item : listed) {
    grouped[item.category].push_back(item);
  }
  std::vector<JunkCategorySection> sections;
  sections.reserve(grouped.size());
  for (auto& [category, items] : grouped) {
    sections.push_back(JunkCategorySection::make(category, std::move(items)));
  }
  std::stable_sort(sections.begin(), sections.end(),
                   [](const JunkCategorySection& left, const JunkCategorySection& right) {
                     return left.totalBytes > right.totalBytes;
                   });

  cachedJunkCategoryStats.set(std::move(stats));
  cachedFilteredJunkItems.set(std::move(listed));
  cachedJunkSections.set(std::move(sections));
}

void CleanWorkspaceViewModel::scanSystemJunk() { refuseUnavailableOperation("scanSystemJunk"); }

}  // namespace sorvik
