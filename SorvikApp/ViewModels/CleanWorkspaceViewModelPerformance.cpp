#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Performance/StartupAgentItem.h"
#include "SorvikApp/ViewModels/EngineError.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <exception>
#include <utility>

// The performance tab: the live memory sample, the audit of startup items
// and snapshots, switching the user's own startup items, and the maintenance
// chores, one at a time. The engine's work runs on the user-initiated queue;
// none of it is cancelled by a folder scan.

namespace sorvik {

void CleanWorkspaceViewModel::refreshLiveMemoryTelemetry() {
  // No sample (no source) leaves the figures an audit or smart-care run
  // stored: a refresh brings newer figures or none, never blanks.
  if (Shared<MemoryTelemetrySnapshot> sample = declared.memorySample()) {
    memoryTelemetry.set(std::move(sample));
  }
}

std::vector<StartupAgentItem> CleanWorkspaceViewModel::filteredStartupAgents() const {
  const Shared<PerformanceAuditReport>& report = performanceReport.get();
  if (!report) {
    return {};
  }
  const std::string query = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(startupAgentSearchText.get()));
  std::vector<StartupAgentItem> kept;
  for (const StartupAgentItem& agent : report->startupAgents) {
    if (!showAppleStartupAgents.get() && agent.isAppleSystem) {
      continue;
    }
    if (query.empty() || vorn::unicode::lowercased(agent.label).find(query) != std::string::npos ||
        vorn::unicode::lowercased(agent.executablePath).find(query) != std::string::npos) {
      kept.push_back(agent);
    }
  }
  return kept;
}

void CleanWorkspaceViewModel::scanPerformanceAudit() {
  if (isScanningPerformance.get()) {
    return;
  }
  const std::shared_ptr<const PerformanceEngine> engine = services_.engines->makePerformanceEngine(homeDirectory());
  if (!engine) {
    refuseUnavailableOperation("scanPerformanceAudit");
    return;
  }
  isScanningPerformance.set(true);
  forgetTrashRequestBeingScreened();
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([engine, run, back = wayBack()] {
    Shared<PerformanceAuditReport> report;
    std::exception_ptr failure;
    try {
      report = engine->audit(run.cancellation());
    } catch (...) {
      failure = std::current_exception();
    }
    back.post([report = std::move(report), failure](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishPerformanceAudit(std::move(report));
      viewModel.showEngineFailure(failure);
    });
  });
}

void CleanWorkspaceViewModel::finishPerformanceAudit(Shared<PerformanceAuditReport> report) {
  if (!report) {
    // An engine that gave no report leaves the last one shown.
    isScanningPerformance.set(false);
    return;
  }
  performanceReport.set(report);
  memoryTelemetry.set(std::make_shared<const MemoryTelemetrySnapshot>(report->memory));
  isScanningPerformance.set(false);
  followResultsInSmartCareReport();
  refreshVolumes();
  const std::string agents = std::to_string(report->startupAgents.size());
  const std::string snapshots = std::to_string(report->localSnapshots.size());
  // The list may hold back the system's items or those the search leaves
  // out: the toast then says how many of the agents the list shows.
  const size_t listed = filteredStartupAgents().size();
  const std::string shown = std::to_string(listed);
  const bool allListed = listed == report->startupAgents.size();
  showToast(t("Performance audit ready — " + agents + " startup " +
                  vorn::englishNoun(static_cast<int64_t>(report->startupAgents.size()), "agent", "agents") +
                  (allListed ? "" : " (" + shown + " shown)") + " · " + snapshots + " Btrfs snapshot(s).",
              "Performans analizi hazır — " + agents + " başlangıç ajanı" +
                  (allListed ? "" : " (" + shown + " gösteriliyor)") + " · " + snapshots + " Btrfs anlık görüntü."),
            false);
}

void CleanWorkspaceViewModel::toggleStartupAgent(const StartupAgentItem& agent) {
  if (agent.scope != StartupItemScope::userLaunchAgent || agent.isAppleSystem) {
    showToast(t("System-wide startup items and services require administrator changes in /etc — open in the "
                "file manager to inspect.",
                "Sistem geneli başlangıç öğeleri ve servisleri /etc altındadır — incelemek için dosya "
                "yöneticisinde açın."),
              true);
    return;
  }
  const std::shared_ptr<const PerformanceEngine> engine = services_.engines->makePerformanceEngine(homeDirectory());
  if (!engine) {
    refuseUnavailableOperation("toggleStartupAgent");
    return;
  }
  const bool enable = agent.isDisabled;
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([engine, run, back = wayBack(), agent, enable] {
    try {
      engine->setUserAgentEnabled(agent, enable);
    } catch (...) {
      back.post([failure = std::current_exception()](CleanWorkspaceViewModel& viewModel) {
        viewModel.showEngineFailure(failure);
      });
      return;
    }
    // A switch whose audit was stopped (a quit) is said by what the last
    // audit knew; the switch itself has been made.
    Shared<PerformanceAuditReport> report;
    try {
      report = engine->audit(run.cancellation());
    } catch (...) {
      back.post([failure = std::current_exception()](CleanWorkspaceViewModel& viewModel) {
        viewModel.showEngineFailure(failure);
      });
      return;
    }
    back.post([report = std::move(report), agent, enable](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishStartupAgentSwitch(agent, enable, std::move(report));
    });
  });
}

void CleanWorkspaceViewModel::finishStartupAgentSwitch(const StartupAgentItem& agent, bool enable,
                                                       Shared<PerformanceAuditReport> report) {
  // The tools' outcome is not examined: what the new audit reports of the
  // item is what happened, and the toast says that, not what was asked.
  std::optional<bool> disabledNow;
  if (report) {
    for (const StartupAgentItem& listed : report->startupAgents) {
      if (listed.id == agent.id) {
        disabledNow = listed.isDisabled;
        break;
      }
    }
  }
  performanceReport.set(std::move(report));
  followResultsInSmartCareReport();
  const std::string& label = agent.label;
  if (disabledNow == !enable) {
    showToast(enable ? t("Enabled startup agent '" + label + "'.", "'" + label + "' başlangıç ajanı etkinleştirildi.")
                     : t("Disabled startup agent '" + label + "'.",
                         "'" + label + "' başlangıç ajanı devre dışı bırakıldı."),
              false);
    return;
  }
  const vorn::VornBilingualText failed =
      enable ? t("Could not enable startup agent '" + label + "': ",
                 "'" + label + "' başlangıç ajanı etkinleştirilemedi: ")
             : t("Could not disable startup agent '" + label + "': ",
                 "'" + label + "' başlangıç ajanı devre dışı bırakılamadı: ");
  if (!disabledNow) {
    showToast(failed + t("the new audit no longer lists it.", "yeni analiz onu artık listelemiyor."), true);
    return;
  }
  showToast(failed + (enable ? t("the new audit still lists it as disabled.",
                                 "yeni analiz onu hâlâ devre dışı gösteriyor.")
                             : t("the new audit still lists it as enabled.", "yeni analiz onu hâlâ etkin gösteriyor.")),
            true);
}

void CleanWorkspaceViewModel::executeMaintenanceTask(MaintenanceTaskKind kind) {
  // Emptying the Trash is the system-junk road's, behind its confirmation.
  if (kind == MaintenanceTaskKind::emptyUserTrash) {
    if (!isEmptyingTrash.get()) {
      showEmptyTrashConfirmation.set(true);
    }
    return;
  }
  if (runningMaintenanceKind.get()) {
    return;
  }
  const std::shared_ptr<const PerformanceEngine> engine = services_.engines->makePerformanceEngine(homeDirectory());
  if (!engine) {
    refuseUnavailableOperation("executeMaintenanceTask");
    return;
  }
  runningMaintenanceKind.set(kind);
  const TaskHandle run = makeTaskHandle();
  services_.workQueues->startUserInitiated([engine, run, back = wayBack(), kind] {
    Shared<MaintenanceTaskResult> result;
    Shared<PerformanceAuditReport> report;
    std::exception_ptr failure;
    try {
      result = engine->runMaintenanceTask(kind, run.cancellation());
      report = engine->audit(run.cancellation());
    } catch (...) {
      failure = std::current_exception();
    }
    back.post([kind, result = std::move(result), report = std::move(report), failure](
                   CleanWorkspaceViewModel& viewModel) {
      viewModel.finishMaintenanceTask(kind, result, report);
      viewModel.showEngineFailure(failure);
    });
  });
}

void CleanWorkspaceViewModel::finishMaintenanceTask(MaintenanceTaskKind kind, Shared<MaintenanceTaskResult> result,
                                                    Shared<PerformanceAuditReport> report) {
  runningMaintenanceKind.set(std::nullopt);
  // A chore or an audit cut short (a stop, a failure said apart) leaves what
  // the tab showed before.
  if (result) {
    maintenanceResults.mutate([&](MaintenanceResults& results) { results[kind] = result; });
  }
  if (report) {
    performanceReport.set(report);
    memoryTelemetry.set(std::make_shared<const MemoryTelemetrySnapshot>(report->memory));
    followResultsInSmartCareReport();
  }
  refreshVolumes();
  if (result) {
    showToast(result->summary, !result->succeeded);
  }
}

}  // namespace sorvik
