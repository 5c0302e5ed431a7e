#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Reports/CleanupReportExporter.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <ctime>
#include <filesystem>
#include <functional>

// Saving what the workspace shows: a CSV of the active tab or the JSON audit
// summary, to a place the user chooses, written atomically and then shown in
// the file manager.

namespace sorvik {
namespace {

// "yyyyMMdd-HHmm" in local time.
std::string fileStamp(vorn::Date now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M", &local);
  return std::string(text, length);
}

}  // namespace

void CleanWorkspaceViewModel::exportCurrentReport(CleanupReportFormat format) {
  if (!services_.filePicker) {
    refuseUnavailableOperation("exportCurrentReport");
    return;
  }
  const CleanModuleTab tab = selectedTab.get();
  const std::string stamp = fileStamp(services_.clock->now());
  SavePanelRequest request;
  request.canCreateDirectories = true;
  // The dialog's title: without one the desktop titles it with the
  // program's name.
  if (format == CleanupReportFormat::json) {
    request.message = t("Export Audit Report as JSON", "Denetim Raporunu JSON Olarak Dışa Aktar");
    request.proposedFileName = "sorvik-audit-" + stamp + ".json";
    request.nameFilter = "JSON (*.json)";
    request.defaultSuffix = "json";
  } else {
    request.message = t("Export Report as CSV", "Raporu CSV Olarak Dışa Aktar");
    request.proposedFileName = "sorvik-" + std::string(rawValue(tab)) + "-" + stamp + ".csv";
    request.nameFilter = "CSV (*.csv)";
    request.defaultSuffix = "csv";
  }
  const std::optional<std::string> destination = services_.filePicker->chooseSaveLocation(request);
  if (!destination || destination->empty()) {
    return;
  }

  // The folder the disk map shows: its drill node, else the scan's root.
  const std::optional<DiskNode> drillNode = activeDiskNode();
  // A junk scan that found nothing but could not read some places still has
  // that to say.
  const std::optional<SystemJunkScanReport>& junkReport = systemJunkReport.get();
  const SystemJunkScanReport* junk =
      junkReport && (!junkReport->items.empty() || !junkReport->unreadablePlaces.empty()) ? &*junkReport : nullptr;
  // The table is built from copies of what the workspace holds, and built
  // and written on a worker: a summary of 100,000 artefacts takes most of a
  // second, and the write an fsync.
  std::function<std::string()> build;
  const vorn::Date now = services_.clock->now();
  if (format == CleanupReportFormat::json) {
    // Every scan's places, each under its own key.
    CleanupReportExporter::UnreadablePlaces unreadable;
    if (junkReport) {
      unreadable.systemJunk = junkReport->unreadablePlaces;
    }
    unreadable.duplicates = duplicateUnreadablePlaces.get();
    unreadable.devArtifacts = devArtifactUnreadablePlaces.get();
    unreadable.similarPhotos = similarPhotoUnreadablePlaces.get();
    if (const std::optional<AppBundleReport>& app = appReport.get()) {
      unreadable.appLeftovers = app->unreadablePlaces;
    }
    unreadable.orphanedLeftovers = orphanUnreadablePlaces.get();
    if (const Shared<ProtectionScanReport>& protection = protectionReport.get()) {
      unreadable.protection = protection->unreadablePlaces;
    }
    if (const std::optional<DiskScanResult>& scan = diskScanResult.get()) {
      unreadable.diskScan = scan->unreadablePlaces;
    }
    build = [root = drillNode, artifacts = devArtifacts.get(), groups = duplicateGroups.get(), now,
             unreadable = std::move(unreadable)] {
      return CleanupReportExporter::exportJSONSummary(root ? &*root : nullptr, artifacts, groups, now, unreadable);
    };
  } else if (tab == CleanModuleTab::vadUdara) {
    build = [artifacts = cachedFilteredDevArtifacts.get(), unreadable = devArtifactUnreadablePlaces.get()] {
      return CleanupReportExporter::exportVadUdaraCSV(artifacts, unreadable);
    };
  } else if (tab == CleanModuleTab::duplicates) {
    build = [groups = duplicateGroups.get(), unreadable = duplicateUnreadablePlaces.get()] {
      return CleanupReportExporter::exportDuplicatesCSV(groups, unreadable);
    };
  } else {
    // The junk tabs export the junk; every other tab the disk map's folder.
    // Each falls back to what the workspace has: the junk, then the
    // developer artefacts.
    const bool junkTabs = tab == CleanModuleTab::smartCare || tab == CleanModuleTab::systemJunk;
    if (!junkTabs && drillNode) {
      std::vector<UnreadablePlace> unreadable;
      if (const std::optional<DiskScanResult>& scan = diskScanResult.get()) {
        unreadable = scan->unreadablePlaces;
      }
      build = [node = *drillNode, unreadable = std::move(unreadable)] {
        return CleanupReportExporter::exportDiskBreakdownCSV(node, unreadable);
      };
    } else if (junk) {
      build = [items = junk->items, unreadable = junk->unreadablePlaces] {
        return CleanupReportExporter::exportSystemJunkCSV(items, unreadable);
      };
    } else if (!devArtifacts.get().empty() || !devArtifactUnreadablePlaces.get().empty()) {
      build = [artifacts = devArtifacts.get(), unreadable = devArtifactUnreadablePlaces.get()] {
        return CleanupReportExporter::exportVadUdaraCSV(artifacts, unreadable);
      };
    } else {
      showToast(junkTabs ? t("Run a Smart Care or System Junk scan first before exporting.",
                             "Dışa aktarmadan önce Akıllı Bakım veya Sistem Çöpü taraması çalıştırın.")
                         : t("Scan a folder first before exporting.", "Dışa aktarmadan önce bir klasör tarayın."),
                true);
      return;
    }
  }

  const TaskHandle run = makeTaskHandle();
  reportExportRun_ = run.runId;
  services_.workQueues->startUserInitiated(
      [build = std::move(build), destination = *destination, back = wayBack(), runId = run.runId] {
        ReportExportResult result;
        try {
          const std::string content = build();
          // A link at the chosen name gives way to the report; what it led
          // to (another program's file, say) is never written through.
          vorn::AtomicWriteOptions options;
          options.followLinks = false;
          result.writeError = vorn::writeFileAtomically(destination, content, options);
        } catch (const std::exception& error) {
          result.buildFailure = error.what();
        }
        back.post([runId, destination, result = std::move(result)](CleanWorkspaceViewModel& viewModel) {
          viewModel.finishReportExport(runId, destination, result);
        });
      });
}

void CleanWorkspaceViewModel::finishReportExport(uint64_t runId, const std::string& destination,
                                                 const ReportExportResult& result) {
  if (reportExportRun_ != runId) {
    return;
  }
  reportExportRun_.reset();
  if (result.buildFailure) {
    showToast(t("Could not build the report: " + *result.buildFailure, "Rapor oluşturulamadı: " + *result.buildFailure),
              true);
    return;
  }
  if (result.writeError) {
    const std::string reason = result.writeError.message();
    showToast(t("Could not save the report: " + reason + ".", "Rapor kaydedilemedi: " + reason + "."), true);
    return;
  }
  const std::string fileName = std::filesystem::path(destination).filename().string();
  showToast(t("Saved audit report to " + fileName + ".", "Denetim raporu kaydedildi: " + fileName + "."), false);
  // Where nothing shows the report, the toast says where it was saved.
  const auto nothingShowedIt = [destination](CleanWorkspaceViewModel& viewModel) {
    const std::string place = vorn::unicode::displayText(destination);
    viewModel.showToast(viewModel.t("Saved audit report to " + place + " (no file manager was found to show it).",
                                    "Denetim raporu kaydedildi: " + place +
                                        " (gösterecek bir dosya yöneticisi bulunamadı)."),
                        false);
  };
  if (!services_.fileManager) {
    nothingShowedIt(*this);
    return;
  }
  services_.fileManager->showItem(destination, [back = wayBack(), nothingShowedIt](bool shown) {
    if (!shown) {
      back.post(nothingShowedIt);
    }
  });
}

}  // namespace sorvik
