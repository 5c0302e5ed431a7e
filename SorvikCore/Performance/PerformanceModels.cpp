/*
 * Gives the performance value types their checks, derived answers and hashes. Constructors
 * normalise what they are handed, so that later comparisons and calculations work on settled
 * values: byte counts are not negative, and a startup item is identified by its standardised path.
 * The remaining methods compute from those stored fields without changing them. The hashes combine
 * fields in a fixed order.
 */
#include "SorvikCore/Models/ValueHashing.h"
#include "SorvikCore/Performance/APFSSnapshotItem.h"
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Performance/StartupAgentItem.h"

#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik {

// Each count is raised to 0 on its own; the counts are not checked against one another, so used
// may exceed total.
MemoryTelemetrySnapshot::MemoryTelemetrySnapshot(int64_t totalBytes, int64_t usedBytes, int64_t activeBytes,
                                                 int64_t wiredBytes, int64_t compressedBytes, int64_t freeBytes,
                                                 int64_t swapUsedBytes, int64_t swapTotalBytes,
                                                 MemoryPressureLevel pressure, vorn::Date capturedAt)
    : totalBytes(std::max<int64_t>(totalBytes, 0)),
      usedBytes(std::max<int64_t>(usedBytes, 0)),
      activeBytes(std::max<int64_t>(activeBytes, 0)),
      wiredBytes(std::max<int64_t>(wiredBytes, 0)),
      compressedBytes(std::max<int64_t>(compressedBytes, 0)),
      freeBytes(std::max<int64_t>(freeBytes, 0)),
      swapUsedBytes(std::max<int64_t>(swapUsedBytes, 0)),
      swapTotalBytes(std::max<int64_t>(swapTotalBytes, 0)),
      pressure(pressure),
      capturedAt(capturedAt) {}

double MemoryTelemetrySnapshot::usageFraction() const {
  // Keeps the division below from running with a total of 0.
  if (totalBytes < 1) {
    return 0;
  }
  // 6 GiB used of 8 GiB gives 0.75. The upper bound matters because the constructor accepts a used
  // count above the total.
  return std::clamp(static_cast<double>(usedBytes) / static_cast<double>(totalBytes), 0.0, 1.0);
}

StartupAgentItem::StartupAgentItem(std::string label, std::string_view plistURL, std::string executablePath,
                                   StartupItemScope scope, bool runAtLoad, bool keepAlive, bool isDisabled,
                                   CodeSignatureStatus signatureStatus, bool isAppleSystem)
    : label(std::move(label)),
      plistURL(vorn::standardizedPath(plistURL)),
      executablePath(std::move(executablePath)),
      scope(scope),
      runAtLoad(runAtLoad),
      keepAlive(keepAlive),
      isDisabled(isDisabled),
      signatureStatus(std::move(signatureStatus)),
      isAppleSystem(isAppleSystem) {
  // Set in the body because id is declared before plistURL and would be initialised first.
  // "this->" selects the standardised member rather than the parameter as it was passed in.
  id = this->plistURL;
}

// setUserAgentEnabled tests this before it runs or writes anything.
bool StartupAgentItem::canToggleInUserSession() const {
  return scope == StartupItemScope::userLaunchAgent && !isAppleSystem;
}

int64_t PerformanceAuditReport::enabledThirdPartyAgentsCount() const {
  // Counts items of every scope, so the result depends on whether the audit included the global
  // folders.
  return std::count_if(startupAgents.begin(), startupAgents.end(),
                       [](const StartupAgentItem& item) { return !item.isAppleSystem && !item.isDisabled; });
}

}  // namespace sorvik

// Equal items hash alike because each field used here also takes part in the defaulted equality. A
// field added to the item may be left out of the hash, but not out of the equality.
size_t std::hash<sorvik::StartupAgentItem>::operator()(const sorvik::StartupAgentItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, item.label, item.plistURL, item.executablePath, static_cast<int>(item.scope),
                 item.runAtLoad, item.keepAlive, item.isDisabled, item.signatureStatus, item.isAppleSystem);
  return hasher.value();
}

size_t std::hash<sorvik::APFSSnapshotItem>::operator()(const sorvik::APFSSnapshotItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(item.id, item.name, item.dateStamp);
  return hasher.value();
}

size_t std::hash<sorvik::MaintenanceTaskResult>::operator()(
    const sorvik::MaintenanceTaskResult& result) const noexcept {
  sorvik::ValueHasher hasher;
  // The unqualified rawValue is found through its argument's namespace, although this code stands
  // outside sorvik.
  hasher.combine(result.id, rawValue(result.kind), result.succeeded, result.summary, result.detailOutput,
                 result.executedAt);
  return hasher.value();
}
