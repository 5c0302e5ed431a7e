#pragma once
// Everything the cleanup history keeps: lifetime totals over every cleanup
// ever recorded, the last smart scan, the latest cleanups, newest first, the
// items a move to the Trash counted that still lie there, and what of the
// latest move an undo can still bring back.
//
// A move to the Trash counts as reclaimed when it is made; the bytes count
// once. Emptying the Trash later adds only what no move counted (what the
// user put there by other means), and an undo takes back what it brought out
// of the Trash: the undo is an entry of its own with the negative counts it
// took back.

#include "SorvikCore/Models/CleanupHistoryEntry.h"
#include "SorvikCore/Models/TrashedItemRecord.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

// An item that a move to the Trash counted as reclaimed, while it lies in
// the Trash: its path there (standardised) and the bytes counted.
struct CountedTrashItem {
  std::string trashPath;
  int64_t reclaimedBytes = 0;

  friend bool operator==(const CountedTrashItem&, const CountedTrashItem&) = default;
};

// The latest move to the Trash, as its undo needs it after a restart: the id
// of the history entry it made, and the receipts of its items that are
// still in the Trash as far as the history knows (an undo takes off what
// came back, emptying the Trash what went with it).
struct LastTrashMove {
  std::string entryId;
  std::vector<TrashedItemRecord> items;  // in the order they were moved

  friend bool operator==(const LastTrashMove&, const LastTrashMove&) = default;
};

struct CleanupLifetimeStats {
  static constexpr size_t maximumEntries = 100;
  // The newest counted Trash items kept (more when the latest move alone
  // counted more: all of its items stay, for its undo): the file is read and
  // written whole at every record. An item beyond them would count again
  // when emptied.
  static constexpr size_t maximumCountedTrashItems = 10'000;

  CleanupLifetimeStats() = default;
  // Stores the two totals raised to 0 when negative.
  CleanupLifetimeStats(int64_t totalReclaimedBytes, int64_t totalItemsCleaned,
                       std::optional<Date> lastSmartScanDate, std::optional<int> lastHealthScore,
                       std::vector<CleanupHistoryEntry> entries)
      : totalReclaimedBytes(std::max<int64_t>(0, totalReclaimedBytes)),
        totalItemsCleaned(std::max<int64_t>(0, totalItemsCleaned)),
        lastSmartScanDate(lastSmartScanDate),
        lastHealthScore(lastHealthScore),
        entries(std::move(entries)) {}

  int64_t totalReclaimedBytes = 0;
  int64_t totalItemsCleaned = 0;
  std::optional<Date> lastSmartScanDate;
  std::optional<int> lastHealthScore;  // 0...100
  std::vector<CleanupHistoryEntry> entries;
  std::vector<CountedTrashItem> countedTrashItems;  // oldest first
  std::optional<LastTrashMove> lastTrashMove;       // none once nothing of it is left to undo

  friend bool operator==(const CleanupLifetimeStats&, const CleanupLifetimeStats&) = default;
};

}  // namespace sorvik
