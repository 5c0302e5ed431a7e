#pragma once
// The one-click check of the whole machine: five engines started at the
// same moment (security and privacy, performance, applications with their
// orphaned leftovers, system junk, developer artefacts), each reported to
// the caller as it ends, then one report with the primary volume's figures
// and the 0-100 health score. The engine holds no state and touches no file
// itself; it only runs the engines it is given (SmartCareEngines: the real
// ones of this machine, or fakes in tests).
//
// A run blocks its thread until every engine has ended; each engine runs on
// a thread of its own, and the callbacks are called from those threads,
// possibly at the same time.

#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/VadUdara/DevArtifactScanResult.h"
#include "SorvikCore/VadUdara/DevToolCacheLocations.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvik {

struct SmartCareApplications {
  std::vector<InstalledAppInfo> installedApps;
  std::vector<OrphanedLeftoverItem> orphanedLeftovers;
  // What the search for orphans could not read.
  std::vector<UnreadablePlace> orphanUnreadablePlaces{};
};

enum class SmartCarePillar { protection, performance, applications, systemJunk, devArtifacts };

// One engine's whole result, delivered when it ends.
struct SmartCarePillarUpdate {
  std::variant<ProtectionScanReport, PerformanceAuditReport, SmartCareApplications, SystemJunkScanReport,
               DevArtifactScanResult>
      result;

  SmartCarePillar pillar() const { return static_cast<SmartCarePillar>(result.index()); }
};

// The engines a run starts. Each may throw (vorn::CancellationError when
// the token is cancelled, or its own error); the performance audit cannot
// fail.
struct SmartCareEngines {
  using RunningSet = std::set<std::string>;

  // Lower-cased identifiers of the running applications, taken once a run.
  std::function<RunningSet()> runningBundleIDs;
  std::function<ProtectionScanReport(vorn::VornLanguage, const RunningSet&, const vorn::CancellationToken&)>
      protection;
  std::function<PerformanceAuditReport()> performance;
  std::function<SmartCareApplications(const RunningSet&, const vorn::CancellationToken&)> applications;
  std::function<SystemJunkScanReport(const RunningSet&, const vorn::CancellationToken&)> systemJunk;
  // The project roots to walk (none: only the tool caches) and the tool
  // caches to add.
  std::function<DevArtifactScanResult(const std::vector<std::string>& roots, const DevArtifactCacheSelection& caches,
                                      const vorn::CancellationToken&)>
      devArtifacts;
  // The mounted volumes, root volume first.
  std::function<std::vector<VolumeTelemetry>()> currentVolumes;
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

  // The engines of this machine for the user whose home folder is `home`;
  // the catalogue, junk and developer-artefact engines get the processor
  // count clamped to 2-8 as their concurrency. The system's own places the
  // protection scan looks at lie below `systemRoot` ("/"; a fixture tree in
  // tests).
  static SmartCareEngines forHome(const std::string& home, const std::string& systemRoot = "/");
};

class SmartCareEngine {
 public:
  // Called once with (0, 5, the launch label) and then once per engine that
  // ended, with the number ended so far and that engine's label.
  using StageProgress = std::function<void(int64_t completed, int64_t total, const std::string& label)>;
  using PillarUpdate = std::function<void(const SmartCarePillarUpdate&)>;

  // The engines of this machine.
  explicit SmartCareEngine(const std::string& homeDirectory);
  SmartCareEngine(const std::string& homeDirectory, SmartCareEngines engines);

  const std::string& homeDirectory() const { return homeDirectory_; }

  // Runs the five engines at once and waits for them in the order of the
  // pillars. `workspaceFolder`, when given, is the only root the developer
  // artefacts are looked for in, and `caches` the tool caches they are
  // looked for with, as the developer sweep takes them. The labels are in
  // `language`. An engine's pillar update always comes before its progress
  // step.
  //
  // When an engine fails, the others run on; once the run reaches the
  // failed one in pillar order it cancels those not yet waited for, waits
  // for them to end and rethrows that engine's error, so the error is the
  // first in pillar order. A failed engine sends no update and no step.
  // Cancelling `cancellation` reaches every engine.
  SmartCareReport runFullScan(const std::optional<std::string>& workspaceFolder,
                              const DevArtifactCacheSelection& caches, vorn::VornLanguage language,
                              const StageProgress& onStageProgress = {}, const PillarUpdate& onPillarUpdate = {},
                              const vorn::CancellationToken& cancellation = {}) const;

  // What the storage pillar of the health score counts as reclaimable:
  // what removing the safe junk and the artefacts together frees, the
  // figure the reclaimable card asks (reclaimableAcrossJunkAndDevCaches).
  static int64_t healthReclaimableBytes(const SystemJunkScanReport& junk,
                                        const std::vector<DevArtifactItem>& devItems);
  // The health score of a run's results; pure.
  static SmartCareHealthBreakdown computeHealthBreakdown(const std::optional<VolumeTelemetry>& volume,
                                                         const SystemJunkScanReport& junk,
                                                         const std::vector<DevArtifactItem>& devItems,
                                                         const ProtectionScanReport& protection,
                                                         const PerformanceAuditReport& performance,
                                                         const std::vector<OrphanedLeftoverItem>& orphans);

  // "Launching 5 parallel care engines…" and the label of each pillar.
  static std::string launchLabel(vorn::VornLanguage language);
  static std::string label(SmartCarePillar pillar, vorn::VornLanguage language);

 private:
  std::string homeDirectory_;  // absolute, standardised
  SmartCareEngines engines_;
};

}  // namespace sorvik
