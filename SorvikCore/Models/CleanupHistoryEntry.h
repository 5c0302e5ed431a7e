#pragma once
// One recorded cleanup: when, by which module, how many items and bytes, and
// a one-line summary in the interface language of that moment. The entry of
// an undo holds the negative counts of what it took back from the totals.

#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <string>

namespace sorvik {

using vorn::Date;

struct CleanupHistoryEntry {
  // Stores the item count and the bytes raised to 0 when negative.
  CleanupHistoryEntry(std::string id, Date timestamp, std::string module, int64_t itemCount,
                      int64_t reclaimedBytes, std::string summary);

  std::string id;  // a random UUID in upper-case 8-4-4-4-12 form
  Date timestamp;
  std::string module;  // the cleaning feature: a module tab's name, "shredder", "trash" or "undo"
  int64_t itemCount = 0;
  int64_t reclaimedBytes = 0;
  std::string summary;

  friend bool operator==(const CleanupHistoryEntry&, const CleanupHistoryEntry&) = default;
};

}  // namespace sorvik
