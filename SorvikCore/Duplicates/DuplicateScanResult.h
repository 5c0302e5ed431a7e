#pragma once
// What one exact-duplicate scan returns: the groups, largest saving first,
// and the scan's statistics.

#include "SorvikCore/Models/DuplicateGroup.h"

#include <vector>

namespace sorvik {

struct DuplicateScanResult {
  std::vector<DuplicateGroup> groups;
  DuplicateScanStats stats;

  friend bool operator==(const DuplicateScanResult&, const DuplicateScanResult&) = default;
};

}  // namespace sorvik
