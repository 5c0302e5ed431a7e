/*
 * Checks that the two registries turn a tab or sheet value into the matching view class, by
 * building each widget over the fixture's view model and testing its runtime type.
 */
#include "SorvikApp/Views/Frame/ModulePanels.h"
#include "SorvikApp/Views/Frame/WorkspaceSheets.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"
#include "SorvikApp/Views/Tools/ClusterPlannerSheetView.h"
#include "SorvikApp/Views/Tools/FileShredderView.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"

#include <functional>
#include <memory>

namespace sorvik {
namespace {

using ToolsPanelsWiringTest = testing::PanelViewTest;

// The window makes each tool's own panel for its tab, and the planner's
// own sheet for its flag.
TEST_F(ToolsPanelsWiringTest, TabsAndSheetGetTheirOwnViews) {
  const ModulePanelRegistry panels;
  struct Case {
    CleanModuleTab tab;
    std::function<bool(QWidget*)> isOwnPanel;
  };
  for (const Case& c : {
           Case{CleanModuleTab::largeFiles, [](QWidget* w) { return qobject_cast<LargeFilesView*>(w) != nullptr; }},
           Case{CleanModuleTab::shredder, [](QWidget* w) { return qobject_cast<FileShredderView*>(w) != nullptr; }},
           Case{CleanModuleTab::vadUdara, [](QWidget* w) { return qobject_cast<VadUdaraView*>(w) != nullptr; }},
       }) {
    // The panel is destroyed at the end of each pass, so it never outlives the fixture's view
    // model it was built over.
    std::unique_ptr<QWidget> panel(panels.makePanel(c.tab, *viewModel));
    // A null panel fails here too, as qobject_cast passes null through; the streamed tab value
    // tells which pass failed.
    EXPECT_TRUE(c.isOwnPanel(panel.get())) << rawValue(c.tab);
  }
  const WorkspaceSheetRegistry sheets;
  // The empty callback suffices because only the content's type is checked.
  std::unique_ptr<QWidget> planner(sheets.makeContent(WorkspaceSheet::clusterPlanner, *viewModel, [] {}));
  EXPECT_NE(qobject_cast<ClusterPlannerSheetView*>(planner.get()), nullptr);
}

}  // namespace
}  // namespace sorvik
