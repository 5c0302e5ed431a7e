// The workspace window offscreen over a real view model with the test bed's
// fakes: its layers, the tabs and their panels, the overlay and the pill,
// the drop target, the confirmations, the banner, the sheets and the toasts.

#include "SorvikApp/Views/Frame/MainWorkspaceView.h"

#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/SuiteLiveStatus.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/Frame/LiveScanPill.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/ScanOverlayView.h"
#include "SorvikApp/Views/Frame/ToastLayer.h"
#include "SorvikApp/Views/Frame/TrashGuardBanner.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesPresenter.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/SmartCare/SmartCareDashboardView.h"
#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"
#include "SorvikApp/Views/Tools/DockerDiskPanelView.h"
#include "SorvikApp/Views/Tools/FileShredderView.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornFocusRing.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornToastBanner.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QListView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <tuple>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using sorvik::testing::WorkspaceTestBed;

class MainWorkspaceViewTest : public ::testing::Test {
 protected:
  MainWorkspaceViewTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~MainWorkspaceViewTest() override {
    window.reset();
    bed.engines->scans->openGate();
    bed.finishWork();
    viewModel->language.set(vorn::VornLanguage::en);
    vorn::VornLanguage::setFollowSystem();
  }

  MainWorkspaceView& open() {
    window = std::make_unique<MainWorkspaceView>(*viewModel);
    window->resize(1320, 840);
    window->show();
    settle();
    return *window;
  }

  // A few turns of the event loop, long enough for the views that follow a
  // scan at most once a frame.
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }

  std::string file(const std::string& name) {
    const fs::path path = bed.home() / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "content of " << name;
    return path.native();
  }

  void beginScan(bool fullScreen, bool background, int64_t stages = 3) {
    ScanProgressMonitor& monitor = viewModel->progressMonitor;
    monitor.begin("Reading folders", "/home/a/Photos", std::nullopt, stages, fullScreen, background, std::nullopt,
                  std::nullopt);
    monitor.updateProgress(ScanProgress{1200, 3'000'000, "/home/a/Photos/x.jpg", ScanPhase::scanning, 0.5}, 0, 1);
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

TEST_F(MainWorkspaceViewTest, TheFrameShowsTheTenTabsAndOnlyTheSelectedPanel) {
  MainWorkspaceView& view = open();
  EXPECT_EQ(view.sidebar().width(), ModuleSidebar::narrowestWidth);
  EXPECT_EQ(view.sidebar().sectionTitles(),
            (QStringList{"SMART CARE", "CLEANUP & SPACE", "PROTECT & BOOST", "APPS & TOOLS"}));
  int selected = 0;
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    selected += view.sidebar().tabButton(tab)->isSelectedTab() ? 1 : 0;
  }
  EXPECT_EQ(selected, 1);
  EXPECT_NE(qobject_cast<SmartCareDashboardView*>(view.panel()), nullptr);

  QPointer<QWidget> first = view.panel();
  QTest::mouseClick(view.sidebar().tabButton(CleanModuleTab::diskMap), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::diskMap);
  EXPECT_NE(qobject_cast<SunburstDiskMapView*>(view.panel()), nullptr);
  EXPECT_TRUE(first.isNull()) << "the old panel stays alive";
  EXPECT_TRUE(view.sidebar().tabButton(CleanModuleTab::diskMap)->isSelectedTab());
  EXPECT_FALSE(view.sidebar().tabButton(CleanModuleTab::smartCare)->isSelectedTab());
  // A screen reader hears the buttons as page tabs and which module is
  // shown, and can open another one.
  const auto tabInterface = [&](CleanModuleTab tab) {
    return QAccessible::queryAccessibleInterface(view.sidebar().tabButton(tab));
  };
  EXPECT_EQ(tabInterface(CleanModuleTab::diskMap)->role(), QAccessible::PageTab);
  EXPECT_TRUE(tabInterface(CleanModuleTab::diskMap)->state().selected);
  EXPECT_FALSE(tabInterface(CleanModuleTab::smartCare)->state().selected);
  QAccessibleActionInterface* press = tabInterface(CleanModuleTab::duplicates)->actionInterface();
  ASSERT_NE(press, nullptr);
  ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  press->doAction(QAccessibleActionInterface::pressAction());
  settle();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::duplicates);
  EXPECT_TRUE(tabInterface(CleanModuleTab::duplicates)->state().selected);
  EXPECT_FALSE(tabInterface(CleanModuleTab::diskMap)->state().selected);
  QTest::mouseClick(view.sidebar().tabButton(CleanModuleTab::diskMap), Qt::LeftButton);
  settle();

  // A panel is plugged in on the registry, one line.
  ModulePanelRegistry panels;
  panels.setFactory(CleanModuleTab::shredder, [](CleanWorkspaceViewModel&) {
    auto* label = new QLabel("own shredder panel");
    label->setObjectName("ownShredder");
    return label;
  });
  viewModel->selectedTab.set(CleanModuleTab::shredder);
  MainWorkspaceView plugged(*viewModel, panels);
  EXPECT_EQ(plugged.panel()->objectName(), "ownShredder");
}

// A sidebar title is never cut beside its badge: in the smallest window the
// sidebar keeps its width and the title takes two lines; in a wider one the
// sidebar grows until the title fits on one, the module panel keeping the
// room it has in the smallest window.
TEST_F(MainWorkspaceViewTest, ASidebarTitleIsWholeBesideItsBadge) {
  viewModel->language.set(vorn::VornLanguage::tr);
  const SystemJunkScanReport report(
      {SystemJunkItem(SystemJunkCategory::userCaches, "npm", "/h/.cache/npm", "/h/.cache/npm", 1'000'000'000, 1,
                      std::nullopt, JunkSafetyLevel::safe, false, false)},
      0, {}, 1.0);
  struct Case {
    const char* name;
    QSize window;
    bool oneLine;
  };
  const Case cases[] = {{"smallest", {1024, 700}, false}, {"wide", {1920, 1000}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewModel->systemJunkReport.set(std::nullopt);
    window = std::make_unique<MainWorkspaceView>(*viewModel);
    MainWorkspaceView& view = *window;
    view.resize(c.window);
    view.show();
    settle();
    // The badge comes with a scan, after the window shows.
    viewModel->systemJunkReport.set(report);
    settle();
    const SidebarTabButton& junk = *view.sidebar().tabButton(CleanModuleTab::systemJunk);
    const SidebarTabButton& shredder = *view.sidebar().tabButton(CleanModuleTab::shredder);
    const int lineHeight = junk.fontMetrics().lineSpacing();
    ASSERT_EQ(junk.badge(), QString::fromUtf8("1,00 GB"));
    EXPECT_GE(junk.width(), junk.minimumSizeHint().width()) << "the title fits on two lines";
    EXPECT_EQ(junk.width() >= junk.sizeHint().width(), c.oneLine);
    // Two lines take a row as tall as two lines and its padding.
    EXPECT_GE(junk.height(), (c.oneLine ? 1 : 2) * lineHeight + 16);
    EXPECT_LT(shredder.height(), 2 * lineHeight + 16) << "a title that fits keeps one line";
    EXPECT_TRUE(junk.toolTip().isEmpty());
    EXPECT_LE(view.sidebar().width(), ModuleSidebar::widestWidth);
  }
}

// Keys that were in a module's panel when another module was chosen (by a
// menu's shortcut, a card of the dashboard) go on in the new module's panel,
// not on the window's first control; keys on the sidebar stay there.
TEST_F(MainWorkspaceViewTest, TheKeysInAPanelGoOnInThePanelOfTheModuleChosen) {
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  MainWorkspaceView& view = open();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QWidget* first = focusPlace::firstControl(*view.panel());
  ASSERT_NE(first, nullptr);
  first->setFocus(Qt::TabFocusReason);

  viewModel->selectedTab.set(CleanModuleTab::shredder);
  settle();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(view.panel()->isAncestorOf(focused)) << focused->metaObject()->className();

  SidebarTabButton* junk = view.sidebar().tabButton(CleanModuleTab::systemJunk);
  junk->setFocus(Qt::TabFocusReason);
  QTest::keyClick(junk, Qt::Key_Space);
  settle();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::systemJunk);
  EXPECT_EQ(QApplication::focusWidget(), junk);
}

// A module's main list is a few Tabs from the module's first control, not
// behind every control of its header: the disk map's list right after Up,
// the junk list after its search, the duplicate tree after the mode switch
// and its filter. From anywhere in the window, F6 puts the keys on it.
TEST_F(MainWorkspaceViewTest, EachModulesListIsAFewTabsFromItsFirstControlAndF6Away) {
  using testing::diskFile;
  using testing::diskFolder;
  using testing::diskFolderOfFiles;
  const DiskNode root = diskFolder("/r", {diskFolderOfFiles("/r/a", 3, 200),
                                          diskFolder("/r/b", {diskFolderOfFiles("/r/b/c", 2, 50)}),
                                          diskFile("/r/big.bin", 100)});
  viewModel->diskScanResult.set(DiskScanResult{root, {}, {}, 0, 0});
  viewModel->systemJunkReport.set(testing::junkReport({
      testing::junkItem(SystemJunkCategory::userCaches, "/h/.cache/app", 5000),
      testing::junkItem(SystemJunkCategory::browserCaches, "/h/.cache/mozilla", 3000),
      testing::junkItem(SystemJunkCategory::systemAndAppLogs, "/h/.cache/logs", 1000),
      testing::junkItem(SystemJunkCategory::aiAndMLCaches, "/h/.cache/huggingface/hub", 900),
      testing::junkItem(SystemJunkCategory::trashBins, "/h/.local/share/Trash/files/old", 800),
  }));
  viewModel->duplicateGroups.set(testing::plantedGroups());
  viewModel->duplicateTreeRoot.set(testing::treeOf(testing::plantedGroups()));
  viewModel->duplicateStats.set(DuplicateScanStats{12, 9, 7, 3, 8000});
  MainWorkspaceView& view = open();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

  struct Case {
    const char* name;
    CleanModuleTab tab;
    std::function<void()> deeper;  // where the module is looked at
  };
  const std::vector<Case> cases{
      {"disk map at the scan's root", CleanModuleTab::diskMap, [] {}},
      {"disk map two levels down", CleanModuleTab::diskMap,
       [&] { viewModel->drillInto(*root.node("/r/b/c")); }},
      {"system junk", CleanModuleTab::systemJunk, [] {}},
      {"duplicates", CleanModuleTab::duplicates, [] {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->selectedTab.set(test.tab);
    settle();
    test.deeper();
    settle();
    std::vector<QAbstractItemView*> lists;
    for (QAbstractItemView* list : view.panel()->findChildren<QAbstractItemView*>()) {
      if (focusPlace::takesFocus(*list)) {
        lists.push_back(list);
      }
    }
    ASSERT_EQ(lists.size(), 1u) << "the module shows one list";
    QWidget* first = focusPlace::firstControl(*view.panel());
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    int tabs = 0;
    for (; tabs < 40 && QApplication::focusWidget() != lists.front(); ++tabs) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_LE(tabs, 3) << "from " << first->metaObject()->className();
    ASSERT_EQ(QApplication::focusWidget(), lists.front());
    EXPECT_EQ(lists.front()->currentIndex().row(), 0) << "the keys come to the list's first row";

    QWidget* windowStart = focusPlace::firstControl(view);
    ASSERT_NE(windowStart, nullptr);
    windowStart->setFocus(Qt::TabFocusReason);
    ASSERT_NE(QApplication::focusWidget(), lists.front());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), lists.front()) << "F6 from the window's first control";
  }
}

// A button disabled while its work runs (a scan's) loses the keys to the
// next control; once its work is done they come back to it, unless the user
// pressed a key meanwhile.
TEST_F(MainWorkspaceViewTest, AButtonDisabledWhileItsScanRunsHasTheKeysBackAfter) {
  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  MainWorkspaceView& view = open();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  vorn::VornGlassButton* find = nullptr;
  for (auto* button : view.panel()->findChildren<vorn::VornGlassButton*>()) {
    if (button->label() == QStringLiteral("Find Similar Photos")) {
      find = button;
    }
  }
  ASSERT_NE(find, nullptr);
  for (const bool userPressesAKey : {false, true}) {
    SCOPED_TRACE(userPressesAKey ? "a key pressed meanwhile" : "left alone");
    find->setFocus(Qt::TabFocusReason);
    viewModel->isScanning.set(true);
    settle();
    ASSERT_FALSE(find->isEnabled());
    QWidget* meanwhile = QApplication::focusWidget();
    ASSERT_NE(meanwhile, find);
    if (userPressesAKey) {
      QTest::keyClick(meanwhile, Qt::Key_Shift);
    }
    viewModel->isScanning.set(false);
    settle();
    ASSERT_TRUE(find->isEnabled());
    EXPECT_EQ(find->hasFocus(), !userPressesAKey);
  }
}

// The keys in a list whose last row is removed: the list gives its place to
// a note, and when an undo (by its shortcut) brings the rows back, the keys
// are in the list again, on the row of the item removed, the row itself
// ringed (Space previews, Delete asks). A key of the user's meanwhile (not
// a shortcut) leaves the keys where the user put them.
TEST_F(MainWorkspaceViewTest, AListEmptiedByARemovalHasTheKeysBackWhenAnUndoBringsItsRows) {
  constexpr int64_t MiB = 1'048'576;
  const std::string folder = (bed.home() / "media").native();
  const vorn::Date now = std::chrono::system_clock::now();
  const LargeFileItem movie(folder + "/movie.mkv", "movie.mkv", 900 * MiB, 900 * MiB, now);
  const LargeFileItem backup(folder + "/backup.tar", "backup.tar", 300 * MiB, 300 * MiB, now);
  const auto show = [&](std::vector<LargeFileItem> files) {
    viewModel->diskScanResult.set(
        DiskScanResult{DiskNode(std::nullopt, "media", folder, true, 0, 0, 0, {}), std::move(files), {}, 0, 1});
    settle();
  };
  viewModel->selectedTab.set(CleanModuleTab::largeFiles);
  MainWorkspaceView& view = open();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto* panel = qobject_cast<LargeFilesView*>(view.panel());
  ASSERT_NE(panel, nullptr);
  QListView& list = *panel->list();
  const auto& rows = panel->delegate();
  for (const bool userPressesAKey : {false, true}) {
    SCOPED_TRACE(userPressesAKey ? "a key pressed meanwhile" : "left alone");
    show({movie, backup});
    list.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_EQ(rows.focusedItemPath(), backup.url);
    // The removal of both leaves the list empty: its note shows.
    show({});
    ASSERT_FALSE(list.isVisible());
    if (userPressesAKey) {
      QWidget* meanwhile = QApplication::focusWidget();
      QTest::keyClick(meanwhile != nullptr ? meanwhile : &view, Qt::Key_Shift);
    }
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);  // the undo's shortcut, as the menu has it
    show({movie, backup});
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.hasFocus(), !userPressesAKey);
    EXPECT_EQ(rows.focusedItemPath(), backup.url);
    EXPECT_EQ(rows.focusedTarget(), RowActionDelegate::noTarget);
  }
}

// The focus ring lies just outside what has the focus: a sidebar tab's is
// whole, its sides inside the column the sidebar's scroll area shows.
TEST_F(MainWorkspaceViewTest, ASidebarTabsFocusRingIsWhole) {
  MainWorkspaceView& view = open();
  const int ring = vorn::focusRing::margin;
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    SCOPED_TRACE(rawValue(tab));
    const SidebarTabButton& button = *view.sidebar().tabButton(tab);
    const QRect ringed = button.geometry().adjusted(-ring, -ring, ring, ring);
    EXPECT_TRUE(button.parentWidget()->rect().contains(ringed))
        << ringed.left() << ".." << ringed.right() << " in 0.." << button.parentWidget()->width() - 1;
  }
}

// The toolbar's pill, the offload banner and the Performance panel's card
// follow one status: its files are read once a period, not once a view.
TEST_F(MainWorkspaceViewTest, EveryViewOfTheSuiteStatusFollowsTheOneStatus) {
  MainWorkspaceView& view = open();
  PerformanceMaintenanceView panel(*viewModel);
  EXPECT_EQ(&view.suiteStatus(), &SuiteLiveStatus::shared());
  EXPECT_EQ(panel.suiteStatus(), &SuiteLiveStatus::shared());
  bed.finishWork();
}

// The least window fits an 800 x 600 screen with its frame, a desktop
// panel and the menu bar.
TEST_F(MainWorkspaceViewTest, TheMinimumSizeHolds) {
  MainWorkspaceView& view = open();
  EXPECT_EQ(view.minimumSize(), QSize(780, 490));
  view.resize(600, 400);
  settle();
  EXPECT_GE(view.width(), 780);
  EXPECT_GE(view.height(), 490);
}

TEST_F(MainWorkspaceViewTest, BadgesAndTheVolumeCardFollowTheResults) {
  MainWorkspaceView& view = open();
  EXPECT_EQ(view.sidebar().tabButton(CleanModuleTab::diskMap)->badge(), "");
  EXPECT_EQ(view.sidebar().tabButton(CleanModuleTab::performance)->badge().endsWith('%'), true);
  viewModel->diskScanResult.set(DiskScanResult{DiskNode(std::nullopt, "r", "/r", true, 2'000'000, 2'000'000, 1, {}), {}, {}, 0, 1});
  viewModel->shredQueueURLs.set({"/a", "/b"});
  settle();
  EXPECT_EQ(view.sidebar().tabButton(CleanModuleTab::diskMap)->badge(), "2.0 MB");
  EXPECT_EQ(view.sidebar().tabButton(CleanModuleTab::shredder)->badge(), "2");

  bed.volumes->setVolumes({VolumeTelemetry("Home", "/", 100'000'000'000, 4'000'000'000, 0, true, true)});
  viewModel->refreshVolumes();
  bed.finishWork();
  settle();
  ASSERT_TRUE(view.sidebar().volumeCard()->isVisibleTo(&view));
  EXPECT_EQ(view.sidebar().volumeFreeText(), "4.00 GB");
  EXPECT_EQ(view.sidebar().volumeCaption(), "Free of 100.00 GB");
  EXPECT_EQ(view.sidebar().volumeStateColor(), QColor(0xFF, 0xB8, 0x4D));  // 96 % used: low
  EXPECT_DOUBLE_EQ(view.sidebar().volumeBarFraction(), 0.96);
  bed.volumes->setVolumes({VolumeTelemetry("Home", "/", 100'000'000'000, 60'000'000'000, 0, true, true)});
  viewModel->refreshVolumes();
  bed.finishWork();
  settle();
  EXPECT_EQ(view.sidebar().volumeStateColor(), QColor(0x47, 0xE6, 0xC1));
}

TEST_F(MainWorkspaceViewTest, RecentFoldersListFiveAndRescanWithOneClick) {
  MainWorkspaceView& view = open();
  EXPECT_FALSE(view.sidebar().foldersHeading()->isVisibleTo(&view));
  std::vector<std::string> folders;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
    folders.push_back(bed.folder.makeFolder(name).native());
  }
  viewModel->bookmarkedFolders.set(folders);
  viewModel->selectedFolderURL.set(folders[1]);
  settle();
  EXPECT_TRUE(view.sidebar().foldersHeading()->isVisibleTo(&view));
  EXPECT_EQ(view.sidebar().folderNames(), (QStringList{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(view.sidebar().folderRemoveButton(0)->accessibleName(), "Remove a from recent folders");

  QTest::mouseClick(view.sidebar().folderOpenButton(2), Qt::LeftButton);
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folders[2]);
  bed.finishWork();
  settle();
  ASSERT_TRUE(viewModel->diskScanResult.get().has_value());
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), folders[2]);
}

TEST_F(MainWorkspaceViewTest, OverlayAndPillNeverShowTogether) {
  MainWorkspaceView& view = open();
  LiveScanPill& pill = *view.toolbar().scanPill();
  EXPECT_FALSE(view.overlay().isVisibleTo(&view));
  EXPECT_FALSE(pill.isVisibleTo(&view));

  beginScan(true, false);
  settle();
  EXPECT_TRUE(view.overlay().isVisibleTo(&view));
  EXPECT_FALSE(pill.isVisibleTo(&view));
  EXPECT_EQ(view.overlay().titleText(), "Scanning Photos");
  EXPECT_EQ(view.overlay().ring()->percentText(), "50%");
  EXPECT_EQ(view.overlay().pathText(), "/home/a/Photos/x.jpg");
  EXPECT_EQ(view.overlay().pipelineCards().size(), 3);
  EXPECT_EQ(view.overlay().stepDetailText(1), "In progress…");
  EXPECT_EQ(view.overlay().stepDetailText(2), "Waiting");
  view.overlay().grab();
  EXPECT_TRUE(view.overlay().keepsBackdrop());

  QTest::mouseClick(view.overlay().backgroundButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(view.overlay().isVisibleTo(&view));
  EXPECT_FALSE(view.overlay().keepsBackdrop());  // the window-sized picture goes with the overlay
  ASSERT_TRUE(pill.isVisibleTo(&view));
  EXPECT_EQ(pill.statusText(), "50% · Reading folders");
  EXPECT_EQ(pill.borderColor(), QColor::fromRgbF(0x47 / 255.0F, 0xE6 / 255.0F, 0xC1 / 255.0F, 0.55F));
  EXPECT_EQ(pill.body()->toolTip(), "Expand full-screen progress");

  QTest::mouseClick(pill.body(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(view.overlay().isVisibleTo(&view));
  EXPECT_FALSE(pill.isVisibleTo(&view));

  // The background pass: the pill from the start, and its body opens the
  // Duplicates tab instead of the overlay.
  beginScan(false, true, 2);
  settle();
  EXPECT_FALSE(view.overlay().isVisibleTo(&view));
  ASSERT_TRUE(pill.isVisibleTo(&view));
  EXPECT_EQ(pill.body()->toolTip(), "Open Duplicates tab (background SHA-256 verification)");
  QTest::mouseClick(pill.body(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::duplicates);
  EXPECT_FALSE(view.overlay().isVisibleTo(&view));

  QTest::mouseClick(pill.cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(viewModel->progressMonitor.isScanning.get());
  EXPECT_FALSE(pill.isVisibleTo(&view));
  EXPECT_EQ(view.toastLayer().text(), "Scan cancelled.");
}

// The counts of the overlay and of the pill are grouped as the interface
// language groups them, whatever the process's locale: Turkish "1.200"
// under an English one. The bytes read the same in every language.
TEST_F(MainWorkspaceViewTest, TheScanCountsGroupAsTheInterfaceLanguageDoes) {
  testing::ScopedEnvironment all("LC_ALL", std::nullopt);
  testing::ScopedEnvironment numeric("LC_NUMERIC", std::nullopt);
  testing::ScopedEnvironment lang("LANG", "en_US.UTF-8");
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  viewModel->language.set(vorn::VornLanguage::tr);
  MainWorkspaceView& view = open();
  beginScan(true, false);
  settle();
  EXPECT_EQ(view.overlay().tileValue(0), "1.200");
  QTest::mouseClick(view.overlay().backgroundButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(view.toolbar().scanPill()->countsText().toStdString(),
            "1.200 • " + vorn::VornByteFormatter::format(3'000'000, vorn::VornLanguage::tr));
  viewModel->language.set(vorn::VornLanguage::en);
  settle();
  EXPECT_EQ(view.toolbar().scanPill()->countsText().toStdString(),
            "1,200 • " + vorn::VornByteFormatter::format(3'000'000));
  QLocale::setDefault(saved);
}

// The overlay reads its monitor at most once a frame while progress floods
// in; once the scan has ended it goes in the next turn of the event loop,
// not when its frame interval has passed. Kept for that interval, it was
// drawn again over a window that had its result (the first exposure of a
// window whose scan ended before it showed drew the whole overlay), and the
// scan's map under it came a whole-window frame later.
TEST_F(MainWorkspaceViewTest, TheOverlayGoesInTheTurnAfterTheScanEndsNotAtItsNextFrame) {
  MainWorkspaceView& view = open();
  beginScan(true, false);
  settle();
  ASSERT_TRUE(view.overlay().isVisibleTo(&view));
  ScanProgressMonitor& monitor = viewModel->progressMonitor;
  // A report read at once (its interval had passed): the next reading waits
  // for the interval.
  monitor.updateProgress(ScanProgress{1300, 3'100'000, "/home/a/Photos/y.jpg", ScanPhase::scanning, 0.6}, 0, 1);
  QCoreApplication::processEvents();
  ASSERT_EQ(view.overlay().ring()->percentText(), "60%");

  monitor.finish();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.overlay().isVisibleTo(&view));
}

// A toast on screen when the interface language changes is read again in the
// new one: the same notice (it keeps its time on screen), not a new one.
TEST_F(MainWorkspaceViewTest, AToastOnScreenReadsInTheLanguageSwitchedTo) {
  MainWorkspaceView& view = open();
  viewModel->language.set(vorn::VornLanguage::en);
  viewModel->cancelActiveScan();
  settle();
  ASSERT_TRUE(view.toastLayer().isVisibleTo(&view));
  EXPECT_EQ(view.toastLayer().text(), "Scan cancelled.");
  const std::string id = viewModel->toast.get()->id;
  for (const auto& [language, shown] : {std::pair(vorn::VornLanguage::tr, "Tarama iptal edildi."),
                                        std::pair(vorn::VornLanguage::en, "Scan cancelled.")}) {
    viewModel->language.set(language);
    settle();
    EXPECT_EQ(viewModel->toast.get()->id, id);
    ASSERT_TRUE(view.toastLayer().isVisibleTo(&view));
    EXPECT_EQ(view.toastLayer().text(), QString::fromUtf8(shown));
    EXPECT_EQ(view.toastLayer().banner()->accessibleName(), QString::fromUtf8(shown));
  }
  // Once it is gone, the next toast shows as any other.
  bed.scheduler->advanceBy(std::chrono::milliseconds(4300));
  settle();
  EXPECT_FALSE(view.toastLayer().isVisibleTo(&view));
  viewModel->showToast("Saved.", false);
  settle();
  ASSERT_TRUE(view.toastLayer().isVisibleTo(&view));
  EXPECT_EQ(view.toastLayer().text(), "Saved.");
}

// A message longer than the window is wide (a reason that names a long
// path) wraps at its words inside the window: every line of it is shown,
// none runs off the edge.
TEST_F(MainWorkspaceViewTest, AToastLongerThanTheWindowWrapsInsideIt) {
  MainWorkspaceView& view = open();
  const std::string message =
      "Could not update the login autostart entry of your desktop session. /home/alex/" + std::string(60, 'x') +
      "/.config/autostart/sorvik.desktop is a named pipe (FIFO), not an entry file; the login entry is not written "
      "there.";
  viewModel->showToast(message, true);
  settle();
  const vorn::VornToastBanner* banner = view.toastLayer().banner();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(view.rect().contains(view.toastLayer().geometry()));
  const QLabel* label = nullptr;
  for (const QLabel* child : banner->findChildren<QLabel*>()) {
    if (child->text() == QString::fromStdString(message)) {
      label = child;
    }
  }
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(banner->rect().contains(label->geometry()));
  const QRect needed =
      QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
  EXPECT_LE(needed.width(), label->width());
  EXPECT_LE(needed.height(), label->height()) << "lines cut off";
}

// A toast raised while the interface is in Turkish is on screen in Turkish,
// and the pass that reads the view model after a switch leaves a banner on
// screen in the new language at once: nothing shown by a later turn of the
// event loop, which a picture taken then, or a frame painted before it,
// would miss.
TEST_F(MainWorkspaceViewTest, AToastRaisedInTurkishIsOnScreenAndStaysOnScreenThroughASwitch) {
  viewModel->language.set(vorn::VornLanguage::tr);
  MainWorkspaceView& view = open();
  viewModel->cancelActiveScan();
  view.refresh();
  ASSERT_NE(view.toastLayer().banner(), nullptr);
  EXPECT_TRUE(view.toastLayer().banner()->isVisible());
  EXPECT_EQ(view.toastLayer().text(), QString::fromUtf8("Tarama iptal edildi."));
  for (const auto& [language, shown] : {std::pair(vorn::VornLanguage::en, "Scan cancelled."),
                                        std::pair(vorn::VornLanguage::tr, "Tarama iptal edildi.")}) {
    viewModel->language.set(language);
    view.refresh();
    ASSERT_NE(view.toastLayer().banner(), nullptr);
    EXPECT_TRUE(view.toastLayer().isVisible());
    EXPECT_TRUE(view.toastLayer().banner()->isVisible());
    EXPECT_EQ(view.toastLayer().text(), QString::fromUtf8(shown));
    EXPECT_EQ(view.toastLayer().banner()->accessibleName(), QString::fromUtf8(shown));
  }
  // A newer toast takes the place of the one on screen in the same pass.
  viewModel->showToast("Saved.", false);
  view.refresh();
  ASSERT_NE(view.toastLayer().banner(), nullptr);
  EXPECT_TRUE(view.toastLayer().banner()->isVisible());
  EXPECT_EQ(view.toastLayer().text(), "Saved.");
}

TEST_F(MainWorkspaceViewTest, ThePipelineRowFollowsTheStages) {
  MainWorkspaceView& view = open();
  ScanProgressMonitor& monitor = viewModel->progressMonitor;
  monitor.begin(std::nullopt, "/x", "X", 1, true, false, std::nullopt, std::nullopt);
  settle();
  EXPECT_TRUE(view.overlay().pipelineCards().isEmpty());
  EXPECT_EQ(view.overlay().stageText(), "Scanning filesystem with getdents64…");
  EXPECT_EQ(view.overlay().tileValue(2), "—");
  monitor.begin(std::nullopt, "/x", "X", 2, true, false, std::nullopt, "Hashing in the background");
  settle();
  EXPECT_EQ(view.overlay().pipelineCards().size(), 3);
  EXPECT_EQ(view.overlay().stepDetailText(3), "Hashing in the background");
  monitor.advanceStage(1, "4.2 GB", 2, "Stage two", 0.5);
  settle();
  EXPECT_EQ(view.overlay().stepDetailText(1), "4.2 GB");
  EXPECT_EQ(view.overlay().stepDetailText(2), "In progress…");
  EXPECT_EQ(view.overlay().stageText(), "Stage two");
}

// The ring draws the arc from the top clockwise: at 50 % its right side is
// the gradient, its left side still the dim track.
TEST_F(MainWorkspaceViewTest, TheRingIsHalfDrawnAtFiftyPercent) {
  ScanRingGauge ring;
  ring.setFraction(0.5);
  const QImage image = ring.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QPointF centre = ring.centre();
  const double r = ring.strokeRadius();
  const QColor right = image.pixelColor(QPointF(centre.x() + r, centre.y()).toPoint());
  const QColor left = image.pixelColor(QPointF(centre.x() - r, centre.y() + 0.5).toPoint());
  const QColor bottomLeft = image.pixelColor(QPointF(centre.x() - r * 0.7071, centre.y() + r * 0.7071).toPoint());
  EXPECT_GT(right.green(), 150) << right.name(QColor::HexArgb).toStdString();
  EXPECT_GT(right.blue(), 150);
  EXPECT_LT(right.red(), 120);
  for (const QColor& track : {left, bottomLeft}) {
    // White at 8 % over whatever lies below: dim, never the accent's green.
    EXPECT_LT(qGray(track.rgb()) * track.alphaF() + (1 - track.alphaF()) * 0x1B, 80)
        << track.name(QColor::HexArgb).toStdString();
  }
  ring.setFraction(0.02);
  EXPECT_EQ(ring.percentText(), "2%");
}

TEST_F(MainWorkspaceViewTest, DroppingAFolderScansItAndAnAppImageIsInspected) {
  MainWorkspaceView& view = open();
  const std::string folder = bed.folder.makeFolder("Dropped").native();
  QMimeData folderData;
  folderData.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder))});
  QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &folderData, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(view.isDropTargeted());
  EXPECT_TRUE(view.dropHighlight()->isVisibleTo(&view));
  QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &folderData, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &drop);
  EXPECT_FALSE(view.isDropTargeted());
  EXPECT_FALSE(view.dropHighlight()->isVisibleTo(&view));
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folder);
  bed.finishWork();

  const std::string appImage = file("Applications/Tool-1.0-x86_64.AppImage");
  QMimeData appData;
  appData.setUrls({QUrl::fromLocalFile(QString::fromStdString(appImage))});
  QDropEvent appDrop(QPointF(400, 300), Qt::CopyAction, &appData, Qt::LeftButton, Qt::NoModifier);
  QDragEnterEvent appEnter(QPoint(400, 300), Qt::CopyAction, &appData, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &appEnter);  // a drop follows its drag's entry
  QCoreApplication::sendEvent(&view, &appDrop);
  EXPECT_TRUE(appDrop.isAccepted());
  bed.finishWork();
  settle();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::uninstaller);
  EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::bundleInspector);

  // Text and web links are refused and change nothing.
  QMimeData text;
  text.setText("just words");
  text.setUrls({QUrl("https://example.com/a")});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_FALSE(view.isDropTargeted());
}

TEST_F(MainWorkspaceViewTest, EscapeClearsTheRequestAndMovesNothing) {
  MainWorkspaceView& view = open();
  const std::string a = file("Scratch/a.bin");
  viewModel->requestTrash({a}, 2'000'000, "Scratch");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ConfirmationDialog& dialog = view.trashDialog();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.titleText(), "Move to the Trash?");
  // What the file frees on the disk, not the figure the caller offered.
  EXPECT_EQ(dialog.confirmButton()->text().toStdString(),
            "Move 1 Item(s) to Trash (" + vorn::VornByteFormatter::format(testing::allocatedBytesOf(a)) + ")");
  EXPECT_TRUE(dialog.messageText().startsWith("Scratch will be moved safely to the Trash"));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  settle();
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  EXPECT_FALSE(dialog.isVisible());
  bed.finishWork();
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(sorvik::testing::toastShown(*viewModel), std::nullopt);
}

// One large file of two names, ticked in Large & Old: the confirmation
// names both paths (the second in another folder) before anything moves,
// and its message, its list and its button count alike.
TEST_F(MainWorkspaceViewTest, TheConfirmationNamesEveryPathItWillMove) {
  MainWorkspaceView& view = open();
  const std::string film = file("Films/film.mkv");
  const std::string other = (bed.home() / "Archive/film.mkv").native();
  fs::create_directories(bed.home() / "Archive");
  fs::create_hard_link(film, other);
  LargeFileItem item(film, "film.mkv", 600, 600, std::nullopt);
  item.otherNames = {other};
  item.linkCount = 2;
  // One file's icon is there already, drawn large: its row is no taller.
  FileIconCache::shared().loadIcon(QString::fromStdString(film), 32);
  const LargeFilesPresenter::TrashRequest asked = LargeFilesPresenter::selectionTrashRequest(
      ItemRefs<LargeFileItem>({&item}), {item.id}, vorn::VornLanguage::en);
  viewModel->requestTrash(asked.urls, asked.estimatedBytes, asked.title);
  bed.awaitTrashRequest(*viewModel);
  settle();

  ConfirmationDialog& dialog = view.trashDialog();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.confirmButton()->text().startsWith("Move 2 Item(s) to Trash ("));
  EXPECT_TRUE(dialog.messageText().startsWith("1 large file(s) (2 names) will be moved safely to the Trash"))
      << dialog.messageText().toStdString();
  EXPECT_EQ(dialog.itemCaptionText(), "2 item(s) to move to the Trash:");
  QListView* list = dialog.itemList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->model(), nullptr);
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->model()->rowCount(), 2);
  const std::string listed[] = {film, other};
  for (int row = 0; row < 2; ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString().toStdString(), listed[row]);
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString(), listed[row]);
    EXPECT_FALSE(index.data(Qt::DecorationRole).value<QIcon>().isNull());
    // Both rows are in sight, whole, without scrolling.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(index))) << row;
  }
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(list->accessibleName(), "Items to remove");

  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  bed.finishWork();
  bed.finishWork();
  settle();
  EXPECT_FALSE(fs::exists(film));
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(list->model()->rowCount(), 0);
}

// However many lines the message takes, every name the list holds is in
// sight above the buttons, the dialog as tall as what it shows.
TEST_F(MainWorkspaceViewTest, AConfirmationShowsEveryNameItListsWhateverItsMessageTakes) {
  MainWorkspaceView& view = open();
  const std::vector<std::string> paths{file("Work/first.bin"), file("Work/second.bin"), file("Work/third.bin")};
  const struct {
    const char* name;
    std::string title;
  } cases[] = {
      {"a message of one line", "3 items"},
      {"a message of two lines", "3 items of a folder whose name goes on and on"},
      {"a message of four lines", std::string(200, 'w') + " " + std::string(40, 'x')},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->requestTrash(paths, 0, test.title);
    bed.awaitTrashRequest(*viewModel);
    settle();
    ConfirmationDialog& dialog = view.trashDialog();
    ASSERT_TRUE(dialog.isVisible());
    QListView* list = dialog.itemList();
    ASSERT_EQ(list->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
      EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)))) << row;
    }
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    const QRect listInDialog(list->mapTo(&dialog, QPoint(0, 0)), list->size());
    EXPECT_LT(listInDialog.bottom(), dialog.confirmButton()->mapTo(&dialog, QPoint(0, 0)).y());
    EXPECT_TRUE(dialog.rect().contains(listInDialog));
    EXPECT_TRUE(dialog.rect().contains(QRect(dialog.confirmButton()->mapTo(&dialog, QPoint(0, 0)),
                                             dialog.confirmButton()->size())));
    // Nothing can make it shorter than that: not a window manager's size,
    // nor a narrower one, at which the message takes more lines.
    for (const QSize asked : {QSize(dialog.width(), 120), QSize(dialog.minimumWidth(), 60)}) {
      dialog.resize(asked);
      settle();
      const QRect shownList(list->mapTo(&dialog, QPoint(0, 0)), list->size());
      EXPECT_LT(shownList.bottom(), dialog.confirmButton()->mapTo(&dialog, QPoint(0, 0)).y()) << asked.height();
      EXPECT_LE(dialog.confirmButton()->mapTo(&dialog, QPoint(0, 0)).y() + dialog.confirmButton()->height(),
                dialog.height());
    }
  }
  ConfirmationDialog& dialog = view.trashDialog();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  settle();
  bed.finishWork();
}

// A long list is there whole and scrolls; an item of another volume's Trash
// says that it goes for good; a newer request shows its own rows.
TEST_F(MainWorkspaceViewTest, ALongListOfItemsScrollsAndMarksWhatGoesForGood) {
  MainWorkspaceView& view = open();
  std::vector<std::string> many;
  for (int index = 0; index < 120; ++index) {
    many.push_back(file("Cache/entry-" + std::to_string(index) + ".bin"));
  }
  viewModel->requestTrash(many, 0, {}, "120 system junk item(s)", {many[3]});
  bed.awaitTrashRequest(*viewModel);
  settle();
  ConfirmationDialog& dialog = view.trashDialog();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.itemCaptionText(), "120 item(s) to remove, 1 of them permanently:");
  QListView* list = dialog.itemList();
  ASSERT_NE(list->model(), nullptr);
  ASSERT_EQ(list->model()->rowCount(), 120);
  EXPECT_EQ(list->model()->index(3, 0).data().toString().toStdString(), many[3] + " — deleted permanently");
  EXPECT_EQ(list->model()->index(119, 0).data().toString().toStdString(), many[119]);
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
  EXPECT_LE(list->height(), ConfirmationDialog::visibleRows * list->sizeHintForRow(0) + 2 * list->frameWidth());
  EXPECT_LE(dialog.height(), 600) << "the dialog stays of a dialog's size";
  // The keys reach every row; Return still answers Cancel.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->currentIndex().row(), 119);
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));

  const std::string single = file("Scratch/one.bin");
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->requestTrash({single}, 0, "one.bin");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.itemCaptionText(), "Çöp Sepetine taşınacak 1 öğe:");
  EXPECT_EQ(list->accessibleName(), "Kaldırılacak öğeler");
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString().toStdString(), single);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  settle();
  bed.finishWork();
  EXPECT_TRUE(fs::exists(single));
  EXPECT_TRUE(fs::exists(many[3]));
}

// The answer given to a dialog belongs to the request it showed: a newer
// request published meanwhile is never moved by it, and is shown afresh.
TEST_F(MainWorkspaceViewTest, AConfirmationConfirmsOnlyTheRequestItShowed) {
  MainWorkspaceView& view = open();
  const std::string a = file("Scratch/a.bin");
  const std::string b = file("Scratch/b.bin");
  viewModel->requestTrash({a}, 10, "First");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ConfirmationDialog& dialog = view.trashDialog();
  ASSERT_TRUE(dialog.isVisible());
  const QString shownId = dialog.requestId();

  viewModel->requestTrash({b}, 20, "Second");  // not yet shown
  bed.awaitTrashRequest(*viewModel);
  ASSERT_NE(QString::fromStdString(viewModel->pendingTrashRequest.get()->id), shownId);
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  EXPECT_FALSE(viewModel->isTrashing.get());
  settle();
  bed.finishWork();
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Second");
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.messageText().startsWith("Second"));

  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  bed.finishWork();
  bed.finishWork();
  settle();
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  EXPECT_FALSE(dialog.isVisible());
}

// A newer request relabels the dialog in place; a click that lands just
// after was aimed at the request shown before and moves nothing. Once the
// new texts have been up for a moment, a click confirms the new request.
TEST_F(MainWorkspaceViewTest, AClickJustAfterARelabelConfirmsNothing) {
  MainWorkspaceView& view = open();
  const std::string a = file("Scratch/a.bin");
  const std::string b = file("Scratch/b.bin");
  viewModel->requestTrash({a}, 10, "First");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ConfirmationDialog& dialog = view.trashDialog();
  ASSERT_TRUE(dialog.isVisible());
  viewModel->requestTrash({b}, 20, "Second");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(dialog.isVisible());
  ASSERT_TRUE(dialog.messageText().startsWith("Second"));

  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  settle();
  bed.finishWork();
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Second");
  EXPECT_TRUE(dialog.isVisible());

  bed.scheduler->advanceBy(ConfirmationDialog::relabelGuard);
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  bed.finishWork();
  bed.finishWork();
  settle();
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_FALSE(dialog.isVisible());
}

// A quit asks first, naming every process it will end; Return cancels, and
// an answer reaches only the request the dialog showed when it was given.
TEST_F(MainWorkspaceViewTest, AQuitAsksFirstNamingTheProcessesItEnds) {
  sorvik::testing::FeatureFakes fakes{bed};
  viewModel = fakes.makeViewModel(bed);
  bed.finishWork();
  const uid_t me = ::getuid();
  fakes.processes->processes = {
      sorvik::testing::runningProcess(4242, me, "/opt/Alpha/bin/alpha", "alpha"),
      sorvik::testing::runningProcess(5001, me, "/opt/Alpha/lib/helper", "helper"),
      sorvik::testing::runningProcess(6000, me, "/opt/Beta/bin/beta", "beta"),
  };
  const auto app = [](const std::string& url, const std::string& name) {
    return InstalledAppInfo(url, name, "com.example." + name, "1", AppBinaryArchitecture::unknown, 0, 0, std::nullopt,
                            true, false, InstalledAppKind::desktopEntry);
  };
  const InstalledAppInfo alpha = app("/opt/Alpha", "Alpha");
  const InstalledAppInfo beta = app("/opt/Beta", "Beta");
  MainWorkspaceView& view = open();
  ConfirmationDialog& dialog = view.quitDialog();
  const auto ask = [&](const InstalledAppInfo& which) {
    viewModel->quitRunningApp(which);
    bed.finishWork();
    settle();
  };

  ask(alpha);
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.titleText(), "Quit Alpha?");
  EXPECT_EQ(dialog.messageText(),
            "These processes of Alpha will be asked to quit:\n• alpha (PID 4242)\n• helper (PID 5001)\n"
            "Work not saved in them may be lost.");
  EXPECT_EQ(dialog.confirmButton()->text(), "Quit");
  ASSERT_EQ(dialog.focusWidget(), dialog.cancelButton());
  QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
  settle();
  bed.finishWork();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  EXPECT_TRUE(fakes.processes->quitRequests.empty());

  // Asked about Alpha, then about Beta: a click still on Alpha's dialog
  // quits nothing; Beta's dialog then quits Beta's process alone.
  ask(alpha);
  ASSERT_TRUE(dialog.isVisible());
  viewModel->quitRunningApp(beta);
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  bed.finishWork();
  settle();
  EXPECT_TRUE(fakes.processes->quitRequests.empty());
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.titleText(), "Quit Beta?");
  EXPECT_EQ(dialog.messageText(),
            "This process of Beta will be asked to quit:\n• beta (PID 6000)\nWork not saved in it may be lost.");
  bed.scheduler->advanceBy(ConfirmationDialog::relabelGuard);
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  bed.finishWork();
  settle();
  EXPECT_EQ(fakes.processes->quitRequests, (std::vector<pid_t>{6000}));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(sorvik::testing::toastShown(*viewModel), (sorvik::testing::ShownToast{"Sent Quit signal to Beta.", false}));

  viewModel->language.set(vorn::VornLanguage::tr);
  ask(alpha);
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.titleText(), "Alpha kapatılsın mı?");
  EXPECT_EQ(dialog.messageText(),
            "Alpha uygulamasının şu işlemlerinden kapanmaları istenecek:\n• alpha (PID 4242)\n"
            "• helper (PID 5001)\nBunlarda kaydedilmemiş çalışmalar kaybolabilir.");
  EXPECT_EQ(dialog.confirmButton()->text(), "Kapat");
  EXPECT_EQ(dialog.cancelButton()->text(), "İptal");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  EXPECT_EQ(fakes.processes->quitRequests, (std::vector<pid_t>{6000}));
}

TEST_F(MainWorkspaceViewTest, EmptyingTheTrashAsksFirst) {
  MainWorkspaceView& view = open();
  viewModel->requestEmptyTrash();
  bed.finishWork();
  settle();
  ConfirmationDialog& dialog = view.emptyTrashDialog();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.confirmButton()->text(), "Empty Trash Permanently");
  QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get());
  EXPECT_FALSE(dialog.isVisible());

  // A home Trash the last measuring could not read is said before it is
  // emptied; a volume's Trash, which "Empty Trash" leaves, is not.
  const UnreadablePlace files{(bed.home() / ".local/share/Trash/files").native(), "Permission denied"};
  SystemJunkScanReport report({}, 0, {}, 1.0, {files});
  report.unreadableTrashPlaces = {files, {"/media/usb/.Trash-1000/files", "Permission denied"}};
  viewModel->systemJunkReport.set(report);
  viewModel->requestEmptyTrash();
  settle();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.messageText().endsWith(" The Trash could not be read: " + QString::fromStdString(files.path) +
                                            " (Permission denied). What it holds is not deleted until it can be "
                                            "read, and the size leaves it out."))
      << dialog.messageText().toStdString();
  QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  settle();
}

// The confirmation of what cannot be undone says what it frees: how many
// items the Trash holds and their size (the maintenance chore's road, before
// any junk scan measured the Trash), in English and in Turkish.
TEST_F(MainWorkspaceViewTest, TheEmptyTrashConfirmationSaysWhatItFrees) {
  sorvik::testing::FeatureFakes fakes{bed};
  viewModel = fakes.makeViewModel(bed);
  bed.finishWork();
  const std::string trash = "/h/.local/share/Trash/files/";
  fakes.factory->junk->trashBins = {
      SystemJunkItem(SystemJunkCategory::trashBins, "a", "a", trash + "a", 3'000'000, 1, std::nullopt,
                     JunkSafetyLevel::safe),
      SystemJunkItem(SystemJunkCategory::trashBins, "b", "b", trash + "b", 1'500'000, 1, std::nullopt,
                     JunkSafetyLevel::safe)};
  MainWorkspaceView& view = open();
  ConfirmationDialog& dialog = view.emptyTrashDialog();
  const std::string size = vorn::VornByteFormatter::format(4'500'000, vorn::VornLanguage::en);
  const std::string boyut = vorn::VornByteFormatter::format(4'500'000, vorn::VornLanguage::tr);
  for (const auto& [language, message, button] :
       {std::tuple{vorn::VornLanguage::en,
                   "The 2 items inside ~/.local/share/Trash will be permanently deleted, freeing " + size +
                       ", and cannot be restored with Undo (Ctrl+Z).",
                   "Empty Trash Permanently (" + size + ")"},
        std::tuple{vorn::VornLanguage::tr,
                   "~/.local/share/Trash içindeki 2 öğe kalıcı olarak silinecek, " + boyut +
                       " yer açılacak ve Geri Al (Ctrl+Z) ile kurtarılamayacak.",
                   "Çöpü Kalıcı Olarak Boşalt (" + boyut + ")"}}) {
    viewModel->language.set(language);
    viewModel->executeMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
    bed.finishWork();
    settle();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.messageText().toStdString(), message);
    EXPECT_EQ(dialog.confirmButton()->text().toStdString(), button);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    settle();
  }

  // A part of the home Trash the measuring could not read is said too; a
  // volume's Trash, which emptying leaves alone, is not.
  viewModel->language.set(vorn::VornLanguage::en);
  fakes.factory->junk->trashBinPlaces = {{"/h/.local/share/Trash/info", "Permission denied"},
                                         {"/media/usb/.Trash-1000/files", "Permission denied"}};
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
  bed.finishWork();
  settle();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.messageText().endsWith(
      "The Trash could not be read: /h/.local/share/Trash/info (Permission denied). What it holds is not deleted "
      "until it can be read, and the size leaves it out."))
      << dialog.messageText().toStdString();
  QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  settle();
}

// Return never confirms a destruction: every confirmation the window can
// show has Cancel focused, also after the user's last answer to the same
// dialog was a click on its destructive button (which took the focus).
// Each road raises its confirmation through the operation its panel or
// button calls; the four dialogs are the window's two, the shredder's and
// the Docker card's.
TEST_F(MainWorkspaceViewTest, ReturnCancelsEveryConfirmation) {
  MainWorkspaceView& view = open();
  int scratch = 0;
  const auto scratchFile = [&] { return file("Scratch/item-" + std::to_string(++scratch) + ".bin"); };
  const auto trashDialog = [](MainWorkspaceView& window) -> ConfirmationDialog& { return window.trashDialog(); };
  const auto emptyTrashDialog = [](MainWorkspaceView& window) -> ConfirmationDialog& {
    return window.emptyTrashDialog();
  };
  const auto shredderDialog = [](MainWorkspaceView& window) -> ConfirmationDialog& {
    return qobject_cast<FileShredderView*>(window.panel())->confirmation();
  };
  const auto dockerDialog = [](MainWorkspaceView& window) -> ConfirmationDialog& {
    return qobject_cast<VadUdaraView*>(window.panel())->dockerCard()->confirmation();
  };
  DockerDiskReport docker;
  docker.isDockerInstalled = true;
  docker.isDaemonRunning = true;
  docker.categories = {{"Build Cache", "Build Cache", 9, 0, "800MB", "800MB", 800'000'000, 800'000'000}};
  bed.features->dockerReport = docker;

  struct Road {
    const char* name;
    CleanModuleTab tab;
    std::function<void()> raise;
    std::function<ConfirmationDialog&(MainWorkspaceView&)> dialog;
  };
  const std::vector<Road> roads{
      {"System Junk and Duplicates (each item's size known)", CleanModuleTab::systemJunk,
       [&] { viewModel->requestTrash({scratchFile()}, 30, {30}, "Junk"); }, trashDialog},
      {"Large & Old, a disk-map row, Uninstall, VadUdara (an estimate)", CleanModuleTab::diskMap,
       [&] { viewModel->requestTrash({scratchFile()}, 30, "Row"); }, trashDialog},
      {"Safe Smart Clean", CleanModuleTab::smartCare,
       [&] {
         const std::string junk = scratchFile();
         viewModel->smartCareReport.set(std::make_shared<const SmartCareReport>(SmartCareReport{
             SmartCareHealthBreakdown(35, 30, 19, 0),
             SystemJunkScanReport({SystemJunkItem(SystemJunkCategory::userCaches, "cache", "~/cache", junk, 30, 1,
                                                  std::nullopt, JunkSafetyLevel::safe, false, false)},
                                  0, {}, 1.0),
             {},
             ProtectionScanReport({}, {}, {}, {}, 90, {}, 0.1),
             PerformanceAuditReport{MemoryTelemetrySnapshot(16LL << 30, 4LL << 30, 0, 0, 0, 12LL << 30, 0, 0,
                                                            MemoryPressureLevel::nominal, {}),
                                    {},
                                    {},
                                    {}},
             {},
             {},
             std::nullopt,
             {},
             1.0}));
         viewModel->requestSmartCareSafeClean();
       },
       trashDialog},
      {"App Trash Guard's leftovers", CleanModuleTab::smartCare,
       [&] {
         std::vector<AppLeftoverItem> leftovers;
         leftovers.emplace_back(scratchFile(), AppLeftoverCategory::caches, 30, std::nullopt);
         viewModel->cleanTrashedAppAlert(TrashedAppLeftoverAlert("Tally", "org.example.Tally", "/nowhere",
                                                                 std::move(leftovers),
                                                                 vorn::dateFromTimeInterval(0)));
       },
       trashDialog},
      {"Empty Trash of System Junk", CleanModuleTab::systemJunk,
       [&] {
         viewModel->requestEmptyTrash();
         bed.finishWork();
       },
       emptyTrashDialog},
      {"Empty Trash chore of Performance", CleanModuleTab::performance,
       [&] {
         // With no junk scan, the Trash is measured on a worker before the
         // confirmation asks.
         viewModel->executeMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
         bed.finishWork();
       },
       emptyTrashDialog},
      {"File Shredder", CleanModuleTab::shredder,
       [&] {
         viewModel->shredQueueURLs.set({scratchFile()});
         settle();
         qobject_cast<FileShredderView*>(view.panel())->shredButton()->click();
       },
       shredderDialog},
      {"Docker prune", CleanModuleTab::vadUdara,
       [&] {
         DockerDiskPanelView& card = *qobject_cast<VadUdaraView*>(view.panel())->dockerCard();
         card.inspectButton()->click();
         bed.finishWork();
         settle();
         card.pruneBuildCacheButton()->click();
       },
       dockerDialog},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    viewModel->selectedTab.set(road.tab);
    settle();
    ConfirmationDialog& dialog = road.dialog(view);
    QStringList answers;
    QObject::connect(&dialog, &ConfirmationDialog::confirmed, &dialog, [&] { answers << "confirmed"; });
    QObject::connect(&dialog, &ConfirmationDialog::cancelled, &dialog, [&] { answers << "cancelled"; });
    // Return goes to the focused widget, as the key of a user does.
    const auto pressReturn = [&] {
      QWidget* focused = dialog.focusWidget();
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(focused, dialog.cancelButton()) << focused->objectName().toStdString();
      QTest::keyClick(focused, Qt::Key_Return);
      settle();
    };

    road.raise();
    bed.awaitTrashRequest(*viewModel);
    settle();
    ASSERT_TRUE(dialog.isVisible());
    pressReturn();
    EXPECT_FALSE(dialog.isVisible());

    // Answered with a click on the destructive button, then asked again.
    road.raise();
    bed.awaitTrashRequest(*viewModel);
    settle();
    ASSERT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    bed.finishWork();
    bed.finishWork();
    settle();
    road.raise();
    bed.awaitTrashRequest(*viewModel);
    settle();
    ASSERT_TRUE(dialog.isVisible());
    pressReturn();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(answers, (QStringList{"cancelled", "confirmed", "cancelled"}));
    bed.finishWork();
    settle();
    QObject::disconnect(&dialog, nullptr, &dialog, nullptr);
  }
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get());
}

// An ignored item is neither listed nor cleaned, so no total shown counts
// it: the panel's header and "All" chip, the sidebar's badge and the Smart
// Care card add up to what the category chips add up to.
TEST_F(MainWorkspaceViewTest, TheJunkTotalsShownLeaveIgnoredItemsOut) {
  const std::string kept = (bed.home() / ".cache/app").native();
  const std::string review = (bed.home() / ".cache/logs").native();
  const std::string ignored = (bed.home() / ".cache/keep/models").native();
  const auto item = [](SystemJunkCategory category, const std::string& url, int64_t bytes, JunkSafetyLevel level) {
    return SystemJunkItem(category, url.substr(url.rfind('/') + 1), url, url, bytes, 1, std::nullopt, level, false,
                          false);
  };
  viewModel->ignoredPaths.set({(bed.home() / ".cache/keep").native()});
  viewModel->systemJunkReport.set(SystemJunkScanReport(
      {item(SystemJunkCategory::aiAndMLCaches, ignored, 70'000'000, JunkSafetyLevel::safe),
       item(SystemJunkCategory::userCaches, kept, 30'000'000, JunkSafetyLevel::safe),
       item(SystemJunkCategory::systemAndAppLogs, review, 20'100'000, JunkSafetyLevel::review)},
      0, {}, 1.0));
  viewModel->selectedTab.set(CleanModuleTab::systemJunk);
  MainWorkspaceView& view = open();
  auto* panel = qobject_cast<SystemJunkView*>(view.panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->countLabel()->text(), "2 items · 50.1 MB");
  QStringList chips;
  for (const vorn::VornGlassButton* chip : panel->chipButtons()) {
    chips << chip->label();
  }
  EXPECT_EQ(chips, (QStringList{"All (2)", "User App Caches · 30.0 MB", "App & Crash Logs · 20.1 MB"}));
  EXPECT_EQ(view.sidebar().tabButton(CleanModuleTab::systemJunk)->badge(), "50.1 MB");
  const SmartCarePresenter::DashboardInputs dashboard = SmartCarePresenter::dashboardInputs(*viewModel);
  ASSERT_TRUE(dashboard.systemJunk.has_value());
  EXPECT_EQ(dashboard.systemJunk->itemCount, 2u);
  EXPECT_EQ(dashboard.systemJunk->totalBytes, 50'100'000);
  EXPECT_EQ(dashboard.systemJunk->safeBytes, 30'000'000);

  // Taken off the list, the item counts again everywhere.
  viewModel->unignorePath((bed.home() / ".cache/keep").native());
  bed.finishWork();
  settle();
  EXPECT_EQ(panel->countLabel()->text(), "3 items · 120.1 MB");
  EXPECT_EQ(view.sidebar().tabButton(CleanModuleTab::systemJunk)->badge(), "120.1 MB");
}

TEST_F(MainWorkspaceViewTest, TheGuardBannerNamesTheAppAndCleansOrGoes) {
  MainWorkspaceView& view = open();
  EXPECT_FALSE(view.banner().isVisibleTo(&view));
  std::vector<AppLeftoverItem> leftovers;
  leftovers.emplace_back(file(".config/tally/a"), AppLeftoverCategory::preferences, 3000, std::nullopt);
  leftovers.emplace_back(file(".cache/tally/b"), AppLeftoverCategory::caches, 1000, std::nullopt);
  const auto alert = std::make_shared<const TrashedAppLeftoverAlert>(
      "Tally", "org.example.Tally", (bed.home() / ".local/share/Trash/files/tally").native(), std::move(leftovers),
      vorn::dateFromTimeInterval(0));
  viewModel->trashedAppAlert.set(alert);
  settle();
  ASSERT_TRUE(view.banner().isVisibleTo(&view));
  EXPECT_EQ(view.banner().titleText(), "App Trash Guard: 'Tally' was moved to Trash");
  EXPECT_EQ(view.banner().detailText(), "Found 2 leftover item(s) in your home folder occupying 4.0 KB.");
  EXPECT_EQ(view.banner().cleanButton()->label(), "Clean Leftovers (4.0 KB)");
  EXPECT_EQ(view.banner().cleanButton()->symbolName(), "trash.fill");
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(view.banner().detailText(), "Ana klasörünüzde 4,0 KB yer kaplayan 2 artık öğe tespit edildi.");
  viewModel->language.set(vorn::VornLanguage::en);

  QTest::mouseClick(view.banner().cleanButton(), Qt::LeftButton);
  bed.awaitTrashRequest(*viewModel);
  settle();
  EXPECT_FALSE(view.banner().isVisibleTo(&view));
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Tally leftovers (2 items)");
  EXPECT_TRUE(view.trashDialog().isVisible());

  viewModel->pendingTrashRequest.set(std::nullopt);
  viewModel->trashedAppAlert.set(alert);
  settle();
  QTest::mouseClick(view.banner().dismissButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
  EXPECT_FALSE(view.banner().isVisibleTo(&view));
}

TEST_F(MainWorkspaceViewTest, TheToolbarsControlsFollowTheWorkspace) {
  MainWorkspaceView& view = open();
  WorkspaceToolbar& toolbar = view.toolbar();
  EXPECT_FALSE(toolbar.control(ToolbarControl::undo)->isVisibleTo(&view));
  EXPECT_FALSE(toolbar.control(ToolbarControl::rescan)->isVisibleTo(&view));
  EXPECT_EQ(toolbar.subtitleText(), "Smart Care · System/AI Junk · Security · Speed · Apps");
  EXPECT_TRUE(static_cast<vorn::VornGlassButton*>(toolbar.control(ToolbarControl::smartCare))->isActive());
  for (const ToolbarControl control : {ToolbarControl::undo, ToolbarControl::smartCare, ToolbarControl::clusters,
                                       ToolbarControl::scanFolder, ToolbarControl::rescan, ToolbarControl::exportMenu,
                                       ToolbarControl::preferences}) {
    EXPECT_FALSE(toolbar.control(control)->accessibleName().isEmpty());
  }
  EXPECT_EQ(static_cast<vorn::VornPrimaryButton*>(toolbar.control(ToolbarControl::scanFolder))->symbolName(),
            "folder.badge.plus");
  viewModel->selectedFolderURL.set("/home/a/Photos");
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  settle();
  EXPECT_TRUE(toolbar.control(ToolbarControl::rescan)->isVisibleTo(&view));
  EXPECT_FALSE(static_cast<vorn::VornGlassButton*>(toolbar.control(ToolbarControl::smartCare))->isActive());
  EXPECT_EQ(toolbar.subtitleText(), "/home/a/Photos");
  viewModel->activeClusterLabel.set("Cluster 1/3");
  settle();
  EXPECT_EQ(toolbar.subtitleText(), "Cluster 1/3");

  QTest::mouseClick(toolbar.control(ToolbarControl::preferences), Qt::LeftButton);
  settle();
  EXPECT_TRUE(viewModel->showSettingsSheet.get());
  ASSERT_NE(view.sheet(WorkspaceSheet::settings), nullptr);
  EXPECT_TRUE(view.sheet(WorkspaceSheet::settings)->isVisible());
  view.sheet(WorkspaceSheet::settings)->reject();
  settle();
  EXPECT_FALSE(viewModel->showSettingsSheet.get());

  QTest::mouseClick(toolbar.versionButton(), Qt::LeftButton);
  settle();
  ASSERT_NE(view.sheet(WorkspaceSheet::versionLogs), nullptr);
  viewModel->showVersionLogsSheet.set(false);
  settle();
  EXPECT_EQ(view.sheet(WorkspaceSheet::versionLogs), nullptr);

  QTest::mouseClick(toolbar.control(ToolbarControl::smartCare), Qt::LeftButton);
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::smartCare);
  EXPECT_EQ(toolbar.exportMenu()->actions().size(), 2);
  EXPECT_EQ(toolbar.exportMenu()->actions().at(0)->text(), "Export CSV Report…");

  // The credits pill's place: before the scan pill.
  auto* account = new QLabel("credits");
  toolbar.setAccountWidget(account);
  EXPECT_EQ(toolbar.accountWidget(), account);
  EXPECT_EQ(account->parentWidget(), &toolbar);
}

// A sheet is a window of its own, and the desktop shows its title in the
// frame: an open sheet's title follows a change of language as its page does.
TEST_F(MainWorkspaceViewTest, AnOpenSheetsWindowTitleFollowsTheLanguage) {
  struct Row {
    WorkspaceSheet sheet;
    const char* english;
    const char* turkish;
  };
  const Row rows[] = {
      {WorkspaceSheet::settings, "Sorvik Pro Preferences & Whitelist", "Sorvik Pro Tercihler & Yoksayılanlar"},
      {WorkspaceSheet::clusterPlanner, "Scan Clusters & Turbo Options", "Tarama Kümeleri ve Turbo Seçenekler"},
  };
  MainWorkspaceView& view = open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.english);
    viewModel->language.set(vorn::VornLanguage::en);
    settle();
    (row.sheet == WorkspaceSheet::settings ? viewModel->showSettingsSheet : viewModel->showClusterPlannerSheet)
        .set(true);
    settle();
    QDialog* sheet = view.sheet(row.sheet);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle().toStdString(), row.english);
    viewModel->language.set(vorn::VornLanguage::tr);
    settle();
    ASSERT_EQ(view.sheet(row.sheet), sheet);
    EXPECT_EQ(sheet->windowTitle().toStdString(), row.turkish);
    sheet->reject();
    settle();
  }
}

// A sheet belongs to its window: resized wider or narrower, the window keeps
// the sheet in its middle, as the sheet first opened.
TEST_F(MainWorkspaceViewTest, ASheetStaysInTheMiddleOfItsResizedWindow) {
  MainWorkspaceView& view = open();
  viewModel->showClusterPlannerSheet.set(true);
  settle();
  QDialog* sheet = view.sheet(WorkspaceSheet::clusterPlanner);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->isVisible());
  for (const QSize size : {QSize(1920, 1000), QSize(1024, 700), QSize(1320, 840)}) {
    SCOPED_TRACE(size.width());
    view.resize(size);
    settle();
    const QPoint middle = view.frameGeometry().center();
    const QPoint sheetMiddle = sheet->frameGeometry().center();
    EXPECT_LE(std::abs(sheetMiddle.x() - middle.x()), 1) << sheetMiddle.x() << " against " << middle.x();
    EXPECT_LE(std::abs(sheetMiddle.y() - middle.y()), 1) << sheetMiddle.y() << " against " << middle.y();
  }
  sheet->reject();
  settle();
}

// The version sheet's frame names it in the language it opened in, not the
// program's file name.
TEST_F(MainWorkspaceViewTest, TheVersionSheetIsTitledInItsLanguage) {
  MainWorkspaceView& view = open();
  const std::pair<vorn::VornLanguage, const char*> rows[] = {
      {vorn::VornLanguage::en, "Sorvik · Version & Logs"},
      {vorn::VornLanguage::tr, "Sorvik · Sürüm & Loglar"},
  };
  for (const auto& [language, title] : rows) {
    SCOPED_TRACE(title);
    viewModel->language.set(language);
    viewModel->showVersionLogsSheet.set(true);
    settle();
    QDialog* sheet = view.sheet(WorkspaceSheet::versionLogs);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle().toStdString(), title);
    sheet->reject();
    settle();
  }
}

// The version sheet over a window of 1280 x 800, over one of 1020 x 660 and
// over the least window, in both languages and with a long log line: the
// sheet lies inside the window, and nothing of its page reaches past the
// sheet's right edge (the page is never wider than what shows it). In the
// least window a page wider than the sheet (its logs' one-line toolbar, in
// Turkish) scrolls sideways within it: nothing is cut.
TEST_F(MainWorkspaceViewTest, TheVersionSheetFitsASmallWindow) {
  // A line of the log as long as a deep path makes it.
  std::string path;
  for (int depth = 0; depth < 16; ++depth) {
    path += "/folder-of-depth-" + std::to_string(depth) + "_With.Long.Name";
  }
  viewModel->appLogger.info("Exported the JSON audit to " + path + "/audit.json", "workspace");
  const QSize least = MainWorkspaceView::minimumContentSize;
  for (const auto& [language, size] :
       {std::pair(vorn::VornLanguage::en, QSize(1280, 800)), std::pair(vorn::VornLanguage::tr, QSize(1280, 800)),
        std::pair(vorn::VornLanguage::en, QSize(1020, 660)), std::pair(vorn::VornLanguage::tr, QSize(1020, 660)),
        std::pair(vorn::VornLanguage::en, least), std::pair(vorn::VornLanguage::tr, least)}) {
    SCOPED_TRACE(std::string(language == vorn::VornLanguage::en ? "en" : "tr") + " at " +
                 std::to_string(size.width()));
    viewModel->language.set(language);
    MainWorkspaceView& view = open();
    view.resize(size);
    settle();
    viewModel->showVersionLogsSheet.set(true);
    settle();
    QDialog* sheet = view.sheet(WorkspaceSheet::versionLogs);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    const QRect frame(view.mapToGlobal(QPoint(0, 0)), view.size());
    const QRect shown(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
    EXPECT_TRUE(frame.contains(shown)) << "window " << frame.x() << "," << frame.y() << " " << frame.width()
                                       << "x" << frame.height() << "; sheet " << shown.x() << "," << shown.y()
                                        << " " << shown.width() << "x" << shown.height();
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->widget(), nullptr);
    if (size == least && scroll->widget()->width() > scroll->viewport()->width()) {
      // Reached by scrolling: the scroll bar goes as far as the page does.
      EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
      EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), scroll->widget()->width() - scroll->viewport()->width());
      viewModel->showVersionLogsSheet.set(false);
      settle();
      window.reset();
      continue;
    }
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    const int right = scroll->viewport()->mapToGlobal(QPoint(scroll->viewport()->width(), 0)).x();
    for (QWidget* part : scroll->widget()->findChildren<QWidget*>()) {
      if (part->isVisibleTo(sheet)) {
        EXPECT_LE(part->mapToGlobal(QPoint(part->width(), 0)).x(), right)
            << part->metaObject()->className() << " " << part->accessibleName().toStdString();
      }
    }
    viewModel->showVersionLogsSheet.set(false);
    settle();
    window.reset();
  }
}

TEST_F(MainWorkspaceViewTest, ToastsShowAtTheBottomCentre) {
  MainWorkspaceView& view = open();
  viewModel->showToast("Saved.", false);
  settle();
  ASSERT_TRUE(view.toastLayer().isVisibleTo(&view));
  EXPECT_EQ(view.toastLayer().text(), "Saved.");
  EXPECT_FALSE(view.toastLayer().isError());
  // The capsule stands the margin above the edge; its shadow reaches below.
  const vorn::VornToastBanner& banner = *view.toastLayer().banner();
  const QRect place = banner.capsuleRect().translated(banner.mapTo(&view, QPoint()));
  EXPECT_EQ(view.height() - place.bottom() - 1, ToastLayer::bottomMargin);
  EXPECT_TRUE(view.rect().contains(view.toastLayer().geometry()));
  EXPECT_NEAR(place.center().x(), view.width() / 2, 1);
  viewModel->showToast("Failed.", true);
  settle();
  EXPECT_EQ(view.toastLayer().text(), "Failed.");
  EXPECT_TRUE(view.toastLayer().isError());
  bed.scheduler->advanceBy(std::chrono::milliseconds(4300));
  settle();
  EXPECT_FALSE(view.toastLayer().isVisibleTo(&view));
}

// In Turkish no text the window shows is left in English: every label,
// button title, tooltip and accessible name of the frame, the overlay and
// the pill.
TEST_F(MainWorkspaceViewTest, InTurkishNoEnglishIsLeft) {
  viewModel->selectedFolderURL.set("/home/a");
  MainWorkspaceView& view = open();
  viewModel->language.set(vorn::VornLanguage::tr);
  beginScan(true, false);
  settle();
  const std::set<QString> english{
      "SMART CARE", "CLEANUP & SPACE", "PROTECT & BOOST", "APPS & TOOLS", "Smart Care", "System & AI Junk",
      "Disk Map", "Duplicates", "Large & Old", "Protection", "Performance", "Applications", "File Shredder",
      "RECENT FOLDERS", "System Path Guard Active", "Reversible Trash default", "Undo Trash", "Clusters",
      "Scan Folder", "Export", "Rescan active view", "Scanning Photos", "Items Scanned", "Volume Analyzed",
      "Scan Speed", "Elapsed", "Run in Background", "Cancel Scan", "In progress…", "Waiting",
      "1. Disk Map & Large Files", "2. VadUdara Caches", "3. SHA-256 Duplicate Tree", "Scan", "No scan yet.",
      "Version history & runtime logs", "Expand full-screen progress", "Cancel scan"};
  QStringList shown;
  for (QWidget* widget : view.findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      shown << label->text();
    }
    if (auto* glass = qobject_cast<vorn::VornGlassButton*>(widget)) {
      shown << glass->label();
    }
    if (auto* tab = qobject_cast<SidebarTabButton*>(widget)) {
      shown << tab->title();
    }
    shown << widget->toolTip() << widget->accessibleName();
  }
  for (const QString& text : shown) {
    EXPECT_FALSE(english.contains(text)) << text.toStdString();
  }
  EXPECT_TRUE(shown.contains("Photos Taranıyor"));
  EXPECT_TRUE(shown.contains("Arka Plana Al"));
  EXPECT_TRUE(shown.contains("Kümeler"));
  QTest::mouseClick(view.overlay().backgroundButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(view.toolbar().scanPill()->statusText(), "50% · Reading folders");
  EXPECT_EQ(view.toolbar().scanPill()->body()->toolTip(), "Tam ekran ilerleme görünümünü aç");
}

}  // namespace
}  // namespace sorvik
