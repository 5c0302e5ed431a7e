#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikCore/Reports/CleanupReportExporter.h"
#include "VornKit/Utilities/FileText.h"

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
  // A CSV holds the table of the tab it is named after; a tab without a
  // table of its own says so before asking where to save.
  const CleanModuleTab tab = selectedTab.get();
  const bool tableOfItsOwn = tab == CleanModuleTab::smartCare || tab == CleanModuleTab::systemJunk ||
                             tab == CleanModuleTab::vadUdara || tab == CleanModuleTab::duplicates ||
                             tab == CleanModuleTab::diskMap || tab == CleanModuleTab::largeFiles;
  if (format == CleanupReportFormat::csv && !tableOfItsOwn) {
    const std::string name = title(tab, language.get());
    showToast(t("The " + name + " tab has no table to export as CSV; export the JSON audit summary instead.",
                name + " sekmesinin CSV olarak dışa aktarılacak bir tablosu yok; bunun yerine JSON denetim özetini "
                       "dışa aktarın."),
              true);
    return;
  }
  const std::string stamp = fileStamp(services_.clock->now());
  SavePanelRequest request;
  request.canCreateDirectories = true;
  request.proposedFileName = format == CleanupReportFormat::json
                                 ? "sorvik-audit-" + stamp + ".json"
                                 : "sorvik-" + std::string(rawValue(tab)) + "-" + stamp + ".csv";
  const std::optional<std::string> destination = services_.filePicker->chooseSaveLocation(request);
  if (!destination || destination->empty()) {
    return;
  }

  const std::optional<DiskNode> drillNode = activeDiskNode();
  // A junk scan that found nothing but could not read some places still has
  // that to say.
  const std::optional<SystemJunkScanReport>& junkReport = systemJunkReport.get();
  const SystemJunkScanReport* junk =
      junkReport && (!junkReport->items.empty() || !junkReport->unreadablePlaces.empty()) ? &*junkReport : nullptr;
  const auto nothingToExport = [this](bool junkTabs) {
    showToast(junkTabs ? t("Run a Smart Care or System Junk scan first before exporting.",
                           "Dışa aktarmadan önce Akıllı Bakım veya Sistem Çöpü taraması çalıştırın.")
                       : t("Scan a folder first before exporting.", "Dışa aktarmadan önce bir klasör tarayın."),
              true);
  };
  // The table is built from copies of what the tab shows, and built and
  // written on a worker: a summary of 100,000 artefacts takes most of a
  // second, and the write an fsync.
  std::function<std::string()> build;
  const vorn::Date now = services_.clock->now();
  if (format == CleanupReportFormat::json) {
    CleanupReportExporter::UnreadablePlaces unreadable;
    if (junkReport) {
      unreadable.systemJunk = junkReport->unreadablePlaces;
    }
    unreadable.duplicates = duplicateUnreadablePlaces.get();
    // The audit names what was scanned, wherever the map is drilled.
    const std::optional<DiskScanResult>& scan = diskScanResult.get();
    std::optional<DiskNode> root;
    if (scan) {
      root = scan->root;
    }
    build = [root = std::move(root), artifacts = devArtifacts.get(), groups = duplicateGroups.get(), now,
             unreadable = std::move(unreadable)] {
      return CleanupReportExporter::exportJSONSummary(root ? &*root : nullptr, artifacts, groups, now, unreadable);
    };
  } else if (tab == CleanModuleTab::vadUdara) {
    build = [artifacts = cachedFilteredDevArtifacts.get()] { return CleanupReportExporter::exportVadUdaraCSV(artifacts); };
  } else if (tab == CleanModuleTab::duplicates) {
    build = [groups = duplicateGroups.get(), unreadable = duplicateUnreadablePlaces.get()] {
      return CleanupReportExporter::exportDuplicatesCSV(groups, unreadable);
    };
  } else if (tab == CleanModuleTab::diskMap) {
    if (!drillNode) {
      nothingToExport(false);
      return;
    }
    build = [node = *drillNode] { return CleanupReportExporter::exportDiskBreakdownCSV(node); };
  } else if (tab == CleanModuleTab::largeFiles) {
    if (!diskScanResult.get()) {
      nothingToExport(false);
      return;
    }
    const ItemRefs<LargeFileItem> listed = filteredLargeFiles();
    build = [files = std::vector<LargeFileItem>(listed.begin(), listed.end()), now] {
      return CleanupReportExporter::exportLargeFilesCSV(files, now);
    };
  } else if (junk) {
    build = [items = junk->items, unreadable = junk->unreadablePlaces] {
      return CleanupReportExporter::exportSystemJunkCSV(items, unreadable);
    };
  } else if (!devArtifacts.get().empty()) {
    build = [artifacts = devArtifacts.get()] { return CleanupReportExporter::exportVadUdaraCSV(artifacts); };
  } else {
    nothingToExport(true);
    return;
  }

  const TaskHandle run = makeTaskHandle();
  reportExportRun_ = run.runId;
  services_.workQueues->startUserInitiated(
      [build = std::move(build), destination = *destination, back = wayBack(), runId = run.runId] {
        ReportExportResult result;
        try {
          const std::string content = build();
          result.writeError = vorn::writeFileAtomically(destination, content);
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
  if (services_.fileManager) {
    services_.fileManager->showItem(destination);
  }
}

}  // namespace sorvik
