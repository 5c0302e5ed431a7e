/*
 * Builds a history entry whose two counts start at zero or above.
 */
#include "SorvikCore/Models/CleanupHistoryEntry.h"

#include <algorithm>

namespace sorvik {

// An undo's negative counts must be assigned after construction, since -3 passed here becomes 0.
CleanupHistoryEntry::CleanupHistoryEntry(std::string id, Date timestamp, std::string module,
                                         int64_t itemCount, int64_t reclaimedBytes, std::string summary)
    : id(std::move(id)),
      timestamp(timestamp),
      module(std::move(module)),
      itemCount(std::max<int64_t>(0, itemCount)),
      reclaimedBytes(std::max<int64_t>(0, reclaimedBytes)),
      summary(std::move(summary)) {}

}  // namespace sorvik
