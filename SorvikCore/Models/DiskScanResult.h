#pragma once
// The result of one disk scan: the size tree (of one folder or a synthetic
// root over several), the large files, the duplicate candidates, the number
// of entries that could not be read and the wall-clock duration.

#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Models/LargeFileItem.h"

#include <cstdint>
#include <vector>

namespace sorvik {

struct DiskScanResult {
  DiskNode root;
  std::vector<LargeFileItem> largeFiles;
  std::vector<IndexedDuplicateCandidate> duplicateCandidates;
  int64_t skippedEntries = 0;
  double durationSeconds = 0;
};

}  // namespace sorvik
