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

struct SizeOrderKey {
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  std::string_view name;
};

// True when `left` belongs before `right`.
bool ordersBefore(const SizeOrderKey& left, const SizeOrderKey& right);

}  // namespace sorvik
