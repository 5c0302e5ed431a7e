#pragma once
// The one order of file and folder lists: effective size descending (the
// allocated size when positive, else the logical size), then logical size
// descending, then name in the user's order of names.

#include <cstdint>
#include <string_view>

namespace sorvik {

constexpr int64_t effectiveSize(int64_t allocatedSize, int64_t logicalSize) {
  return allocatedSize > 0 ? allocatedSize : logicalSize;
}

// The sizes' share of the order: negative when `left` belongs first by its
// sizes, positive when `right` does, 0 when the sizes tie and the names
// decide. Inline: lists of a million records are sorted and checked by it.
constexpr int compareBySize(int64_t leftAllocated, int64_t leftLogical, int64_t rightAllocated,
                            int64_t rightLogical) {
  const int64_t leftEffective = effectiveSize(leftAllocated, leftLogical);
  const int64_t rightEffective = effectiveSize(rightAllocated, rightLogical);
  if (leftEffective != rightEffective) {
    return leftEffective > rightEffective ? -1 : 1;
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
