/*
 * Exercises the status view, the workspace adapter and the application shell against one real view
 * model whose engines, volumes and memory sampler come from a test bed. Tests drive it from both
 * ends: they set view model properties and read the widgets' texts, or click widgets and read the
 * view model back. Changes reach the widgets through the Qt event loop, so a test pumps events
 * between a change and the checks on what is displayed. Work on other threads is handled
 * separately, by draining the test bed or holding a scan at its gate.
 */
#include "SorvikApp/App/WorkspaceStatusView.h"

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/ViewModelWorkspace.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

// The shell and the plain workspace view over a real view model with the
// test bed's fakes.
class WorkspaceShellTest : public ::testing::Test {
 protected:
  // The QApplication has to exist before any widget is built. Work queued while the view model is
  // constructed is drained before the adapter is attached, so tests start from a quiet state.
  WorkspaceShellTest() {
    sorvik::testing::qtApplication();
    viewModel = bed.makeViewModel();
    bed.finishWork();
    workspace = std::make_unique<ViewModelWorkspace>(*viewModel, bed.memory);
  }
  // The gate is opened first because the cancel test leaves it closed, and a scan still held there
  // could keep finishWork from completing.
  ~WorkspaceShellTest() override {
    bed.engines->scans->openGate();
    bed.finishWork();
  }

  // Handling one event can queue another, so a single pass may leave a follow-up refresh undone.
  // This does not wait for worker threads; use finishWork or deliverUntil for those.
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
  }

  // /r (10 MB): a (7 MB: x 4 MB, y 3 MB), b.txt (2 MB), c.txt (1 MB).
  static DiskScanResult scannedTree() {
    // Decimal megabytes, so 10 * mb reads as "10.0 MB". Folder sizes and file counts are given by
    // hand and must add up: 4 + 3 = 7 for a, 7 + 2 + 1 = 10 for r, and 2 + 1 + 1 = 4 files.
    constexpr int64_t mb = 1'000'000;
    DiskNode x(std::nullopt, "x", "/r/a/x", false, 4 * mb, 4 * mb, 1);
    DiskNode y(std::nullopt, "y", "/r/a/y", false, 3 * mb, 3 * mb, 1);
    DiskNode a(std::nullopt, "a", "/r/a", true, 7 * mb, 7 * mb, 2, {y, x});
    DiskNode c(std::nullopt, "c.txt", "/r/c.txt", false, 1 * mb, 1 * mb, 1);
    DiskNode b(std::nullopt, "b.txt", "/r/b.txt", false, 2 * mb, 2 * mb, 1);
    DiskScanResult result{DiskNode(std::nullopt, "r", "/r", true, 10 * mb, 10 * mb, 4, {c, a, b}), {}, {}, 0, 1.25};
    return result;
  }

  static QStringList rows(const WorkspaceStatusView& view) {
    QStringList texts;
    for (int row = 0; row < view.itemList()->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = view.itemList()->topLevelItem(row);
      texts.append(item->text(0) + " " + item->text(1) + " " + item->text(2));
    }
    return texts;
  }

  // Members are destroyed in reverse order, so the adapter goes before the view model it refers
  // to, and the test bed with its fakes goes last.
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<ViewModelWorkspace> workspace;
};

TEST_F(WorkspaceShellTest, TheAdapterReadsTheViewModelAndForwardsCommands) {
  struct TabCase {
    int index;
    CleanModuleTab expected;
  };
  // The order of the cases matters: -1 and 10 are out of range and must leave the tab chosen by
  // the case before them, hence shredder twice. The closing 0 shows that the lowest index is still
  // accepted.
  for (const TabCase& c : {TabCase{3, CleanModuleTab::diskMap}, TabCase{9, CleanModuleTab::shredder},
                           TabCase{-1, CleanModuleTab::shredder}, TabCase{10, CleanModuleTab::shredder},
                           TabCase{0, CleanModuleTab::smartCare}}) {
    SCOPED_TRACE(c.index);
    workspace->selectTab(c.index);
    EXPECT_EQ(viewModel->selectedTab.get(), c.expected);
  }

  QSignalSpy changed(workspace.get(), &ViewModelWorkspace::changed);
  workspace->showSettingsSheet();
  EXPECT_TRUE(viewModel->showSettingsSheet.get());
  EXPECT_GE(changed.count(), 1);

  // Each appearance of the window refreshes the volumes and takes a memory sample.
  bed.volumes->setVolumes({VolumeTelemetry("Home", "/", 100'000'000'000, 4'000'000'000, 0, true, true)});
  // Counted from a baseline, since samples may have been taken before this point.
  const int samples = bed.memory->samples();
  workspace->mainWindowDidAppear();
  bed.finishWork();
  EXPECT_EQ(bed.memory->samples(), samples + 1);
  // Checks that the view model holds the newest sample, not merely that one was taken.
  EXPECT_EQ(bed.memory->sampleNumber(viewModel->memoryTelemetry.get()), samples + 1);
  const TrayLabelInput tray = workspace->trayLabelInput();
  EXPECT_EQ(tray.primaryVolumeAvailableBytes, 4'000'000'000);
  EXPECT_TRUE(tray.isPrimaryDiskBelowThreshold);  // 96 % used
  EXPECT_FALSE(tray.trashedAppName.has_value());

  EXPECT_FALSE(workspace->isScanning());
  EXPECT_FALSE(workspace->canUndoLastCleanup());
  EXPECT_FALSE(workspace->isFullScreenOverlayShown());
  EXPECT_EQ(workspace->language(), viewModel->language.get());
}

TEST_F(WorkspaceShellTest, TheViewShowsTheLastScanAndDrillsIntoFolders) {
  WorkspaceStatusView view(*viewModel);
  EXPECT_EQ(view.totalsText(), "No scan yet.");
  EXPECT_EQ(view.itemList()->topLevelItemCount(), 0);

  viewModel->selectedFolderURL.set("/r");
  viewModel->diskScanResult.set(scannedTree());
  settle();
  EXPECT_EQ(view.folderText(), "Folder: /r");
  EXPECT_TRUE(view.totalsText().startsWith("Last scan: /r — 10.0 MB in 4 files")) << view.totalsText().toStdString();
  // Largest first, whatever order the tree keeps.
  EXPECT_EQ(rows(view), (QStringList{"a 7.0 MB 2", "b.txt 2.0 MB 1", "c.txt 1.0 MB 1"}));
  EXPECT_FALSE(view.upButton()->isEnabled());

  // Selecting a row makes it the selected node (what Space previews).
  view.itemList()->setCurrentItem(view.itemList()->topLevelItem(1));
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/b.txt");

  // A file row does not drill; a folder row does, and Up comes back.
  emit view.itemList()->itemActivated(view.itemList()->topLevelItem(1), 0);
  settle();
  EXPECT_EQ(rows(view).size(), 3);
  emit view.itemList()->itemActivated(view.itemList()->topLevelItem(0), 0);
  settle();
  EXPECT_EQ(rows(view), (QStringList{"x 4.0 MB 1", "y 3.0 MB 1"}));
  EXPECT_TRUE(view.upButton()->isEnabled());
  QTest::mouseClick(view.upButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(rows(view).size(), 3);

  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_TRUE(view.totalsText().startsWith("Son tarama: /r")) << view.totalsText().toStdString();
  EXPECT_EQ(view.scanButton()->text(), "Tara");
}

TEST_F(WorkspaceShellTest, ARunningScanShowsItsProgressAndCancelStopsIt) {
  WorkspaceStatusView view(*viewModel);
  EXPECT_TRUE(view.scanButton()->isEnabled());
  EXPECT_FALSE(view.cancelButton()->isEnabled());
  // The view is never shown, so isVisible would be false whatever its state; isVisibleTo asks
  // whether the bar would appear along with its parent.
  EXPECT_FALSE(view.progressBar()->isVisibleTo(&view));

  // Closing the gate before the scan starts keeps it running for as long as the checks need.
  // waitForCalls then confirms that the engine was reached, and deliverUntil pumps events until
  // progress arrives in the view model.
  bed.engines->scans->closeGate();
  viewModel->scanDuplicates("/d");
  bed.engines->scans->waitForCalls(1);
  sorvik::testing::WorkspaceTestBed::deliverUntil([&] { return viewModel->progressMonitor.scanProgress.get().has_value(); });
  settle();
  EXPECT_FALSE(view.scanButton()->isEnabled());
  EXPECT_FALSE(view.chooseButton()->isEnabled());
  EXPECT_TRUE(view.cancelButton()->isEnabled());
  EXPECT_TRUE(view.progressBar()->isVisibleTo(&view));
  EXPECT_GT(view.progressBar()->value(), 0);
  EXPECT_FALSE(view.stageText().isEmpty());

  // The gate is still closed here, so the scan must count as stopped without the engine having
  // been let through.
  QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(view.toastText(), "Scan cancelled.");
  EXPECT_TRUE(view.scanButton()->isEnabled());
  EXPECT_FALSE(view.cancelButton()->isEnabled());
  EXPECT_TRUE(view.stageText().isEmpty());
}

// Opening a folder with the application goes to the workspace as a drop; the
// menus follow the workspace's language at the next turn of the event loop.
TEST_F(WorkspaceShellTest, TheShellRunsOnTheViewModel) {
  auto* view = new WorkspaceStatusView(*viewModel);
  ApplicationShell shell(*workspace, workspace.get(), view);
  // This connection carries view model changes to the shell; the language check below relies on it
  // to have the menus refreshed.
  QObject::connect(workspace.get(), &ViewModelWorkspace::changed, &shell, &ApplicationShell::scheduleRefresh);
  const std::string folder = bed.folder.makeFolder("Photos").string();
  shell.openPaths({QString::fromStdString(folder)});
  settle();
  EXPECT_TRUE(shell.mainWindow().isVisible());
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folder);
  EXPECT_EQ(view->folderText().toStdString(), "Folder: " + folder);

  // The pointer is kept across the language change, so the test also requires the existing action
  // to be retitled rather than replaced.
  QAction* scanFolder = shell.mainWindow().menus().action("file.scanFolder");
  EXPECT_EQ(scanFolder->text(), "Scan Folder...");
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(scanFolder->text(), "Klasör Tara...");
  // The ampersand is Qt's mnemonic marker and is part of the title string.
  EXPECT_EQ(shell.mainWindow().menus().menu(MenuPlace::navigate)->title(), "&Gezin");
  viewModel->language.set(vorn::VornLanguage::en);
  // A static call, not tied to this fixture's view model, so the language choice is reset
  // separately from the property above.
  vorn::VornLanguage::setFollowSystem();
}

}  // namespace
}  // namespace sorvik
