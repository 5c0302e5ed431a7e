// The hashing of the performance tab's plain values: equal values hash
// alike, and a change to any one field changes the hash, so that the values
// can key sets and maps.

#include "SorvikCore/Performance/APFSSnapshotItem.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>
#include <vector>

namespace sorvik {
namespace {

template <typename Value>
size_t hashOf(const Value& value) {
  return std::hash<Value>{}(value);
}

TEST(PerformanceValueHashingTest, ASnapshotHashesByAllThreeFields) {
  const APFSSnapshotItem item("/.snapshots/12/snapshot", "2026-01-02-030405");
  EXPECT_EQ(hashOf(item), hashOf(APFSSnapshotItem("/.snapshots/12/snapshot", "2026-01-02-030405")));

  APFSSnapshotItem otherId = item;
  otherId.id = "/.snapshots/13/snapshot";
  APFSSnapshotItem otherName = item;
  otherName.name = "/.snapshots/13/snapshot";
  APFSSnapshotItem otherDate = item;
  otherDate.dateStamp = "2026-01-02-030406";
  for (const APFSSnapshotItem& changed : {otherId, otherName, otherDate}) {
    EXPECT_NE(changed, item);
    EXPECT_NE(hashOf(changed), hashOf(item));
  }
  const std::unordered_set<APFSSnapshotItem> set{item, item, otherDate};
  EXPECT_EQ(set.size(), 2u);
}

TEST(PerformanceValueHashingTest, AMaintenanceResultHashesByAllSixFields) {
  const MaintenanceTaskResult result{"6F1C", MaintenanceTaskKind::flushDNSCache, true, {"Flushed.", "Temizlendi."},
                                     "ok", vorn::dateFromTimeInterval(1'800'000'000)};
  EXPECT_EQ(hashOf(result), hashOf(MaintenanceTaskResult(result)));

  std::vector<MaintenanceTaskResult> changes(6, result);
  changes[0].id = "6F1D";
  changes[1].kind = MaintenanceTaskKind::optimizeRAM;
  changes[2].succeeded = false;
  changes[3].summary.turkish = "Temizlendi!";
  changes[4].detailOutput = "";
  changes[5].executedAt += std::chrono::seconds(1);
  for (size_t field = 0; field < changes.size(); ++field) {
    SCOPED_TRACE(field);
    EXPECT_NE(changes[field], result);
    EXPECT_NE(hashOf(changes[field]), hashOf(result));
  }
  const std::unordered_set<MaintenanceTaskResult> set{result, result, changes[2]};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace sorvik
