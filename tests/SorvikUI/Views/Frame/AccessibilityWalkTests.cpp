// The keyboard and screen-reader walk of the whole window, offscreen: the
// frame (toolbar, sidebar, banner), the panel of every module the registry
// makes (so a panel plugged in later is walked as soon as it lands), every
// sheet and both Trash confirmations. Every control shown must be named and
// reachable with Tab; a failure lists each control that is not.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/support/AccessibilityWalk.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using sorvik::testing::AccessibilityGaps;
using sorvik::testing::accessibilityGaps;
using sorvik::testing::WorkspaceTestBed;

class AccessibilityWalkTest : public ::testing::Test {
 protected:
  AccessibilityWalkTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~AccessibilityWalkTest() override {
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

  // A scanned folder with a duplicate pair and a few more files, so that
  // the panels show their lists and their actions, not only empty states.
  void scanFixtureFolder() {
    const fs::path folder = bed.folder.makeFolder("Walked");
    for (const char* name : {"a/report.pdf", "b/report.pdf", "c/notes.txt", "c/photo.jpg"}) {
      fs::create_directories((folder / name).parent_path());
      std::ofstream(folder / name) << (std::string(name).ends_with("report.pdf") ? std::string(4096, 'r') : name);
    }
    viewModel->selectedFolderURL.set(folder.native());
    bed.finishWork();
    bed.finishWork();
    settle();
  }

  static std::string where(const AccessibilityGaps& gaps) { return gaps.report().toStdString(); }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

// The frame once (without the panel), then each module's panel, reached as a
// user reaches it: a click on its sidebar button, in English and Turkish.
TEST_F(AccessibilityWalkTest, TheFrameAndEveryModulePanelAreNamedAndReachableByTab) {
  MainWorkspaceView& view = open();
  scanFixtureFolder();
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    viewModel->language.set(language);
    settle();
    const AccessibilityGaps frame = accessibilityGaps(view, view.panel());
    EXPECT_TRUE(frame.empty()) << "the frame, language " << language.rawValue() << ":\n" << where(frame);
    // The ten module buttons and the toolbar's seven actions at least.
    EXPECT_GE(frame.controls, 17);
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      QTest::mouseClick(view.sidebar().tabButton(tab), Qt::LeftButton);
      settle();
      ASSERT_EQ(view.panelTab(), tab);
      ASSERT_NE(view.panel(), nullptr);
      const AccessibilityGaps panel = accessibilityGaps(*view.panel());
      EXPECT_TRUE(panel.empty()) << "the panel of " << view.sidebar().tabButton(tab)->title().toStdString()
                                 << " (" << view.panel()->metaObject()->className() << "), language "
                                 << language.rawValue() << ":\n"
                                 << where(panel);
    }
  }
}

TEST_F(AccessibilityWalkTest, EverySheetIsNamedAndReachableByTab) {
  MainWorkspaceView& view = open();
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
    ASSERT_TRUE(sheet->isVisible()) << row.name;
    const AccessibilityGaps gaps = accessibilityGaps(*sheet);
    EXPECT_TRUE(gaps.empty()) << "the " << row.name << " sheet:\n" << where(gaps);
    row.flag.set(false);
    settle();
  }
}

TEST_F(AccessibilityWalkTest, BothTrashConfirmationsAreNamedAndReachableByTab) {
  MainWorkspaceView& view = open();
  const fs::path file = bed.home() / "Scratch/a.bin";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "a";
  viewModel->requestTrash({file.native()}, 1, "Scratch");
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(view.trashDialog().isVisible());
  const AccessibilityGaps move = accessibilityGaps(view.trashDialog());
  EXPECT_TRUE(move.empty()) << where(move);
  QTest::mouseClick(view.trashDialog().cancelButton(), Qt::LeftButton);
  settle();

  viewModel->requestEmptyTrash();
  bed.finishWork();  // the Trash is measured before the confirmation asks
  settle();
  ASSERT_TRUE(view.emptyTrashDialog().isVisible());
  const AccessibilityGaps empty = accessibilityGaps(view.emptyTrashDialog());
  EXPECT_TRUE(empty.empty()) << where(empty);
  QTest::mouseClick(view.emptyTrashDialog().cancelButton(), Qt::LeftButton);
  settle();
}

// The walk itself finds what it is meant to find: a control with neither a
// name nor a text, and one that Tab skips, each listed once; a hidden one,
// a named one and a scroll bar are not.
TEST_F(AccessibilityWalkTest, TheWalkListsUnnamedAndUntabbableControls) {
  QWidget root;
  auto* named = new QPushButton("Scan", &root);
  auto* iconOnly = new QPushButton(&root);
  iconOnly->setObjectName("iconOnly");
  auto* skipped = new QPushButton("Skipped", &root);
  skipped->setFocusPolicy(Qt::ClickFocus);
  auto* hidden = new QPushButton(&root);
  hidden->hide();
  auto* disabled = new QPushButton("Off", &root);
  disabled->setFocusPolicy(Qt::NoFocus);
  disabled->setEnabled(false);
  auto* labelled = new QPushButton(&root);
  labelled->setAccessibleName("Close");
  new QScrollBar(&root);
  (void)named;
  root.show();
  settle();
  const AccessibilityGaps gaps = accessibilityGaps(root);
  EXPECT_EQ(gaps.controls, 5);
  ASSERT_EQ(gaps.unnamed.size(), 1) << where(gaps);
  EXPECT_TRUE(gaps.unnamed.front().contains("iconOnly"));
  ASSERT_EQ(gaps.untabbable.size(), 1) << where(gaps);
  EXPECT_TRUE(gaps.untabbable.front().startsWith("QPushButton")) << where(gaps);
}

}  // namespace
}  // namespace sorvik
