#pragma once
// Everything the cleanup history keeps: lifetime totals over every cleanup
// ever recorded, the last smart scan, and the latest cleanups, newest first.

#include "SorvikCore/Models/CleanupHistoryEntry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

struct CleanupLifetimeStats {
  static constexpr size_t maximumEntries = 100;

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

  friend bool operator==(const CleanupLifetimeStats&, const CleanupLifetimeStats&) = default;
};

}  // namespace sorvik
