// A module's panel in the window's first frame after a switch: every label
// it paints is already as wide as its text. A label painted at a size from
// before the panel's layout settled shows its text cut short ("Fi" for
// "Files") until the next frame.

#include "SorvikApp/Views/Frame/MainWorkspaceView.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/ModulePanels.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <set>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

// Watches the paints of the labels of the window's panel (whichever it is
// when they are painted) and notes each label whose text did not fit at its
// first paint.
class FirstPaintOfLabels : public QObject {
 public:
  explicit FirstPaintOfLabels(const MainWorkspaceView& window) : window_(window) { qApp->installEventFilter(this); }
  ~FirstPaintOfLabels() override { qApp->removeEventFilter(this); }

  const QStringList& cutShort() const { return cutShort_; }
  int paintedLabels() const { return static_cast<int>(painted_.size()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The receiver first: an event a worker made and posted (a result handed
    // back to the view model) reaches the filter too, and reading it here
    // would race with its maker as far as the thread checker can tell (Qt's
    // queue that orders them is out of its sight). Labels get none.
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr || event->type() != QEvent::Paint) {
      return false;
    }
    const QWidget* panel = window_.panel();
    if (panel == nullptr || !panel->isAncestorOf(label) || !painted_.insert(label).second) {
      return false;
    }
    // A wrapping label takes its height from its width, and a picture has
    // no text to cut.
    if (label->wordWrap() || label->text().isEmpty()) {
      return false;
    }
    // The least width the label shows its text in (a label that shortens
    // its text to its width needs none).
    if (label->minimumSizeHint().width() > label->width()) {
      cutShort_ << QStringLiteral("\"%1\" painted %2 px wide, needs %3")
                       .arg(label->text())
                       .arg(label->width())
                       .arg(label->minimumSizeHint().width());
    }
    return false;
  }

 private:
  const MainWorkspaceView& window_;
  std::set<const QLabel*> painted_;
  QStringList cutShort_;
};

class PanelFirstFrameTest : public ::testing::Test {
 protected:
  PanelFirstFrameTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~PanelFirstFrameTest() override {
    window.reset();
    bed.finishWork();
  }

  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::processEvents();
    }
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

TEST_F(PanelFirstFrameTest, EveryPanelsLabelsFitTheirTextsInTheFirstFrameAfterASwitch) {
  // Figures for the panels that show them only after a pass.
  viewModel->duplicateGroups.set(testing::plantedGroups());
  viewModel->duplicateTreeRoot.set(testing::treeOf(testing::plantedGroups()));
  viewModel->duplicateStats.set(DuplicateScanStats{12, 9, 7, 3, 8000});
  window = std::make_unique<MainWorkspaceView>(*viewModel);
  window->resize(1320, 840);
  window->show();
  settle();
  int paintedLabels = 0;
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    SCOPED_TRACE(rawValue(tab));
    // From another module, so that every switch makes a new panel.
    const CleanModuleTab other =
        tab == CleanModuleTab::shredder ? CleanModuleTab::uninstaller : CleanModuleTab::shredder;
    window->sidebar().tabButton(other)->click();
    settle();
    FirstPaintOfLabels watch(*window);
    // Clicked as the keyboard clicks it: the window's next turns make the
    // panel, show it and paint it, with no pointer event between them.
    window->sidebar().tabButton(tab)->click();
    for (int round = 0; round < 5; ++round) {
      settle();
    }
    paintedLabels += watch.paintedLabels();
    EXPECT_TRUE(watch.cutShort().isEmpty()) << watch.cutShort().join(QStringLiteral("; ")).toStdString();
  }
  EXPECT_GT(paintedLabels, 100);
}

// A panel built as the module panels are: a pill (a container with its own
// layout) in a row, measured during the build while its label is still
// empty (a scroll area measures its content when it receives it), its text
// set after that by the panel's first reading of the view model.
QWidget* measuredBeforeItsText(CleanWorkspaceViewModel& /*viewModel*/) {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  column->addStretch(1);
  auto* pill = new QWidget;
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(10, 4, 10, 4);
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("pillText"));
  pillRow->addWidget(label);
  row->addWidget(pill);
  row->addStretch(1);
  (void)panel->sizeHint();
  label->setText(QStringLiteral("Files Scanned"));
  return panel;
}

TEST_F(PanelFirstFrameTest, ALabelMeasuredEmptyDuringTheBuildFitsItsTextInTheFirstFrame) {
  ModulePanelRegistry panels;
  panels.setFactory(CleanModuleTab::shredder, measuredBeforeItsText);
  window = std::make_unique<MainWorkspaceView>(*viewModel, std::move(panels));
  window->resize(1320, 840);
  window->show();
  settle();
  FirstPaintOfLabels watch(*window);
  window->sidebar().tabButton(CleanModuleTab::shredder)->click();
  for (int round = 0; round < 5; ++round) {
    settle();
  }
  ASSERT_NE(window->panel()->findChild<QLabel*>(QStringLiteral("pillText")), nullptr);
  EXPECT_EQ(watch.paintedLabels(), 1);
  EXPECT_TRUE(watch.cutShort().isEmpty()) << watch.cutShort().join(QStringLiteral("; ")).toStdString();
}

}  // namespace
}  // namespace sorvik
