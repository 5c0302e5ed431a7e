#include "SorvikApp/ViewModels/JunkReportIndex.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Safety/IgnoreListStore.h"

#include <algorithm>
#include <iterator>

namespace sorvik {

void JunkReportIndex::reset() {
  items_ = nullptr;
  itemCount_ = 0;
  ignoredFor_.reset();
  ignored_.clear();
  indexedIDs_ = false;
  sharedIDs_ = false;
  idText_.clear();
  idsInOrder_.clear();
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
  // Comparing the lists (a few hundred paths at most) is far cheaper than
  // matching every item's path again. An item is ignored when some path of
  // the list lies at or above it, so after an edit that only added paths
  // only the items not ignored yet are matched, and against the added paths
  // alone; after one that only removed paths, only the items ignored so far.
  if (ignoredFor_ && *ignoredFor_ == ignoredPaths) {
    return ignored_;
  }
  // Matches the items whose flag is `flagged` against `matcher`.
  const auto matchAgain = [&](const IgnoredPathMatcher& matcher, bool flagged) {
    for (size_t index = 0; index < report.items.size(); ++index) {
      if (ignored_[index] == flagged) {
        ignored_[index] = matcher.isIgnored(report.items[index].url);
      }
    }
  };
  if (ignoredFor_ &&
      std::includes(ignoredPaths.begin(), ignoredPaths.end(), ignoredFor_->begin(), ignoredFor_->end())) {
    std::set<std::string> added;
    std::set_difference(ignoredPaths.begin(), ignoredPaths.end(), ignoredFor_->begin(), ignoredFor_->end(),
                        std::inserter(added, added.end()));
    matchAgain(IgnoredPathMatcher(added), false);
  } else if (ignoredFor_ &&
             std::includes(ignoredFor_->begin(), ignoredFor_->end(), ignoredPaths.begin(), ignoredPaths.end())) {
    matchAgain(IgnoredPathMatcher(ignoredPaths), true);
  } else {
    const IgnoredPathMatcher matcher(ignoredPaths);
    ignored_.assign(report.items.size(), false);
    if (!matcher.ignoresNothing()) {
      matchAgain(matcher, false);
    }
  }
  ignoredFor_ = ignoredPaths;
  return ignored_;
}

void JunkReportIndex::indexIDs(const SystemJunkScanReport& report) {
  std::vector<size_t> order(report.items.size());
  for (size_t index = 0; index < order.size(); ++index) {
    order[index] = index;
  }
  // Stable: among the items of one id, the first in report order leads.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t left, size_t right) { return report.items[left].id < report.items[right].id; });
  size_t textSize = 0;
  for (const SystemJunkItem& item : report.items) {
    textSize += item.id.size();
  }
  idText_.clear();
  idText_.reserve(textSize);
  idsInOrder_.clear();
  idsInOrder_.reserve(order.size());
  for (const size_t index : order) {
    const std::string& id = report.items[index].id;
    if (!idsInOrder_.empty() && id == report.items[idsInOrder_.back().item].id) {
      sharedIDs_ = true;
      continue;
    }
    idsInOrder_.push_back({idText_.size(), id.size(), index});
    idText_ += id;
  }
  indexedIDs_ = true;
}

void JunkReportIndex::pruneSelection(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                                     std::set<std::string>& ids) {
  const std::vector<bool>& ignoredItems = this->ignoredItems(report, ignoredPaths);
  if (!indexedIDs_) {
    indexIDs(report);
  }
  const std::string_view text = idText_;
  auto cursor = idsInOrder_.begin();
  const auto idAt = [&](const IDEntry& entry) { return text.substr(entry.offset, entry.length); };
  std::erase_if(ids, [&](const std::string& id) {
    while (cursor != idsInOrder_.end() && idAt(*cursor) < id) {
      ++cursor;
    }
    return cursor == idsInOrder_.end() || idAt(*cursor) != id || ignoredItems[cursor->item];
  });
}

int64_t JunkReportIndex::selectedBytes(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                                       const std::set<std::string>& ids) {
  const std::vector<bool>& ignoredItems = this->ignoredItems(report, ignoredPaths);
  if (!indexedIDs_) {
    indexIDs(report);
  }
  ByteCountTotal total;
  if (sharedIDs_) {
    // The walk meets each id once; with an id of several items, every item
    // is looked up instead.
    for (size_t index = 0; index < report.items.size(); ++index) {
      if (!ignoredItems[index] && ids.contains(report.items[index].id)) {
        total.add(report.items[index].sizeBytes);
      }
    }
    return total.value();
  }
  const std::string_view text = idText_;
  auto cursor = idsInOrder_.begin();
  const auto idAt = [&](const IDEntry& entry) { return text.substr(entry.offset, entry.length); };
  for (const std::string& id : ids) {
    while (cursor != idsInOrder_.end() && idAt(*cursor) < id) {
      ++cursor;
    }
    if (cursor == idsInOrder_.end()) {
      break;
    }
    if (idAt(*cursor) == id && !ignoredItems[cursor->item]) {
      total.add(report.items[cursor->item].sizeBytes);
    }
  }
  return total.value();
}

}  // namespace sorvik
