#pragma once
// The result of one move to the Trash: a receipt per moved item in the order
// the items were moved, their total size, a failure per item that was not
// moved, in the order the items were tried, and the items asked for that
// went inside another moved item. A road that lists a folder to find its
// items (emptying a Trash) also gives the folders it could not list, or not
// wholly: what they hold was neither removed nor counted, and a run that
// met one is no success.

#include "SorvikCore/Models/CleanupFailure.h"
#include "SorvikCore/Models/RemovedWithFolder.h"
#include "SorvikCore/Models/TrashedItemRecord.h"
#include "SorvikCore/Models/UnreadablePlace.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace sorvik {

struct CleanupOutcome {
  CleanupOutcome() = default;
  CleanupOutcome(std::vector<TrashedItemRecord> trashedItems, int64_t reclaimedBytes,
                 std::vector<CleanupFailure> failures, std::vector<RemovedWithFolder> removedWithFolder = {})
      : trashedItems(std::move(trashedItems)),
        reclaimedBytes(reclaimedBytes),
        failures(std::move(failures)),
        removedWithFolder(std::move(removedWithFolder)) {}

  std::vector<TrashedItemRecord> trashedItems;
  int64_t reclaimedBytes = 0;
  std::vector<CleanupFailure> failures;
  // In the order they were asked for; counted in neither list above.
  std::vector<RemovedWithFolder> removedWithFolder;
  // In the order met; no item of them is in either list above.
  std::vector<UnreadablePlace> unreadablePlaces;

  int64_t succeededCount() const { return static_cast<int64_t>(trashedItems.size()); }
  int64_t blockedCount() const {
    return std::count_if(failures.begin(), failures.end(),
                         [](const CleanupFailure& failure) { return failure.wasBlockedByGuard; });
  }
};

}  // namespace sorvik
