#pragma once
// The suite's channel for live status. A sibling publishes its current
// state as one compact JSON record in the suite telemetry folder
// ($XDG_DATA_HOME/Velmora/SuiteTelemetry), replacing the previous one;
// others read it while it is fresh (at most the reader's maximum age off,
// from a publisher that still runs). "com.velmora.suite.telemetryUpdated"
// tells peers that something was published. Besides the seven siblings'
// status records the bus carries one live tile per sibling ("LiveTiles/")
// and the focus dock hover signal, and assembles the virtual-memory summary.
//
// Files are judged before they are trusted (see SuiteSharedFolder): a link,
// another user's file or one over 1 MiB reads as nothing, like a missing,
// undecodable or stale one. No operation reports an error; publishing and
// clearing ignore file-system failures. The bus holds no mutable state; safe
// from any thread.

#include "VornKit/Platform/DistributedNotificationCenter.h"
#include "VornKit/System/KalvernLiveStatus.h"
#include "VornKit/System/LunderLiveStatus.h"
#include "VornKit/System/QuenbyLiveStatus.h"
#include "VornKit/System/RilmorLiveStatus.h"
#include "VornKit/System/SuiteSharedFolder.h"
#include "VornKit/System/TindleLiveStatus.h"
#include "VornKit/System/VastrelLiveStatus.h"
#include "VornKit/System/VornLiveActivityTile.h"
#include "VornKit/System/VornScreenRect.h"
#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/System/VornSuiteObservation.h"
#include "VornKit/System/VornVirtualMemoryProbe.h"
#include "VornKit/System/VornVirtualMemorySummary.h"
#include "VornKit/System/WendropLiveStatus.h"
#include "VornKit/Utilities/Date.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class VornSuiteTelemetryBus {
 public:
  using Dispatcher = VornSuiteObservation::Dispatcher;

  static constexpr std::string_view telemetryUpdatedNotification = "com.velmora.suite.telemetryUpdated";
  // Its object is the hover target: "mini", "studio" or "none".
  static constexpr std::string_view focusDockHoverNotification = "com.velmora.suite.focusDockHover";
  // The virtual-memory read accepts the memory sibling's status this fresh.
  static constexpr double virtualMemoryStatusMaximumAgeSeconds = 18;

  // The process's bus on the default folder.
  static const VornSuiteTelemetryBus& shared();

  // Without a folder, "<application support>/Velmora/SuiteTelemetry";
  // with one, that folder itself. Creates nothing.
  explicit VornSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                 DistributedNotificationCenter notifications = DistributedNotificationCenter::shared(),
                                 VornVirtualMemoryProbe probe = VornVirtualMemoryProbe());

  const std::filesystem::path& baseDirectory() const;
  // "tindle-live.json" and the like for the seven siblings that publish a
  // status; nothing for the others.
  static std::optional<std::string> statusFileName(VornSuiteApp app);
  // "<lower-case name>.json" in "LiveTiles".
  static std::string liveTileFileName(VornSuiteApp app);

  // Publishing: the record replaces the sibling's file (nothing is written
  // when a number in it is not finite); with `notifyPeers` the update
  // notification goes out, whether or not the write succeeded.
  void publishTindleStatus(const TindleLiveStatus& status, bool notifyPeers) const;
  void publishVastrelStatus(const VastrelLiveStatus& status) const;
  void publishWendropStatus(const WendropLiveStatus& status) const;
  void publishKalvernStatus(const KalvernLiveStatus& status, bool notifyPeers) const;
  void publishLunderStatus(const LunderLiveStatus& status, bool notifyPeers) const;
  void publishQuenbyStatus(const QuenbyLiveStatus& status, bool notifyPeers) const;
  void publishRilmorStatus(const RilmorLiveStatus& status, bool notifyPeers) const;
  // A tile that cannot be encoded is neither written nor announced.
  void publishLiveTile(const VornLiveActivityTile& tile, bool notifyPeers) const;

  // The sibling's record when there is a fresh one.
  std::optional<TindleLiveStatus> readTindleStatus(Date now, double maxAgeSeconds) const;
  std::optional<VastrelLiveStatus> readVastrelStatus(Date now, double maxAgeSeconds) const;
  std::optional<WendropLiveStatus> readWendropStatus(Date now, double maxAgeSeconds) const;
  std::optional<KalvernLiveStatus> readKalvernStatus(Date now, double maxAgeSeconds) const;
  std::optional<LunderLiveStatus> readLunderStatus(Date now, double maxAgeSeconds) const;
  std::optional<QuenbyLiveStatus> readQuenbyStatus(Date now, double maxAgeSeconds) const;
  std::optional<RilmorLiveStatus> readRilmorStatus(Date now, double maxAgeSeconds) const;
  // The fresh tiles, larger priority first, then newer first, then in
  // listing order. Only "*.json" entries (any letter case) are read; a
  // damaged tile hides only itself.
  std::vector<VornLiveActivityTile> readLiveTiles(Date now, double maxAgeSeconds) const;

  // Removes the sibling's status file (only the seven have one) or tile.
  void clearStatus(VornSuiteApp app) const;
  void clearLiveTile(VornSuiteApp app) const;

  [[nodiscard]] VornSuiteObservation observeTelemetryUpdates(std::function<void()> handler,
                                                             Dispatcher dispatcher = {}) const;
  // Posts the hover target; nothing becomes "none". False when nothing was sent.
  bool postFocusDockHoverTarget(const std::optional<std::string>& target) const;
  // The handler gets "mini" or "studio" (spelt exactly so), else nothing.
  [[nodiscard]] VornSuiteObservation observeFocusDockHover(
      std::function<void(const std::optional<std::string>& target)> handler, Dispatcher dispatcher = {}) const;

  // Where a dragged panel would dock: "mini" when the mini target is hit,
  // else "studio" when the studio target is; a target is hit when it holds
  // the dragged frame's centre or overlaps at least 22 % of its area. Frames
  // of 1 point or less in either direction take no part.
  static std::optional<std::string> detectDockDropTarget(const VornScreenRect& draggedFrame,
                                                         const std::optional<VornScreenRect>& miniTarget,
                                                         const std::optional<VornScreenRect>& studioTarget);

  // The id names a live process (see suitePublisher::isProcessAlive).
  static bool isPIDAlive(int32_t pid);

  // The kernel's memory and swap, merged with the memory sibling's status
  // when it is at most 18 seconds off and its publisher runs; otherwise the
  // sibling's mounted disk images still count. Never fails.
  VornVirtualMemorySummary readVirtualMemorySummary(Date now) const;

 private:
  template <class Record>
  void publish(const Record& record, VornSuiteApp app, bool notifyPeers) const;
  template <class Record>
  std::optional<Record> read(VornSuiteApp app, Date now, double maxAgeSeconds) const;
  void notifyPeers() const;

  SuiteSharedFolder folder_;
  SuiteSharedFolder tiles_;
  DistributedNotificationCenter notifications_;
  VornVirtualMemoryProbe probe_;
};

}  // namespace vorn
