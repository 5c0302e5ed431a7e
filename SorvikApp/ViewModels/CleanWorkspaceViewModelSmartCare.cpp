#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <type_traits>
#include <variant>

// The one-click check-up: five engines side by side, each engine's result
// landing in the workspace as it ends, then the combined report, the
// history's record of the run and the health score. The run shares the
// foreground handle with the folder scans, so starting either cancels the
// other; a run that is no longer the current one publishes nothing more.

namespace sorvik {
namespace {

// Seconds with one decimal, whatever the C locale says, with the decimal
// sign of the text's language.
std::string oneDecimal(double seconds, vorn::VornLanguage language) {
  return vorn::vornDecimal(seconds, 1, language);
}

}  // namespace

void CleanWorkspaceViewModel::runSmartCareScan() {
  if (isRunningSmartCare.get()) {
    return;
  }
  const std::shared_ptr<const SmartCareRunEngine> engine = services_.engines->makeSmartCareEngine(homeDirectory());
  if (!engine) {
    refuseUnavailableOperation("runSmartCareScan");
    return;
  }
  if (activeTask_) {
    activeTask_->cancel();
  }
  isRunningSmartCare.set(true);
  forgetTrashRequestBeingScreened();
  const vorn::VornLanguage runLanguage = language.get();
  smartCareMonitor.begin(SmartCareEngine::launchLabel(runLanguage));
  const TaskHandle run = makeTaskHandle();
  activeTask_ = run;
  smartCareRun_ = run.runId;
  services_.workQueues->startUserInitiated([engine, run, folder = selectedFolderURL.get(), runLanguage,
                                            back = wayBack(), watch = passRemovals_.start()] {
    const uint64_t runId = run.runId;
    const auto onProgress = [back, runId](int completed, int total, const std::string& stageText) {
      back.post([runId, completed, total, stageText](CleanWorkspaceViewModel& viewModel) {
        if (viewModel.isCurrentSmartCareRun(runId)) {
          viewModel.smartCareMonitor.update(completed, total, stageText);
        }
      });
    };
    const auto onPillar = [back, runId](const SmartCarePillarUpdate& update) {
      back.post([runId, update](CleanWorkspaceViewModel& viewModel) { viewModel.applySmartCarePillar(runId, update); });
    };
    WorkOutcome<Shared<SmartCareReport>> outcome = WorkOutcome<Shared<SmartCareReport>>::capture([&] {
      Shared<SmartCareReport> report = engine->run(folder, runLanguage, onProgress, onPillar, run.cancellation());
      if (run.isCancelled()) {
        throw vorn::CancellationError{};
      }
      return report;
    });
    back.post([runId, outcome = std::move(outcome), watch](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishSmartCare(runId, std::move(outcome));
      viewModel.takeOutWhatWentDuring(*watch);
    });
  });
}

bool CleanWorkspaceViewModel::isCurrentSmartCareRun(uint64_t runId) const {
  // A run that was cancelled (or replaced on the shared handle) is over for
  // the workspace at once, even while its engine is still winding down.
  return smartCareRun_ == runId && activeTask_ && activeTask_->runId == runId && !activeTask_->isCancelled();
}

void CleanWorkspaceViewModel::applySmartCarePillar(uint64_t runId, const SmartCarePillarUpdate& update) {
  if (!isCurrentSmartCareRun(runId)) {
    return;
  }
  std::visit(
      [this](const auto& result) {
        using Result = std::decay_t<decltype(result)>;
        if constexpr (std::is_same_v<Result, ProtectionScanReport>) {
          protectionReport.set(std::make_shared<const ProtectionScanReport>(result));
        } else if constexpr (std::is_same_v<Result, PerformanceAuditReport>) {
          performanceReport.set(std::make_shared<const PerformanceAuditReport>(result));
          memoryTelemetry.set(std::make_shared<const MemoryTelemetrySnapshot>(result.memory));
        } else if constexpr (std::is_same_v<Result, SmartCareApplications>) {
          std::vector<Shared<InstalledAppInfo>> apps;
          apps.reserve(result.installedApps.size());
          for (const InstalledAppInfo& app : result.installedApps) {
            apps.push_back(std::make_shared<const InstalledAppInfo>(app));
          }
          installedApps.set(std::move(apps));
          publishOrphans(result.orphanedLeftovers, result.orphanUnreadablePlaces);
        } else if constexpr (std::is_same_v<Result, SystemJunkScanReport>) {
          systemJunkReport.set(result);
          selectSafeSystemJunk();
        } else if (!result.items.empty() || devArtifacts.get().empty()) {
          // Found nothing, it leaves the artefacts of an earlier scan with
          // what that one could not read.
          ++devArtifactScans_;
          devArtifactsFolder_.reset();
          devArtifactUnreadablePlaces.set(result.unreadablePlaces);
          devArtifacts.set(result.items);
        }
      },
      update.result);
}

void CleanWorkspaceViewModel::finishSmartCare(uint64_t runId, WorkOutcome<Shared<SmartCareReport>> outcome) {
  if (smartCareRun_ != runId) {
    return;
  }
  smartCareRun_.reset();
  if (!outcome.value || !*outcome.value) {
    isRunningSmartCare.set(false);
    smartCareMonitor.cancel();
    showEngineFailure(outcome.failure);
    return;
  }
  const Shared<SmartCareReport> report = *outcome.value;
  ++smartCareReports_;
  smartCareReport.set(report);
  systemJunkReport.set(report->systemJunk);
  selectSafeSystemJunk();
  if (!report->devArtifacts.empty() || devArtifacts.get().empty()) {
    devArtifactUnreadablePlaces.set(report->devArtifactUnreadablePlaces);
    ++devArtifactScans_;
    devArtifactsFolder_.reset();
    devArtifacts.set(report->devArtifacts);
  }
  protectionReport.set(std::make_shared<const ProtectionScanReport>(report->protection));
  performanceReport.set(std::make_shared<const PerformanceAuditReport>(report->performance));
  memoryTelemetry.set(std::make_shared<const MemoryTelemetrySnapshot>(report->performance.memory));
  std::vector<Shared<InstalledAppInfo>> apps;
  apps.reserve(report->installedApps.size());
  for (const InstalledAppInfo& app : report->installedApps) {
    apps.push_back(std::make_shared<const InstalledAppInfo>(app));
  }
  installedApps.set(std::move(apps));
  publishOrphans(report->orphanedLeftovers, report->orphanUnreadablePlaces);
  isRunningSmartCare.set(false);
  smartCareMonitor.finish();
  recordInHistory([score = report->health.overallScore](const CleanupHistoryStore& store) {
    return store.recordSmartScan(score);
  });
  refreshVolumes();

  const std::string score =
      vorn::vornGroupedCount(static_cast<int64_t>(report->health.overallScore), vorn::VornLanguage::en);
  const std::string scoreTr =
      vorn::vornGroupedCount(static_cast<int64_t>(report->health.overallScore), vorn::VornLanguage::tr);
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(smartCareReclaimableBytes());
  showToast(t("Smart Care complete in " + oneDecimal(report->durationSeconds, vorn::VornLanguage::en) + "s — Score " +
                  score + "/100 · " + size.english + " reclaimable.",
              "Akıllı Bakım " + oneDecimal(report->durationSeconds, vorn::VornLanguage::tr) +
                  "s içinde tamamlandı — Skor " + scoreTr + "/100 · " + size.turkish + " kazanılabilir."),
            false);
}

bool CleanWorkspaceViewModel::devArtifactsAreOfTheHome() const {
  return !devArtifactsFolder_ ||
         vorn::standardizedPath(*devArtifactsFolder_) == vorn::standardizedPath(homeDirectory());
}

std::optional<std::string> CleanWorkspaceViewModel::devArtifactsFolderShown() const {
  if (devArtifactsAreOfTheHome() || devArtifacts.get().empty()) {
    return std::nullopt;
  }
  const std::string folder = vorn::standardizedPath(*devArtifactsFolder_);
  const std::string home = vorn::standardizedPath(homeDirectory());
  if (folder == home) {
    return std::nullopt;
  }
  if (vorn::pathLiesUnder(folder, home)) {
    return "~" + folder.substr(home.size());
  }
  return folder;
}

int64_t CleanWorkspaceViewModel::smartCareReclaimableBytes() const {
  const std::array<uint64_t, 3> writes{systemJunkReport.writes(), ignoredPaths.writes(), devArtifacts.writes()};
  if (!smartCareReclaimable_ || smartCareReclaimable_->writes != writes) {
    // The junk figure's items: the report's, the ignored ones left out.
    std::vector<const SystemJunkItem*> junk;
    if (const std::optional<SystemJunkScanReport>& report = systemJunkReport.get()) {
      const std::vector<bool>& ignored = junkReportIndex_.ignoredItems(*report, ignoredPaths.get());
      junk.reserve(report->items.size());
      for (size_t index = 0; index < report->items.size(); ++index) {
        if (!ignored[index]) {
          junk.push_back(&report->items[index]);
        }
      }
    }
    // The developer figure's: every artefact not ignored, whatever the
    // sweep's panel filters its list to, as the card counts them.
    std::vector<const DevArtifactItem*> artefacts;
    const IgnoredPathMatcher ignoredArtefacts(ignoredPaths.get());
    for (const DevArtifactItem& item : devArtifacts.get()) {
      if (!ignoredArtefacts.isIgnored(item.url)) {
        artefacts.push_back(&item);
      }
    }
    smartCareReclaimable_ = CountedFigure{writes, SmartCareReport::reclaimableAcrossJunkAndDevCaches(junk, artefacts)};
  }
  return smartCareReclaimable_->bytes;
}

int64_t CleanWorkspaceViewModel::smartCareSafeCleanBytes() const {
  const std::array<uint64_t, 3> writes{smartCareReport.writes(), ignoredPaths.writes(), 0};
  if (!smartCareSafeClean_ || smartCareSafeClean_->writes != writes) {
    RemovalTally bytes;  // what removing them together frees, as the move's confirmation counts it
    if (const Shared<SmartCareReport>& report = smartCareReport.get()) {
      for (const SystemJunkItem* item : safeJunk(report->systemJunk)) {
        bytes.add(item->blocks);
      }
    }
    smartCareSafeClean_ = CountedFigure{writes, bytes.bytes()};
  }
  return smartCareSafeClean_->bytes;
}

void CleanWorkspaceViewModel::requestSmartCareSafeClean() {
  const Shared<SmartCareReport>& report = smartCareReport.get();
  if (!report) {
    return;
  }
  std::vector<std::string> urls;
  for (const SystemJunkItem* item : safeJunk(report->systemJunk)) {
    urls.push_back(item->url);
  }
  if (urls.empty()) {
    showToast(t("No safe auto-cleanable junk left — your system is already clean!",
                "Otomatik temizlenecek güvenli çöp kalmadı — sisteminiz zaten tertemiz!"),
              false);
    return;
  }
  // The estimate is the figure the button shows.
  requestTrash(
      urls, smartCareSafeCleanBytes(),
      cleanupSummary::text(cleanupSummary::Form::smartCareSafeCleanup, {std::to_string(urls.size())}, language.get()));
}

}  // namespace sorvik
