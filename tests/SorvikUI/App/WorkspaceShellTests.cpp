#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/ViewModelWorkspace.h"
#include "SorvikApp/App/WorkspaceWidgetSeams.h"
#include "SorvikApp/Support/QuickLookPreviewController.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModulePanels.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/ScanOverlayView.h"
#include "SorvikApp/Views/Frame/ToastLayer.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornTitlebarMetricsObserver.h"
#include "VornKit/Utilities/ForegroundGate.h"
#include "VornKit/Utilities/TimelineMarks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <QAction>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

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

  // The list's rows as a reader hears them: name, size and share.
  static QStringList rows(const SunburstDiskMapView& view) {
    QStringList texts;
    const QAbstractItemModel& model = *view.breakdownList()->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      texts.append(model.index(row, 0).data(Qt::AccessibleTextRole).toString());
    }
    return texts;
  }

  static QStringList crumbs(const SunburstDiskMapView& view) {
    QStringList names;
    for (const QAbstractButton* crumb : view.breadcrumbButtons()) {
      names.append(crumb->text());
    }
    return names;
  }

  // A point inside the row, clear of its action buttons.
  static QPoint rowPoint(const SunburstDiskMapView& view, int row) {
    const DiskBreakdownListView& list = *view.breakdownList();
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    return {rect.left() + 60, rect.top() + 20};
  }

  // The middle of the first sector of the node at `path`.
  static QPoint sectorOf(const SunburstInteractiveCanvas& canvas, const std::string& path) {
    for (const SunburstSegment& segment : canvas.segments()) {
      if (segment.id == path) {
        const SunburstGeometry geometry = canvas.drawingGeometry();
        const double angle = (segment.startRad + segment.endRad) / 2;
        const double radius = geometry.radius * (segment.innerRatio + segment.outerRatio) / 2;
        return {static_cast<int>(std::lround(geometry.centerX + radius * std::sin(angle))),
                static_cast<int>(std::lround(geometry.centerY - radius * std::cos(angle)))};
      }
    }
    ADD_FAILURE() << "no sector for " << path;
    return {};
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

// A damaged settings file that start-up set aside is told when the window
// appears: a slow start must not let its toast go by before there is a
// window to show it in.
TEST(WorkspaceShellStartupTest, TheWindowsAppearanceTellsOfADamagedSettingsFile) {
  testing::qtApplication();
  WorkspaceTestBed bed;
  std::filesystem::create_directories(bed.settingsFile().parent_path());
  std::ofstream(bed.settingsFile()) << "{ not settings";
  const auto viewModel = bed.makeViewModel();
  bed.finishWork();
  ViewModelWorkspace workspace(*viewModel, bed.memory);
  EXPECT_FALSE(viewModel->toast.get());
  workspace.mainWindowDidAppear();
  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_TRUE(viewModel->toast.get()->isError);
  EXPECT_NE(testing::toastShown(*viewModel)->first.find("settings.json.damaged-"), std::string::npos)
      << testing::toastShown(*viewModel)->first;
  bed.finishWork();
}

// The Disk Map tab hosts the map panel: the last scan as a map beside its
// list, drilled into from either and back out by Up or the breadcrumbs.
TEST_F(WorkspaceShellTest, TheDiskMapPanelShowsTheLastScanAndDrillsIntoFolders) {
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  MainWorkspaceView window(*viewModel);
  window.resize(1320, 840);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* panel = qobject_cast<SunburstDiskMapView*>(window.panel());
  ASSERT_NE(panel, nullptr);
  SunburstDiskMapView& view = *panel;
  // Before any scan: the way to start one, no map.
  EXPECT_TRUE(view.emptyState()->isVisible());
  EXPECT_FALSE(view.mapContent()->isVisible());
  EXPECT_EQ(view.chooseFolderButton()->label(), "Choose Folder to Scan");

  viewModel->selectedFolderURL.set("/r");
  viewModel->diskScanResult.set(scannedTree());
  settle();
  // The folder in use is the toolbar's subtitle.
  EXPECT_EQ(window.toolbar().subtitleText(), "/r");
  ASSERT_TRUE(view.mapContent()->isVisible());
  EXPECT_TRUE(view.sunburst()->isVisible());
  EXPECT_EQ(view.sizeLabel()->text(), "10.0 MB");
  EXPECT_EQ(view.fileCountLabel()->text(), "4 files");
  EXPECT_EQ(crumbs(view), QStringList{"r"});
  // The tree's own order (the scanner keeps children largest first).
  EXPECT_EQ(rows(view), (QStringList{"c.txt, 1.0 MB, 10.0%", "a, 7.0 MB, 70.0%", "b.txt, 2.0 MB, 20.0%"}));
  EXPECT_FALSE(view.upButton()->isEnabled());

  // A file row is selected (what Space previews) and does not drill.
  DiskBreakdownListView& list = *view.breakdownList();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(view, 2));
  settle();
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/b.txt");
  EXPECT_EQ(rows(view).size(), 3);
  EXPECT_EQ(crumbs(view), QStringList{"r"});

  // A folder row drills in; the breadcrumbs and the map follow.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));
  settle();
  EXPECT_EQ(rows(view), (QStringList{"y, 3.0 MB, 42.9%", "x, 4.0 MB, 57.1%"}));
  EXPECT_EQ(crumbs(view), (QStringList{"r", "a"}));
  EXPECT_EQ(view.sizeLabel()->text(), "7.0 MB");
  EXPECT_EQ(view.sunburst()->segments().front().id, "/r/a/y");
  EXPECT_TRUE(view.upButton()->isEnabled());
  QTest::mouseClick(view.upButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(rows(view).size(), 3);
  EXPECT_EQ(crumbs(view), QStringList{"r"});

  // The map's sector drills in too, and the first breadcrumb comes back.
  QTest::mouseClick(view.sunburst(), Qt::LeftButton, {}, sectorOf(*view.sunburst(), "/r/a"));
  settle();
  EXPECT_EQ(crumbs(view), (QStringList{"r", "a"}));
  EXPECT_EQ(rows(view).size(), 2);
  QTest::mouseClick(view.breadcrumbButtons().front(), Qt::LeftButton);
  settle();
  EXPECT_EQ(crumbs(view), QStringList{"r"});
  EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r");

  // The treemap shows the same folder, the list and the breadcrumbs stay.
  QTest::mouseClick(view.treemapButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(view.sunburst()->isVisible());
  ASSERT_NE(view.treemap(), nullptr);
  EXPECT_TRUE(view.treemap()->isVisible());
  EXPECT_EQ(rows(view).size(), 3);

  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(view.fileCountLabel()->text(), "4 dosya");
  EXPECT_EQ(view.upButton()->label(), "Yukarı");
  EXPECT_EQ(view.listTitle()->text(), "En Büyük Öğeler");
  viewModel->language.set(vorn::VornLanguage::en);
  viewModel->diskMapStyle.set(DiskMapVisualStyle::sunburst);
}

// A scan runs at full screen over the Disk Map tab; cancelling it leaves
// the map of the last scan as it was.
TEST_F(WorkspaceShellTest, ARunningScanShowsItsProgressAndCancelStopsIt) {
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  viewModel->selectedFolderURL.set("/d");
  MainWorkspaceView window(*viewModel);
  window.resize(1320, 840);
  QAbstractButton* rescan = window.toolbar().control(ToolbarControl::rescan);
  auto* panel = qobject_cast<SunburstDiskMapView*>(window.panel());
  ASSERT_NE(panel, nullptr);
  viewModel->diskScanResult.set(scannedTree());
  settle();
  EXPECT_TRUE(rescan->isEnabled());
  EXPECT_TRUE(panel->mapContent()->isVisibleTo(&window));
  EXPECT_FALSE(window.overlay().isVisibleTo(&window));

  bed.engines->scans->closeGate();
  viewModel->scanDuplicates("/d");
  bed.engines->scans->waitForCalls(1);
  sorvik::testing::WorkspaceTestBed::deliverUntil([&] { return viewModel->progressMonitor.scanProgress.get().has_value(); });
  settle();
  EXPECT_FALSE(rescan->isEnabled());
  // The scan runs at full screen: the overlay shows its progress.
  ASSERT_TRUE(window.overlay().isVisibleTo(&window));
  EXPECT_GT(window.overlay().ring()->fraction(), 0);
  EXPECT_FALSE(window.overlay().stageText().isEmpty());

  QTest::mouseClick(window.overlay().cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(window.toastLayer().text(), "Scan cancelled.");
  EXPECT_TRUE(rescan->isEnabled());
  EXPECT_FALSE(window.overlay().isVisibleTo(&window));
  EXPECT_TRUE(panel->mapContent()->isVisibleTo(&window));
  EXPECT_EQ(panel->sizeLabel()->text(), "10.0 MB");
  EXPECT_EQ(rows(*panel).size(), 3);
}

// Opening a folder with the application goes to the workspace as a drop; the
// menus follow the workspace's language at the next turn of the event loop.
// The window first shows with the folder already read: its row in the
// sidebar is shown with the window, not on its own a turn later.
TEST_F(WorkspaceShellTest, TheShellRunsOnTheViewModel) {
  auto* view = new MainWorkspaceView(*viewModel);
  ApplicationShell shell(*workspace, workspace.get(), view);
  QObject::connect(workspace.get(), &ViewModelWorkspace::changed, &shell, &ApplicationShell::scheduleRefresh);
  const std::string folder = bed.folder.makeFolder("Photos").string();
  shell.openPaths({folder});
  EXPECT_EQ(view->sidebar().folderNames(), QStringList{"Photos"});
  ASSERT_NE(view->sidebar().folderOpenButton(0), nullptr);
  EXPECT_TRUE(view->sidebar().folderOpenButton(0)->isVisible());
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

// Every scroll area of every module holds its content as glass: a content
// left filling its background (as QScrollArea::setWidget leaves it) counts
// as opaque, and wheel scrolling then piles its translucent cards up over
// their old pixels (the Smart Care panel's storage and history cards did).
TEST_F(WorkspaceShellTest, NoScrollAreaOfAModuleHoldsItsContentAsOpaque) {
  const ModulePanelRegistry panels;
  int areas = 0;
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    const std::unique_ptr<QWidget> panel(panels.makePanel(tab, *viewModel));
    for (const QScrollArea* area : panel->findChildren<QScrollArea*>()) {
      if (area->widget() == nullptr) {
        continue;
      }
      ++areas;
      EXPECT_FALSE(area->widget()->autoFillBackground())
          << area->widget()->metaObject()->className() << " in " << panel->metaObject()->className();
    }
  }
  EXPECT_GE(areas, 5);
}

// A widget that notes whether the foreground gate was closed while it was
// painted.
class GateProbe : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<bool> closedWhilePainted;

 protected:
  void paintEvent(QPaintEvent*) override { closedWhilePainted.push_back(vorn::foregroundGate::isClosed()); }
};

TEST_F(WorkspaceShellTest, TheWindowsFramesCloseTheForegroundGate) {
  auto* view = new MainWorkspaceView(*viewModel);
  auto* probe = new GateProbe(view);
  probe->setGeometry(0, 0, 40, 40);
  ApplicationShell shell(*workspace, workspace.get(), view);
  shell.openPaths({});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.mainWindow()));
  settle();
  // The first exposure's picture, and any frame after it.
  ASSERT_FALSE(probe->closedWhilePainted.empty());
  EXPECT_EQ(std::count(probe->closedWhilePainted.begin(), probe->closedWhilePainted.end(), false), 0);
  probe->closedWhilePainted.clear();
  probe->update();
  settle();
  EXPECT_EQ(probe->closedWhilePainted, std::vector<bool>{true});
  EXPECT_FALSE(vorn::foregroundGate::isClosed());  // open again between frames
}

// A view that reads its state at most once a second: what it showed when it
// was first painted.
class SlowReadingView : public QWidget {
 public:
  explicit SlowReadingView(QWidget* parent) : QWidget(parent), refresh_(new ViewRefresh(*this, [this] { ++readings; })) {
    refresh_->setMinimumInterval(std::chrono::seconds(1));
  }
  // Reads now; a change after it waits for the interval.
  void readNowAndChange() {
    refresh_->runNow();
    refresh_->schedule();
  }
  int readings = 0;
  std::vector<int> readingsWhenPainted;

 protected:
  void paintEvent(QPaintEvent*) override { readingsWhenPainted.push_back(readings); }

 private:
  ViewRefresh* refresh_;
};

// A view's reading that waits for its turn when the window is shown (the
// scan's overlay, which reads its monitor once a frame at most: the scan of
// a folder on the command line may end while the window is being shown) is
// made before the window's first exposure is drawn. The first picture drew
// the overlay whole over the scan's result, and the map under it came a
// whole-window frame later. In a process of its own, whose offscreen
// display delivers the exposure within the show, as a display server's may
// come before the waiting reading.
TEST(WorkspaceShellFirstExposureTest, TheFirstExposureIsDrawnAfterTheReadingsWaitingForTheirTurn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / ("exposed-at-once-" + std::to_string(::getpid()) + ".json");
        std::ofstream(config) << R"({ "synchronousWindowSystemEvents": true,
                                      "screens": [ { "name": "screen", "x": 0, "y": 0, "width": 1600,
                                                     "height": 1000, "logicalDpiX": 96, "logicalDpiY": 96,
                                                     "dpr": 1 } ] })";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        sorvik::testing::qtApplication();
        WorkspaceTestBed bed;
        WorkspaceServices services = bed.services();
        services.previewPanel = std::make_shared<PreviewWindowPanel>();
        CleanWorkspaceViewModel viewModel(services);
        bed.finishWork();
        ViewModelWorkspace workspace(viewModel, bed.memory);
        auto* view = new MainWorkspaceView(viewModel);
        auto* slow = new SlowReadingView(view);
        slow->setGeometry(0, 0, 40, 40);
        ApplicationShell shell(workspace, &workspace, view);
        slow->readNowAndChange();
        shell.openPaths({});
        const bool exposed = shell.mainWindow().windowHandle()->isExposed();
        std::filesystem::remove(config);
        if (!exposed || slow->readingsWhenPainted.empty()) {
          std::_Exit(2);  // the window's exposure did not come, or was not drawn, within the show
        }
        std::_Exit(slow->readingsWhenPainted.front() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The fixture's tree, for a test in a process of its own.
struct FixtureTree : WorkspaceShellTest {
  static DiskScanResult scanned() { return scannedTree(); }
};

// A scan's result handed over while the window is being shown is drawn as
// a map asked for once, at the size it is shown. On a display without a
// window manager the window finds no frame at its first exposure and its
// content moves down (room for the window's own buttons): the map's reading
// that waited for its turn was made at that exposure before the frame was
// known, the map laid out for the frame the window asked for and its
// picture asked for at that size, then again a moment later at the final
// one. In a process of its own, whose offscreen display gives windows no
// frame and delivers the exposure within the show.
TEST(WorkspaceShellFirstExposureTest, AMapHandedOverAsTheWindowShowsIsAskedForOnceAtTheSizeItIsShown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / ("no-frame-at-once-" + std::to_string(::getpid()) + ".json");
        std::ofstream(config) << R"({ "windowFrameMargins": false, "synchronousWindowSystemEvents": true,
                                      "screens": [ { "name": "screen", "x": 0, "y": 0, "width": 1600,
                                                     "height": 1000, "logicalDpiX": 96, "logicalDpiY": 96,
                                                     "dpr": 1 } ] })";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        sorvik::testing::qtApplication();
        WorkspaceTestBed bed;
        WorkspaceServices services = bed.services();
        services.previewPanel = std::make_shared<PreviewWindowPanel>();
        CleanWorkspaceViewModel viewModel(services);
        bed.finishWork();
        viewModel.selectedTab.set(CleanModuleTab::diskMap);
        ViewModelWorkspace workspace(viewModel, bed.memory);
        auto* view = new MainWorkspaceView(viewModel);
        auto* panel = qobject_cast<SunburstDiskMapView*>(view->panel());
        ApplicationShell shell(workspace, &workspace, view);
        const vorn::VornUnifiedTitlebarMetrics asksFor = shell.mainWindow().titlebar().metrics();
        // The marks the benchmarks read: each picture of the sectors asked
        // for, with its size.
        std::FILE* marks = std::tmpfile();
        vorn::timelineMarks::turnOn("mark", marks);
        // The result comes while the window is being shown: the panel's
        // reading of it waits for its turn.
        viewModel.selectedFolderURL.set("/r");
        viewModel.diskScanResult.set(FixtureTree::scanned());
        shell.openPaths({});
        SunburstInteractiveCanvas* canvas = panel != nullptr ? panel->sunburst() : nullptr;
        QElapsedTimer waited;
        waited.start();
        while ((canvas == nullptr || !canvas->isPictureCurrent()) && waited.elapsed() < 5000) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
        vorn::timelineMarks::turnOff();
        std::filesystem::remove(config);
        if (canvas == nullptr || !canvas->isPictureCurrent() || shell.mainWindow().titlebar().metrics() == asksFor) {
          std::_Exit(2);  // no map drawn, or the frame found is the one asked for
        }
        std::rewind(marks);
        std::vector<std::string> asked;
        const std::string_view askedMark = "map picture asked ";
        for (char line[256]; std::fgets(line, sizeof line, marks) != nullptr;) {
          if (const char* at = std::strstr(line, askedMark.data()); at != nullptr) {
            const char* size = at + askedMark.size();
            asked.emplace_back(size, std::strcspn(size, "\n"));
          }
        }
        const QSize shown = canvas->size();
        std::_Exit(asked == std::vector<std::string>{std::to_string(shown.width()) + "x" +
                                                      std::to_string(shown.height())}
                       ? 0
                       : 1);
      },
      ::testing::ExitedWithCode(0), "");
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
                                            "/Gone: no such file or folder. Only " + bed.folder.path().native() +
                                            "/\ufffd\ufffd is shown: one item is opened at a time, the last one "
                                            "given.",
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

// Two folders on the command line: one is shown (the last, as two opens
// in a row would leave it), and the window says which, in the interface
// language; the shredder's queue takes both without a word.
TEST_F(WorkspaceShellTest, SeveralItemsOnTheCommandLineSayWhichOneIsShown) {
  auto* view = new MainWorkspaceView(*viewModel);
  ApplicationShell shell(*workspace, workspace.get(), view);
  const std::string photos = bed.folder.makeFolder("Photos").native();
  const std::string music = bed.folder.makeFolder("Music").native();

  shell.openPaths({photos, music});
  EXPECT_EQ(sorvik::testing::toastShown(*viewModel),
            sorvik::testing::ShownToast("Only " + music + " is shown: one item is opened at a time, the last one given.",
                                        false));
  bed.finishWork();
  settle();
  ASSERT_TRUE(viewModel->diskScanResult.get().has_value());
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), music);

  viewModel->language.set(vorn::VornLanguage::tr);
  shell.openPaths({music, photos});
  EXPECT_EQ(sorvik::testing::toastShown(*viewModel),
            sorvik::testing::ShownToast("Yalnızca " + photos +
                                            " gösteriliyor: bir seferde tek öğe açılır, verilenlerin sonuncusu.",
                                        false));
  bed.finishWork();
  settle();
  viewModel->language.set(vorn::VornLanguage::en);
  vorn::VornLanguage::setFollowSystem();

  viewModel->toast.set(std::nullopt);
  viewModel->selectedTab.set(CleanModuleTab::shredder);
  const std::string first = bed.folder.writeFile("a.txt", "a").native();
  const std::string second = bed.folder.writeFile("b.txt", "b").native();
  shell.openPaths({first, second});
  bed.finishWork();
  const std::optional<sorvik::testing::ShownToast> queuedToast = sorvik::testing::toastShown(*viewModel);
  EXPECT_TRUE(!queuedToast || queuedToast->first.find(" is shown") == std::string::npos) << queuedToast->first;
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{first, second}));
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

// The window keeps its title-bar metrics and its content takes its room from
// them: the toolbar's leading padding and the sidebar's top. A framed
// window's content lies below the desktop's buttons (as in full screen);
// a window with no frame gets the fallbacks. Full screen publishes anew,
// and so does leaving it.
TEST_F(WorkspaceShellTest, TheToolbarAndSidebarFollowTheWindowsTitlebarMetrics) {
  using Metrics = vorn::VornUnifiedTitlebarMetrics;
  auto* view = new MainWorkspaceView(*viewModel);
  ApplicationShell shell(*workspace, workspace.get(), view);
  MainWindow& window = shell.mainWindow();
  shell.openPaths({});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settle();
  const auto leading = [&] { return view->toolbar().layout()->contentsMargins().left(); };
  const auto sidebarTop = [&] { return view->sidebar().mapTo(view, QPoint(0, 0)).y(); };
  const Metrics shown = Metrics::measure(vorn::VornTitlebarMetricsObserver::factsOf(window));
  EXPECT_EQ(window.titlebar().metrics(), shown);
  EXPECT_EQ(view->titlebarMetrics(), shown);
  EXPECT_EQ(leading(), static_cast<int>(shown.leadingClearance));
  const int windowedTop = sidebarTop();

  window.showFullScreen();
  settle();
  EXPECT_TRUE(view->titlebarMetrics().isFullScreen);
  EXPECT_EQ(leading(), 16);
  EXPECT_EQ(windowedTop - sidebarTop(), static_cast<int>(shown.sidebarTopClearance) - 16);

  window.showNormal();
  settle();
  EXPECT_EQ(view->titlebarMetrics(), shown);

  // Without a frame nothing says where the buttons would be: the fallbacks,
  // 93 at the toolbar's leading edge and 37 above the sidebar.
  window.hide();
  window.setWindowFlag(Qt::FramelessWindowHint, true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settle();
  EXPECT_EQ(view->titlebarMetrics(), Metrics::calculate(0, 0, 0, false));
  EXPECT_EQ(leading(), 93);
  const int framelessTop = sidebarTop();
  window.showFullScreen();
  settle();
  EXPECT_EQ(framelessTop - sidebarTop(), 37 - 16);

  // In a right-to-left language the clearance is at the right.
  window.showNormal();
  settle();
  view->toolbar().setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(view->toolbar().layout()->contentsMargins().right(), 93);
  EXPECT_EQ(view->toolbar().layout()->contentsMargins().left(), 16);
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
  EXPECT_EQ(view.volumeCaption(), "Boş / 100,00 GB");
  viewModel->language.set(vorn::VornLanguage::en);
  vorn::VornLanguage::setFollowSystem();
}

// What the window shows after a published change is what the view draws
// now, without any other event: a drill rebuilds the rows while the list's
// current row and its header wait to be repainted, and the list lays out its
// new rows only when painted. Read from the window's backing store (what
// the screen gets), not from a fresh rendering.
TEST_F(WorkspaceShellTest, APublishedChangeIsRepaintedWholeWithoutAnyOtherEvent) {
  SunburstDiskMapView view(*viewModel);
  view.resize(1100, 600);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  viewModel->selectedFolderURL.set("/r");
  viewModel->diskScanResult.set(scannedTree());
  settle();
  viewModel->selectedDiskNodeID.set("/r/b.txt");
  settle();
  const auto onScreen = [&view] {
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const auto drawnNow = [&view] { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  DiskBreakdownListView& list = *view.breakdownList();
  const QRect rows(list.viewport()->mapTo(&view, QPoint(0, 0)), list.viewport()->size());

  viewModel->drillInto(*viewModel->activeDiskNode()->node("/r/a"));
  settle();
  ASSERT_EQ(this->rows(view), (QStringList{"y, 3.0 MB, 42.9%", "x, 4.0 MB, 57.1%"}));
  const QImage shown = onScreen();
  const QImage drawn = drawnNow();
  ASSERT_EQ(shown.size(), drawn.size());
  EXPECT_TRUE(shown.copy(rows) == drawn.copy(rows)) << "the list shows rows the view no longer has";
}

}  // namespace
}  // namespace sorvik
