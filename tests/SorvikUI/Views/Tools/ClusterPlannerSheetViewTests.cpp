/*
 * Drives the real planner sheet against the fixture's view model and checks both directions: model
 * values reaching the widgets, and clicks reaching the model. Each test fills the model first and
 * then builds the sheet, because the opening mode depends on whether a parent folder is set. After
 * a change or click, settle lets the interface catch up before anything is read. One test follows
 * a footer click through to the disk engine to see which folders are scanned.
 */
#include "SorvikApp/Views/Tools/ClusterPlannerSheetView.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"

#include <QCheckBox>
#include <QListView>

#include <filesystem>

namespace sorvik {
namespace {

using testing::PanelViewTest;
using Mode = ClusterPlannerPresenter::ClusterPlannerMode;

class ClusterPlannerSheetTest : public PanelViewTest {
 protected:
  // The sheet is shown, not just built, because QWidget::isVisible is false for every child of a
  // hidden window. The close callback counts into the fixture, which outlives the sheet the test
  // holds.
  std::unique_ptr<ClusterPlannerSheetView> makeSheet() {
    auto sheet = std::make_unique<ClusterPlannerSheetView>(*viewModel, [this] { ++closes; });
    sheet->show();
    settle();
    return sheet;
  }

  ScanCluster cluster(const std::string& id, std::vector<std::string> urls, bool selected) const {
    ScanCluster made;
    made.id = id;
    made.title = id;
    made.subtitle = "folders";
    made.urls = std::move(urls);
    made.symbolName = "folder.fill";
    made.accentHex = 0x38BDF8;
    made.isSelected = selected;
    return made;
  }

  // Creates a real directory below the test's home and returns its path. Calling it again with the
  // same name is harmless and gives the same path, which the tests use to look up a folder later.
  std::string folder(const std::string& name) const {
    const std::filesystem::path path = bed.home() / name;
    std::filesystem::create_directories(path);
    return path.string();
  }

  int closes = 0;
};

TEST_F(ClusterPlannerSheetTest, OpensInSmartModeWithoutAParentAndSplitModeWithOne) {
  viewModel->smartClusters.set({cluster("smart:a", {folder("A")}, false)});
  {
    // The block ends this sheet's life before the parent folder is set, so the second sheet below
    // is a fresh opening and not a switch of the first.
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->mode(), Mode::smart);
    EXPECT_TRUE(sheet->smartModeButton()->isActive());
    EXPECT_TRUE(sheet->smartList()->isVisible());
    EXPECT_EQ(sheet->summary()->text(), "Selected: 0 cluster(s) · 0 folder(s)");
    EXPECT_FALSE(sheet->parallelButton()->isEnabled());
    EXPECT_FALSE(sheet->sequentialButton()->isVisible());
    expectAccessibleNames(*sheet);

    // Split mode without a parent: no batch row, the empty text.
    sheet->splitModeButton()->click();
    settle();
    EXPECT_EQ(sheet->mode(), Mode::subfolderSplit);
    EXPECT_FALSE(sheet->batchRow()->isVisible());
    EXPECT_EQ(sheet->parentName()->text(), "No folder chosen");
    EXPECT_EQ(sheet->emptyText()->text(), "Choose a folder to partition its subfolders into fast clusters.");
  }
  viewModel->clusterParentURL.set(folder("develop"));
  auto sheet = makeSheet();
  EXPECT_EQ(sheet->mode(), Mode::subfolderSplit);
  EXPECT_TRUE(sheet->batchRow()->isVisible());
  EXPECT_TRUE(sheet->batchButton(1)->isActive());  // 10 at start
  EXPECT_FALSE(sheet->allButton()->isVisible());    // no subfolder clusters yet
  EXPECT_EQ(sheet->emptyText()->text(), "No visible subfolders found in this folder.");
}

TEST_F(ClusterPlannerSheetTest, FooterCountsTheModesSelectionAndScansWithItsRoot) {
  const std::string parent = folder("develop");
  viewModel->clusterParentURL.set(parent);
  viewModel->subfolderClusters.set({cluster("sub:1", {folder("develop/a"), folder("develop/b")}, true),
                                    cluster("sub:2", {folder("develop/c")}, true)});
  viewModel->smartClusters.set({cluster("smart:a", {folder("A")}, false), cluster("smart:b", {folder("B")}, true)});
  auto sheet = makeSheet();
  EXPECT_EQ(sheet->summary()->text(), "Selected: 2 cluster(s) · 3 folder(s)");
  EXPECT_TRUE(sheet->sequentialButton()->isVisible());
  EXPECT_TRUE(sheet->parallelButton()->isEnabled());

  // While a scan runs, only the footer is disabled.
  viewModel->isScanning.set(true);
  settle();
  EXPECT_FALSE(sheet->parallelButton()->isEnabled());
  EXPECT_FALSE(sheet->sequentialButton()->isEnabled());
  EXPECT_TRUE(sheet->batchButton(0)->isEnabled());
  EXPECT_TRUE(sheet->chooseFolderButton()->isEnabled());
  viewModel->isScanning.set(false);
  settle();

  // Switching to the smart list counts only its selection.
  sheet->smartModeButton()->click();
  settle();
  EXPECT_EQ(sheet->summary()->text(), "Selected: 1 cluster(s) · 1 folder(s)");
  // The subfolder selection has to survive the switch: the lists are separate, and the mode only
  // decides which one is counted.
  EXPECT_TRUE(viewModel->subfolderClusters.get()[0].isSelected);

  // A row tap toggles; the footer scan hides the sheet (the view model's doing).
  ASSERT_TRUE(sheet->smartDelegate().activate(0, false));
  settle();
  EXPECT_TRUE(viewModel->smartClusters.get()[0].isSelected);
  // The sheet was built directly and not through this flag, so it is set first; otherwise the
  // check after the click would hold without anything having happened.
  viewModel->showClusterPlannerSheet.set(true);
  sheet->parallelButton()->click();
  settle();
  EXPECT_FALSE(viewModel->showClusterPlannerSheet.get());
  // The smart selection was scanned, not the subfolder clusters selected
  // in the other list, and anchored at the home they lie in, not at the
  // folder split before (its title, and what a rescan scans).
  bed.engines->disk->waitForCalls(1);
  const std::vector<std::string> calls = bed.engines->disk->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(folder("A")), std::string::npos) << calls[0];
  EXPECT_NE(calls[0].find(folder("B")), std::string::npos) << calls[0];
  EXPECT_EQ(calls[0].find(folder("develop/a")), std::string::npos) << calls[0];
  EXPECT_EQ(viewModel->selectedFolderURL.get(), bed.home().string());
  EXPECT_EQ(viewModel->activeClusterLabel.get(), bed.home().filename().string() + " (2 clusters · 2 folders)");
  // The scan started above is still the test's to end: it is cancelled and its work finished
  // before the fixture is torn down.
  viewModel->cancelActiveScan();
  bed.finishWork();
}

// A row's menu ticks the cluster it names after the clusters were made
// anew in another order while it stood open.
TEST_F(ClusterPlannerSheetTest, ARowsMenuTicksItsClusterAfterTheClustersWereReordered) {
  viewModel->smartClusters.set({cluster("smart:a", {folder("A")}, false), cluster("smart:b", {folder("B")}, false)});
  auto sheet = makeSheet();
  // The menu is opened on row 0 while that row is smart:a; the callback then swaps the two, and
  // "Select" is chosen afterwards. Going by row number would tick smart:b, so the menu has to
  // remember the cluster's id.
  testing::chooseAfterReorder(
      *sheet->smartList(), 0,
      [&] {
        viewModel->smartClusters.set(
            {cluster("smart:b", {folder("B")}, false), cluster("smart:a", {folder("A")}, false)});
      },
      QStringLiteral("Select"));
  ASSERT_EQ(viewModel->smartClusters.get().size(), 2u);
  EXPECT_FALSE(viewModel->smartClusters.get()[0].isSelected);  // b
  EXPECT_TRUE(viewModel->smartClusters.get()[1].isSelected);   // a
}

TEST_F(ClusterPlannerSheetTest, ScanNowOnAnEmptySmartRowIsRefusedAndTheSheetStays) {
  viewModel->smartClusters.set({cluster("smart:none", {}, false)});
  viewModel->showClusterPlannerSheet.set(true);
  auto sheet = makeSheet();
  // The row accepts the action even though its cluster has no folders. The refusal comes
  // afterwards and shows as a toast, with the sheet's flag left set so the user can pick another
  // cluster.
  ASSERT_TRUE(sheet->smartDelegate().activate(0, true));
  settle();
  EXPECT_TRUE(viewModel->showClusterPlannerSheet.get());
  ASSERT_TRUE(viewModel->toast.get().has_value());
  EXPECT_EQ(viewModel->toast.get()->textIn(viewModel->language.get()), "Select at least one cluster to scan.");
  EXPECT_FALSE(viewModel->smartClusters.get()[0].isSelected);  // Scan Now toggles nothing
}

TEST_F(ClusterPlannerSheetTest, SwitchesWriteTheScanOptionsAndCloseClearsTheFlag) {
  viewModel->showClusterPlannerSheet.set(true);
  auto sheet = makeSheet();
  // The starting value is read instead of assumed, so the test checks the flip and does not depend
  // on the default.
  const bool before = viewModel->scanOptions.get().includeExternalSystemCaches;
  sheet->optionSwitch(3)->click();
  settle();
  EXPECT_EQ(viewModel->scanOptions.get().includeExternalSystemCaches, !before);
  const QColor fourth = sheet->optionSwitch(3)->palette().color(QPalette::WindowText);
  const QColor first = sheet->optionSwitch(0)->palette().color(QPalette::WindowText);
  EXPECT_NE(fourth, first);  // the fourth in the secondary colour
  sheet->closeButton()->click();
  settle();
  EXPECT_FALSE(viewModel->showClusterPlannerSheet.get());
  // Exactly one close: clicking the switch earlier must not have counted, and the button must not
  // report twice.
  EXPECT_EQ(closes, 1);
}

// The caches switch names what it adds here, the package managers' caches
// (the IDE of another system has none on this one), in both languages.
TEST_F(ClusterPlannerSheetTest, TheCachesSwitchNamesThisSystemsCaches) {
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    // The language is set before the sheet is built, so each round checks a sheet that starts in
    // that language.
    viewModel->language.set(language);
    auto sheet = makeSheet();
    const QString label = sheet->optionSwitch(3)->text();
    for (const char* absent : {"Xcode", "iOS", "DerivedData", "Homebrew"}) {
      EXPECT_FALSE(label.contains(absent)) << absent << " in: " << label.toStdString();
    }
    for (const char* present : {"npm", "pnpm", "pip", "Cargo"}) {
      EXPECT_TRUE(label.contains(present)) << present << " not in: " << label.toStdString();
    }
  }
}

TEST_F(ClusterPlannerSheetTest, TurkishLeavesNoEnglish) {
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->clusterParentURL.set(folder("develop"));
  // Three selected clusters with a parent folder bring out as much text as possible: the batch
  // row, the all and none buttons, and the sequential button, which needs more than one selected
  // cluster.
  viewModel->subfolderClusters.set({cluster("sub:1", {folder("develop/a")}, true), cluster("sub:2", {folder("develop/b")}, true),
                                    cluster("sub:3", {folder("develop/c")}, true)});
  auto sheet = makeSheet();
  QString texts = shownTexts(*sheet).join('\n');
  for (size_t index = 0; index < 4; ++index) {
    // The switch labels are added by hand, so they are covered whether or not the collected texts
    // contain them.
    texts += '\n' + sheet->optionSwitch(index)->text();
  }
  for (const char* turkish : {"Tarama Kümeleri ve Turbo Seçenekler", "Akıllı Sistem Kümeleri", "Klasörü Alt Kümelere Böl",
                              "Klasör Seç…", "Küme boyutu:", "Tümü", "Hiçbiri", "Hız ve Modül Seçenekleri",
                              "Seçili: 3 küme · 3 klasör", "Küme Küme Sırayla Tara", "Seçili Kümeleri Tara"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  // These are fragments of the English texts, matched with case. Clusters and folders made by a
  // test must not contain one of them, or the check would fail on the test's own data.
  for (const char* english : {"Scan Clusters", "Smart System", "Split Folder", "Choose Folder", "Folders / cluster",
                              "None", "Speed", "Selected:", "Cluster-by-Cluster", "Selected Clusters", "duplicates in"}) {
    EXPECT_FALSE(texts.contains(english)) << english;
  }
}

}  // namespace
}  // namespace sorvik
