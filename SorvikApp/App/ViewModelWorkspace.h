#pragma once
// The shell's view of the workspace view model: the menus, the tray, the
// Space-bar hook and the open-URL routing read its states and start its
// operations through WorkspaceCommands. Every change the view model
// announces is passed on as `changed`, which the shell coalesces into one
// refresh per turn of the event loop. GUI thread only; the view model must
// outlive this object.

#include "SorvikApp/App/WorkspaceCommands.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include <QObject>

#include <memory>

namespace sorvik {

class ViewModelWorkspace : public QObject, public WorkspaceCommands {
  Q_OBJECT

 public:
  // `memory` gives the sample taken each time the main window's content is
  // shown; null when this build has no memory source.
  ViewModelWorkspace(CleanWorkspaceViewModel& viewModel, std::shared_ptr<const MemoryTelemetrySource> memory,
                     QObject* parent = nullptr);

  CleanWorkspaceViewModel& viewModel() const { return viewModel_; }

  vorn::VornLanguage language() const override;
  bool isScanning() const override;
  bool isRunningSmartCare() const override;
  bool isAnalyzingDuplicatesInBackground() const override;
  bool canUndoLastCleanup() const override;
  bool isRestoringTrash() const override;
  TrayLabelInput trayLabelInput() const override;
  MenuBarMonitorInput monitorInput() const override;
  vorn::VornAppVersion appVersion() const override { return viewModel_.appVersion; }
  void refreshVolumes() override;
  void refreshMemory() override;
  void cleanTrashedAppAlert() override;
  void dismissTrashedAppAlert() override;
  void scanProtectionAndPrivacy() override;
  void scanDevArtifacts() override;
  void requestEmptyTrash() override;
  bool isFullScreenOverlayShown() const override;

  void mainWindowDidAppear() override;
  void showSettingsSheet() override;
  void showAISettings() override { Q_EMIT aiSettingsRequested(); }
  void showFeedbackComposer() override { Q_EMIT feedbackComposerRequested(); }
  void undoLastCleanup() override;
  void selectTab(int tabIndex) override;
  void chooseLanguage(vorn::VornLanguage language) override;
  void runSmartCareScan() override;
  void scanSystemJunk() override;
  void pickFolderAndScan() override;
  void openClusterPlanner() override;
  void pickAppForUninstaller() override;
  void exportCurrentReport(ReportFormat format) override;
  void scanActiveTab() override;
  void cancelActiveScan() override;
  void toggleQuickLookForFocusedItem() override;
  void toggleQuickLook(const std::string& path) override;
  void openItems(const std::vector<std::string>& paths) override;
  void holdWork() override { viewModel_.holdWork(); }
  void releaseWork() override { viewModel_.releaseWork(); }

 signals:
  void changed();
  // Windows of the shell, not of the view model.
  void aiSettingsRequested();
  void feedbackComposerRequested();

 private:
  CleanWorkspaceViewModel& viewModel_;
  std::shared_ptr<const MemoryTelemetrySource> memory_;
};

}  // namespace sorvik
