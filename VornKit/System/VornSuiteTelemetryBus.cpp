/*
 * Shares live state between applications through JSON files, with notifications as a hint to read
 * again. Publishing encodes a record, writes it to the status folder or the tile folder below it,
 * and may then notify; reading decodes the file and drops records that are too old. The same
 * notification channel carries the dock target a dragged window hovers over, which is worked out
 * here from plain rectangles. The memory summary builds on the status files too, joining the
 * tindle record with the probe's own figures. The methods are const and the files hold the shared
 * state.
 */
#include "VornKit/System/VornSuiteTelemetryBus.h"

#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/JsonText.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// Least part of the dragged frame's own area that must cover a target when the frame's centre lies
// outside it.
constexpr double dockOverlapShare = 0.22;

std::filesystem::path defaultTelemetryDirectory() { return ownFolderPath(OwnFolder::suiteTelemetry); }

// The rectangle with a positive width and height, as frames are compared.
VornScreenRect standardized(VornScreenRect rect) {
  // A negative width means the rectangle extends to the left of x: x 100 with width -40 becomes x
  // 60 with width 40, the same area on screen. Height works the same way.
  if (rect.width < 0) {
    rect.x += rect.width;
    rect.width = -rect.width;
  }
  if (rect.height < 0) {
    rect.y += rect.height;
    rect.height = -rect.height;
  }
  return rect;
}

// Expects both rectangles standardized, and a dragged one with a positive area, because that area
// is the divisor below. detectDockDropTarget ensures both.
bool isHit(const VornScreenRect& dragged, const VornScreenRect& target) {
  const double centreX = dragged.x + dragged.width / 2;
  const double centreY = dragged.y + dragged.height / 2;
  // The left and top limits count as inside and the far ones do not, so a centre on the edge
  // shared by two adjoining targets falls in one of them only.
  if (centreX >= target.x && centreX < target.x + target.width && centreY >= target.y &&
      centreY < target.y + target.height) {
    return true;
  }
  const double overlapWidth = std::min(dragged.x + dragged.width, target.x + target.width) - std::max(dragged.x, target.x);
  const double overlapHeight =
      std::min(dragged.y + dragged.height, target.y + target.height) - std::max(dragged.y, target.y);
  // Written as a negation so that a NaN overlap is turned away as well. Without this test, two
  // negative overlaps would multiply to a positive area and could pass as a hit.
  if (!(overlapWidth > 0) || !(overlapHeight > 0)) {
    return false;  // apart, or only touching at an edge
  }
  // A 100 by 100 frame at the origin with a tall target starting at x 70 overlaps by 30 by 100, a
  // share of 0.30, and hits; with the target at x 80 the share is 0.20 and it does not. The
  // target's size is not weighed.
  return overlapWidth * overlapHeight / (dragged.width * dragged.height) >= dockOverlapShare;
}

}  // namespace

const VornSuiteTelemetryBus& VornSuiteTelemetryBus::shared() {
  // Never destroyed: a worker of the pool may still be reading it while the
  // process runs its exit handlers.
  static const VornSuiteTelemetryBus* const bus = new VornSuiteTelemetryBus;
  return *bus;
}

// The tile folder's path comes from folder_, so folder_ must be initialised before tiles_. Members
// are initialised in the order the class declares them, not the order written here.
VornSuiteTelemetryBus::VornSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory,
                                             DistributedNotificationCenter notifications, VornVirtualMemoryProbe probe)
    : folder_(baseDirectory ? *baseDirectory : defaultTelemetryDirectory()),
      tiles_(folder_.path() / "LiveTiles"),
      notifications_(std::move(notifications)),
      probe_(std::move(probe)) {}

const std::filesystem::path& VornSuiteTelemetryBus::baseDirectory() const { return folder_.path(); }

// Only the applications listed here have a status file. A new status record needs its application
// added, since publish and read dereference the result unchecked.
std::optional<std::string> VornSuiteTelemetryBus::statusFileName(VornSuiteApp app) {
  switch (app) {
    case VornSuiteApp::tindle:
    case VornSuiteApp::vastrel:
    case VornSuiteApp::wendrop:
    case VornSuiteApp::kalvern:
    case VornSuiteApp::lunder:
    case VornSuiteApp::quenby:
    case VornSuiteApp::rilmor: return app.lowercaseName() + "-live.json";
    default: return std::nullopt;
  }
}

std::string VornSuiteTelemetryBus::liveTileFileName(VornSuiteApp app) { return app.lowercaseName() + ".json"; }

void VornSuiteTelemetryBus::notifyPeers() const { notifications_.post(telemetryUpdatedNotification); }

// The file is written before the notification goes out, so a peer that reads as soon as it is told
// finds the new record. Must be called only for applications that statusFileName knows.
template <class Record>
void VornSuiteTelemetryBus::publish(const Record& record, VornSuiteApp app, bool notify) const {
  if (const auto text = suiteJson::compactText(record.encoded())) {
    folder_.write(*statusFileName(app), *text);
  }
  if (notify) {
    notifyPeers();
  }
}

// A file without contents, text that does not decode and a record older than the limit all give
// the same empty result, so a caller cannot tell an absent publisher from a stale one.
template <class Record>
std::optional<Record> VornSuiteTelemetryBus::read(VornSuiteApp app, Date now, double maxAgeSeconds) const {
  const auto file = folder_.read(*statusFileName(app));
  if (!file.contents) {
    return std::nullopt;
  }
  const auto value = json::decode(*file.contents);
  auto record = value ? Record::decode(*value) : std::nullopt;
  if (!record || !record->isFresh(now, maxAgeSeconds)) {
    return std::nullopt;
  }
  return record;
}

void VornSuiteTelemetryBus::publishTindleStatus(const TindleLiveStatus& status, bool notify) const {
  publish(status, VornSuiteApp::tindle, notify);
}
// Written without a notification, as the wendrop record is, so observers are not woken and see the
// new values at their next read.
void VornSuiteTelemetryBus::publishVastrelStatus(const VastrelLiveStatus& status) const {
  publish(status, VornSuiteApp::vastrel, false);
}
void VornSuiteTelemetryBus::publishWendropStatus(const WendropLiveStatus& status) const {
  publish(status, VornSuiteApp::wendrop, false);
}
void VornSuiteTelemetryBus::publishKalvernStatus(const KalvernLiveStatus& status, bool notify) const {
  publish(status, VornSuiteApp::kalvern, notify);
}
void VornSuiteTelemetryBus::publishLunderStatus(const LunderLiveStatus& status, bool notify) const {
  publish(status, VornSuiteApp::lunder, notify);
}
void VornSuiteTelemetryBus::publishQuenbyStatus(const QuenbyLiveStatus& status, bool notify) const {
  publish(status, VornSuiteApp::quenby, notify);
}
void VornSuiteTelemetryBus::publishRilmorStatus(const RilmorLiveStatus& status, bool notify) const {
  publish(status, VornSuiteApp::rilmor, notify);
}

std::optional<TindleLiveStatus> VornSuiteTelemetryBus::readTindleStatus(Date now, double maxAgeSeconds) const {
  return read<TindleLiveStatus>(VornSuiteApp::tindle, now, maxAgeSeconds);
}
std::optional<VastrelLiveStatus> VornSuiteTelemetryBus::readVastrelStatus(Date now, double maxAgeSeconds) const {
  return read<VastrelLiveStatus>(VornSuiteApp::vastrel, now, maxAgeSeconds);
}
std::optional<WendropLiveStatus> VornSuiteTelemetryBus::readWendropStatus(Date now, double maxAgeSeconds) const {
  return read<WendropLiveStatus>(VornSuiteApp::wendrop, now, maxAgeSeconds);
}
std::optional<KalvernLiveStatus> VornSuiteTelemetryBus::readKalvernStatus(Date now, double maxAgeSeconds) const {
  return read<KalvernLiveStatus>(VornSuiteApp::kalvern, now, maxAgeSeconds);
}
std::optional<LunderLiveStatus> VornSuiteTelemetryBus::readLunderStatus(Date now, double maxAgeSeconds) const {
  return read<LunderLiveStatus>(VornSuiteApp::lunder, now, maxAgeSeconds);
}
std::optional<QuenbyLiveStatus> VornSuiteTelemetryBus::readQuenbyStatus(Date now, double maxAgeSeconds) const {
  return read<QuenbyLiveStatus>(VornSuiteApp::quenby, now, maxAgeSeconds);
}
std::optional<RilmorLiveStatus> VornSuiteTelemetryBus::readRilmorStatus(Date now, double maxAgeSeconds) const {
  return read<RilmorLiveStatus>(VornSuiteApp::rilmor, now, maxAgeSeconds);
}

void VornSuiteTelemetryBus::publishLiveTile(const VornLiveActivityTile& tile, bool notify) const {
  const auto text = suiteJson::compactText(tile.encoded());
  // A tile that cannot be turned into text leaves the file already on disk as it was, and peers
  // are not told.
  if (!text) {
    return;
  }
  tiles_.write(liveTileFileName(tile.app), *text);
  if (notify) {
    notifyPeers();
  }
}

// Goes through whatever files the folder holds and takes the application from the decoded tile,
// not from the file name. A file that cannot be read or decoded is skipped without affecting the
// others.
std::vector<VornLiveActivityTile> VornSuiteTelemetryBus::readLiveTiles(Date now, double maxAgeSeconds) const {
  std::vector<VornLiveActivityTile> tiles;
  for (const auto& name : tiles_.list()) {
    const size_t dot = name.rfind('.');
    // Only what follows the last dot counts, in any letter case: "a.JSON" is read, while
    // "a.json.tmp" and a name without a dot are passed over.
    if (dot == std::string::npos || ascii::lowercased(std::string_view(name).substr(dot + 1)) != "json") {
      continue;
    }
    const auto file = tiles_.read(name);
    const auto value = file.contents ? json::decode(*file.contents) : std::nullopt;
    auto tile = value ? VornLiveActivityTile::decode(*value) : std::nullopt;
    if (tile && tile->isFresh(now, maxAgeSeconds)) {
      tiles.push_back(std::move(*tile));
    }
  }
  // Highest priority first, then the newest. Priorities 5 at time 10, 5 at time 20 and 9 at time 1
  // come out as 9, then 5 at time 20, then 5 at time 10. Tiles equal in both keep the folder
  // listing's order.
  std::stable_sort(tiles.begin(), tiles.end(), [](const auto& left, const auto& right) {
    if (left.priority != right.priority) {
      return left.priority > right.priority;
    }
    return left.timestamp > right.timestamp;
  });
  return tiles;
}

// Does nothing for an application without a status file. Like clearLiveTile, it posts no
// notification; a caller that wants peers to look again must call notifyPeers.
void VornSuiteTelemetryBus::clearStatus(VornSuiteApp app) const {
  if (const auto name = statusFileName(app)) {
    folder_.remove(*name);
  }
}

void VornSuiteTelemetryBus::clearLiveTile(VornSuiteApp app) const { tiles_.remove(liveTileFileName(app)); }

VornSuiteObservation VornSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler,
                                                                    Dispatcher dispatcher) const {
  return VornSuiteObservation::observe(
      notifications_, telemetryUpdatedNotification,
      [handler = std::move(handler)](const std::optional<std::string>&) { handler(); }, std::move(dispatcher));
}

bool VornSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<std::string>& target) const {
  // "none" stands for leaving the targets; observeFocusDockHover turns it back into an empty
  // value.
  return notifications_.post(focusDockHoverNotification, target.value_or("none"));
}

VornSuiteObservation VornSuiteTelemetryBus::observeFocusDockHover(
    std::function<void(const std::optional<std::string>& target)> handler, Dispatcher dispatcher) const {
  return VornSuiteObservation::observe(
      notifications_, focusDockHoverNotification,
      [handler = std::move(handler)](const std::optional<std::string>& object) {
        // Anything but the two known names, a missing object included, reaches the handler as no
        // target, so handlers need not deal with unknown text.
        handler(object == "mini" || object == "studio" ? object : std::nullopt);
      },
      std::move(dispatcher));
}

// The mini target is tested first and wins whenever both are hit, even if the studio target holds
// the centre and mini is only overlapped by 0.30.
std::optional<std::string> VornSuiteTelemetryBus::detectDockDropTarget(const VornScreenRect& draggedFrame,
                                                                       const std::optional<VornScreenRect>& miniTarget,
                                                                       const std::optional<VornScreenRect>& studioTarget) {
  const auto dragged = standardized(draggedFrame);
  // Both sides must exceed 1, which drops collapsed windows and keeps the dragged area above zero
  // for the division in isHit.
  const auto takesPart = [](const VornScreenRect& rect) { return rect.width > 1 && rect.height > 1; };
  if (!takesPart(dragged)) {
    return std::nullopt;
  }
  const auto hit = [&](const std::optional<VornScreenRect>& target) {
    // Targets are standardized before the size test too; otherwise one with a negative width would
    // be refused.
    return target && takesPart(standardized(*target)) && isHit(dragged, standardized(*target));
  };
  if (hit(miniTarget)) {
    return "mini";
  }
  if (hit(studioTarget)) {
    return "studio";
  }
  return std::nullopt;
}

bool VornSuiteTelemetryBus::isPIDAlive(int32_t pid) { return suitePublisher::isProcessAlive(pid); }

// The kernel figures are read in either case: they fill gaps in a fresh tindle record, or stand in
// for it. isTindleRunning tells whether such a record was found.
VornVirtualMemorySummary VornSuiteTelemetryBus::readVirtualMemorySummary(Date now) const {
  const auto kernel = probe_.readKernelMemoryAndSwap();
  if (const auto status = readTindleStatus(now, virtualMemoryStatusMaximumAgeSeconds)) {
    // Zero or less in the record counts as not reported: 0 used bytes gives way to the kernel's
    // figure, while any positive value is kept even if the kernel's differs.
    const auto positiveOr = [](int64_t sibling, int64_t own) { return sibling > 0 ? sibling : own; };
    // Swap sizes take the larger of the two sources, so 2 GB in the record and 3 GB from the
    // kernel give 3 GB. Pressure level, encryption, disks and frozen processes come from the
    // record alone.
    return VornVirtualMemorySummary{
        .physicalTotalBytes = positiveOr(status->physicalTotalBytes, kernel.physicalTotal),
        .physicalUsedBytes = positiveOr(status->physicalUsedBytes, kernel.physicalUsed),
        .compressedBytes = positiveOr(status->compressedBytes, kernel.compressed),
        .swapTotalBytes = std::max(kernel.swapTotal, status->swapTotalBytes),
        .swapUsedBytes = std::max(kernel.swapUsed, status->swapUsedBytes),
        .swapFileCount = status->swapFileCount,
        .swapEncrypted = status->swapEncrypted,
        .pressureLevel = status->pressureLevel,
        .isTindleRunning = true,
        .activeDiskPoolCount = status->activeDiskPoolCount,
        .diskPoolVirtualBytes = status->diskPoolVirtualBytes,
        .diskPoolActualDiskBytes = status->diskPoolActualDiskBytes,
        .diskPoolNames = status->diskPoolNames,
        .mountedSparseDiskCount = status->mountedSparseDiskCount,
        .sparseDiskVirtualBytes = status->sparseDiskVirtualBytes,
        .sparseDiskActualBytes = status->sparseDiskActualBytes,
        .sparseDiskNames = status->sparseDiskNames,
        .mountedRAMDiskCount = status->mountedRAMDiskCount,
        .ramDiskTotalBytes = status->ramDiskTotalBytes,
        .ramDiskNames = status->ramDiskNames,
        .frozenAppCount = status->frozenAppCount,
        .frozenPIDs = status->frozenPIDs,
        .reclaimedFromFrozenBytes = status->reclaimedFromFrozenBytes,
    };
  }
  // Mounted images are looked up only here, as a fresh record already lists them. Fields not named
  // below, such as the disk pools and frozen processes, keep the summary's defaults.
  const auto images = probe_.detectMountedTindleSparseDisks();
  return VornVirtualMemorySummary{
      .physicalTotalBytes = kernel.physicalTotal,
      .physicalUsedBytes = kernel.physicalUsed,
      .compressedBytes = kernel.compressed,
      .swapTotalBytes = kernel.swapTotal,
      .swapUsedBytes = kernel.swapUsed,
      .swapFileCount = 0,
      .swapEncrypted = kernel.swapEncrypted,
      .pressureLevel = kernel.pressureLevel,
      .isTindleRunning = false,
      .mountedSparseDiskCount = images.count,
      .sparseDiskVirtualBytes = images.totalCapacityBytes,
      .sparseDiskActualBytes = images.usedBytes,
      .sparseDiskNames = images.names,
  };
}

}  // namespace vorn
