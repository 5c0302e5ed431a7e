#pragma once
// The groups the system-junk and developer-sweep lists are drawn in: the
// listed items of one category or kind with their total size. Plain values,
// identified by their category or kind; built by the display-cache rebuilds
// (one group per category or kind present among the listed items). A junk
// section names the items of the published report rather than copying them
// (ItemRefs).

#include "SorvikApp/ViewModels/ItemRefs.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace sorvik {

struct JunkCategorySection {
  SystemJunkCategory category;
  ItemRefs<SystemJunkItem> items;
  int64_t totalBytes = 0;  // what removing the items together frees

  // The total is what removing the items together frees (RemovalFigure).
  static JunkCategorySection make(SystemJunkCategory category, ItemRefs<SystemJunkItem> items) {
    RemovalTally total;
    for (const SystemJunkItem& item : items) {
      total.add(item.blocks);
    }
    return JunkCategorySection{category, std::move(items), total.bytes()};
  }

  SystemJunkCategory id() const { return category; }

  friend bool operator==(const JunkCategorySection&, const JunkCategorySection&) = default;
};

struct DevKindSection {
  DevArtifactKind kind;
  std::vector<DevArtifactItem> items;
  int64_t totalBytes = 0;  // what removing the items together frees

  // The total is what removing the items together frees (RemovalFigure).
  static DevKindSection make(DevArtifactKind kind, std::vector<DevArtifactItem> items) {
    RemovalTally total;
    for (const DevArtifactItem& item : items) {
      total.add(item.blocks);
    }
    return DevKindSection{kind, std::move(items), total.bytes()};
  }

  DevArtifactKind id() const { return kind; }

  friend bool operator==(const DevKindSection&, const DevKindSection&) = default;
};

// How many items of one junk category the report holds, and their size.
struct JunkCategoryStat {
  int64_t count = 0;
  int64_t bytes = 0;

  friend bool operator==(const JunkCategoryStat&, const JunkCategoryStat&) = default;
};

// The system-junk totals every view shows: the report's items with those on
// the ignore list left out, as in the categories' statistics, and of them
// the bytes of the safe ones. Zero without a report.
struct JunkTotals {
  int64_t count = 0;
  int64_t bytes = 0;
  int64_t safeBytes = 0;

  friend bool operator==(const JunkTotals&, const JunkTotals&) = default;
};

}  // namespace sorvik
