#pragma once
// What the workspace asks of the published system-junk report again and
// again, worked out once per report: whether the ignore list ignores each
// item (worked out again only when the list itself changes), and which item
// an id names (the first item of the id). The keystrokes of the junk search
// and the pruning of a 100,000-id selection then cost a look-up per item
// instead of a path match or a sort.
//
// The index points into the report it was made from: the report's did-set
// hook resets it on every write, so it never outlives those items. GUI
// thread only, like the report.

#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik {

class JunkReportIndex {
 public:
  // Forgets everything: the report was written.
  void reset();

  // One flag per item of `report`, in report order: whether `ignoredPaths`
  // ignores the item's path (IgnoredPathMatcher's answer).
  const std::vector<bool>& ignoredItems(const SystemJunkScanReport& report,
                                        const std::set<std::string>& ignoredPaths);

  // The first item of `report` with exactly this id, or null.
  const SystemJunkItem* firstItemWithID(const SystemJunkScanReport& report, std::string_view id);

 private:
  // Starts over when `report`'s items are not the ones indexed (another
  // report altogether). A report changed in place is caught only by reset().
  void follow(const SystemJunkScanReport& report);

  const SystemJunkItem* items_ = nullptr;  // the indexed report's items
  size_t itemCount_ = 0;
  std::optional<std::set<std::string>> ignoredFor_;  // the list `ignored_` answers for
  std::vector<bool> ignored_;
  bool indexedByID_ = false;
  std::unordered_map<std::string_view, const SystemJunkItem*> firstByID_;  // views into the items' ids
};

}  // namespace sorvik
