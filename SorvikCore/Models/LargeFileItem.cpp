#include "SorvikCore/Models/LargeFileItem.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {

LargeFileItem::LargeFileItem(std::string url, std::string name, int64_t allocatedSize,
                             int64_t logicalSize, std::optional<Date> modificationDate)
    : id(vorn::standardizedPath(url)),
      url(std::move(url)),
      name(std::move(name)),
      allocatedSize(allocatedSize),
      logicalSize(logicalSize),
      modificationDate(modificationDate) {}

int64_t LargeFileItem::daysSinceModified(Date now) const {
  return modificationDate ? vorn::wholeDaysBetween(*modificationDate, now) : 0;
}

void orderAndCapLargeFiles(std::vector<LargeFileItem>& files, int cap) {
  std::stable_sort(files.begin(), files.end(), [](const LargeFileItem& left, const LargeFileItem& right) {
    if (left.effectiveSize() != right.effectiveSize()) {
      return left.effectiveSize() > right.effectiveSize();
    }
    return left.logicalSize > right.logicalSize;
  });
  const auto limit = static_cast<size_t>(std::max(cap, 0));
  if (files.size() > limit) {
    files.erase(files.begin() + static_cast<ptrdiff_t>(limit), files.end());
  }
}

}  // namespace sorvik

size_t std::hash<sorvik::LargeFileItem>::operator()(const sorvik::LargeFileItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, item.url, item.name, item.allocatedSize, item.logicalSize,
                 item.modificationDate);
  return hasher.value();
}
