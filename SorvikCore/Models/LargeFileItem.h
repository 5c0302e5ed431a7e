#pragma once
// A file at or above a scan's large-file threshold. Its id is the
// standardised form of its path; the path itself is kept as given.

#include "VornKit/Utilities/Date.h"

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

// The order of a scan's large files: largest effective size first, then
// largest logical size, arrival order otherwise; at most `cap` of them.
void orderAndCapLargeFiles(std::vector<LargeFileItem>& files, int cap);

}  // namespace sorvik

template <>
struct std::hash<sorvik::LargeFileItem> {
  size_t operator()(const sorvik::LargeFileItem& item) const noexcept;
};
