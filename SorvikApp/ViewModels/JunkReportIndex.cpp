#include "SorvikApp/ViewModels/JunkReportIndex.h"

#include "SorvikCore/Safety/IgnoreListStore.h"

namespace sorvik {

void JunkReportIndex::reset() {
  items_ = nullptr;
  itemCount_ = 0;
  ignoredFor_.reset();
  ignored_.clear();
  indexedByID_ = false;
  firstByID_.clear();
}

void JunkReportIndex::follow(const SystemJunkScanReport& report) {
  if (items_ != report.items.data() || itemCount_ != report.items.size()) {
    reset();
    items_ = report.items.data();
    itemCount_ = report.items.size();
  }
}

const std::vector<bool>& JunkReportIndex::ignoredItems(const SystemJunkScanReport& report,
                                                       const std::set<std::string>& ignoredPaths) {
  follow(report);
  // Comparing the list (a few hundred paths at most) is far cheaper than
  // matching every item's path against it again.
  if (ignoredFor_ && *ignoredFor_ == ignoredPaths) {
    return ignored_;
  }
  const IgnoredPathMatcher matcher(ignoredPaths);
  ignored_.assign(report.items.size(), false);
  if (!matcher.ignoresNothing()) {
    for (size_t index = 0; index < report.items.size(); ++index) {
      ignored_[index] = matcher.isIgnored(report.items[index].url);
    }
  }
  ignoredFor_ = ignoredPaths;
  return ignored_;
}

const SystemJunkItem* JunkReportIndex::firstItemWithID(const SystemJunkScanReport& report, std::string_view id) {
  follow(report);
  if (!indexedByID_) {
    firstByID_.reserve(report.items.size());
    for (const SystemJunkItem& item : report.items) {
      firstByID_.try_emplace(item.id, &item);  // a later item of the same id never replaces the first
    }
    indexedByID_ = true;
  }
  const auto found = firstByID_.find(id);
  return found == firstByID_.end() ? nullptr : found->second;
}

}  // namespace sorvik
