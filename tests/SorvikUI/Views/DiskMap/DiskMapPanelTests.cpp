#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"
#include "SorvikApp/Views/DiskMap/DiskMapAccessibility.h"
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QThreadPool>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace sorvik {
namespace {

using testing::diskFile;
using testing::diskFolder;
using testing::diskFolderOfFiles;
using testing::WorkspaceTestBed;

// The panel over a real view model with the test bed's fakes, shown
// offscreen at the main window's size.
class DiskMapPanelTest : public ::testing::Test {
 protected:
  DiskMapPanelTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
    viewModel->smartClusters.set({});
  }
  ~DiskMapPanelTest() override {
    panel.reset();
    bed.finishWork();
  }

  void show() {
    panel = std::make_unique<SunburstDiskMapView>(*viewModel);
    panel->resize(1320, 840);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    settle();
  }

  static void flush() {
    for (int round = 0; round < 4; ++round) {
      QCoreApplication::processEvents();
    }
  }

  // The sunburst's pictures are drawn on a worker: a shown canvas's have
  // come back (and been painted) before anything is sampled.
  void settle() {
    flush();
    if (panel != nullptr && panel->sunburst()->isVisible()) {
      const SunburstInteractiveCanvas& canvas = *panel->sunburst();
      EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.isPictureCurrent() && canvas.picturesInFlight() == 0; }, 10'000));
      flush();
    }
  }

  void scan(const DiskNode& root) {
    viewModel->diskScanResult.set(DiskScanResult{root, {}, {}, 0, 0});
    settle();
  }

  // /r: a (600: 3 files of 200), b (300: 3 files of 100), big.bin (100).
  static DiskNode tree(const std::string& r = "/r") {
    return diskFolder(r, {diskFolderOfFiles(r + "/a", 3, 200), diskFolderOfFiles(r + "/b", 3, 100),
                          diskFile(r + "/big.bin", 100)});
  }

  // The same tree on the disk, in the bed's home, for a test that asks for
  // the Trash (a request asks only for what is there); its root.
  std::string treeOnDisk() const {
    for (const auto& [folder, size] : {std::pair("a", 200), std::pair("b", 100)}) {
      for (int index = 0; index < 3; ++index) {
        bed.folder.writeFile(std::string("home/r/") + folder + "/f" + std::to_string(index), std::string(size, 'x'));
      }
    }
    bed.folder.writeFile("home/r/big.bin", std::string(100, 'x'));
    return (bed.home() / "r").native();
  }

  // The middle of a sector, in canvas coordinates.
  static QPoint middleOf(const SunburstInteractiveCanvas& canvas, const SunburstSegment& segment, double along = 0.5) {
    const SunburstGeometry geometry = canvas.drawingGeometry();
    const double angle = segment.startRad + (segment.endRad - segment.startRad) * along;
    const double radius = geometry.radius * (segment.innerRatio + segment.outerRatio) / 2;
    return QPoint(static_cast<int>(std::lround(geometry.centerX + radius * std::sin(angle))),
                  static_cast<int>(std::lround(geometry.centerY - radius * std::cos(angle))));
  }

  static void moveTo(QWidget& widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
  }

  static std::vector<QString> visibleTexts(QWidget& root) {
    std::vector<QString> texts;
    for (QLabel* label : root.findChildren<QLabel*>()) {
      if (label->isVisibleTo(&root)) {
        texts.push_back(label->text());
      }
    }
    for (auto* button : root.findChildren<vorn::VornGlassButton*>()) {
      texts.push_back(button->label());
    }
    for (auto* button : root.findChildren<vorn::VornPrimaryButton*>()) {
      texts.push_back(button->label());
    }
    for (QWidget* widget : root.findChildren<QWidget*>()) {
      if (!widget->accessibleName().isEmpty()) {
        texts.push_back(widget->accessibleName());
      }
    }
    return texts;
  }

  // `color` at `opacity` over `ground`, as the raster engine blends it.
  static void expectBlend(const QColor& sampled, const QColor& ground, const QColor& color, double opacity) {
    const auto mix = [&](int under, int over) { return under * (1 - opacity) + over * opacity; };
    EXPECT_NEAR(sampled.red(), mix(ground.red(), color.red()), 3);
    EXPECT_NEAR(sampled.green(), mix(ground.green(), color.green()), 3);
    EXPECT_NEAR(sampled.blue(), mix(ground.blue(), color.blue()), 3);
  }

  QApplication& application = testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<SunburstDiskMapView> panel;
};

TEST_F(DiskMapPanelTest, BeforeAScanOnlyTheEmptyStateShows) {
  show();
  EXPECT_TRUE(panel->emptyState()->isVisible());
  EXPECT_FALSE(panel->mapContent()->isVisible());
  EXPECT_TRUE(panel->clusterChips().empty());
  EXPECT_EQ(panel->chooseFolderButton()->label(), "Choose Folder to Scan");
  EXPECT_EQ(panel->chooseFolderButton()->symbolName(), "folder.badge.plus");
  // The explanation is laid out whole, in English and in Turkish: as wide as
  // it may be and as tall as its wrapped lines need at that width.
  const auto explanation = [&] {
    for (QLabel* label : panel->emptyState()->findChildren<QLabel*>()) {
      if (label->wordWrap()) {
        return label;
      }
    }
    return static_cast<QLabel*>(nullptr);
  };
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    viewModel->language.set(language);
    settle();
    QLabel* text = explanation();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->width(), 460);
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
  }
  viewModel->language.set(vorn::VornLanguage::en);
  settle();

  ScanCluster cluster;
  cluster.id = "smart:documents";
  cluster.title = "Documents";
  cluster.symbolName = "doc.text.fill";
  cluster.accentHex = 0x38BDF8;
  cluster.urls = {"/r"};
  viewModel->smartClusters.set({cluster});
  settle();
  ASSERT_EQ(panel->clusterChips().size(), 1U);
  EXPECT_TRUE(panel->clusterChips()[0]->isVisible());
  EXPECT_EQ(panel->clusterChips()[0]->accessibleName(), "Documents");

  scan(tree());
  EXPECT_FALSE(panel->emptyState()->isVisible());
  EXPECT_TRUE(panel->mapContent()->isVisible());
}

TEST_F(DiskMapPanelTest, TheBreadcrumbBarFollowsTheDrillPath) {
  show();
  scan(tree());
  EXPECT_FALSE(panel->upButton()->isEnabled());
  ASSERT_EQ(panel->breadcrumbButtons().size(), 1U);
  EXPECT_EQ(panel->sizeLabel()->text(), "1.0 KB");
  EXPECT_EQ(panel->fileCountLabel()->text(), "7 files");
  QTest::mouseClick(panel->breadcrumbButtons()[0], Qt::LeftButton);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r");

  viewModel->drillInto(*tree().node("/r/a"));
  settle();
  EXPECT_TRUE(panel->upButton()->isEnabled());
  ASSERT_EQ(panel->breadcrumbButtons().size(), 2U);
  EXPECT_EQ(panel->breadcrumbButtons()[1]->text(), "a");
  EXPECT_EQ(panel->listCount()->text(), "3 entries");
  QTest::mouseClick(panel->upButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r");
  EXPECT_EQ(panel->breadcrumbButtons().size(), 1U);
}

// Backspace and Alt+Up go up a level as the Up button does, from the list
// and from either map; at the scan's root they do nothing.
TEST_F(DiskMapPanelTest, BackspaceAndAltUpGoUpALevelFromTheListAndTheMaps) {
  show();
  scan(tree());
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    DiskMapVisualStyle style;
    std::function<QWidget*()> focused;
  };
  const std::vector<Case> cases{
      {"Backspace in the list", Qt::Key_Backspace, Qt::NoModifier, DiskMapVisualStyle::sunburst,
       [&] { return panel->breakdownList(); }},
      {"Alt+Up in the list", Qt::Key_Up, Qt::AltModifier, DiskMapVisualStyle::sunburst,
       [&] { return panel->breakdownList(); }},
      {"Backspace on the sunburst", Qt::Key_Backspace, Qt::NoModifier, DiskMapVisualStyle::sunburst,
       [&] { return panel->sunburst(); }},
      {"Alt+Up on the treemap", Qt::Key_Up, Qt::AltModifier, DiskMapVisualStyle::treemap,
       [&] { return panel->treemap()->canvas(); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->diskMapStyle.set(test.style);
    viewModel->drillInto(*tree().node("/r/a"));
    settle();
    QWidget* focused = test.focused();
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    QTest::keyClick(focused, test.key, test.modifiers);
    settle();
    EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r");
    QTest::keyClick(focused, test.key, test.modifiers);
    settle();
    EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r") << "nothing above the scan's root";
  }
}

// The panel follows the view model as every view does (ViewRefresh): a
// burst of changes waits for the next turn of the loop, where it is read
// once; until then the panel says it has not read it, so that a picture of
// the window (pictures::viewsSettled) is not taken of the state before.
TEST_F(DiskMapPanelTest, ABurstOfChangesIsReadOnceAtTheNextTurnOfTheLoop) {
  show();
  scan(tree());
  auto* refresh = panel->findChild<ViewRefresh*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(refresh, nullptr);
  EXPECT_FALSE(refresh->isPending());
  const int refreshes = panel->refreshCount();
  viewModel->drillInto(*tree().node("/r/a"));
  viewModel->language.set(vorn::VornLanguage::tr);
  EXPECT_TRUE(refresh->isPending());
  EXPECT_EQ(panel->listTitle()->text(), "Largest Items");
  settle();
  EXPECT_FALSE(refresh->isPending());
  EXPECT_EQ(panel->refreshCount(), refreshes + 1);
  EXPECT_EQ(panel->listTitle()->text(), "En Büyük Öğeler");
  ASSERT_EQ(panel->breadcrumbButtons().size(), 2U);
  viewModel->language.set(vorn::VornLanguage::en);
  settle();
}

TEST_F(DiskMapPanelTest, TheListShowsTheFirst150ChildrenAndCountsThemAll) {
  show();
  scan(diskFolderOfFiles("/r", 200, 10));
  EXPECT_EQ(panel->breakdownList()->model()->rowCount(), 150);
  EXPECT_EQ(panel->listCount()->text(), "200 entries");

  scan(diskFolder("/r", {diskFolder("/r/empty", {}), diskFile("/r/x", 5)}));
  viewModel->drillInto(*viewModel->activeDiskNode()->node("/r/empty"));
  settle();
  EXPECT_TRUE(panel->emptyFolderLabel()->isVisible());
  EXPECT_EQ(panel->emptyFolderLabel()->text(), "Empty folder");
  EXPECT_FALSE(panel->breakdownList()->isVisible());
  EXPECT_TRUE(panel->sunburst()->segments().empty());
}

TEST_F(DiskMapPanelTest, RowsOpenSelectAndAskForTheTrash) {
  show();
  const std::string r = treeOnDisk();
  scan(tree(r));
  DiskBreakdownListView& list = *panel->breakdownList();
  const auto rowPoint = [&](int row) {
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    return QPoint(rect.left() + 60, rect.top() + 20);
  };
  // big.bin is a file: selected and made the preview target, nothing opens.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(2));
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), r + "/big.bin");
  EXPECT_EQ(viewModel->focusedPreviewURL.get(), r + "/big.bin");
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);

  // The folder row's last button moves it to the Trash after confirmation.
  const QRect folderRow = list.visualRect(list.model()->index(0, 0));
  const DiskBreakdownRowGeometry geometry = DiskBreakdownRowGeometry::forRow(folderRow, 2);
  const QPoint trash = geometry.buttons[1].center().toPoint();
  EXPECT_EQ(list.actionAt(trash), DiskBreakdownAction::trash);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, trash);
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{r + "/a"}));
  // The confirmation shows what the move frees on the disk (the folders'
  // blocks too), not what the scanned tree says.
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes,
            sorvik::testing::findRegularFileTotals(r + "/a").allocated + sorvik::testing::folderBlocksOf(r + "/a"));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "a");

  // Opening the folder row drills in.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(0));
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), r + "/a");
}

// By keys alone: the row itself comes first (Return opens it, Space stays
// the preview's), then its buttons; Delete asks for the Trash.
TEST_F(DiskMapPanelTest, RowsOpenAndAskForTheTrashByKeys) {
  show();
  const std::string r = treeOnDisk();
  scan(tree(r));
  DiskBreakdownListView& list = *panel->breakdownList();
  const auto* rows = qobject_cast<const RowActionDelegate*>(list.itemDelegate());
  ASSERT_NE(rows, nullptr);
  list.setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(list.currentIndex().row(), 0);
  EXPECT_EQ(rows->focusedTarget(), DiskBreakdownDelegate::openRow);
  EXPECT_EQ(rows->targetName(list.currentIndex(), rows->focusedTarget()), "Open");
  EXPECT_TRUE(SpaceKeyPreviewFilter::previewsOnSpace(&list)) << "Space on the row is the preview's";
  QTest::keyClick(&list, Qt::Key_Right);
  EXPECT_EQ(rows->focusedTarget(), DiskBreakdownDelegate::targetOf(DiskBreakdownAction::reveal));
  EXPECT_FALSE(SpaceKeyPreviewFilter::previewsOnSpace(&list)) << "Space on a button presses it";
  QTest::keyClick(&list, Qt::Key_Left);

  QTest::keyClick(&list, Qt::Key_Delete);
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{r + "/a"}));
  EXPECT_EQ(rows->focusedTarget(), DiskBreakdownDelegate::openRow)
      << "the ring stays on the row: after a Cancel, Space there previews again";
  viewModel->pendingTrashRequest.set(std::nullopt);

  QTest::keyClick(&list, Qt::Key_Left);
  QTest::keyClick(&list, Qt::Key_Left);
  EXPECT_EQ(rows->focusedTarget(), DiskBreakdownDelegate::openRow);
  QTest::keyClick(&list, Qt::Key_Return);
  settle();
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), r + "/a");
}

// A row's menu acts on the item it names after a scan that lands while it
// is open lists the folder's children in another order: Move to Trash asks
// for that item, not for the one that took its row.
TEST_F(DiskMapPanelTest, ARowsMenuActsOnItsItemAfterAScanReorderedTheList) {
  show();
  const std::string r = treeOnDisk();
  scan(tree(r));
  DiskBreakdownListView& list = *panel->breakdownList();
  ASSERT_EQ(list.listModel().child(0).path(), r + "/a");
  testing::chooseAfterReorder(
      list, 0,
      [&] {
        scan(diskFolder(r, {diskFolderOfFiles(r + "/b", 3, 100), diskFolderOfFiles(r + "/a", 3, 200),
                            diskFile(r + "/big.bin", 100)}));
        ASSERT_EQ(list.listModel().child(0).path(), r + "/b");
      },
      QStringLiteral("Move “a” to Trash"));
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{r + "/a"}));
}

// A screen reader that reads a row's button alone hears what it acts on:
// each button names the row's item, in the interface's language; the row
// itself keeps its plain name.
TEST_F(DiskMapPanelTest, EachRowsButtonsNameTheItemTheyActOn) {
  struct Case {
    vorn::VornLanguage language;
    std::vector<QString> folderControls;  // the row of the folder "a"
    std::vector<QString> fileControls;    // the row of big.bin
  };
  const std::vector<Case> cases{
      {vorn::VornLanguage::en,
       {"Open", "Show “a” in File Manager", "Move “a” to Trash"},
       {"Select", "Quick Look “big.bin”", "Show “big.bin” in File Manager", "Move “big.bin” to Trash"}},
      {vorn::VornLanguage::tr,
       {"Aç", "“a” öğesini Dosya Yöneticisinde Göster", "“a” öğesini Çöp Sepetine Taşı"},
       {"Seç", "“big.bin” için Hızlı Önizleme", "“big.bin” öğesini Dosya Yöneticisinde Göster",
        "“big.bin” öğesini Çöp Sepetine Taşı"}},
  };
  show();
  scan(tree());
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel->breakdownList());
  ASSERT_NE(list, nullptr);
  const auto controlsOf = [&](int row) {
    std::vector<QString> names;
    QAccessibleInterface* item = list->child(row);
    for (int at = 0; item != nullptr && at < item->childCount(); ++at) {
      names.push_back(item->child(at)->text(QAccessible::Name));
    }
    return names;
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.language));
    viewModel->language.set(test.language);
    settle();
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(controlsOf(0), test.folderControls);
    EXPECT_EQ(controlsOf(2), test.fileControls);
  }
}

// A screen reader that reaches either map hears the folder's largest items
// with their sizes, largest first, for the level shown, in the interface's
// language.
TEST_F(DiskMapPanelTest, BothMapsDescribeTheLevelsLargestItems) {
  const auto size = [](int64_t bytes, vorn::VornLanguage language) {
    return vorn::VornByteFormatter::format(bytes, language);
  };
  using L = vorn::VornLanguage;
  struct Case {
    const char* name;
    L language;
    std::optional<std::string> drilledInto;
    std::string description;
  };
  const std::vector<Case> cases{
      {"the root", L::en, std::nullopt,
       "Largest items: a, " + size(600, L::en) + "; b, " + size(300, L::en) + "; big.bin, " + size(100, L::en)},
      {"a folder opened", L::en, "/r/a",
       "Largest items: f0, " + size(200, L::en) + "; f1, " + size(200, L::en) + "; f2, " + size(200, L::en)},
      {"in Turkish", L::tr, std::nullopt,
       "En büyük öğeler: a, " + size(600, L::tr) + "; b, " + size(300, L::tr) + "; big.bin, " + size(100, L::tr)},
  };
  show();
  scan(tree());
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  QTest::mouseClick(panel->sunburstButton(), Qt::LeftButton);
  settle();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(test.language);
    viewModel->activeDrillNodePath.set(test.drilledInto.value_or("/r"));
    settle();
    EXPECT_EQ(panel->sunburst()->accessibleDescription().toStdString(), test.description);
    EXPECT_EQ(panel->treemap()->canvas()->accessibleDescription().toStdString(), test.description);
  }
}

// The canvases that announced a new layout to assistive technology while
// a test ran.
class LayoutAnnouncements {
 public:
  LayoutAnnouncements() {
    canvases().clear();
    diskMapAccessibility::setAnnouncementProbe([](QWidget& canvas) { canvases().push_back(&canvas); });
  }
  ~LayoutAnnouncements() {
    diskMapAccessibility::setAnnouncementProbe(nullptr);
    canvases().clear();
  }
  static std::vector<QWidget*>& canvases() {
    static std::vector<QWidget*> announced;
    return announced;
  }
  static bool include(const QWidget& canvas) {
    return std::find(canvases().begin(), canvases().end(), &canvas) != canvases().end();
  }
};

// /r: a (3 files of 2 MB), b (3 files of 1 MB), big.bin (1 MB) and tiny
// (6 kB), too narrow a sector to be laid out and, in the panel's treemap, a
// tile some 2 pixels wide, too thin to be drawn.
DiskNode accessibleTree() {
  return diskFolder("/r", {diskFolderOfFiles("/r/a", 3, 2'000'000), diskFolderOfFiles("/r/b", 3, 1'000'000),
                           diskFile("/r/big.bin", 1'000'000), diskFile("/r/tiny", 6'000)});
}

QWidget& mapCanvas(SunburstDiskMapView& panel, DiskMapVisualStyle style) {
  if (style == DiskMapVisualStyle::treemap) {
    return *panel.treemap()->canvas();
  }
  return *panel.sunburst();
}

QRect onScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

std::vector<QString> childTexts(QAccessibleInterface& map, QAccessible::Text kind) {
  std::vector<QString> texts;
  for (int index = 0; index < map.childCount(); ++index) {
    texts.push_back(map.child(index)->text(kind));
  }
  return texts;
}

// A screen reader reads every sector of the sunburst and every tile of the
// treemap drawn as an item of the map: its name as the list writes it, its
// size and share as the tooltip gives them, its place on the screen; a
// press opens a folder's item as a click does, and the map then holds the
// folder's items.
TEST_F(DiskMapPanelTest, EachDrawnSectorAndTileIsAnAccessibleItemOfItsMap) {
  using L = vorn::VornLanguage;
  struct Item {
    QString name;
    int64_t bytes;
    QString rest;  // after the size
  };
  struct Case {
    const char* name;
    DiskMapVisualStyle style;
    L language;
    std::vector<Item> items;
    std::vector<QString> inA;  // the names after a press on a
  };
  const std::vector<Case> cases{
      {"sunburst", DiskMapVisualStyle::sunburst, L::en,
       {{"a", 6'000'000, "60.0%, 3 files"},
        {"f0", 2'000'000, "20.0%"},
        {"f1", 2'000'000, "20.0%"},
        {"f2", 2'000'000, "20.0%"},
        {"b", 3'000'000, "30.0%, 3 files"},
        {"f0", 1'000'000, "10.0%"},
        {"f1", 1'000'000, "10.0%"},
        {"f2", 1'000'000, "10.0%"},
        {"big.bin", 1'000'000, "10.0%"}},
       {"f0", "f1", "f2"}},
      {"treemap", DiskMapVisualStyle::treemap, L::en,
       {{"a", 6'000'000, "60.0%"}, {"b", 3'000'000, "30.0%"}, {"big.bin", 1'000'000, "10.0%"}},
       {"f0", "f1", "f2"}},
      {"treemap in Turkish", DiskMapVisualStyle::treemap, L::tr,
       {{"a", 6'000'000, "60,0%"}, {"b", 3'000'000, "30,0%"}, {"big.bin", 1'000'000, "10,0%"}},
       {"f0", "f1", "f2"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    show();
    viewModel->language.set(test.language);
    viewModel->diskMapStyle.set(test.style);
    scan(accessibleTree());
    QWidget& canvas = mapCanvas(*panel, test.style);
    ASSERT_TRUE(canvas.isVisible());
    QAccessibleInterface* map = QAccessible::queryAccessibleInterface(&canvas);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->role(), QAccessible::List);
    if (test.style == DiskMapVisualStyle::treemap) {
      // tiny has a tile, too thin to be drawn.
      EXPECT_EQ(panel->treemap()->canvas()->tiles().size(), test.items.size() + 1);
    }
    ASSERT_EQ(map->childCount(), static_cast<int>(test.items.size()));

    std::vector<QString> names;
    std::vector<QString> descriptions;
    for (const Item& item : test.items) {
      names.push_back(item.name);
      descriptions.push_back(QString::fromStdString(vorn::VornByteFormatter::format(item.bytes, test.language)) +
                             ", " + item.rest);
    }
    EXPECT_EQ(childTexts(*map, QAccessible::Name), names);
    EXPECT_EQ(childTexts(*map, QAccessible::Description), descriptions);

    for (int index = 0; index < map->childCount(); ++index) {
      SCOPED_TRACE(index);
      QAccessibleInterface* item = map->child(index);
      EXPECT_EQ(item->role(), QAccessible::ListItem);
      EXPECT_EQ(item->parent(), map);
      EXPECT_EQ(map->indexOfChild(item), index);
      EXPECT_FALSE(item->rect().isEmpty());
      EXPECT_TRUE(onScreen(canvas).contains(item->rect())) << item->rect().x() << "," << item->rect().y();
      // A point inside the item: a sector's middle (its bounding box's
      // may lie outside it), a tile's centre.
      const SunburstInteractiveCanvas& sunburst = *panel->sunburst();
      const QPoint inside = test.style == DiskMapVisualStyle::sunburst
                                ? canvas.mapToGlobal(middleOf(sunburst, sunburst.segments()[static_cast<size_t>(index)]))
                                : item->rect().center();
      EXPECT_EQ(map->childAt(inside.x(), inside.y()), item);
      EXPECT_EQ(map->child(index), item);  // the same interface every time
    }
    EXPECT_EQ(map->child(map->childCount()), nullptr);
    EXPECT_EQ(map->child(-1), nullptr);
    // Beside the map, and on the sunburst's hub: no item.
    std::vector<QPoint> nowhere{canvas.mapToGlobal(QPoint(-3, -3))};
    if (test.style == DiskMapVisualStyle::sunburst) {
      const SunburstGeometry geometry = panel->sunburst()->drawingGeometry();
      nowhere.push_back(canvas.mapToGlobal(QPoint(static_cast<int>(geometry.centerX), static_cast<int>(geometry.centerY))));
    }
    for (const QPoint& at : nowhere) {
      EXPECT_EQ(map->childAt(at.x(), at.y()), nullptr);
    }

    // The file's press selects it, as its click does.
    QAccessibleInterface* file = map->child(map->childCount() - 1);
    ASSERT_NE(file->actionInterface(), nullptr);
    file->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/big.bin");

    QAccessibleInterface* a = map->child(0);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_EQ(a->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r/a");
    EXPECT_EQ(childTexts(*map, QAccessible::Name), test.inA);
    EXPECT_FALSE(a->isValid());

    // Back up, the folder's item is the one read before.
    viewModel->drillUp();
    settle();
    EXPECT_TRUE(a->isValid());
    EXPECT_EQ(map->child(0), a);
    EXPECT_EQ(a->text(QAccessible::Name), "a");
    panel.reset();
    viewModel->diskMapStyle.set(DiskMapVisualStyle::sunburst);
    viewModel->activeDrillNodePath.set(std::nullopt);
  }
}

// What a screen reader holds of a map stays safe through every new layout:
// the map tells it to read its items again, asking past the new end finds
// nothing, and an item it kept reads its own item or reports itself gone.
TEST_F(DiskMapPanelTest, AMapsItemsFollowEveryNewLayout) {
  struct Change {
    const char* name;
    std::function<void()> make;
    int sunburstItems;  // after the change
    int treemapItems;
  };
  const std::vector<Change> changes{
      {"a drill into a", [this] { viewModel->activeDrillNodePath.set("/r/a"); }, 3, 3},
      {"a new scan", [this] { scan(diskFolder("/r", {diskFile("/r/only.bin", 500)})); }, 1, 1},
      {"a resize", [this] { panel->resize(1000, 640); }, 9, 3},
  };
  for (const DiskMapVisualStyle style : {DiskMapVisualStyle::sunburst, DiskMapVisualStyle::treemap}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.name) +
                   (style == DiskMapVisualStyle::treemap ? " of the treemap" : " of the sunburst"));
      const LayoutAnnouncements announcements;
      show();
      viewModel->diskMapStyle.set(style);
      scan(accessibleTree());
      QWidget& canvas = mapCanvas(*panel, style);
      QAccessibleInterface* map = QAccessible::queryAccessibleInterface(&canvas);
      ASSERT_NE(map, nullptr);
      const int before = map->childCount();
      std::vector<QAccessibleInterface*> kept;
      for (int index = 0; index < before; ++index) {
        kept.push_back(map->child(index));
      }
      const QSize sizeBefore = canvas.size();
      LayoutAnnouncements::canvases().clear();

      change.make();
      settle();
      ASSERT_NE(canvas.size(), QSize()) << "the change left the canvas unsized";
      EXPECT_TRUE(LayoutAnnouncements::include(canvas));
      const int after = map->childCount();
      EXPECT_EQ(after, style == DiskMapVisualStyle::treemap ? change.treemapItems : change.sunburstItems);
      EXPECT_EQ(map->child(after), nullptr);
      EXPECT_EQ(map->child(before), nullptr);
      for (QAccessibleInterface* item : kept) {
        if (!item->isValid()) {
          EXPECT_TRUE(item->state().invalid);
          EXPECT_EQ(item->text(QAccessible::Name), QString());
          EXPECT_EQ(item->rect(), QRect());
          EXPECT_EQ(map->indexOfChild(item), -1);
          EXPECT_TRUE(item->actionInterface()->actionNames().isEmpty());
          item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
          continue;
        }
        const int index = map->indexOfChild(item);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, after);
        EXPECT_EQ(map->child(index), item);
        EXPECT_TRUE(onScreen(canvas).contains(item->rect()));
      }
      if (canvas.size() != sizeBefore) {
        // Every item still in place: read at its new place.
        for (int index = 0; index < after; ++index) {
          const QRect rect = map->child(index)->rect();
          EXPECT_TRUE(onScreen(canvas).contains(rect));
        }
      }
      panel.reset();
      viewModel->diskMapStyle.set(DiskMapVisualStyle::sunburst);
      viewModel->activeDrillNodePath.set(std::nullopt);
    }
  }
}

// What the view model asks of the preview window.
class RecordingPreviewPanel final : public PreviewPanel {
 public:
  void preview(const std::string& path) override { calls.push_back("preview " + path); }
  void toggle(const std::string& path) override { calls.push_back("toggle " + path); }
  std::vector<std::string> calls;
};

// The Space bar's way into the view model, as the window's is.
class ViewModelPreviewTarget : public QObject, public SpacePreviewTarget {
 public:
  explicit ViewModelPreviewTarget(CleanWorkspaceViewModel& viewModel) : viewModel_(viewModel) {}
  bool isFullScreenOverlayShown() const override { return false; }
  void toggleQuickLookForFocusedItem() override { viewModel_.toggleQuickLookForFocusedItem(); }
  void toggleQuickLook(const std::string& path) override { viewModel_.previewWithQuickLook(path); }

 private:
  CleanWorkspaceViewModel& viewModel_;
};

// Space on the list previews the row the keyboard is on: before any preview,
// and after another file's eye was pressed.
TEST_F(DiskMapPanelTest, SpaceOnTheListPreviewsTheRingedRow) {
  auto previews = std::make_shared<RecordingPreviewPanel>();
  WorkspaceServices services = bed.services();
  services.previewPanel = previews;
  viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  bed.finishWork();
  viewModel->smartClusters.set({});
  ViewModelPreviewTarget target(*viewModel);
  SpaceKeyPreviewFilter filter;
  filter.setHook(makeSpacePreviewHook(&target, &target));
  qApp->installEventFilter(&filter);
  show();
  scan(tree());
  DiskBreakdownListView& list = *panel->breakdownList();
  panel->activateWindow();
  list.setFocus(Qt::TabFocusReason);
  settle();

  QTest::keyClick(&list, Qt::Key_End);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_EQ(previews->calls, std::vector<std::string>{"toggle /r/big.bin"});
  // The eye of a file inside a, then Space on the ringed row again.
  viewModel->previewWithQuickLook("/r/a/f0");
  previews->calls.clear();
  QTest::keyClick(&list, Qt::Key_Up);
  QTest::keyClick(&list, Qt::Key_Space);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_EQ(previews->calls, (std::vector<std::string>{"toggle /r/b", "toggle /r/b"}));
  qApp->removeEventFilter(&filter);
}

// After a removal the keys stay on the row that took the removed one's
// place, the row itself ringed (not the Trash button that was pressed);
// after an undo on the same item; a folder opened by Return
// starts at its first row, and Up comes back to the folder left.
TEST_F(DiskMapPanelTest, TheListKeepsTheKeyboardsPlaceWhenItsRowsChange) {
  show();
  const std::string r = treeOnDisk();
  scan(tree(r));
  DiskBreakdownListView& list = *panel->breakdownList();
  const auto* rows = qobject_cast<const RowActionDelegate*>(list.itemDelegate());
  ASSERT_NE(rows, nullptr);
  panel->activateWindow();
  list.setFocus(Qt::TabFocusReason);
  settle();
  const auto ringed = [&] { return rows->focusedItemPath().value_or("none"); };

  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Delete);
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{r + "/b"}));
  viewModel->pendingTrashRequest.set(std::nullopt);
  // b goes (the tree as the cleanup leaves it).
  scan(diskFolder(r, {diskFolderOfFiles(r + "/a", 3, 200), diskFile(r + "/big.bin", 100)}));
  EXPECT_EQ(ringed(), r + "/big.bin");
  EXPECT_EQ(rows->focusedTarget(), DiskBreakdownDelegate::openRow);
  EXPECT_TRUE(list.hasFocus());
  QTest::keyClick(&list, Qt::Key_Home);
  QTest::keyClick(&list, Qt::Key_End);
  EXPECT_EQ(ringed(), r + "/big.bin");
  // The undo brings b back above it.
  scan(tree(r));
  EXPECT_EQ(ringed(), r + "/big.bin");
  EXPECT_EQ(list.currentIndex().row(), 2);

  QTest::keyClick(&list, Qt::Key_Home);
  QTest::keyClick(&list, Qt::Key_Left);
  QTest::keyClick(&list, Qt::Key_Left);
  ASSERT_EQ(rows->focusedTarget(), DiskBreakdownDelegate::openRow);
  QTest::keyClick(&list, Qt::Key_Return);
  settle();
  ASSERT_EQ(viewModel->activeDrillNodePath.get(), r + "/a");
  EXPECT_EQ(ringed(), r + "/a/f0");
  QTest::keyClick(&list, Qt::Key_End);
  EXPECT_EQ(ringed(), r + "/a/f2");
  QTest::mouseClick(panel->upButton(), Qt::LeftButton);
  list.setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(ringed(), r + "/a");
}

// The regions a widget was asked to paint while it watched.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
  ~PaintedRegion() override { widget_.removeEventFilter(this); }
  const QRegion& region() const { return region_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
      region_ += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }

 private:
  QWidget& widget_;
  QRegion region_;
};

// Moving down the list by keys repaints every pixel the move changes: the
// ring of the row left behind goes with it, whole, and the new row's comes
// whole. Compared as the window shows the list, repainted only where it was
// asked to be, with the list drawn anew.
TEST_F(DiskMapPanelTest, MovingDownTheListLeavesNoPieceOfTheRingBehind) {
  show();
  scan(tree());
  DiskBreakdownListView& list = *panel->breakdownList();
  list.setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(list.currentIndex().row(), 0);
  QWidget& rows = *list.viewport();
  for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
    SCOPED_TRACE(list.currentIndex().row());
    const QImage before = rows.grab().toImage();
    QRegion repainted;
    {
      const PaintedRegion painted(rows);
      QTest::keyClick(&list, static_cast<Qt::Key>(key));
      settle();
      repainted = painted.region();
    }
    const QImage after = rows.grab().toImage();
    ASSERT_EQ(before.size(), after.size());
    int left = 0;
    QPoint first;
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        if (before.pixel(x, y) != after.pixel(x, y) && !repainted.contains(QPoint(x, y))) {
          first = left++ == 0 ? QPoint(x, y) : first;
        }
      }
    }
    EXPECT_EQ(left, 0) << left << " pixels changed and were never repainted, the first at " << first.x() << ","
                       << first.y();
  }
}

TEST_F(DiskMapPanelTest, RowHoverLightsTheSectorAndItsTooltip) {
  show();
  scan(tree());
  DiskBreakdownListView& list = *panel->breakdownList();
  const QRect row = list.visualRect(list.model()->index(1, 0));
  moveTo(*list.viewport(), QPoint(row.left() + 40, row.top() + 20));
  EXPECT_EQ(list.hoveredRow(), 1);
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), "/r/b");
  settle();
  ASSERT_NE(panel->sunburst()->hoveredSegment(), nullptr);
  EXPECT_EQ(panel->sunburst()->hoveredSegment()->id, "/r/b");
  EXPECT_TRUE(panel->sunburst()->tooltipRect().has_value());
}

// The other way round: a sector or a tile under the pointer lights its row
// of the list as the row's own hover does, and only that row; leaving the
// map puts the row back as it was.
TEST_F(DiskMapPanelTest, MapHoverLightsItsRowInTheList) {
  show();
  scan(tree());
  DiskBreakdownListView& list = *panel->breakdownList();
  const auto rowPicture = [&](int row) {
    return list.viewport()->grab(list.visualRect(list.model()->index(row, 0))).toImage();
  };
  const QImage restingA = rowPicture(0);
  const QImage restingB = rowPicture(1);

  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const auto& segments = canvas.segments();
  const auto b = std::find_if(segments.begin(), segments.end(),
                              [](const SunburstSegment& segment) { return segment.id == "/r/b"; });
  ASSERT_NE(b, segments.end());
  moveTo(canvas, middleOf(canvas, *b));
  settle();
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), "/r/b");
  EXPECT_EQ(list.mapHoveredRow(), 1);
  EXPECT_EQ(list.hoveredRow(), -1);
  EXPECT_NE(rowPicture(1), restingB) << "the hovered sector's row is not lit";
  EXPECT_EQ(rowPicture(0), restingA);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&canvas, &leave);
  settle();
  EXPECT_EQ(list.mapHoveredRow(), -1);
  EXPECT_EQ(rowPicture(1), restingB);

  // The treemap's tiles light their rows alike.
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  TreemapInteractiveCanvas& treemap = *panel->treemap()->canvas();
  const auto& tiles = treemap.tiles();
  const auto tileA = std::find_if(tiles.begin(), tiles.end(), [](const TreemapTile& tile) { return tile.id == "/r/a"; });
  ASSERT_NE(tileA, tiles.end());
  moveTo(treemap, QPoint(static_cast<int>(tileA->rect.x + tileA->rect.width / 2),
                         static_cast<int>(tileA->rect.y + tileA->rect.height / 2)));
  settle();
  EXPECT_EQ(list.mapHoveredRow(), 0);
  EXPECT_NE(rowPicture(0), restingA);
  // Its chip leaves the largest tile's label (at its top left) readable.
  const TreemapTile& largest = tiles.front();
  const std::optional<QRectF> chip = treemap.tooltipRect();
  ASSERT_TRUE(chip.has_value());
  EXPECT_FALSE(chip->intersects(QRectF(largest.rect.x + 9, largest.rect.y + 8, 40, 30)))
      << "the chip covers the label of " << largest.id;
}

// A name holding a line break stays on its row and its tile, the break
// shown by a mark; the item is still known by its own path.
TEST_F(DiskMapPanelTest, ANameHoldingALineBreakIsShownOnOneLine) {
  show();
  scan(diskFolder("/r", {diskFile("/r/Old\nEditor\t1", 3000), diskFile("/r/b", 1000)}));
  const QString shown = QString::fromUtf8("Old\u2424Editor\u24091");
  EXPECT_EQ(panel->breakdownList()->model()->index(0, 0).data(Qt::DisplayRole).toString(), shown);
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  const TreemapTile& tile = panel->treemap()->canvas()->tiles().front();
  EXPECT_EQ(tile.id, "/r/Old\nEditor\t1");
  EXPECT_EQ(TreemapInteractiveCanvas::shownName(tile, vorn::VornLanguage::en, QFontMetricsF(QFont()), 1000), shown);
}

// A name that begins in a right-to-left script reads on its tile as in the
// list: in the canvas's direction, as if it began with a left-to-right mark.
TEST_F(DiskMapPanelTest, ARightToLeftNameReadsOnItsTileAsInTheList) {
  show();
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  const auto labelPicture = [this](const std::string& name) {
    scan(diskFolder("/r", {diskFile("/r/" + name, 3000), diskFile("/r/b", 1000)}));
    settle();
    TreemapInteractiveCanvas& canvas = *panel->treemap()->canvas();
    const TreemapTile& tile = canvas.tiles().front();
    const QRect label(static_cast<int>(tile.rect.x) + 4, static_cast<int>(tile.rect.y) + 4, 220, 20);
    return canvas.grab().toImage().copy(label);
  };
  const QImage marked = labelPicture("\u200E2025 \u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9.pdf");
  const QImage plain = labelPicture("2025 \u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9.pdf");
  ASSERT_FALSE(plain.isNull());
  EXPECT_TRUE(plain == marked);
}

// A long name in a narrow treemap: the chip shortens the name and stays
// within the canvas, 8 pixels in from its sides.
TEST_F(DiskMapPanelTest, TheTreemapChipStaysWithinANarrowCanvas) {
  show();
  // The panel of the smallest window with the sidebar beside it.
  panel->resize(760, 600);
  const std::string name = "Holiday photos from the summer of 2026 in Lisbon and Porto with the family";
  scan(diskFolder("/r", {diskFolderOfFiles("/r/" + name, 3, 3000), diskFile("/r/small.bin", 100)}));
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  TreemapInteractiveCanvas& treemap = *panel->treemap()->canvas();
  const TreemapTile& tile = treemap.tiles().front();
  moveTo(treemap, QPoint(static_cast<int>(tile.rect.x + tile.rect.width / 2),
                         static_cast<int>(tile.rect.y + tile.rect.height / 2)));
  settle();
  const std::optional<QRectF> chip = treemap.tooltipRect();
  ASSERT_TRUE(chip.has_value());
  EXPECT_GE(chip->left(), 8);
  EXPECT_LE(chip->right(), treemap.width() - 8 + 0.5) << "the canvas is " << treemap.width() << " wide";
}

TEST_F(DiskMapPanelTest, SectorsAreDrawnInTheirColourAndDimAroundTheHoveredOne) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const auto& segments = canvas.segments();
  ASSERT_GE(segments.size(), 3U);
  ASSERT_EQ(segments[0].depth, 0);
  const SunburstSegment* second = nullptr;
  for (const SunburstSegment& segment : segments) {
    if (segment.depth == 0 && segment.id == "/r/b") {
      second = &segment;
    }
  }
  ASSERT_NE(second, nullptr);

  QImage image = canvas.grab().toImage();
  // The canvas draws no ground of its own: its corner shows what lies under it.
  const QColor ground = image.pixelColor(1, 1);
  QColor first = image.pixelColor(middleOf(canvas, segments[0]));
  EXPECT_EQ(first.rgb(), QColor(0x47, 0xE6, 0xC1).rgb());

  viewModel->hoverMonitor.setHovered("/r/a");
  settle();
  image = canvas.grab().toImage();
  const QColor hovered = image.pixelColor(middleOf(canvas, segments[0]));
  const QColor dimmed = image.pixelColor(middleOf(canvas, *second));
  EXPECT_EQ(hovered.rgb(), QColor(0x47, 0xE6, 0xC1).rgb());
  expectBlend(dimmed, ground, QColor(0x2D, 0xD4, 0xBF), 0.72);
}

// A switch back to the map makes a new panel: its canvas takes the picture
// the last canvas drew when its sectors and size are the same, and draws its
// own for other sectors (sampled where the old tree had another sector).
TEST_F(DiskMapPanelTest, ANewPanelTakesTheLastSunburstPictureOnlyForTheSameSectors) {
  show();
  scan(tree());
  panel->sunburst()->grab();
  const qint64 drawn = panel->sunburst()->restingLayerKey();
  ASSERT_NE(drawn, 0);
  std::optional<SunburstSegment> oldB;
  for (const SunburstSegment& segment : panel->sunburst()->segments()) {
    if (segment.id == "/r/b") {
      oldB = segment;
    }
  }
  ASSERT_TRUE(oldB.has_value());
  ASSERT_EQ(oldB->depth, 0);
  panel.reset();
  show();
  panel->sunburst()->grab();
  EXPECT_EQ(panel->sunburst()->restingLayerKey(), drawn);

  // /r/y (900 of 1,000) now covers the circle where /r/b (600 to 900) was.
  panel.reset();
  scan(diskFolder("/r", {diskFolderOfFiles("/r/y", 3, 300), diskFile("/r/x.bin", 100)}));
  show();
  const QImage image = panel->sunburst()->grab().toImage();
  EXPECT_NE(panel->sunburst()->restingLayerKey(), drawn);
  EXPECT_EQ(image.pixelColor(middleOf(*panel->sunburst(), *oldB)).rgb(), QColor(0x47, 0xE6, 0xC1).rgb());
}

// The sectors' pictures come from a worker; the test holds them back and
// hands them over in any order.
class HeldPictures {
 public:
  SunburstInteractiveCanvas::PictureRunner runner() {
    return [this](QObject* context, std::function<QImage()> draw, std::function<void(QImage)> done) {
      held_.push_back({context, std::move(draw), std::move(done)});
    };
  }
  size_t size() const { return held_.size(); }
  // Draws the index-th picture asked for and hands it back.
  void deliver(size_t index) {
    Held& job = held_.at(index);
    QImage image = job.draw();
    if (!job.context.isNull()) {
      job.done(std::move(image));
    }
  }

 private:
  struct Held {
    QPointer<QObject> context;
    std::function<QImage()> draw;
    std::function<void(QImage)> done;
  };
  std::vector<Held> held_;
};

// A switch of language makes the hub's picture stale and no other: the hub
// says the file count in Turkish, and the sectors' picture is kept, not
// asked of a worker again.
TEST_F(DiskMapPanelTest, ALanguageSwitchDrawsTheHubAgainAndKeepsTheSectorsPicture) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const SunburstGeometry geometry = canvas.drawingGeometry();
  const QPoint center(static_cast<int>(geometry.centerX), static_cast<int>(geometry.centerY));
  const int reach = static_cast<int>(geometry.radius * SunburstGeometry::hubDiscRatio) - 2;
  const QRect hub(center - QPoint(reach, reach), center + QPoint(reach, reach));
  const QImage english = canvas.grab().toImage();
  const qint64 sectors = canvas.restingLayerKey();
  HeldPictures held;
  canvas.setPictureRunner(held.runner());

  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  const QImage turkish = canvas.grab().toImage();
  EXPECT_NE(turkish.copy(hub), english.copy(hub));
  EXPECT_EQ(held.size(), 0U);
  EXPECT_EQ(canvas.restingLayerKey(), sectors);

  viewModel->language.set(vorn::VornLanguage::en);
  settle();
  EXPECT_TRUE(canvas.grab().toImage() == english);
  EXPECT_EQ(held.size(), 0U);
}

// Every sector of full opacity in its own colour at its middle, as the
// worker drew it; the hub over the centre.
TEST_F(DiskMapPanelTest, EverySectorIsDrawnFromTheWorkersPicture) {
  show();
  scan(diskFolder("/r", {diskFolderOfFiles("/r/a", 3, 200), diskFolderOfFiles("/r/b", 3, 100),
                         diskFolderOfFiles("/r/c", 2, 150), diskFile("/r/big.bin", 100), diskFile("/r/d.bin", 40)}));
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  ASSERT_TRUE(canvas.isPictureCurrent());
  const QImage image = canvas.grab().toImage();
  int checked = 0;
  for (const SunburstSegment& segment : canvas.segments()) {
    if (segment.color.alpha < 1.0 || segment.endRad - segment.startRad < 0.2) {
      continue;
    }
    SCOPED_TRACE(segment.id);
    EXPECT_EQ(image.pixelColor(middleOf(canvas, segment)).rgb(), vorn::qColor(segment.color).rgb());
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

// While a picture is being drawn the canvas shows the last one whole (never
// a part, never one for sectors it no longer shows); a picture asked for
// by an older layout is dropped, whether it comes back before or after the
// newer one.
TEST_F(DiskMapPanelTest, ASunburstPictureForAnOlderLayoutIsDropped) {
  // /r/a: one file (one sector all round); /r/b: three files (three sectors).
  show();
  scan(diskFolder("/r", {diskFolderOfFiles("/r/a", 1, 600), diskFolderOfFiles("/r/b", 3, 100),
                         diskFile("/r/big.bin", 100)}));
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const auto palette = [](long long index) { return vorn::qColor(SunburstLayoutCache::paletteColor(index)).rgb(); };
  const auto sector = [&](const std::string& id) {
    for (const SunburstSegment& segment : canvas.segments()) {
      if (segment.id == id) {
        return middleOf(canvas, segment);
      }
    }
    ADD_FAILURE() << "no sector " << id;
    return QPoint();
  };
  const auto click = [&](QPoint at) {
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at);
    flush();
  };
  const SunburstGeometry geometry = canvas.drawingGeometry();
  const QPoint hub(static_cast<int>(geometry.centerX), static_cast<int>(geometry.centerY));
  HeldPictures held;
  canvas.setPictureRunner(held.runner());

  // Once a folder's resting picture is current, its dimmed one is asked for.
  click(sector("/r/a"));  // asks for /r/a's picture (0)
  ASSERT_EQ(viewModel->activeDrillNodePath.get(), "/r/a");
  EXPECT_EQ(held.size(), 1U);
  EXPECT_FALSE(canvas.isPictureCurrent());
  click(hub);  // back at the root: the kept picture; only its dimmed one is asked for (1)
  EXPECT_TRUE(canvas.isPictureCurrent());
  EXPECT_EQ(held.size(), 2U);
  click(sector("/r/b"));  // asks for /r/b's picture (2)
  ASSERT_EQ(viewModel->activeDrillNodePath.get(), "/r/b");
  ASSERT_EQ(held.size(), 3U);
  ASSERT_EQ(canvas.segments().size(), 3U);
  // Where /r/b's third file will be: the root's picture shows /r/b there.
  const QPoint third = middleOf(canvas, canvas.segments()[2]);
  EXPECT_EQ(canvas.grab().toImage().pixelColor(third).rgb(), palette(1));

  // The older first: dropped, the root's picture stays.
  held.deliver(0);
  flush();
  EXPECT_FALSE(canvas.isPictureCurrent());
  EXPECT_EQ(canvas.grab().toImage().pixelColor(third).rgb(), palette(1));
  held.deliver(2);
  flush();
  EXPECT_TRUE(canvas.isPictureCurrent());
  EXPECT_EQ(canvas.grab().toImage().pixelColor(third).rgb(), palette(2));
  ASSERT_EQ(held.size(), 4U);  // /r/b's dimmed picture (3)

  // The newer first: the older, coming later, changes nothing.
  click(hub);  // the root's picture again (4): the kept one is /r/b's now
  ASSERT_EQ(held.size(), 5U);
  EXPECT_EQ(canvas.grab().toImage().pixelColor(third).rgb(), palette(2));
  click(sector("/r/a"));  // (5)
  ASSERT_EQ(held.size(), 6U);
  held.deliver(5);
  flush();
  ASSERT_TRUE(canvas.isPictureCurrent());
  const qint64 shown = canvas.restingLayerKey();
  EXPECT_EQ(canvas.grab().toImage().pixelColor(third).rgb(), palette(0));
  held.deliver(4);
  flush();
  EXPECT_TRUE(canvas.isPictureCurrent());
  EXPECT_EQ(canvas.restingLayerKey(), shown);
  EXPECT_EQ(canvas.grab().toImage().pixelColor(third).rgb(), palette(0));

  // A new size drops the picture in flight too; meanwhile the last one is
  // shown fitted to the new circle.
  panel->resize(1000, 700);
  flush();
  ASSERT_EQ(held.size(), 8U);  // /r/a's dimmed picture (6), then the resting one at this size (7)
  EXPECT_FALSE(canvas.isPictureCurrent());
  EXPECT_EQ(canvas.grab().toImage().pixelColor(middleOf(canvas, canvas.segments()[0])).rgb(), palette(0));
  // Back at the picture's size: it is current again; the one asked for at
  // the other size, coming back late, changes nothing.
  panel->resize(1320, 840);
  flush();
  EXPECT_TRUE(canvas.isPictureCurrent());
  held.deliver(7);
  flush();
  EXPECT_TRUE(canvas.isPictureCurrent());
  EXPECT_EQ(canvas.restingLayerKey(), shown);
}

// A drill on a shown map asks for the new sectors' picture as the canvas
// receives them, before any frame; a canvas not shown asks for none until
// it is painted (its size is not final).
TEST_F(DiskMapPanelTest, AShownCanvasAsksForANewFoldersPictureBeforeItsFrame) {
  show();
  scan(diskFolder("/r", {diskFolderOfFiles("/r/a", 3, 600), diskFolderOfFiles("/r/b", 3, 100)}));
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  ASSERT_TRUE(canvas.isPictureCurrent());
  HeldPictures held;
  canvas.setPictureRunner(held.runner());
  const std::optional<DiskNode> inner = viewModel->diskScanResult.get()->root.node("/r/a");
  ASSERT_TRUE(inner.has_value());
  const int paints = canvas.paintCount();
  SunburstLayoutCache cache;
  cache.segments(*inner);
  canvas.setContent(*inner, cache.sharedSegments(), true, vorn::VornLanguage::en);
  EXPECT_EQ(canvas.paintCount(), paints);
  EXPECT_EQ(held.size(), 1U);
  EXPECT_EQ(canvas.picturesInFlight(), 1);
  held.deliver(0);
  flush();
  EXPECT_TRUE(canvas.isPictureCurrent());

  DiskHoverMonitor monitor;
  SunburstInteractiveCanvas hidden(monitor);
  hidden.resize(600, 400);
  HeldPictures notShown;
  hidden.setPictureRunner(notShown.runner());
  cache.segments(viewModel->diskScanResult.get()->root);
  hidden.setContent(viewModel->diskScanResult.get()->root, cache.sharedSegments(), false, vorn::VornLanguage::en);
  EXPECT_EQ(notShown.size(), 0U);
}

// A new size is drawn as soon as a shown canvas gets it (the window laid out
// again, the user's resize), not at the frame after; a canvas whose window
// is not on screen yet asks for nothing ahead: that window is laid out again
// when it first shows, and its first frame asks at the size it has then.
TEST_F(DiskMapPanelTest, AShownCanvasAsksForItsPictureAtANewSizeBeforeItsFrame) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  ASSERT_TRUE(canvas.isPictureCurrent());
  HeldPictures held;
  canvas.setPictureRunner(held.runner());
  const QSize before = canvas.size();
  const int paints = canvas.paintCount();
  panel->resize(1100, 700);
  ASSERT_NE(canvas.size(), before);
  EXPECT_EQ(canvas.paintCount(), paints);
  ASSERT_EQ(held.size(), 1U);
  held.deliver(0);
  flush();
  EXPECT_TRUE(canvas.isPictureCurrent());

  DiskHoverMonitor monitor;
  SunburstInteractiveCanvas early(monitor);
  HeldPictures notYet;
  early.setPictureRunner(notYet.runner());
  early.resize(600, 400);
  early.show();
  ASSERT_TRUE(early.isVisible());
  ASSERT_FALSE(early.windowHandle()->isExposed());
  SunburstLayoutCache cache;
  cache.segments(viewModel->diskScanResult.get()->root);
  early.setContent(viewModel->diskScanResult.get()->root, cache.sharedSegments(), false, vorn::VornLanguage::en);
  early.resize(640, 420);
  EXPECT_EQ(notYet.size(), 0U);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&early));
  flush();
  ASSERT_GE(notYet.size(), 1U);  // asked by its first frame
}

// A folder's dimmed picture is asked of a worker as soon as its resting one
// is laid down, hovered or not: the first hover finds it drawn and asks a
// worker for nothing.
TEST_F(DiskMapPanelTest, TheFirstHoverFindsTheDimmedPictureDrawn) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  HeldPictures held;
  canvas.setPictureRunner(held.runner());
  ASSERT_EQ(canvas.segments()[0].id, "/r/a");
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, middleOf(canvas, canvas.segments()[0]));
  flush();
  ASSERT_EQ(viewModel->activeDrillNodePath.get(), "/r/a");
  ASSERT_EQ(held.size(), 1U);  // the resting picture alone: nothing beside it on the processors
  held.deliver(0);
  flush();
  ASSERT_TRUE(canvas.isPictureCurrent());
  ASSERT_EQ(held.size(), 2U);  // then the dimmed one
  held.deliver(1);
  flush();
  EXPECT_EQ(canvas.picturesInFlight(), 0);

  const SunburstSegment& first = canvas.segments()[0];
  moveTo(canvas, middleOf(canvas, first));
  flush();
  ASSERT_TRUE(viewModel->hoverMonitor.hoveredNodeID.get().has_value());
  EXPECT_TRUE(canvas.isPictureCurrent());  // the dimmed picture too
  EXPECT_EQ(held.size(), 2U);
  EXPECT_EQ(canvas.picturesInFlight(), 0);
}

// The background duplicate pass that follows a scan waits for the map on
// screen to lay the scan's result down (its hashing beside those frames made
// the map come later); with the map not on screen, or once it goes, the
// pass waits for nothing.
TEST_F(DiskMapPanelTest, TheBackgroundPassWaitsForTheShownMapToLayTheScanDown) {
  // Each case's tree of its own: the last picture drawn (kept for a new
  // canvas) fits none of them.
  int round = 0;
  bed.engines->disk->resultFor = [&round](const std::string&, const std::string& rootPath,
                                          const std::vector<std::string>&) {
    std::vector<IndexedDuplicateCandidate> candidates{{rootPath + "/a/copy", 8192, std::nullopt}};
    const DiskNode root = diskFolder(
        "/r", {diskFolderOfFiles("/r/a", 3, 200 + 50 * round), diskFolderOfFiles("/r/b", 3, 100), diskFile("/r/c", 90)});
    return DiskScanResult{root, {}, candidates, 0, 0.5};
  };
  viewModel->scanOptions.set(ScanModuleOptions(true, false, false, true, 64));
  const auto passes = [&] {
    const std::vector<std::string> calls = bed.engines->scans->calls();
    return std::count(calls.begin(), calls.end(), "duplicates.fromCandidates /r");
  };
  struct Case {
    const char* name;
    bool shown;
    bool hiddenBeforeItsPicture;
  };
  for (const Case& test : {Case{"the map shown", true, false}, Case{"the map hidden meanwhile", true, true},
                           Case{"the map not shown", false, false}}) {
    SCOPED_TRACE(test.name);
    ++round;
    show();
    HeldPictures held;
    panel->sunburst()->setPictureRunner(held.runner());
    if (!test.shown) {
      panel->hide();
    }
    const auto passesBefore = passes();
    viewModel->scanUnifiedWorkspace("/r");
    bed.finishWork();
    flush();
    if (test.shown) {
      ASSERT_FALSE(panel->sunburst()->isPictureCurrent());
      EXPECT_EQ(passes(), passesBefore) << "started before the map was laid down";
      EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
      if (test.hiddenBeforeItsPicture) {
        panel->hide();
      } else {
        ASSERT_GE(held.size(), 1U);
        held.deliver(held.size() - 1);
        flush();
        ASSERT_TRUE(panel->sunburst()->isPictureCurrent());
      }
      flush();
    }
    bed.finishWork();
    EXPECT_EQ(passes(), passesBefore + 1);
    panel.reset();
  }
}

// A canvas gone while a worker draws its picture is never touched again.
TEST_F(DiskMapPanelTest, ACanvasGoneBeforeItsPictureIsLeftAlone) {
  show();
  scan(tree());
  panel->resize(1000, 700);
  panel->sunburst()->repaint();
  EXPECT_EQ(panel->sunburst()->picturesInFlight(), 1);
  panel.reset();
  vorn::backgroundWork::pool().waitForDone();
  flush();
}

TEST_F(DiskMapPanelTest, MovingWithinOneSectorRepaintsNothing) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const SunburstSegment& first = canvas.segments()[0];
  moveTo(canvas, middleOf(canvas, first, 0.3));
  settle();
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), "/r/a");
  const int paints = canvas.paintCount();
  const int refreshes = panel->refreshCount();
  moveTo(canvas, middleOf(canvas, first, 0.5));
  moveTo(canvas, middleOf(canvas, first, 0.7));
  settle();
  EXPECT_EQ(canvas.paintCount(), paints);
  EXPECT_EQ(panel->refreshCount(), refreshes);

  // Another sector repaints; so does leaving.
  moveTo(canvas, middleOf(canvas, canvas.segments().back()));
  settle();
  EXPECT_GT(canvas.paintCount(), paints);
}

// A press on a map's item and its release are a click on that item only:
// a scan that lands in between and puts another item under the pointer
// opens nothing.
TEST_F(DiskMapPanelTest, APressAndAReleaseAroundANewLayoutOpenNothing) {
  // The second scan finds b grown past a: b takes a's place, first.
  const auto listed = [](bool aFirst) {
    DiskNode a = diskFolderOfFiles("/r/a", 3, 200);
    DiskNode b = diskFolderOfFiles("/r/b", 3, aFirst ? 100 : 300);
    return aFirst ? diskFolder("/r", {a, b, diskFile("/r/big.bin", 100)})
                  : diskFolder("/r", {b, a, diskFile("/r/big.bin", 100)});
  };
  show();
  for (const DiskMapVisualStyle style : {DiskMapVisualStyle::sunburst, DiskMapVisualStyle::treemap}) {
    SCOPED_TRACE(style == DiskMapVisualStyle::sunburst ? "sunburst" : "treemap");
    viewModel->diskMapStyle.set(style);
    viewModel->activeDrillNodePath.set(std::nullopt);
    scan(listed(true));
    QWidget& canvas = mapCanvas(*panel, style);
    auto& items = dynamic_cast<diskMapAccessibility::DrawnItems&>(canvas);
    // The item drawn at a point, by its id.
    const auto itemAt = [&](QPoint at) {
      const int index = items.drawnItemAt(at);
      return index < 0 ? std::string() : std::string(items.drawnItemId(index));
    };
    std::optional<QPoint> onA;
    for (int index = 0; index < items.drawnItemCount() && !onA; ++index) {
      if (items.drawnItemId(index) != "/r/a") {
        continue;
      }
      const QRect bounds = items.drawnItemRect(index);
      for (int y = bounds.top(); y <= bounds.bottom() && !onA; y += 4) {
        for (int x = bounds.left(); x <= bounds.right() && !onA; x += 4) {
          if (itemAt({x, y}) == "/r/a") {
            onA = QPoint(x, y);
          }
        }
      }
    }
    ASSERT_TRUE(onA.has_value());
    QTest::mousePress(&canvas, Qt::LeftButton, {}, *onA);
    scan(listed(false));
    ASSERT_EQ(itemAt(*onA), "/r/b");
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, *onA);
    settle();
    EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);
  }
}

TEST_F(DiskMapPanelTest, TheHubGoesUpAndASectorOpens) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const SunburstGeometry geometry = canvas.drawingGeometry();
  const QPoint center(static_cast<int>(geometry.centerX), static_cast<int>(geometry.centerY));
  // At the root the hub still asks to go up, which does nothing there.
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, center);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);

  QTest::mouseClick(&canvas, Qt::LeftButton, {}, middleOf(canvas, canvas.segments()[0]));
  settle();
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r/a");
  EXPECT_TRUE(canvas.canDrillUp());

  moveTo(canvas, center);
  settle();
  EXPECT_TRUE(canvas.isHubHovered());
  const QImage lit = canvas.grab().toImage();
  // The lit hub: white at 0.16 over the ground.
  expectBlend(lit.pixelColor(center + QPoint(0, static_cast<int>(geometry.radius * 0.25))), lit.pixelColor(1, 1),
              Qt::white, 0.16);

  QTest::mouseClick(&canvas, Qt::LeftButton, {}, center);
  settle();
  EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r");
}

// The hub is kept as a picture of what it shows: a folder's own, drawn
// again when the folder or the hub's light changes, and the very pixels of
// a first drawing when the map comes back to it.
TEST_F(DiskMapPanelTest, TheHubShowsTheFolderItIsOn) {
  show();
  scan(tree());
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const SunburstGeometry geometry = canvas.drawingGeometry();
  const QPoint center(static_cast<int>(geometry.centerX), static_cast<int>(geometry.centerY));
  const int reach = static_cast<int>(geometry.radius * SunburstGeometry::hubDiscRatio) - 2;
  const QRect hub(center - QPoint(reach, reach), center + QPoint(reach, reach));
  settle();
  const QImage atRoot = canvas.grab().toImage();

  QTest::mouseClick(&canvas, Qt::LeftButton, {}, middleOf(canvas, canvas.segments()[0]));
  settle();
  ASSERT_EQ(viewModel->activeDrillNodePath.get(), "/r/a");
  moveTo(canvas, QPoint(1, 1));
  settle();
  const QImage inFolder = canvas.grab().toImage();
  EXPECT_NE(inFolder.copy(hub), atRoot.copy(hub));
  moveTo(canvas, center);
  settle();
  ASSERT_TRUE(canvas.isHubHovered());
  EXPECT_NE(canvas.grab().toImage().copy(hub), inFolder.copy(hub));  // lit

  QTest::mouseClick(&canvas, Qt::LeftButton, {}, center);
  settle();
  ASSERT_EQ(viewModel->activeDiskNode()->path(), "/r");
  moveTo(canvas, QPoint(1, 1));
  settle();
  EXPECT_TRUE(canvas.grab().toImage() == atRoot);
}

TEST_F(DiskMapPanelTest, TheTreemapGatheringTileIsInert) {
  show();
  std::vector<DiskNode> children;
  for (int index = 0; index < 50; ++index) {
    children.push_back(diskFolderOfFiles("/r/c" + std::to_string(index), 1, 1000 - index));
  }
  scan(diskFolder("/r", std::move(children)));
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->diskMapStyle.get(), DiskMapVisualStyle::treemap);
  ASSERT_NE(panel->treemap(), nullptr);
  EXPECT_TRUE(panel->treemap()->isVisible());
  EXPECT_TRUE(panel->treemapButton()->isActive());
  EXPECT_FALSE(panel->sunburstButton()->isActive());
  EXPECT_EQ(panel->breadcrumbButtons().size(), 1U);

  TreemapInteractiveCanvas& canvas = *panel->treemap()->canvas();
  const auto& tiles = canvas.tiles();
  ASSERT_EQ(tiles.size(), 44U);
  const TreemapTile& other = tiles.back();
  ASSERT_EQ(other.id, SquarifiedTreemapLayout::otherTileId);
  const QPoint inOther(static_cast<int>(other.rect.x + other.rect.width / 2),
                       static_cast<int>(other.rect.y + other.rect.height / 2));
  moveTo(canvas, inOther);
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), SquarifiedTreemapLayout::otherTileId);
  settle();
  EXPECT_TRUE(canvas.tooltipRect().has_value());
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, inOther);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), std::nullopt);

  // A tile's fill: the palette colour at 0.44, 0.85 when hovered.
  const TreemapTile& first = tiles.front();
  const QPoint inFirst(static_cast<int>(first.rect.x + first.rect.width / 2),
                       static_cast<int>(first.rect.y + first.rect.height - 10));
  const QImage resting = canvas.grab().toImage();
  const QColor ground = resting.pixelColor(0, 0);
  expectBlend(resting.pixelColor(inFirst), ground, QColor(0x47, 0xE6, 0xC1), 0.44);
  moveTo(canvas, inFirst);
  settle();
  expectBlend(canvas.grab().toImage().pixelColor(inFirst), ground, QColor(0x47, 0xE6, 0xC1), 0.85);
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, inFirst);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r/c0");
}

// Drilled into a folder without listed children, the list says why, in
// the interface language: the scan summarised it, could not read it, or it
// is empty. A row of a folder that could not be read says so in place of
// its share.
TEST_F(DiskMapPanelTest, AFolderWithoutListedChildrenSaysWhatItIs) {
  const DiskNode target(std::nullopt, "target", "/r/target", true, 1'200'000, 1'100'000, 225);
  const DiskNode locked(std::nullopt, "locked", "/r/locked", true, 0, 0, 0, {}, std::nullopt, true);
  show();
  scan(diskFolder("/r", {target, diskFile("/r/a.bin", 5000), locked, diskFolder("/r/empty", {})}));
  struct Case {
    const char* path;
    vorn::VornLanguage language;
    QString text;
  };
  const Case cases[] = {
      {"/r/target", vorn::VornLanguage::en, "Build folder: 225 files (1.2 MB), summarised"},
      {"/r/target", vorn::VornLanguage::tr, "Derleme klasörü: 225 dosya (1,2 MB), özetlendi"},
      {"/r/locked", vorn::VornLanguage::en, "Could not be read"},
      {"/r/locked", vorn::VornLanguage::tr, "Okunamadı"},
      {"/r/empty", vorn::VornLanguage::en, "Empty folder"},
      {"/r/empty", vorn::VornLanguage::tr, "Boş klasör"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text.toStdString());
    viewModel->language.set(test.language);
    viewModel->activeDrillNodePath.set(test.path);
    settle();
    EXPECT_TRUE(panel->emptyFolderLabel()->isVisible());
    EXPECT_FALSE(panel->breakdownList()->isVisible());
    EXPECT_EQ(panel->emptyFolderLabel()->text(), test.text);
  }

  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->activeDrillNodePath.set("/r");
  settle();
  const DiskBreakdownListModel& rows = panel->breakdownList()->listModel();
  ASSERT_EQ(rows.rowCount(), 4);
  const DiskBreakdownRowPresentation closed = DiskBreakdownChildRow::present(
      rows.child(2), 2, rows.parentTotal(), viewModel->language.get());
  EXPECT_EQ(rows.child(2).path(), "/r/locked");
  EXPECT_EQ(closed.note, "Okunamadı");
  EXPECT_EQ(closed.color, SunburstLayoutCache::unreadableColor);
  EXPECT_TRUE(rows.data(rows.index(2), Qt::AccessibleTextRole).toString().endsWith("Okunamadı"));
  EXPECT_TRUE(DiskBreakdownChildRow::present(rows.child(1), 1, rows.parentTotal(), vorn::VornLanguage::tr)
                  .note.empty());
  // The folder that could not be read keeps a sector of its own.
  const auto& segments = panel->sunburst()->segments();
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                          [](const SunburstSegment& segment) { return segment.id == "/r/locked"; }));
}

// The files a crowded folder does not list are one sector that names them
// and opens nothing, in the sunburst and in the treemap.
TEST_F(DiskMapPanelTest, TheUnlistedFilesOfACrowdedFolderAreOneSectorThatOpensNothing) {
  std::vector<DiskNode> kept;
  for (int index = 0; index < 64; ++index) {
    kept.push_back(diskFile("/r/f" + std::to_string(index), 10'000));
  }
  show();
  scan(DiskNode(std::nullopt, "r", "/r", true, 1'000'000, 1'000'000, 50'000, std::move(kept)));
  SunburstInteractiveCanvas& canvas = *panel->sunburst();
  const SunburstSegment& rest = canvas.segments().back();
  ASSERT_EQ(rest.id, DiskMapParts::unlistedPartId("/r"));
  moveTo(canvas, middleOf(canvas, rest));
  settle();
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), rest.id);
  EXPECT_TRUE(canvas.tooltipRect().has_value());
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, middleOf(canvas, rest));
  settle();
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), std::nullopt);

  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  TreemapInteractiveCanvas& treemap = *panel->treemap()->canvas();
  const TreemapTile& tile = treemap.tiles().front();
  ASSERT_EQ(tile.id, rest.id);
  const QPoint inTile(static_cast<int>(tile.rect.x + tile.rect.width / 2),
                      static_cast<int>(tile.rect.y + tile.rect.height / 2));
  moveTo(treemap, inTile);
  settle();
  EXPECT_TRUE(treemap.tooltipRect().has_value());
  QTest::mouseClick(&treemap, Qt::LeftButton, {}, inTile);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), std::nullopt);
}

TEST_F(DiskMapPanelTest, SpacePreviewsOnlyWhileAMapOrTheListHasTheFocus) {
  show();
  scan(tree());
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(SpaceKeyPreviewFilter::previewsOnSpace(panel->sunburst()));
  EXPECT_TRUE(SpaceKeyPreviewFilter::previewsOnSpace(panel->treemap()->canvas()));
  EXPECT_TRUE(SpaceKeyPreviewFilter::previewsOnSpace(panel->breakdownList()));
  // A focused button keeps Space for itself.
  EXPECT_FALSE(SpaceKeyPreviewFilter::previewsOnSpace(panel->upButton()));
  EXPECT_FALSE(SpaceKeyPreviewFilter::previewsOnSpace(panel->sunburstButton()));
  EXPECT_EQ(panel->sunburst()->focusPolicy(), Qt::StrongFocus);
}

TEST_F(DiskMapPanelTest, TurkishLeavesNoEnglishBehind) {
  viewModel->language.set(vorn::VornLanguage::tr);
  ScanCluster cluster;
  cluster.id = "smart:documents";
  cluster.title = "Belgeler";
  viewModel->smartClusters.set({cluster});
  show();
  const std::set<QString> english{"Visual Disk Space Map", "Choose Folder to Scan", "Split Folder into Clusters",
                                  "Or launch a 1-click Smart Cluster:"};
  for (const QString& text : visibleTexts(*panel)) {
    EXPECT_FALSE(english.contains(text)) << text.toStdString();
  }
  EXPECT_EQ(panel->chooseFolderButton()->label(), "Taranacak Klasörü Seç");

  scan(diskFolder("/r", {diskFolderOfFiles("/r/a", 1200, 1), diskFolder("/r/e", {})}));
  QTest::mouseClick(panel->treemapButton(), Qt::LeftButton);
  settle();
  const std::set<QString> englishContent{"Up", "Largest Items", "Empty folder", "Squarified Treemap",
                                         "Click folder tile to drill in"};
  for (const QString& text : visibleTexts(*panel)) {
    EXPECT_FALSE(englishContent.contains(text)) << text.toStdString();
    EXPECT_FALSE(text.contains("files") || text.contains("entries")) << text.toStdString();
  }
  EXPECT_EQ(panel->upButton()->label(), "Yukarı");
  EXPECT_EQ(panel->listTitle()->text(), "En Büyük Öğeler");
  EXPECT_EQ(panel->fileCountLabel()->text(), "1.200 dosya");
  EXPECT_EQ(panel->listCount()->text(), "2 öğe");
  EXPECT_EQ(panel->treemap()->titleLabel()->text(), "Kareli Treemap Haritası");
  // The map styles keep their names.
  EXPECT_EQ(panel->sunburstButton()->label(), "Sunburst");
}

}  // namespace
}  // namespace sorvik
