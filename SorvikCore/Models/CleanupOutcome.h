#pragma once
// The result of one move to the Trash: a receipt per moved item in the order
// the items were moved, their total size, and a failure per item that was
// not moved, in the order the items were tried.

#include "SorvikCore/Models/CleanupFailure.h"
#include "SorvikCore/Models/TrashedItemRecord.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sorvik {

struct CleanupOutcome {
  std::vector<TrashedItemRecord> trashedItems;
  int64_t reclaimedBytes = 0;
  std::vector<CleanupFailure> failures;

  int64_t succeededCount() const { return static_cast<int64_t>(trashedItems.size()); }
  int64_t blockedCount() const {
    return std::count_if(failures.begin(), failures.end(),
                         [](const CleanupFailure& failure) { return failure.wasBlockedByGuard; });
  }
};

}  // namespace sorvik
