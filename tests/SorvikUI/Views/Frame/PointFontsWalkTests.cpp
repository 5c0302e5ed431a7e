// No view of the application draws text in points: the window's frame, the
// panel of every module, every sheet, both Trash confirmations, the tray's
// panel and the preview window, in English and Turkish. A failure lists each
// widget that draws in points.

#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/Support/PreviewWindow.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKitUI/support/PointSizedWidgets.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using sorvik::testing::WorkspaceTestBed;
using vorn::uitest::pointSizedWidgets;

std::string listed(const std::vector<std::string>& found) {
  std::ostringstream lines;
  for (const std::string& line : found) {
    lines << "  " << line << "\n";
  }
  return lines.str();
}

class PointFontsWalkTest : public ::testing::Test {
 protected:
  PointFontsWalkTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~PointFontsWalkTest() override {
    window.reset();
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

  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }

  // A scanned folder with a duplicate pair, so that the panels show their
  // lists and actions, not only their empty states.
  void scanFixtureFolder() {
    const fs::path folder = bed.folder.makeFolder("Walked");
    for (const char* name : {"a/report.pdf", "b/report.pdf", "c/notes.txt"}) {
      fs::create_directories((folder / name).parent_path());
      std::ofstream(folder / name) << (std::string(name).ends_with("report.pdf") ? std::string(4096, 'r') : name);
    }
    viewModel->selectedFolderURL.set(folder.native());
    bed.finishWork();
    bed.finishWork();
    settle();
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

TEST_F(PointFontsWalkTest, TheWindowEveryPanelAndEverySheetDrawInPixels) {
  MainWorkspaceView& view = open();
  scanFixtureFolder();
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    viewModel->language.set(language);
    settle();
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      QTest::mouseClick(view.sidebar().tabButton(tab), Qt::LeftButton);
      settle();
      ASSERT_EQ(view.panelTab(), tab);
      const std::vector<std::string> found = pointSizedWidgets(view);
      EXPECT_TRUE(found.empty()) << "the window with the panel of "
                                 << view.sidebar().tabButton(tab)->title().toStdString() << ":\n"
                                 << listed(found);
    }
  }
  const struct {
    WorkspaceSheet sheet;
    const char* name;
    Published<bool>& flag;
  } sheets[] = {
      {WorkspaceSheet::clusterPlanner, "cluster planner", viewModel->showClusterPlannerSheet},
      {WorkspaceSheet::versionLogs, "version history and logs", viewModel->showVersionLogsSheet},
      {WorkspaceSheet::settings, "preferences", viewModel->showSettingsSheet},
  };
  for (const auto& row : sheets) {
    row.flag.set(true);
    settle();
    QDialog* sheet = view.sheet(row.sheet);
    ASSERT_NE(sheet, nullptr) << row.name;
    const std::vector<std::string> found = pointSizedWidgets(*sheet);
    EXPECT_TRUE(found.empty()) << "the " << row.name << " sheet:\n" << listed(found);
    row.flag.set(false);
    settle();
  }
}

TEST_F(PointFontsWalkTest, BothTrashConfirmationsDrawInPixels) {
  MainWorkspaceView& view = open();
  const fs::path file = bed.home() / "Scratch/a.bin";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "a";
  viewModel->requestTrash({file.native()}, 1, "Scratch");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(view.trashDialog().isVisible());
  std::vector<std::string> found = pointSizedWidgets(view.trashDialog());
  EXPECT_TRUE(found.empty()) << listed(found);
  QTest::mouseClick(view.trashDialog().cancelButton(), Qt::LeftButton);
  settle();

  viewModel->requestEmptyTrash();
  settle();
  ASSERT_TRUE(view.emptyTrashDialog().isVisible());
  found = pointSizedWidgets(view.emptyTrashDialog());
  EXPECT_TRUE(found.empty()) << listed(found);
  QTest::mouseClick(view.emptyTrashDialog().cancelButton(), Qt::LeftButton);
  settle();
}

// The tray's panel with everything it can show: a volume, an alert and the
// lifetime figure.
TEST(PointFontsWalkShellTest, TheTrayPanelDrawsInPixels) {
  sorvik::testing::qtApplication();
  sorvik::testing::FakeWorkspace workspace;
  workspace.monitor.trashedAppName = "Pixel Forge";
  workspace.monitor.trashedAppLeftoverBytes = 1'260'000;
  workspace.monitor.totalReclaimedBytes = 4'000'000;
  workspace.monitor.volumes = {VolumeTelemetry("root", "/", 100LL << 30, 50LL << 30, 0, true, true)};
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    workspace.lang = language;
    TrayIcon tray(workspace, [] {});
    tray.showPopup(QPoint(100, 100));
    const std::vector<std::string> found = pointSizedWidgets(tray.popup());
    EXPECT_TRUE(found.empty()) << listed(found);
    tray.popup().close();
  }
}

// The preview window with a text file (its view and its note) and with a
// file it can only name.
TEST(PointFontsWalkShellTest, ThePreviewWindowDrawsInPixels) {
  sorvik::testing::qtApplication();
  sorvik::testing::TemporaryFolder folder;
  const std::string notes = folder.writeFile("notes.txt", std::string(2'000'000, 'n')).string();
  const std::string archive = folder.writeFile("backup.bin", std::string("\x00\x01\x02\x03", 4)).string();
  PreviewWindow window;
  for (const std::string& path : {notes, archive}) {
    SCOPED_TRACE(path);
    window.showFile(path);
    for (int round = 0; round < 1000 && window.isLoading(); ++round) {
      QTest::qWait(10);
    }
    ASSERT_FALSE(window.isLoading());
    const std::vector<std::string> found = pointSizedWidgets(window);
    EXPECT_TRUE(found.empty()) << listed(found);
  }
}

}  // namespace
}  // namespace sorvik
