#pragma once
// What the workspace asks of the published system-junk report again and
// again, worked out once per report: whether the ignore list ignores each
// item (worked out again only when the list itself changes), and the
// report's ids in order. The keystrokes of the junk search then match no
// path, and pruning a 100,000-id selection is one walk beside it instead of
// a sort of the report.
//
// The index points into the report it was made from: the report's did-set
// hook resets it on every write, so it never outlives those items. GUI
// thread only, like the report.

#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class JunkReportIndex {
 public:
  // Forgets everything: the report was written.
  void reset();

  // One flag per item of `report`, in report order: whether `ignoredPaths`
  // ignores the item's path (IgnoredPathMatcher's answer). Worked out again
  // only for the items an edit of the list can change.
  const std::vector<bool>& ignoredItems(const SystemJunkScanReport& report,
                                        const std::set<std::string>& ignoredPaths);

  // Erases from `ids` every id that no item of `report` has, and every id
  // whose first item (in report order) `ignoredPaths` ignores. The set loses
  // those nodes in place; the rest are not touched.
  void pruneSelection(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                      std::set<std::string>& ids);

  // The sum of the sizes (kept within 64 bits) of the items of `report`
  // whose id `ids` holds and whose path `ignoredPaths` does not ignore: the
  // size of the selection the panel shows at every click, by one walk
  // beside the selection instead of a lookup (and a copy) per item.
  int64_t selectedBytes(const SystemJunkScanReport& report, const std::set<std::string>& ignoredPaths,
                        const std::set<std::string>& ids);

 private:
  // Starts over when `report`'s items are not the ones indexed (another
  // report altogether). A report changed in place is caught only by reset().
  void follow(const SystemJunkScanReport& report);

  const SystemJunkItem* items_ = nullptr;  // the indexed report's items
  size_t itemCount_ = 0;
  std::optional<std::set<std::string>> ignoredFor_;  // the list `ignored_` answers for
  std::vector<bool> ignored_;
  // One entry per distinct id, in ascending order, for the id's first item.
  // The ids' text lies side by side in `idText_`, in the same order, so the
  // walk beside the selection reads memory in order rather than chasing
  // 100,000 strings over the heap.
  struct IDEntry {
    size_t offset = 0;
    size_t length = 0;
    size_t item = 0;  // the index in the report's items
  };
  void indexIDs(const SystemJunkScanReport& report);
  bool indexedIDs_ = false;
  bool sharedIDs_ = false;  // some id names more than one item
  std::string idText_;
  std::vector<IDEntry> idsInOrder_;
};

}  // namespace sorvik
