#pragma once
// A file at or above a scan's large-file threshold. Its id is the
// standardised form of its path; the path itself is kept as given.

#include "SorvikCore/Models/SharedExtent.h"
#include "VornKit/Utilities/Date.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

using vorn::Date;

struct LargeFileItem {
  LargeFileItem(std::string url, std::string name, int64_t allocatedSize, int64_t logicalSize,
                std::optional<Date> modificationDate);

  std::string id;
  std::string url;  // the file's path as passed in
  std::string name;
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  std::optional<Date> modificationDate;
  // A file of several names (hard links): the other names the scan met of
  // it, and how many it has in all (more than those met when some lie
  // outside the scanned folder). Removing the file takes every name; its
  // blocks are freed only with the last.
  std::vector<std::string> otherNames;
  uint64_t linkCount = 1;
  // The extents of its data it shares with other files (copies by
  // reference), asked of the file system when the scan met it; they are in
  // `allocatedSize`, but removing the file frees them only with their
  // other holders (RemovalFigure).
  std::vector<SharedExtent> sharedExtents;

  // The allocated size: what the file takes on its disk, and removing it
  // frees (see SizeOrdering.h); its length is `logicalSize`.
  int64_t effectiveSize() const { return allocatedSize; }
  // Whole days since the last modification in local time; 0 without a date
  // or for a date in the future.
  int64_t daysSinceModified(Date now = std::chrono::system_clock::now()) const;

  friend bool operator==(const LargeFileItem&, const LargeFileItem&) = default;
};

// Whether a file of this allocated size is a large file for a scan of this
// threshold: one whose removal would free at least that much. A long file
// of few blocks (sparse) is none.
inline bool isLargeFile(int64_t allocatedSize, int64_t thresholdBytes) { return allocatedSize >= thresholdBytes; }

class LinkedFileNames;

// One item for each file of several names among `files`: the item of the
// name the tree counts the file with (else the first listed) stays, with
// every other name the scan met of it and the file's link count; the items
// of its other names go. Files of one name are left as they are.
void gatherNamesOfOneFile(std::vector<LargeFileItem>& files, const LinkedFileNames* linked);

// After names left the disk (`removes`, a predicate on a standardised
// path): an item of a file of several names drops the names that left, and
// one whose own name left while others stay takes the first of those; an
// item whose every name left stays as it is (for the caller to remove).
template <typename Removes>
void followRemovedNames(std::vector<LargeFileItem>& files, Removes&& removes);

// The order of a scan's large files: largest effective size first, then
// largest logical size, arrival order otherwise; at most `cap` of them.
void orderAndCapLargeFiles(std::vector<LargeFileItem>& files, int cap);

template <typename Removes>
void followRemovedNames(std::vector<LargeFileItem>& files, Removes&& removes) {
  for (LargeFileItem& item : files) {
    if (item.otherNames.empty()) {
      continue;
    }
    std::erase_if(item.otherNames, [&](const std::string& name) { return removes(vorn::standardizedPath(name)); });
    if (removes(item.id) && !item.otherNames.empty()) {
      item.url = item.otherNames.front();
      item.otherNames.erase(item.otherNames.begin());
      item.id = vorn::standardizedPath(item.url);
      item.name = std::string(vorn::lastPathComponent(item.url));
    }
  }
}

}  // namespace sorvik

template <>
struct std::hash<sorvik::LargeFileItem> {
  size_t operator()(const sorvik::LargeFileItem& item) const noexcept;
};
