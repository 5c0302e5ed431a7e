#pragma once
// The result of putting trashed items back: the receipts whose items were
// moved back (in input order), their total size, and a failure per receipt
// that was not restored.

#include "SorvikCore/Models/CleanupFailure.h"
#include "SorvikCore/Models/TrashedItemRecord.h"

#include <cstdint>
#include <vector>

namespace sorvik {

struct RestoreOutcome {
  std::vector<TrashedItemRecord> restoredItems;
  int64_t restoredBytes = 0;
  std::vector<CleanupFailure> failures;

  int64_t restoredCount() const { return static_cast<int64_t>(restoredItems.size()); }
};

}  // namespace sorvik
