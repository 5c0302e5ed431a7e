#pragma once
// What the menus, the Space-bar hook, the tray and the open-URL routing need
// of the workspace: the few states that enable, show or label them, and the
// operations they start (the Space bar's two come from SpacePreviewTarget).
// The workspace view model implements it through a thin adapter
// (ViewModelWorkspace); the tests have a fake. Every member is called on the
// GUI thread.

#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/App/TrayLabel.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorPresenter.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/VornAppVersion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class WorkspaceCommands : public SpacePreviewTarget {
 public:
  virtual ~WorkspaceCommands() = default;

  // States.
  virtual vorn::VornLanguage language() const = 0;
  virtual bool isScanning() const = 0;
  virtual bool isRunningSmartCare() const = 0;
  virtual bool isAnalyzingDuplicatesInBackground() const = 0;
  virtual bool canUndoLastCleanup() const = 0;
  virtual bool isRestoringTrash() const = 0;
  // The App Trash Guard alert, the primary volume and the low-disk test.
  virtual TrayLabelInput trayLabelInput() const = 0;
  // What the tray's popup panel shows, and the version its feedback button names.
  virtual MenuBarMonitorInput monitorInput() const = 0;
  virtual vorn::VornAppVersion appVersion() const = 0;

  // Operations. The main window's content was shown (again): refresh the
  // volumes and take a memory sample.
  virtual void mainWindowDidAppear() = 0;
  // `tabIndex` counts the ten workspace tabs in their
  // declaration order, from 0 (Smart Care) to 9 (File Shredder).
  virtual void showSettingsSheet() = 0;
  // The kit's AI settings and feedback composer, each in a window of its own.
  virtual void showAISettings() = 0;
  virtual void showFeedbackComposer() = 0;
  virtual void undoLastCleanup() = 0;
  virtual void selectTab(int tabIndex) = 0;
  // The interface language chosen from the menus (already stored by the
  // kit): the workspace takes it and retitles what it shows.
  virtual void chooseLanguage(vorn::VornLanguage language) = 0;
  virtual void runSmartCareScan() = 0;
  virtual void scanSystemJunk() = 0;
  virtual void pickFolderAndScan() = 0;
  virtual void openClusterPlanner() = 0;
  virtual void pickAppForUninstaller() = 0;
  enum class ReportFormat { csv, json };
  virtual void exportCurrentReport(ReportFormat format) = 0;
  virtual void scanActiveTab() = 0;
  virtual void cancelActiveScan() = 0;
  // Files or folders the application was asked to open (the command line,
  // a later launch), as bytes: each goes alone the road of a drop on the
  // main window (a folder is scanned, a file's folder scanned, an
  // application inspected, on the shredder tab each queued); those that do
  // not exist are named in an error toast.
  virtual void openItems(const std::vector<std::string>& paths) = 0;
  // Work the operations start in between waits for the release.
  virtual void holdWork() = 0;
  virtual void releaseWork() = 0;

  // The tray panel's operations. The volumes are read off the GUI thread;
  // the memory sample is taken at once.
  virtual void refreshVolumes() = 0;
  virtual void refreshMemory() = 0;
  // Clears the App Trash Guard alert and asks the main window to confirm
  // the Trash request for its leftovers; dismissing only clears it.
  virtual void cleanTrashedAppAlert() = 0;
  virtual void dismissTrashedAppAlert() = 0;
  virtual void scanProtectionAndPrivacy() = 0;
  virtual void scanDevArtifacts() = 0;
  // Asks the main window to confirm emptying the Trash (unless it is being emptied).
  virtual void requestEmptyTrash() = 0;
};

// The tab indices the menu commands name.
namespace workspaceTab {
inline constexpr int smartCare = 0;
inline constexpr int systemJunk = 1;
inline constexpr int vadUdara = 2;
inline constexpr int protection = 6;
inline constexpr int count = 10;
}  // namespace workspaceTab

}  // namespace sorvik
