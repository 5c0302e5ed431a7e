/*
 * Passes the shell's calls on to the view model and builds plain value snapshots of its state for
 * the tray label and the monitor panel. The snapshots are read afresh on each call and nothing is
 * cached here, so a caller sees the fields as they are at that moment. Changes travel the other
 * way, as signals relayed through changed. Some calls do more than forward: they check for a
 * pending alert, turn an index into a tab, choose the memory source or tell the user what became
 * of the paths given.
 */
#include "SorvikApp/App/ViewModelWorkspace.h"

#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace sorvik {

ViewModelWorkspace::ViewModelWorkspace(CleanWorkspaceViewModel& viewModel,
                                       std::shared_ptr<const MemoryTelemetrySource> memory, QObject* parent)
    : QObject(parent), viewModel_(viewModel), memory_(std::move(memory)) {
  // The view model announces a change before it makes it; the receivers
  // defer their refresh to the next turn of the event loop, when the field
  // holds its new value.
  connect(&viewModel_, &ObservableObject::objectWillChange, this, &ViewModelWorkspace::changed);
  // The progress monitor has a change signal of its own, and isFullScreenOverlayShown() reads its
  // state, so it is relayed as well.
  connect(&viewModel_.progressMonitor, &ObservableObject::objectWillChange, this, &ViewModelWorkspace::changed);
}

vorn::VornLanguage ViewModelWorkspace::language() const { return viewModel_.language.get(); }
bool ViewModelWorkspace::isScanning() const { return viewModel_.isScanning.get(); }
bool ViewModelWorkspace::isRunningSmartCare() const { return viewModel_.isRunningSmartCare.get(); }
bool ViewModelWorkspace::isAnalyzingDuplicatesInBackground() const {
  return viewModel_.isAnalyzingDuplicatesInBackground.get();
}
bool ViewModelWorkspace::canUndoLastCleanup() const { return viewModel_.canUndoLastCleanup(); }
bool ViewModelWorkspace::isRestoringTrash() const { return viewModel_.isRestoringTrash.get(); }

// Without an alert or a volume the matching field stays empty, and TrayLabel::from() takes that as
// the cue to try its next case.
TrayLabelInput ViewModelWorkspace::trayLabelInput() const {
  TrayLabelInput input;
  if (const auto& alert = viewModel_.trashedAppAlert.get()) {
    input.trashedAppName = alert->appName;
  }
  if (const std::optional<VolumeTelemetry> volume = viewModel_.primaryVolume()) {
    input.primaryVolumeAvailableBytes = volume->availableBytes;
  }
  input.isPrimaryDiskBelowThreshold = viewModel_.isPrimaryDiskBelowThreshold();
  input.language = viewModel_.language.get();
  return input;
}

MenuBarMonitorInput ViewModelWorkspace::monitorInput() const {
  MenuBarMonitorInput input;
  input.language = viewModel_.language.get();
  // The current report's score and the recorded one are handed over separately; the report's stays
  // unset while there is no report.
  if (const auto& report = viewModel_.smartCareReport.get()) {
    input.reportHealthScore = report->health.overallScore;
  }
  input.recordedHealthScore = viewModel_.lifetimeStats.get().lastHealthScore;
  if (const auto& alert = viewModel_.trashedAppAlert.get()) {
    input.trashedAppName = alert->appName;
    input.trashedAppLeftoverBytes = alert->totalLeftoverBytes();
  }
  input.volumes = viewModel_.volumes.get();
  input.isPrimaryDiskBelowThreshold = viewModel_.isPrimaryDiskBelowThreshold();
  // Uses the sample already stored and takes no new one; refreshMemory() and mainWindowDidAppear()
  // are what renew it here. Without a sample the memory fields keep their defaults.
  if (const auto& memory = viewModel_.memoryTelemetry.get()) {
    input.memoryUsedBytes = memory->usedBytes;
    input.memoryTotalBytes = memory->totalBytes;
    input.memoryUsageFraction = memory->usageFraction();
    input.memoryPressure = memory->pressure;
  }
  input.totalReclaimedBytes = viewModel_.lifetimeStats.get().totalReclaimedBytes;
  input.isEmptyingTrash = viewModel_.isEmptyingTrash.get();
  return input;
}

void ViewModelWorkspace::refreshVolumes() { viewModel_.refreshVolumes(); }

// A source given at construction is sampled at once and the result stored in the view model, where
// monitorInput() picks it up; with none, the view model refreshes by its own means.
void ViewModelWorkspace::refreshMemory() {
  if (memory_) {
    viewModel_.memoryTelemetry.set(memory_->currentMemoryTelemetry());
  } else {
    viewModel_.refreshLiveMemoryTelemetry();
  }
}

void ViewModelWorkspace::cleanTrashedAppAlert() {
  // The handle is copied, not bound by reference as in the snapshots, so it stays the same even if
  // the field is reset while the call still uses the alert. With no alert pending this does
  // nothing.
  if (const auto alert = viewModel_.trashedAppAlert.get()) {
    viewModel_.cleanTrashedAppAlert(*alert);
  }
}

// Only clears the field and starts no cleaning; the tray label then falls back to the disk's
// state.
void ViewModelWorkspace::dismissTrashedAppAlert() { viewModel_.trashedAppAlert.set(nullptr); }
void ViewModelWorkspace::scanProtectionAndPrivacy() { viewModel_.scanProtectionAndPrivacy(); }
void ViewModelWorkspace::scanDevArtifacts() { viewModel_.scanDevArtifacts(); }
void ViewModelWorkspace::requestEmptyTrash() { viewModel_.requestEmptyTrash(); }

bool ViewModelWorkspace::isFullScreenOverlayShown() const {
  return viewModel_.progressMonitor.showFullScreenOverlay.get();
}

void ViewModelWorkspace::mainWindowDidAppear() {
  viewModel_.showStartupNotices();
  viewModel_.refreshVolumes();
  // Unlike refreshMemory(), this has no fallback: without a source no sample is requested here.
  if (memory_) {
    viewModel_.memoryTelemetry.set(memory_->currentMemoryTelemetry());
  }
}

void ViewModelWorkspace::showSettingsSheet() { viewModel_.showSettingsSheet.set(true); }
void ViewModelWorkspace::undoLastCleanup() { viewModel_.undoLastCleanup(); }

void ViewModelWorkspace::chooseLanguage(vorn::VornLanguage language) {
  // Set first, so that the refresh on the next line already runs under the new language.
  viewModel_.language.set(language);
  viewModel_.refreshSmartClustersLocalized();
}

// The index is a position in allCleanModuleTabs(), so the workspaceTab constants the tray passes
// must agree with that list's order. An index below zero or past the end leaves the selection
// alone.
void ViewModelWorkspace::selectTab(int tabIndex) {
  const auto& tabs = allCleanModuleTabs();
  if (tabIndex >= 0 && static_cast<size_t>(tabIndex) < tabs.size()) {
    viewModel_.selectedTab.set(tabs[static_cast<size_t>(tabIndex)]);
  }
}

void ViewModelWorkspace::runSmartCareScan() { viewModel_.runSmartCareScan(); }
void ViewModelWorkspace::scanSystemJunk() { viewModel_.scanSystemJunk(); }
void ViewModelWorkspace::pickFolderAndScan() { viewModel_.pickFolderAndScan(); }
void ViewModelWorkspace::openClusterPlanner() { viewModel_.openClusterPlanner(std::nullopt); }
void ViewModelWorkspace::pickAppForUninstaller() { viewModel_.pickAppForUninstaller(); }

void ViewModelWorkspace::exportCurrentReport(ReportFormat format) {
  // Every format other than csv becomes json, so a new ReportFormat value needs its own case here.
  viewModel_.exportCurrentReport(format == ReportFormat::csv ? CleanupReportFormat::csv : CleanupReportFormat::json);
}

void ViewModelWorkspace::scanActiveTab() { viewModel_.scanActiveTab(); }
void ViewModelWorkspace::cancelActiveScan() { viewModel_.cancelActiveScan(); }
void ViewModelWorkspace::toggleQuickLookForFocusedItem() { viewModel_.toggleQuickLookForFocusedItem(); }
void ViewModelWorkspace::toggleQuickLook(const std::string& path) { viewModel_.previewWithQuickLook(path); }
// May run before any window exists, as WorkspaceApplication does with its start paths. The
// selected tab is read before the loop, because handling an item could change it. For a, b and c
// with b missing, a and c are handled in turn, and one toast names b as not found and, outside the
// shredder, c as the one shown. An empty list does nothing.
void ViewModelWorkspace::openItems(const std::vector<std::string>& paths) {
  // A drop counts only its first item; the desktop opens each item with
  // the application on its own, so each is handled as a drop of one, and
  // the last one given is the one shown (the shredder's queue takes all).
  const bool queued = viewModel_.selectedTab.get() == CleanModuleTab::shredder;
  std::string missing;
  std::vector<std::string> opened;
  for (const std::string& path : paths) {
    std::error_code error;
    // The error_code form does not throw; a path whose status can't be read, for want of
    // permission for example, gives false and is reported as missing too.
    if (!std::filesystem::exists(path, error)) {
      missing += (missing.empty() ? "" : ", ") + vorn::unicode::displayText(path);
      continue;
    }
    viewModel_.handleDroppedURLs({path});
    opened.push_back(path);
  }
  // A drop of something that is not there ends in silence; a path the user
  // typed deserves an answer, and so do items given that are not shown.
  vorn::VornBilingualText said;
  if (!missing.empty()) {
    said = viewModel_.t("Nothing to open at " + missing + ": no such file or folder.",
                        missing + " açılamadı: böyle bir dosya ya da klasör yok.");
  }
  // Counts only items that exist: one opened and one missing gives the first message alone.
  if (opened.size() > 1 && !queued) {
    const std::string shown = vorn::unicode::displayText(opened.back());
    said += (said.empty() ? "" : " ") +
            viewModel_.t("Only " + shown + " is shown: one item is opened at a time, the last one given.",
                         "Yalnızca " + shown + " gösteriliyor: bir seferde tek öğe açılır, verilenlerin sonuncusu.");
  }
  if (!said.empty()) {
    // Both messages share one toast, so neither replaces the other. The second argument is true as
    // soon as one path was missing, even if others opened.
    viewModel_.showToast(said, !missing.empty());
  }
}

}  // namespace sorvik

#include "moc_ViewModelWorkspace.cpp"
