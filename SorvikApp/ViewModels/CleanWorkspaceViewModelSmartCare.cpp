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
  // The developer pillar is the sweep's answer for the home, as its own scan
  // of the home gives it: the whole home walked, with the tool caches its
  // switches choose. A folder opened since is the disk map's, not the
  // check-up's: its artefacts are not the home's.
  const DevArtifactCacheSelection caches{includeXcodeDerivedData.get(), includeHomebrewCache.get(),
                                         includeXcodeDeepCaches.get(), includePackageManagerCaches.get()};
  services_.workQueues->startUserInitiated([engine, run, folder = homeDirectory(), caches, runLanguage,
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
      Shared<SmartCareReport> report =
          engine->run(folder, caches, runLanguage, onProgress, onPillar, run.cancellation());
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
        } else {
          // The home's answer, an empty one too: a list left from before
          // (another folder's, or the home's with other switches) would be
          // one the card no longer counts.
          publishSmartCareDevArtifacts(result.items, result.unreadablePlaces);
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
  publishSmartCareDevArtifacts(report->devArtifacts, report->devArtifactUnreadablePlaces);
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

  const std::string score = std::to_string(report->health.overallScore);
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(smartCareReclaimableBytes());
  showToast(t("Smart Care complete in " + oneDecimal(report->durationSeconds, vorn::VornLanguage::en) + "s — Score " +
                  score + "/100 · " + size.english + " reclaimable.",
              "Akıllı Bakım " + oneDecimal(report->durationSeconds, vorn::VornLanguage::tr) +
                  "s içinde tamamlandı — Skor " + score + "/100 · " + size.turkish + " kazanılabilir."),
            false);
}

void CleanWorkspaceViewModel::publishSmartCareDevArtifacts(const std::vector<DevArtifactItem>& items,
                                                           const std::vector<UnreadablePlace>& unreadablePlaces) {
  ++devArtifactScans_;
  devArtifactsFolder_.reset();
  devArtifactsAnswerWhole_ = true;
  devArtifactUnreadablePlaces.set(unreadablePlaces);
  devArtifacts.set(items);
}

bool CleanWorkspaceViewModel::devArtifactsAreOfTheHome() const {
  return devArtifactsAnswerWhole_ &&
         (!devArtifactsFolder_ ||
          vorn::standardizedPath(*devArtifactsFolder_) == vorn::standardizedPath(homeDirectory()));
}

const std::vector<DevArtifactItem>* CleanWorkspaceViewModel::smartCareDevArtifacts() const {
  if (devArtifactsAreOfTheHome()) {
    return &devArtifacts.get();
  }
  if (const Shared<SmartCareReport>& report = smartCareReport.get()) {
    return &report->devArtifacts;
  }
  return nullptr;
}

CleanWorkspaceViewModel::DevSweepFigure CleanWorkspaceViewModel::smartCareDevFigure() const {
  const std::vector<DevArtifactItem>* home = smartCareDevArtifacts();
  if (home == nullptr || home == &devArtifacts.get()) {
    return devSweepOfAll_;
  }
  // The report's list of the home, while the sweep lists another folder's:
  // counted as the sweep counts its own, every artefact not ignored.
  const std::array<uint64_t, 2> writes{smartCareReport.writes(), ignoredPaths.writes()};
  if (!smartCareDevFigure_ || smartCareDevFigure_->first != writes) {
    const IgnoredPathMatcher ignored(ignoredPaths.get());
    DevSweepFigure figure;
    RemovalTally bytes;  // what removing them together frees
    for (const DevArtifactItem& item : *home) {
      if (!ignored.isIgnored(item.url)) {
        ++figure.count;
        bytes.add(item.blocks);
      }
    }
    figure.bytes = bytes.bytes();
    smartCareDevFigure_.emplace(writes, figure);
  }
  return smartCareDevFigure_->second;
}

std::optional<std::string> CleanWorkspaceViewModel::smartCareDevFolder() const {
  return smartCareDevArtifacts() != nullptr ? std::nullopt : devArtifactsFolderShown();
}

std::optional<std::string> CleanWorkspaceViewModel::devArtifactsFolderShown() const {
  // An empty list of another folder is said as that folder's too: its
  // "nothing found" is no answer for the home.
  if (devArtifactsAreOfTheHome() || !devArtifactsFolder_) {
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
  const std::array<uint64_t, 4> writes{systemJunkReport.writes(), ignoredPaths.writes(), devArtifacts.writes(),
                                       smartCareReport.writes()};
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
    // sweep's panel filters its list to, of the list the card counts.
    std::vector<const DevArtifactItem*> artefacts;
    const IgnoredPathMatcher ignoredArtefacts(ignoredPaths.get());
    const std::vector<DevArtifactItem>* home = smartCareDevArtifacts();
    for (const DevArtifactItem& item : home != nullptr ? *home : devArtifacts.get()) {
      if (!ignoredArtefacts.isIgnored(item.url)) {
        artefacts.push_back(&item);
      }
    }
    smartCareReclaimable_ = CountedFigure{writes, SmartCareReport::reclaimableAcrossJunkAndDevCaches(junk, artefacts)};
  }
  return smartCareReclaimable_->bytes;
}

int64_t CleanWorkspaceViewModel::smartCareSafeCleanBytes() const {
  const std::array<uint64_t, 4> writes{smartCareReport.writes(), ignoredPaths.writes(), 0, 0};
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
