/*
 * Builds large-file items, folds hard-linked names of one file into a single item, and orders and
 * cuts the list. Folding looks each item up in the scan's table of linked names by its exact path
 * text.
 */
#include "SorvikCore/Models/LargeFileItem.h"

#include "SorvikCore/Models/LinkedFileNames.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <unordered_map>

namespace sorvik {

// The id is declared before the path, so it is worked out from `url` before that argument is moved
// away.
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

void gatherNamesOfOneFile(std::vector<LargeFileItem>& files, const LinkedFileNames* linked) {
  if (linked == nullptr || linked->empty()) {
    return;
  }
  // The item kept for each file, by the file's place in the table.
  std::unordered_map<const LinkedFile*, size_t> kept;
  std::vector<char> goes(files.size(), 0);
  for (size_t index = 0; index < files.size(); ++index) {
    const LinkedFile* file = linked->fileNamed(files[index].url);
    if (file == nullptr) {
      continue;
    }
    // The first listed name of a file holds its place until the counted name turns up. With a, b
    // and c at 0, 1 and 2 and b counted, b marks 0 and takes over, then c marks itself.
    const auto [at, first] = kept.try_emplace(file, index);
    if (first) {
      continue;
    }
    // The name the tree counts the file with stands for it.
    const std::string* counted = file->countedName();
    if (counted != nullptr && *counted == files[index].url) {
      goes[at->second] = 1;
      at->second = index;
    } else {
      goes[index] = 1;
    }
  }
  // Runs before the erase, while the indices in `kept` still match positions in `files`.
  for (const auto& [file, index] : kept) {
    LargeFileItem& item = files[index];
    item.linkCount = file->linkCount;
    item.otherNames.clear();
    for (const std::string& name : file->names) {
      if (name != item.url) {
        item.otherNames.push_back(name);
      }
    }
    // Sorted because followRemovedNames promotes the front name when the item's own name has left.
    std::sort(item.otherNames.begin(), item.otherNames.end());
  }
  size_t index = 0;
  // The predicate ignores the item and counts calls instead, so it relies on being asked once for
  // each item, in list order.
  std::erase_if(files, [&](const LargeFileItem&) { return goes[index++] != 0; });
}

void orderAndCapLargeFiles(std::vector<LargeFileItem>& files, int cap) {
  std::stable_sort(files.begin(), files.end(), [](const LargeFileItem& left, const LargeFileItem& right) {
    if (left.effectiveSize() != right.effectiveSize()) {
      return left.effectiveSize() > right.effectiveSize();
    }
    if (left.logicalSize != right.logicalSize) {
      return left.logicalSize > right.logicalSize;
    }
    // With both sizes equal the path decides; arrival order is left only for items with equal
    // paths.
    return left.url < right.url;
  });
  // A negative cap counts as 0 and empties the list.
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
