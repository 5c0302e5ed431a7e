#pragma once
// The one order of file and folder lists: effective size descending, then
// logical size descending, then name in the user's order of names. The
// effective size is the allocated size: the blocks a file takes on its disk,
// which is what removing it frees. The logical size never stands in for it
// (a sparse file of no blocks measures 0, not its length): a folder's
// allocated size is the sum of its files' and its own blocks, so with one
// measure along every path no child is larger than its parent. Where a file system keeps no
// count of blocks, the directory reader counts a file holding data by its
// length as it measures it (BulkDirectoryReader), before any of this.

#include <cstdint>
#include <string_view>

namespace sorvik {

// The sizes' share of the order: negative when `left` belongs first by its
// sizes, positive when `right` does, 0 when the sizes tie and the names
// decide. Inline: lists of a million records are sorted and checked by it.
constexpr int compareBySize(int64_t leftAllocated, int64_t leftLogical, int64_t rightAllocated,
                            int64_t rightLogical) {
  if (leftAllocated != rightAllocated) {
    return leftAllocated > rightAllocated ? -1 : 1;
  }
  if (leftLogical != rightLogical) {
    return leftLogical > rightLogical ? -1 : 1;
  }
  return 0;
}

struct SizeOrderKey {
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  std::string_view name;
};

// True when `left` belongs before `right`.
bool ordersBefore(const SizeOrderKey& left, const SizeOrderKey& right);

}  // namespace sorvik
