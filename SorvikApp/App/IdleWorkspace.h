#pragma once
// The stand-in workspace the shell runs against until the workspace view
// model is wired in: nothing scans, nothing is running, no volume is known.
// It keeps what it can honestly keep (the selected tab, the paths the
// application was asked to open) and says so when a command needs the
// workspace. The placeholder view shows its state. GUI thread only.

#include "SorvikApp/App/WorkspaceCommands.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorvik {

class IdleWorkspace : public QObject, public WorkspaceCommands {
  Q_OBJECT

 public:
  explicit IdleWorkspace(QObject* parent = nullptr);

  // The path of the row that has the focus, for the Space-bar preview.
  void setFocusedPathSource(std::function<std::optional<QString>()> source) { focusedPath_ = std::move(source); }

  int selectedTab() const { return selectedTab_; }
  const QStringList& openedPaths() const { return openedPaths_; }
  // The last command that needs the workspace, by its English id; empty
  // when none was asked for.
  const QString& unavailableCommand() const { return unavailableCommand_; }

  vorn::VornLanguage language() const override;
  bool isScanning() const override { return false; }
  bool isRunningSmartCare() const override { return false; }
  bool isAnalyzingDuplicatesInBackground() const override { return false; }
  bool canUndoLastCleanup() const override { return false; }
  bool isRestoringTrash() const override { return false; }
  TrayLabelInput trayLabelInput() const override { return {}; }
  bool isFullScreenOverlayShown() const override { return false; }

  void mainWindowDidAppear() override {}
  void showSettingsSheet() override { unavailable("showSettingsSheet"); }
  void undoLastCleanup() override { unavailable("undoLastCleanup"); }
  void selectTab(int tabIndex) override;
  void runSmartCareScan() override { unavailable("runSmartCareScan"); }
  void scanSystemJunk() override { unavailable("scanSystemJunk"); }
  void pickFolderAndScan() override { unavailable("pickFolderAndScan"); }
  void openClusterPlanner() override { unavailable("openClusterPlanner"); }
  void pickAppForUninstaller() override { unavailable("pickAppForUninstaller"); }
  void exportCurrentReport(ReportFormat) override { unavailable("exportCurrentReport"); }
  void scanActiveTab() override { unavailable("scanActiveTab"); }
  void cancelActiveScan() override { unavailable("cancelActiveScan"); }
  void toggleQuickLookForFocusedItem() override;
  void handleDroppedPaths(const std::vector<std::string>& paths) override;

 signals:
  void changed();

 private:
  void unavailable(const char* command);

  int selectedTab_ = 0;
  QStringList openedPaths_;
  QString unavailableCommand_;
  std::function<std::optional<QString>()> focusedPath_;
  vorn::VornNotificationCenter::Registration languageObserver_;
};

}  // namespace sorvik
