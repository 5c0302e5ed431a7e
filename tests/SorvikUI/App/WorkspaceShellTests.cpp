#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/ViewModelWorkspace.h"
#include "SorvikApp/App/WorkspaceWidgetSeams.h"
#include "SorvikApp/Support/QuickLookPreviewController.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskListPanel.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/ModuleSidebar.h"
#include "SorvikApp/Views/ScanOverlayView.h"
#include "SorvikApp/Views/ToastLayer.h"
#include "SorvikApp/Views/WorkspaceToolbar.h"
#include "VornKit/Design/VornGlassButton.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTreeWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

// The shell and the workspace window over a real view model with the test
// bed's fakes.
class WorkspaceShellTest : public ::testing::Test {
 protected:
  WorkspaceShellTest() {
    // The application's own preview window, as the application has it.
    WorkspaceServices services = bed.services();
    services.previewPanel = std::make_shared<PreviewWindowPanel>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
    workspace = std::make_unique<ViewModelWorkspace>(*viewModel, bed.memory);
  }
  ~WorkspaceShellTest() override {
    bed.engines->scans->openGate();
    bed.finishWork();
  }

  // Three turns of the event loop, and long enough for the views that
  // follow the scan at most once a frame.
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }

  // /r (10 MB): a (7 MB: x 4 MB, y 3 MB), b.txt (2 MB), c.txt (1 MB).
  static DiskScanResult scannedTree() {
    constexpr int64_t mb = 1'000'000;
    DiskNode x(std::nullopt, "x", "/r/a/x", false, 4 * mb, 4 * mb, 1);
    DiskNode y(std::nullopt, "y", "/r/a/y", false, 3 * mb, 3 * mb, 1);
    DiskNode a(std::nullopt, "a", "/r/a", true, 7 * mb, 7 * mb, 2, {y, x});
    DiskNode c(std::nullopt, "c.txt", "/r/c.txt", false, 1 * mb, 1 * mb, 1);
    DiskNode b(std::nullopt, "b.txt", "/r/b.txt", false, 2 * mb, 2 * mb, 1);
    DiskScanResult result{DiskNode(std::nullopt, "r", "/r", true, 10 * mb, 10 * mb, 4, {c, a, b}), {}, {}, 0, 1.25};
    return result;
  }

  static QStringList rows(const DiskListPanel& view) {
    QStringList texts;
    for (int row = 0; row < view.itemList()->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = view.itemList()->topLevelItem(row);
      texts.append(item->text(0) + " " + item->text(1) + " " + item->text(2));
    }
    return texts;
  }

  // Made before the bed, which would otherwise make a plain QCoreApplication
  // when this is the process's first test, and no window could be shown.
  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<ViewModelWorkspace> workspace;
};

TEST_F(WorkspaceShellTest, TheAdapterReadsTheViewModelAndForwardsCommands) {
  struct TabCase {
    int index;
    CleanModuleTab expected;
  };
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
  const int samples = bed.memory->samples();
  workspace->mainWindowDidAppear();
  bed.finishWork();
  EXPECT_EQ(bed.memory->samples(), samples + 1);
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

TEST_F(WorkspaceShellTest, TheDiskMapPanelShowsTheLastScanAndDrillsIntoFolders) {
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  MainWorkspaceView window(*viewModel);
  auto* panel = qobject_cast<DiskListPanel*>(window.panel());
  ASSERT_NE(panel, nullptr);
  DiskListPanel& view = *panel;
  EXPECT_EQ(view.totalsText(), "No folder chosen yet: choose one, or drop it on this window.");
  EXPECT_EQ(view.itemList()->topLevelItemCount(), 0);

  viewModel->selectedFolderURL.set("/r");
  viewModel->diskScanResult.set(scannedTree());
  settle();
  // The folder in use is the toolbar's subtitle.
  EXPECT_EQ(window.toolbar().subtitleText(), "/r");
  EXPECT_TRUE(view.totalsText().startsWith("Last scan: /r — 10.0 MB in 4 files")) << view.totalsText().toStdString();
  // Largest first, whatever order the tree keeps.
  EXPECT_EQ(rows(view), (QStringList{"a 7.0 MB 2", "b.txt 2.0 MB 1", "c.txt 1.0 MB 1"}));
  EXPECT_FALSE(view.upButton()->isEnabled());

  // Selecting a row makes it the selected node (what Space previews).
  view.itemList()->setCurrentItem(view.itemList()->topLevelItem(1));
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/b.txt");

  // A file row does not drill; a folder row does, and Up comes back.
  Q_EMIT view.itemList()->itemActivated(view.itemList()->topLevelItem(1), 0);
  settle();
  EXPECT_EQ(rows(view).size(), 3);
  Q_EMIT view.itemList()->itemActivated(view.itemList()->topLevelItem(0), 0);
  settle();
  EXPECT_EQ(rows(view), (QStringList{"x 4.0 MB 1", "y 3.0 MB 1"}));
  EXPECT_TRUE(view.upButton()->isEnabled());
  QTest::mouseClick(view.upButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(rows(view).size(), 3);

  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_TRUE(view.totalsText().startsWith("Son tarama: /r")) << view.totalsText().toStdString();
  EXPECT_EQ(view.scanButton()->label(), "Tara");
  EXPECT_EQ(view.titleText(), "Disk Haritası");
  viewModel->language.set(vorn::VornLanguage::en);
}

TEST_F(WorkspaceShellTest, ARunningScanShowsItsProgressAndCancelStopsIt) {
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  viewModel->selectedFolderURL.set("/d");
  MainWorkspaceView window(*viewModel);
  window.resize(1320, 840);
  QAbstractButton* rescan = window.toolbar().control(ToolbarControl::rescan);
  auto* panel = qobject_cast<DiskListPanel*>(window.panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(rescan->isEnabled());
  EXPECT_TRUE(panel->scanButton()->isEnabled());
  EXPECT_FALSE(window.overlay().isVisibleTo(&window));

  bed.engines->scans->closeGate();
  viewModel->scanDuplicates("/d");
  bed.engines->scans->waitForCalls(1);
  sorvik::testing::WorkspaceTestBed::deliverUntil([&] { return viewModel->progressMonitor.scanProgress.get().has_value(); });
  settle();
  EXPECT_FALSE(rescan->isEnabled());
  EXPECT_FALSE(panel->scanButton()->isEnabled());
  EXPECT_FALSE(panel->chooseButton()->isEnabled());
  // The scan runs at full screen: the overlay shows its progress.
  ASSERT_TRUE(window.overlay().isVisibleTo(&window));
  EXPECT_GT(window.overlay().ring()->fraction(), 0);
  EXPECT_FALSE(window.overlay().stageText().isEmpty());

  QTest::mouseClick(window.overlay().cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(window.toastLayer().text(), "Scan cancelled.");
  EXPECT_TRUE(rescan->isEnabled());
  EXPECT_TRUE(panel->scanButton()->isEnabled());
  EXPECT_FALSE(window.overlay().isVisibleTo(&window));
}

// Opening a folder with the application goes to the workspace as a drop; the
// menus follow the workspace's language at the next turn of the event loop.
TEST_F(WorkspaceShellTest, TheShellRunsOnTheViewModel) {
  auto* view = new MainWorkspaceView(*viewModel);
  ApplicationShell shell(*workspace, workspace.get(), view);
  QObject::connect(workspace.get(), &ViewModelWorkspace::changed, &shell, &ApplicationShell::scheduleRefresh);
  const std::string folder = bed.folder.makeFolder("Photos").string();
  shell.openPaths({folder});
  settle();
  EXPECT_TRUE(shell.mainWindow().isVisible());
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folder);
  EXPECT_EQ(view->toolbar().subtitleText().toStdString(), folder);

  QAction* scanFolder = shell.mainWindow().menus().action("file.scanFolder");
  EXPECT_EQ(scanFolder->text(), "Scan Folder...");
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(scanFolder->text(), "Klasör Tara...");
  EXPECT_EQ(shell.mainWindow().menus().menu("navigate")->title(), "&Gezin");
  viewModel->language.set(vorn::VornLanguage::en);
  vorn::VornLanguage::setFollowSystem();
}

// Each path given on the command line goes alone the road of a drop: a
// folder is scanned, a file's folder scanned, and the last one given is the
// one shown. A name that is not UTF-8 keeps its bytes all the way (scanned,
// then previewed); a path that is not there is named in the window.
TEST_F(WorkspaceShellTest, EachPathOfTheCommandLineGoesItsOwnRoad) {
  auto* view = new MainWorkspaceView(*viewModel);
  ApplicationShell shell(*workspace, workspace.get(), view);
  const std::string photos = bed.folder.makeFolder("Photos").native();
  const std::string reports = bed.folder.makeFolder("Reports").native();
  bed.folder.writeFile("Reports/report.pdf", "x");
  const std::string odd = bed.folder.makeFolder("\xff\xfe").native();
  const std::string oddFile = bed.folder.writeFile("\xff\xfe/\xff.txt", "bytes\n").native();
  const CommandLine line =
      CommandLine::parse({photos, "Reports/report.pdf", "Gone", "\xff\xfe"}, bed.folder.path().native());

  shell.openPaths(line.paths);
  // Said at once (a scan that ends later may put its own toast in its place).
  EXPECT_EQ(sorvik::testing::toastShown(*viewModel),
            sorvik::testing::ShownToast("Nothing to open at " + bed.folder.path().native() +
                                            "/Gone: no such file or folder.",
                                        true));
  bed.finishWork();
  settle();

  const std::vector<std::string>& remembered = viewModel->bookmarkedFolders.get();
  for (const std::string& folder : {photos, reports, odd}) {
    EXPECT_NE(std::find(remembered.begin(), remembered.end(), folder), remembered.end()) << folder;
  }
  EXPECT_EQ(viewModel->selectedFolderURL.get(), odd);
  ASSERT_TRUE(viewModel->diskScanResult.get().has_value());
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), odd);
  EXPECT_EQ(view->toolbar().subtitleText(), QString::fromStdString(bed.folder.path().native()) + "/\ufffd\ufffd");

  viewModel->selectedDiskNodeID.set(oddFile);
  workspace->toggleQuickLookForFocusedItem();
  EXPECT_EQ(QuickLookPreviewController::shared().previewPaths(), std::vector<std::string>{oddFile});
  EXPECT_TRUE(QuickLookPreviewController::shared().isPanelVisible());
  workspace->toggleQuickLookForFocusedItem();
  EXPECT_FALSE(QuickLookPreviewController::shared().isPanelVisible());

  // A missing path alone: the window says so, in the interface language.
  shell.openPaths({bed.folder.path().native() + "/Gone"});
  settle();
  EXPECT_EQ(view->toastLayer().text().toStdString(),
            "Nothing to open at " + bed.folder.path().native() + "/Gone: no such file or folder.");
  viewModel->language.set(vorn::VornLanguage::tr);
  shell.openPaths({bed.folder.path().native() + "/Gone"});
  settle();
  EXPECT_EQ(view->toastLayer().text().toStdString(),
            bed.folder.path().native() + "/Gone açılamadı: böyle bir dosya ya da klasör yok.");
  viewModel->language.set(vorn::VornLanguage::en);
  vorn::VornLanguage::setFollowSystem();
}

// An application given on the command line is inspected, not scanned as a
// folder; on the shredder tab every path given is queued.
TEST_F(WorkspaceShellTest, ApplicationsAndTheShredderTabOnTheCommandLine) {
  ApplicationShell shell(*workspace, workspace.get(), new MainWorkspaceView(*viewModel));
  const std::string appImage = bed.folder.writeFile("Applications/Tool-1.0-x86_64.AppImage", "x").native();
  shell.openPaths({appImage});
  bed.finishWork();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::uninstaller);
  EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::bundleInspector);
  EXPECT_EQ(viewModel->selectedFolderURL.get(), std::nullopt);

  const std::string first = bed.folder.writeFile("a.txt", "a").native();
  const std::string second = bed.folder.writeFile("b.txt", "b").native();
  viewModel->selectedTab.set(CleanModuleTab::shredder);
  shell.openPaths({first, second});
  bed.finishWork();
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{first, second}));
}

TEST_F(WorkspaceShellTest, TheNamelessRootVolumeIsNamedInTheInterfaceLanguage) {
  ModuleSidebar view(*viewModel);
  bed.volumes->setVolumes({VolumeTelemetry("File System", "/", 100'000'000'000, 40'000'000'000, 0, true, true)});
  viewModel->refreshVolumes();
  bed.finishWork();
  settle();
  EXPECT_EQ(view.volumeName(), "File System");
  EXPECT_EQ(view.volumeCaption(), "Free of 100.00 GB");
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(view.volumeName(), "Dosya Sistemi");
  EXPECT_EQ(view.volumeCaption(), "Boş / 100.00 GB");
  viewModel->language.set(vorn::VornLanguage::en);
  vorn::VornLanguage::setFollowSystem();
}

// What the window shows after a published change is what the view draws
// now, without any other event: a drill rebuilds the rows while the list's
// current row and its header wait to be repainted, and the list lays out its
// new rows only when painted. Read from the window's backing store (what
// the screen gets), not from a fresh rendering.
TEST_F(WorkspaceShellTest, APublishedChangeIsRepaintedWholeWithoutAnyOtherEvent) {
  DiskListPanel view(*viewModel);
  view.resize(700, 500);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  viewModel->selectedFolderURL.set("/r");
  viewModel->diskScanResult.set(scannedTree());
  settle();
  view.itemList()->setCurrentItem(view.itemList()->topLevelItem(2));
  settle();
  const auto onScreen = [&view] {
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const auto drawnNow = [&view] { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QRect list(view.itemList()->viewport()->mapTo(&view, QPoint(0, 0)), view.itemList()->viewport()->size());

  viewModel->drillInto(*viewModel->activeDiskNode()->node("/r/a"));
  settle();
  ASSERT_EQ(rows(view), (QStringList{"x 4.0 MB 1", "y 3.0 MB 1"}));
  const QImage shown = onScreen();
  const QImage drawn = drawnNow();
  ASSERT_EQ(shown.size(), drawn.size());
  EXPECT_TRUE(shown.copy(list) == drawn.copy(list)) << "the list shows rows the view no longer has";
}

}  // namespace
}  // namespace sorvik
