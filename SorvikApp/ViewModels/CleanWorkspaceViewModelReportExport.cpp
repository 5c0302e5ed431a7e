#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/FilePicker.h"
#include "SorvikCore/Reports/CleanupReportExporter.h"
#include "VornKit/Utilities/FileText.h"

#include <ctime>
#include <filesystem>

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
  std::string content;
  try {
    if (format == CleanupReportFormat::json) {
      CleanupReportExporter::UnreadablePlaces unreadable;
      if (junkReport) {
        unreadable.systemJunk = junkReport->unreadablePlaces;
      }
      unreadable.duplicates = duplicateUnreadablePlaces.get();
      // The audit names what was scanned, wherever the map is drilled.
      const std::optional<DiskScanResult>& scan = diskScanResult.get();
      content = CleanupReportExporter::exportJSONSummary(scan ? &scan->root : nullptr, devArtifacts.get(),
                                                         duplicateGroups.get(), services_.clock->now(), unreadable);
    } else if (tab == CleanModuleTab::vadUdara) {
      content = CleanupReportExporter::exportVadUdaraCSV(cachedFilteredDevArtifacts.get());
    } else if (tab == CleanModuleTab::duplicates) {
      content = CleanupReportExporter::exportDuplicatesCSV(duplicateGroups.get(), duplicateUnreadablePlaces.get());
    } else if (tab == CleanModuleTab::diskMap) {
      if (!drillNode) {
        nothingToExport(false);
        return;
      }
      content = CleanupReportExporter::exportDiskBreakdownCSV(*drillNode);
    } else if (tab == CleanModuleTab::largeFiles) {
      if (!diskScanResult.get()) {
        nothingToExport(false);
        return;
      }
      const ItemRefs<LargeFileItem> listed = filteredLargeFiles();
      content = CleanupReportExporter::exportLargeFilesCSV(std::vector<LargeFileItem>(listed.begin(), listed.end()),
                                                           services_.clock->now());
    } else if (junk) {
      content = CleanupReportExporter::exportSystemJunkCSV(junk->items, junk->unreadablePlaces);
    } else if (!devArtifacts.get().empty()) {
      content = CleanupReportExporter::exportVadUdaraCSV(devArtifacts.get());
    } else {
      nothingToExport(true);
      return;
    }
  } catch (const std::exception& error) {
    showToast(t("Could not build the report: " + std::string(error.what()),
                "Rapor oluşturulamadı: " + std::string(error.what())),
              true);
    return;
  }

  if (const std::error_code error = vorn::writeFileAtomically(*destination, content); error) {
    showToast(t("Could not save the report: " + error.message() + ".",
                "Rapor kaydedilemedi: " + error.message() + "."),
              true);
    return;
  }
  const std::string fileName = std::filesystem::path(*destination).filename().string();
  showToast(t("Saved audit report to " + fileName + ".", "Denetim raporu kaydedildi: " + fileName + "."), false);
  if (services_.fileManager) {
    services_.fileManager->showItem(*destination);
  }
}

}  // namespace sorvik
