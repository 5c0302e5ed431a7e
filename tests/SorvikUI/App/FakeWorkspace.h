/*
 * Answers the shell's questions from plain public fields and turns each command into one line of
 * text, so a test can drive the shell without any real scan, dialog or file work. Commands leave
 * the fields as they are, except for the language choice. Changing a field notifies nobody: the
 * test calls the shell's scheduleRefresh and runs the event loop before it looks at menus or
 * titles.
 */
#pragma once
// A workspace for the shell's tests: states set by the test, operations
// written to a journal ("selectTab 3", "undoLastCleanup").

#include "SorvikApp/App/WorkspaceCommands.h"

#include <QObject>

#include <string>
#include <vector>

namespace sorvik::testing {

class FakeWorkspace : public QObject, public WorkspaceCommands {
 public:
  vorn::VornLanguage language() const override { return lang; }
  bool isScanning() const override { return scanning; }
  bool isRunningSmartCare() const override { return smartCare; }
  bool isAnalyzingDuplicatesInBackground() const override { return duplicates; }
  bool canUndoLastCleanup() const override { return canUndo; }
  bool isRestoringTrash() const override { return restoring; }
  TrayLabelInput trayLabelInput() const override { return tray; }
  // Works on a copy and overwrites its language with lang, so the monitor and language() always
  // agree; a language set in the monitor field itself is ignored.
  MenuBarMonitorInput monitorInput() const override {
    MenuBarMonitorInput input = monitor;
    input.language = lang;
    return input;
  }
  vorn::VornAppVersion appVersion() const override { return {"1.0.0", "100"}; }
  void refreshVolumes() override { note("refreshVolumes"); }
  void refreshMemory() override { note("refreshMemory"); }
  void cleanTrashedAppAlert() override { note("cleanTrashedAppAlert"); }
  void dismissTrashedAppAlert() override { note("dismissTrashedAppAlert"); }
  void scanProtectionAndPrivacy() override { note("scanProtectionAndPrivacy"); }
  void scanDevArtifacts() override { note("scanDevArtifacts"); }
  void requestEmptyTrash() override { note("requestEmptyTrash"); }
  bool isFullScreenOverlayShown() const override { return overlay; }

  void mainWindowDidAppear() override { note("mainWindowDidAppear"); }
  void showSettingsSheet() override { note("showSettingsSheet"); }
  void showAISettings() override { note("showAISettings"); }
  void showFeedbackComposer() override { note("showFeedbackComposer"); }
  void undoLastCleanup() override { note("undoLastCleanup"); }
  void selectTab(int tabIndex) override { note("selectTab " + std::to_string(tabIndex)); }
  // Sets lang as well as the journal, so the next refresh reads the new language; assigning lang
  // directly has the same effect without a journal line.
  void chooseLanguage(vorn::VornLanguage language) override {
    lang = language;
    note("chooseLanguage " + std::string(language.rawValue()));
  }
  void runSmartCareScan() override { note("runSmartCareScan"); }
  void scanSystemJunk() override { note("scanSystemJunk"); }
  void pickFolderAndScan() override { note("pickFolderAndScan"); }
  void openClusterPlanner() override { note("openClusterPlanner"); }
  void pickAppForUninstaller() override { note("pickAppForUninstaller"); }
  // Any format other than csv is recorded as json.
  void exportCurrentReport(ReportFormat format) override {
    note(format == ReportFormat::csv ? "exportCurrentReport csv" : "exportCurrentReport json");
  }
  void scanActiveTab() override { note("scanActiveTab"); }
  void cancelActiveScan() override { note("cancelActiveScan"); }
  void toggleQuickLookForFocusedItem() override { note("toggleQuickLookForFocusedItem"); }
  void toggleQuickLook(const std::string& path) override { note("toggleQuickLook " + path); }
  // Joins the paths unquoted and byte for byte: "/home/a/Photos" and "/tmp/x y" give "openItems
  // /home/a/Photos /tmp/x y". An empty list still records "openItems".
  void openItems(const std::vector<std::string>& paths) override {
    std::string line = "openItems";
    for (const auto& path : paths) {
      line += " " + path;
    }
    note(line);
  }

  // Nothing is really held back; the tests check only where these two lines fall around openItems
  // and mainWindowDidAppear.
  void holdWork() override { note("holdWork"); }
  void releaseWork() override { note("releaseWork"); }

  void note(std::string line) { journal.push_back(std::move(line)); }

  vorn::VornLanguage lang = vorn::VornLanguage::en;
  bool scanning = false;
  bool smartCare = false;
  bool duplicates = false;
  bool canUndo = false;
  bool restoring = false;
  bool overlay = false;
  TrayLabelInput tray;
  MenuBarMonitorInput monitor;
  // Kept in call order with repeats; tests compare it whole, so an extra line fails them, and
  // clear it between steps.
  std::vector<std::string> journal;
};

}  // namespace sorvik::testing
