#include "SorvikApp/Support/ImageThumbnailCache.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/Views/Duplicates/DuplicateGroupList.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"
#include "SorvikApp/Views/Duplicates/SimilarPhotosView.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "VornKit/Vision/VornImage.h"
#include "support/FileFixtures.h"

#include <QCheckBox>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QVBoxLayout>
#include <QAccessible>
#include <QAction>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

namespace sorvik {
namespace {

using testing::PanelViewTest;

class DuplicatesWorkspaceViewTest : public PanelViewTest {
 protected:
  std::unique_ptr<DuplicatesWorkspaceView> makeView() {
    auto view = std::make_unique<DuplicatesWorkspaceView>(*viewModel, nullptr, &thumbnails);
    view->resize(1200, 700);
    view->show();
    settle();
    return view;
  }

  // `count` groups of two copies each, the largest first.
  static std::vector<DuplicateGroup> manyGroups(size_t count) {
    std::vector<DuplicateGroup> groups;
    for (size_t index = 0; index < count; ++index) {
      const std::string name = std::to_string(index);
      groups.push_back(testing::group("h" + name, static_cast<int64_t>(100000 - index),
                                      {"/r/a/" + name + ".bin", "/r/b/" + name + ".bin"}));
    }
    return groups;
  }

  // `count` similar-photo groups of two photos each: /s/<n>a.jpg and
  // /s/<n>b.jpg.
  static std::vector<SimilarPhotoGroup> manySimilarGroups(int count) {
    std::vector<SimilarPhotoGroup> groups;
    for (int index = 0; index < count; ++index) {
      const std::string stem = "/s/" + std::to_string(index);
      groups.emplace_back(std::nullopt, std::vector<std::string>{stem + "a.jpg", stem + "b.jpg"},
                          std::map<std::string, int64_t>{{stem + "a.jpg", 3000}, {stem + "b.jpg", 2000}}, 0.2F);
    }
    return groups;
  }

  // How often each path was decoded (on the utility pool, which may still
  // run when the test has ended); none gives a picture.
  struct DecodeLog {
    std::mutex lock;
    std::map<QString, int> decodes;
  };
  std::map<QString, int> decodedPaths() const {
    const std::lock_guard<std::mutex> guard(log->lock);
    return log->decodes;
  }

  std::shared_ptr<DecodeLog> log = std::make_shared<DecodeLog>();
  ThumbnailRequests thumbnails{std::make_shared<ImageThumbnailCache>([log = log](const QString& path, int) {
    const std::lock_guard<std::mutex> guard(log->lock);
    ++log->decodes[path];
    return QImage();
  })};
};

TEST_F(DuplicatesWorkspaceViewTest, BeforeAnyPassTheEmptyCardAndADisabledTrashButton) {
  auto view = makeView();
  EXPECT_FALSE(view->funnelStrip()->isVisible());
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "3-Stage Cryptographic Duplicate Finder");
  EXPECT_FALSE(view->keepOldestButton()->isVisible());
  EXPECT_FALSE(view->keepNewestButton()->isVisible());
  EXPECT_EQ(view->trashButton()->label(), "Move Selected to Trash");
  EXPECT_FALSE(view->trashButton()->isEnabled());
  EXPECT_TRUE(view->exactModeButton()->isActive());
  EXPECT_FALSE(view->similarModeButton()->isActive());
  // The search's own minimum, said before a pass and after it.
  EXPECT_TRUE(view->minimumSizeNote()->isVisible());
  EXPECT_EQ(view->minimumSizeNote()->text(), "Files under 4.1 KB are not compared.");

  // A finished pass with nothing found.
  viewModel->duplicateStats.set(DuplicateScanStats{40, 0, 0, 0, 0});
  settle();
  EXPECT_TRUE(view->minimumSizeNote()->isVisible());
  EXPECT_TRUE(view->funnelStrip()->isVisible());
  EXPECT_EQ(view->funnelValue(3)->text(), "0 (0 B)");
  EXPECT_EQ(view->emptyTitle()->text(), "Zero Exact Duplicates Found");

  // The background pass with no groups yet: the analysis card.
  viewModel->duplicateStats.set(std::nullopt);
  viewModel->isAnalyzingDuplicatesInBackground.set(true);
  settle();
  EXPECT_TRUE(view->analysisCard()->isVisible());
  EXPECT_FALSE(view->funnelStrip()->isVisible());
  // ... but groups already held are listed during a pass.
  publishPlantedGroups();
  settle();
  EXPECT_FALSE(view->analysisCard()->isVisible());
  EXPECT_NE(view->treeView(), nullptr);
}

// The workspace and its folder tree follow the view model as every view
// does (ViewRefresh): a burst of changes waits for the next turn of the
// loop, where each reads it; until then each says it has not read it, so
// that a picture of the window (pictures::viewsSettled) is not taken of the
// state before.
TEST_F(DuplicatesWorkspaceViewTest, TheWorkspaceAndItsTreeReadABurstOfChangesAtTheNextTurnOfTheLoop) {
  publishPlantedGroups();
  auto view = makeView();
  DuplicateTreeView* tree = view->treeView();
  ASSERT_NE(tree, nullptr);
  const std::vector<ViewRefresh*> refreshes = {
      view->findChild<ViewRefresh*>(QString(), Qt::FindDirectChildrenOnly),
      tree->findChild<ViewRefresh*>(QString(), Qt::FindDirectChildrenOnly)};
  for (const ViewRefresh* refresh : refreshes) {
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isPending());
  }
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->selectedDuplicateURLs.set({"/r/backup/b.jpg"});
  for (const ViewRefresh* refresh : refreshes) {
    EXPECT_TRUE(refresh->isPending());
  }
  EXPECT_EQ(view->folderTreeButton()->label(), "Folder Tree");
  EXPECT_EQ(tree->expandAllButton()->label(), "Expand All");
  settle();
  for (const ViewRefresh* refresh : refreshes) {
    EXPECT_FALSE(refresh->isPending());
  }
  EXPECT_EQ(view->folderTreeButton()->label(), "Klasör Ağacı");
  EXPECT_EQ(tree->expandAllButton()->label(), "Tümünü Aç");
  EXPECT_TRUE(tree->clearSelectionButton()->isVisibleTo(tree));
  viewModel->language.set(vorn::VornLanguage::en);
  settle();
}

TEST_F(DuplicatesWorkspaceViewTest, StyleSwitchChoosesTreeOrCardsAndTheTreeStartsAfreshEachTime) {
  publishPlantedGroups();
  auto view = makeView();
  ASSERT_NE(view->treeView(), nullptr);
  EXPECT_TRUE(view->folderTreeButton()->isActive());
  QTest::mouseClick(view->treeView()->collapseButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(view->treeView()->model().rowCount(), 3);

  QTest::mouseClick(view->hashGroupsButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->duplicateDisplayStyle.get(), DuplicateDisplayStyle::groups);
  EXPECT_EQ(view->treeView(), nullptr);
  EXPECT_TRUE(view->groupList()->isVisible());
  EXPECT_EQ(view->groupList()->model().rowCount(), 3);

  QTest::mouseClick(view->folderTreeButton(), Qt::LeftButton);
  settle();
  ASSERT_NE(view->treeView(), nullptr);
  EXPECT_EQ(view->treeView()->model().rowCount(), 9);  // the top folders open again

  // Tree style without a tree: the cards.
  viewModel->duplicateTreeRoot.set(std::nullopt);
  settle();
  EXPECT_EQ(view->treeView(), nullptr);
  EXPECT_TRUE(view->groupList()->isVisible());
}

// A background pass publishes its groups without their folder tree; the
// panel asks for it, says it is on its way, and shows it when it comes.
TEST_F(DuplicatesWorkspaceViewTest, TheFolderTreeAPassLeftUnmadeIsMadeWhenThePanelShowsIt) {
  bed.engines->scans->duplicates.groups = testing::plantedGroups();
  bed.engines->disk->resultFor = [](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
    std::vector<IndexedDuplicateCandidate> candidates{{rootPath + "/c.txt", 1000, std::nullopt}};
    return DiskScanResult{DiskNode(std::nullopt, "r", rootPath, true, 12'288, 12, 3), {}, candidates, 0, 1.0};
  };
  viewModel->scanUnifiedWorkspace("/r");
  bed.finishWork();  // the turbo scan ends and starts the background pass
  bed.finishWork();
  ASSERT_TRUE(viewModel->isDuplicateTreeDeferred());
  ASSERT_FALSE(viewModel->duplicateTreeRoot.get());

  bed.workQueues->hold();  // the build waits until the panel was seen
  auto view = makeView();
  EXPECT_EQ(view->treeView(), nullptr);
  EXPECT_TRUE(view->analysisCard()->isVisible());
  EXPECT_TRUE(shownTexts(*view).contains("Arranging Duplicates by Folder…"));

  bed.workQueues->release();
  bed.finishWork();
  settle();
  EXPECT_FALSE(viewModel->isDuplicateTreeDeferred());
  ASSERT_NE(view->treeView(), nullptr);
  EXPECT_TRUE(view->treeView()->isVisible());
  EXPECT_FALSE(view->analysisCard()->isVisible());
  EXPECT_EQ(*viewModel->duplicateTreeRoot.get(), testing::treeOf(testing::plantedGroups()));
}

// Keys in the groups' list while the folder tree is being made in its place
// stay in the panel: on the card that says the groups are being arranged
// by folder (its keys reach nothing under it), then in the tree's rows once
// it comes; never on whatever Qt finds next in the window.
TEST_F(DuplicatesWorkspaceViewTest, KeysStayOnTheCardWhileTheFolderTreeIsArrangedAndComeToItsRows) {
  bed.engines->scans->duplicates.groups = testing::plantedGroups();
  bed.engines->disk->resultFor = [](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
    std::vector<IndexedDuplicateCandidate> candidates{{rootPath + "/c.txt", 1000, std::nullopt}};
    return DiskScanResult{DiskNode(std::nullopt, "r", rootPath, true, 12'288, 12, 3), {}, candidates, 0, 1.0};
  };
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  viewModel->scanUnifiedWorkspace("/r");
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(viewModel->isDuplicateTreeDeferred());

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  layout->addWidget(before);
  auto* view = new DuplicatesWorkspaceView(*viewModel, &window, &thumbnails);
  layout->addWidget(view);
  window.resize(1200, 760);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  settle();
  ASSERT_NE(view->groupList(), nullptr);
  view->groupList()->list()->setFocus(Qt::ShortcutFocusReason);

  bed.workQueues->hold();  // the tree waits
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::tree);
  settle();
  ASSERT_TRUE(view->analysisCard()->isVisible());
  ASSERT_TRUE(shownTexts(*view).contains("Arranging Duplicates by Folder…"));
  EXPECT_EQ(QApplication::focusWidget(), view->analysisCard());
  EXPECT_EQ(view->analysisCard()->accessibleName(), QStringLiteral("Arranging Duplicates by Folder…"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(QApplication::focusWidget(), view->analysisCard()) << "a key moved the keys off the card";

  bed.workQueues->release();
  bed.finishWork();
  settle();
  ASSERT_NE(view->treeView(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view->treeView()->list())
      << QApplication::focusWidget()->metaObject()->className() << " "
      << QApplication::focusWidget()->accessibleName().toStdString();
}

// A photo tile's mark is a check box to the keys and to assistive
// technology, not to the mouse alone: Space (also where a command of the
// window's menus takes Space) and a screen reader's toggle tick it, and it
// says whether it is ticked.
TEST_F(DuplicatesWorkspaceViewTest, APhotoTileIsACheckBoxToTheKeysAndToAScreenReader) {
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {"/p/a.jpg", "/p/b.jpg"}, {}, 0.1F)});
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  auto view = makeView();
  // A menu command of the window bound to Space, as a preview command is.
  auto* spaceCommand = new QAction(view.get());
  spaceCommand->setShortcut(QKeySequence(Qt::Key_Space));
  int commandRuns = 0;
  QObject::connect(spaceCommand, &QAction::triggered, [&commandRuns] { ++commandRuns; });
  view->addAction(spaceCommand);
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  ASSERT_NE(view->similarPhotos(), nullptr);
  const std::vector<SimilarPhotoTile*> tiles = view->similarPhotos()->tiles();
  ASSERT_EQ(tiles.size(), 2u);
  SimilarPhotoTile& tile = *tiles[1];
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&tile);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::CheckBox);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("b.jpg"));
  EXPECT_TRUE(face->state().checkable);
  EXPECT_FALSE(face->state().checked);

  tile.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&tile, Qt::Key_Space);
  settle();
  EXPECT_EQ(viewModel->selectedSimilarPhotoURLs.get(), (std::set<std::string>{"/p/b.jpg"}));
  EXPECT_EQ(commandRuns, 0);
  EXPECT_TRUE(face->state().checked);

  ASSERT_NE(face->actionInterface(), nullptr);
  ASSERT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  settle();
  EXPECT_TRUE(viewModel->selectedSimilarPhotoURLs.get().empty());
  EXPECT_FALSE(face->state().checked);
}

TEST_F(DuplicatesWorkspaceViewTest, TheCardsAndTheSimilarSideAreMadeWhenFirstShownAndShowTheirContent) {
  // A panel opened on the folder tree builds neither.
  publishPlantedGroups();
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {"/p/a.jpg", "/p/b.jpg"}, {}, 0.1F)});
  viewModel->selectedDuplicateURLs.set({"/r/backup/b.jpg"});
  auto view = makeView();
  ASSERT_NE(view->treeView(), nullptr);
  EXPECT_EQ(view->groupList(), nullptr);
  EXPECT_EQ(view->similarPhotos(), nullptr);

  // Shown for the first time, each comes with what the view model holds.
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  settle();
  ASSERT_NE(view->similarPhotos(), nullptr);
  EXPECT_TRUE(view->similarPhotos()->isVisible());
  EXPECT_EQ(view->similarPhotos()->tiles().size(), 2U);
  EXPECT_EQ(view->groupList(), nullptr);
  viewModel->duplicateSubMode.set(DuplicateSubMode::exactSHA256);
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  settle();
  ASSERT_NE(view->groupList(), nullptr);
  EXPECT_TRUE(view->groupList()->isVisible());
  EXPECT_FALSE(view->similarPhotos()->isVisible());
  EXPECT_EQ(view->groupList()->model().rowCount(), 3);
  // The selection made before the cards existed shows on them.
  const QRect rect = view->groupList()->list()->visualRect(view->groupList()->model().index(1));
  const DuplicateGroupCardDelegate::CardLayout layout =
      view->groupList()->delegate().cardLayout(rect, viewModel->duplicateGroups.get()[1]);
  ASSERT_EQ(layout.files.size(), 2U);
  const QImage shown = view->groupList()->list()->viewport()->grab().toImage();
  EXPECT_EQ(shown.pixelColor((layout.files[1].checkBox.topLeft() + QPointF(2, 2)).toPoint()).rgb(),
            vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)).rgb());
  EXPECT_NE(shown.pixelColor((layout.files[0].checkBox.topLeft() + QPointF(2, 2)).toPoint()).rgb(),
            vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)).rgb());
  // Made once: back on the tree and again on the cards, the same widgets.
  DuplicateGroupListView* cards = view->groupList();
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::tree);
  settle();
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  settle();
  EXPECT_EQ(view->groupList(), cards);
}

// The groups shortened and emptied (a scan of another folder, a move to the
// Trash) while every duplicate view exists, shown or hidden: a view lays out
// and paints what it counted before the next refresh reaches it, and never
// reads past the end of the shorter list.
TEST_F(DuplicatesWorkspaceViewTest, EveryDuplicateViewOutlivesItsGroupsShortenedOrEmptiedShownOrHidden) {
  const auto publish = [&](size_t count) {
    viewModel->duplicateGroups.set(manyGroups(count));
    viewModel->duplicateTreeRoot.set(count == 0 ? std::nullopt
                                                : std::optional<DuplicateTreeNode>(testing::treeOf(manyGroups(count))));
  };
  publish(5);
  viewModel->similarPhotoGroups.set(manySimilarGroups(3));
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  auto view = makeView();
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  settle();
  ASSERT_NE(view->groupList(), nullptr);
  ASSERT_NE(view->similarPhotos(), nullptr);
  // Whatever a view may do before its refresh comes: lay its rows out, size
  // and paint them.
  const auto layOutAndPaint = [&] {
    QListView* list = view->groupList()->list();
    list->doItemsLayout();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      QStyleOptionViewItem option;
      option.rect = QRect(0, 0, 600, 100);
      list->itemDelegate()->sizeHint(option, list->model()->index(row, 0));
    }
    list->viewport()->grab();
    view->grab();
  };
  const struct {
    const char* name;
    DuplicateSubMode mode;
    DuplicateDisplayStyle style;
  } shown[] = {
      {"the cards shown", DuplicateSubMode::exactSHA256, DuplicateDisplayStyle::groups},
      {"the tree shown, the cards hidden", DuplicateSubMode::exactSHA256, DuplicateDisplayStyle::tree},
      {"similar photos shown", DuplicateSubMode::similarPhotos, DuplicateDisplayStyle::groups},
  };
  for (const auto& test : shown) {
    SCOPED_TRACE(test.name);
    publish(5);
    viewModel->similarPhotoGroups.set(manySimilarGroups(3));
    viewModel->duplicateSubMode.set(test.mode);
    viewModel->duplicateDisplayStyle.set(test.style);
    settle();
    publish(2);
    viewModel->similarPhotoGroups.set(manySimilarGroups(1));
    layOutAndPaint();
    publish(0);
    viewModel->similarPhotoGroups.set({});
    layOutAndPaint();
    settle();
    layOutAndPaint();
    if (test.style == DuplicateDisplayStyle::groups && test.mode == DuplicateSubMode::exactSHA256) {
      EXPECT_EQ(view->groupList()->model().rowCount(), 0);
    }
  }
  // Back on the cards, they show the groups there are now.
  publish(3);
  viewModel->duplicateSubMode.set(DuplicateSubMode::exactSHA256);
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  settle();
  EXPECT_EQ(view->groupList()->model().rowCount(), 3);
}

TEST_F(DuplicatesWorkspaceViewTest, TheListShows250CardsAndAFooterFrom251) {
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  viewModel->duplicateGroups.set(manyGroups(250));
  auto view = makeView();
  EXPECT_EQ(view->groupList()->model().rowCount(), 250);
  EXPECT_EQ(view->groupList()->model().listedGroups(), 250);

  viewModel->duplicateGroups.set(manyGroups(251));
  settle();
  ASSERT_EQ(view->groupList()->model().rowCount(), 251);
  EXPECT_EQ(view->groupList()->model().listedGroups(), 250);
  EXPECT_TRUE(view->groupList()->model().isFooter(250));
  EXPECT_EQ(view->groupList()->model().data(view->groupList()->model().index(250), Qt::DisplayRole).toString(),
            "Showing top 250 largest duplicate groups of 251. Switch to Folder Tree or Export CSV for all groups.");
}

TEST_F(DuplicatesWorkspaceViewTest, TheCardsAreLaidOutAFewAtATime) {
  // Each card is measured by wrapping its names: 250 of them measured in
  // one turn held the window's thread for some 45 ms.
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  viewModel->duplicateGroups.set(manyGroups(250));
  auto view = makeView();
  QListView* list = view->groupList()->list();
  const DuplicateGroupListModel& model = view->groupList()->model();
  list->doItemsLayout();
  EXPECT_FALSE(list->visualRect(model.index(0)).isEmpty());
  EXPECT_TRUE(list->visualRect(model.index(249)).isEmpty()) << "every card was laid out in one turn";
  // The later turns lay out the rest, each card under the one before.
  int turns = 0;
  for (; turns < 1000 && list->visualRect(model.index(249)).isEmpty(); ++turns) {
    QCoreApplication::processEvents();
  }
  EXPECT_GT(turns, 5);
  const QRect last = list->visualRect(model.index(249));
  ASSERT_FALSE(last.isEmpty());
  EXPECT_EQ(last.top(), list->visualRect(model.index(248)).bottom() + 1);
  list->scrollToBottom();
  settle();
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(model.index(249))));
}

TEST_F(DuplicatesWorkspaceViewTest, AGroupCardSelectsPreviewsAndRevealsItsCopies) {
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  std::vector<DuplicateGroup> groups = testing::plantedGroups();
  groups[1] = DuplicateGroup(groups[1].hash, groups[1].fileSize, groups[1].files,
                             {{"/r/photos/b.jpg", vorn::dateFromTimeInterval(1'800'000'000)}});
  viewModel->duplicateGroups.set(groups);
  auto view = makeView();
  DuplicateGroupListView& list = *view->groupList();
  const QModelIndex second = list.model().index(1);
  const QRect rect = list.list()->visualRect(second);
  // The card is as tall as its copies need.
  EXPECT_EQ(rect.height(), static_cast<int>(DuplicateGroupCardDelegate::cardHeight(2)));
  const DuplicateGroupCardDelegate::CardLayout layout = list.delegate().cardLayout(rect, groups[1]);
  ASSERT_EQ(layout.files.size(), 2U);
  // Only the dated copy shows a date; the buttons stay at the right edge.
  EXPECT_FALSE(layout.files[0].date.isEmpty());
  EXPECT_TRUE(layout.files[1].date.isEmpty());
  EXPECT_EQ(layout.files[0].reveal.right(), layout.files[1].reveal.right());

  ASSERT_TRUE(list.delegate().activate(rect, 1, layout.files[1].checkBox.center()));
  settle();
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/backup/b.jpg"}));
  // The check box is drawn in the accent colour once selected.
  const QColor box = list.list()->viewport()->grab().toImage().pixelColor(
      (layout.files[1].checkBox.topLeft() + QPointF(2, 2)).toPoint());
  EXPECT_EQ(box.rgb(), vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)).rgb());
  ASSERT_TRUE(list.delegate().activate(rect, 1, layout.files[0].quickLook.center()));
  settle();
  EXPECT_EQ(viewModel->focusedPreviewURL.get(), std::optional<std::string>("/r/photos/b.jpg"));
  ASSERT_TRUE(list.delegate().activate(rect, 1, layout.files[0].reveal.center()));
  settle();
  ASSERT_EQ(bed.fileManager->shownItems.size(), 1U);
  EXPECT_EQ(bed.fileManager->shownItems[0], "/r/photos/b.jpg");
  // Checking every copy selects every copy: the card itself does not stop it.
  ASSERT_TRUE(list.delegate().activate(rect, 1, layout.files[0].checkBox.center()));
  settle();
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get().size(), 2U);
}

// A copy's long name takes as many lines as the card's width needs: between
// words, or anywhere in a name without spaces. The whole name is painted,
// the card grows with it (and shrinks when the list widens), and the rows
// and the card under it still take their own clicks.
TEST_F(DuplicatesWorkspaceViewTest, ALongNameWrapsOntoFurtherLinesAndTheCardGrowsWithIt) {
  std::string words;
  while (words.size() < 200) {
    words += "holiday" + std::to_string(words.size()) + " ";
  }
  words.resize(200);
  std::string solid;
  for (size_t index = 0; solid.size() < 200; ++index) {
    solid += static_cast<char>('a' + index % 26);
  }
  const struct {
    const char* name;
    std::string file;
    bool atWords;
  } cases[] = {{"words", words, true}, {"no spaces", solid, false}};
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string longPath = "/r/long/" + test.file;
    const std::vector<DuplicateGroup> groups{
        testing::group("aaaa1111", 5000, {longPath, "/r/short/b.bin"}),
        testing::group("bbbb2222", 4000, {"/r/x/c.bin", "/r/y/c.bin"})};
    viewModel->duplicateGroups.set(groups);
    viewModel->selectedDuplicateURLs.set({});
    auto view = makeView();
    DuplicateGroupListView& list = *view->groupList();
    const auto layoutAt = [&](int row) {
      return list.delegate().cardLayout(list.list()->visualRect(list.model().index(row)),
                                        groups[static_cast<size_t>(row)]);
    };
    const auto nameLines = [&] { return layoutAt(0).files[0].nameLines; };
    const qsizetype wideLines = nameLines().size();
    view->resize(760, 700);
    settle();
    const DuplicateGroupCardDelegate::CardLayout layout = layoutAt(0);
    const QStringList lines = layout.files[0].nameLines;
    ASSERT_GT(lines.size(), 2);
    // Narrower, more lines: the list laid its cards out again.
    EXPECT_GT(lines.size(), wideLines);
    // Every character on some line, each line within the name's room.
    EXPECT_EQ(lines.join(QString()), QString::fromStdString(test.file));
    const QFontMetricsF metrics(DuplicateGroupCardDelegate::nameFont());
    for (qsizetype line = 0; line < lines.size(); ++line) {
      EXPECT_LE(metrics.horizontalAdvance(lines[line].trimmed()), layout.files[0].name.width() + 0.5) << line;
      if (test.atWords && line + 1 < lines.size()) {
        EXPECT_TRUE(lines[line].endsWith(' ')) << lines[line].toStdString();
      }
    }
    // The last line is painted: it holds ink of the name's colour.
    const QImage shown = list.list()->viewport()->grab().toImage();
    const QRect lastLine = QRectF(layout.files[0].name.left(),
                                  layout.files[0].name.bottom() - DuplicateGroupCardDelegate::nameLineHeight,
                                  metrics.horizontalAdvance(lines.back()), DuplicateGroupCardDelegate::nameLineHeight)
                               .toRect();
    const QColor background = shown.pixelColor(lastLine.right() + 20, lastLine.center().y());
    int ink = 0;
    for (int x = lastLine.left(); x <= lastLine.right(); ++x) {
      for (int y = lastLine.top(); y <= lastLine.bottom(); ++y) {
        ink += shown.pixelColor(x, y) != background ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 20);
    // The row and its card grow by the further lines; the folder stands
    // under the last one, and the next row under the folder.
    const QRect card = list.list()->visualRect(list.model().index(0));
    const double further = DuplicateGroupCardDelegate::nameLineHeight * static_cast<double>(lines.size() - 1);
    EXPECT_EQ(card.height(), static_cast<int>(std::ceil(DuplicateGroupCardDelegate::cardHeight(2) + further)));
    EXPECT_GE(layout.files[0].folder.top(), layout.files[0].name.bottom());
    EXPECT_GE(layout.files[1].row.top(), layout.files[0].folder.bottom());
    EXPECT_LE(layout.files[1].row.bottom(), layout.card.bottom());
    EXPECT_EQ(list.list()->visualRect(list.model().index(1)).top(), card.bottom() + 1);
    // Clicks under the long name hit the rows they land on: the next copy's
    // check box, then the next card's.
    QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, layout.files[1].checkBox.center().toPoint());
    settle();
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/short/b.bin"}));
    QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, layoutAt(1).files[0].checkBox.center().toPoint());
    settle();
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/short/b.bin", "/r/x/c.bin"}));
    // The check box and the row say the whole path.
    const QModelIndex first = list.model().index(0);
    using Part = DuplicateGroupCardDelegate::Part;
    EXPECT_EQ(list.delegate().targetDescription(first, DuplicateGroupCardDelegate::targetId(0, Part::checkBox)),
              QString::fromStdString(longPath));
  }
}

// Copies of one name in a card: each control names its copy's folder too,
// so the menu's two "Select" entries say which copy each ticks.
TEST_F(DuplicatesWorkspaceViewTest, ACardsEntriesTellCopiesOfOneNameApartByTheirFolder) {
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  viewModel->duplicateGroups.set({testing::group("aaaa1111", 3000, {"/r/a/x.jpg", "/r/b/x.jpg", "/r/c/y.jpg"})});
  auto view = makeView();
  DuplicateGroupListView& list = *view->groupList();
  using Part = DuplicateGroupCardDelegate::Part;
  const auto entry = [&](size_t file, Part part) {
    return list.delegate()
        .targetName(list.model().index(0), DuplicateGroupCardDelegate::targetId(file, part))
        .toStdString();
  };
  EXPECT_EQ(entry(0, Part::checkBox), "Select “x.jpg” (in /r/a)");
  EXPECT_EQ(entry(1, Part::checkBox), "Select “x.jpg” (in /r/b)");
  EXPECT_EQ(entry(1, Part::reveal), "Show “x.jpg” in File Manager (in /r/b)");
  EXPECT_EQ(entry(2, Part::quickLook), "Quick Look “y.jpg”");
}

// A card's menu acts on the copy it names after a pass that lands while it
// is open lists the groups, and the group's copies, in another order: its
// check box ticks that copy, not the one that took its place.
TEST_F(DuplicatesWorkspaceViewTest, ACardsMenuActsOnItsCopyAfterAPassReorderedTheCards) {
  // The copies' names tell their menu entries apart.
  const auto pass = [&](bool bFirst) {
    std::vector<DuplicateGroup> groups{testing::group("aaaa1111", 3000, {"/r/photos/a.jpg", "/r/backup/a-copy.jpg"}),
                                       testing::group("bbbb2222", 2000, {"/r/photos/b.jpg", "/r/backup/b-copy.jpg"})};
    if (bFirst) {
      groups[1] = testing::group("bbbb2222", 5000, {"/r/backup/b-copy.jpg", "/r/photos/b.jpg"});
      std::swap(groups[0], groups[1]);
    }
    viewModel->duplicateGroups.set(groups);
  };
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  pass(false);
  auto view = makeView();
  DuplicateGroupListView& list = *view->groupList();
  using Part = DuplicateGroupCardDelegate::Part;
  // The b group's second copy.
  const QString entry =
      list.delegate().targetName(list.model().index(1), DuplicateGroupCardDelegate::targetId(1, Part::checkBox));
  ASSERT_EQ(entry, QStringLiteral("Select “b-copy.jpg”"));
  testing::chooseAfterReorder(
      *list.list(), 1,
      [&] {
        // The next pass finds the b group larger than the a group, its
        // copies in the other order.
        pass(true);
        settle();
        ASSERT_EQ(list.model().group(0)->hash, "bbbb2222");
      },
      entry);
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/backup/b-copy.jpg"}));
}

TEST_F(DuplicatesWorkspaceViewTest, TrashAsksTheViewModelsRoadAndTheWindowConfirmsByRequestId) {
  // Real files in the temporary home: the move is real.
  const std::filesystem::path root = bed.home() / "dups";
  std::filesystem::create_directories(root / "a");
  std::filesystem::create_directories(root / "b");
  for (const char* name : {"a/x.bin", "b/x.bin"}) {
    std::ofstream(root / name) << "same content";
  }
  const std::string first = (root / "a/x.bin").string();
  const std::string second = (root / "b/x.bin").string();
  viewModel->duplicateGroups.set({testing::group("hx", 12, {first, second})});
  viewModel->duplicateTreeRoot.set(testing::treeOf(viewModel->duplicateGroups.get(), root.string()));
  auto view = makeView();
  QSignalSpy asked(view.get(), &DuplicatesWorkspaceView::trashConfirmationRequested);

  // Both copies selected: the request leaves the first, and the button says
  // what the request moves.
  viewModel->selectedDuplicateURLs.set({first, second});
  settle();
  EXPECT_EQ(view->trashButton()->label(), "Trash (12 B)");
  ASSERT_TRUE(view->trashButton()->isEnabled());
  QTest::mouseClick(view->trashButton(), Qt::LeftButton);
  // The request is drafted on a worker from the selection as the click
  // found it, whatever the selection becomes meanwhile.
  viewModel->selectedDuplicateURLs.set({first});
  bed.awaitTrashRequest(*viewModel);
  settle();
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  const TrashConfirmationRequest request = *viewModel->pendingTrashRequest.get();
  EXPECT_EQ(request.urls, (std::vector<std::string>{second}));
  EXPECT_EQ(request.title, "1 duplicate file(s)");
  // The confirmation shows what the copy frees on the disk: its blocks.
  EXPECT_EQ(request.estimatedBytes, testing::allocatedBytesOf(second));
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0).at(0).toString().toStdString(), request.id);

  // Another id confirms nothing; the request's own id moves it.
  EXPECT_FALSE(view->confirmTrashRequest("not-the-request"));
  EXPECT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_TRUE(view->confirmTrashRequest(request.id));
  bed.finishWork();
  settle();
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
  // The copy left is the last of its content: it leaves the selection with
  // its group, and the button has nothing to move.
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
  EXPECT_FALSE(view->trashButton()->isEnabled());
}

// The folder tree's filter hides part of the selection: the button counts,
// and its move takes, only the selected copies the filter shows, and says
// what stays.
TEST_F(DuplicatesWorkspaceViewTest, TheTrashButtonTakesOnlyTheSelectedCopiesTheTreesFilterShows) {
  const std::filesystem::path root = bed.home() / "dups";
  std::vector<std::string> files;
  for (const char* name : {"a/report.pdf", "b/report.pdf", "a/photo.jpg", "b/photo.jpg"}) {
    std::filesystem::create_directories((root / name).parent_path());
    std::ofstream(root / name) << (std::string(name).ends_with("pdf") ? "report content" : "photo content!");
    files.push_back((root / name).string());
  }
  viewModel->duplicateGroups.set(
      {testing::group("h1", 14, {files[0], files[1]}), testing::group("h2", 14, {files[2], files[3]})});
  viewModel->duplicateTreeRoot.set(testing::treeOf(viewModel->duplicateGroups.get(), root.string()));
  auto view = makeView();
  viewModel->selectedDuplicateURLs.set({files[1], files[3]});
  settle();
  EXPECT_EQ(view->trashButton()->label(), "Trash (28 B)");
  EXPECT_TRUE(view->trashButton()->toolTip().isEmpty());

  ASSERT_NE(view->treeView(), nullptr);
  QTest::keyClicks(view->treeView()->filterField(), "photo");
  settle();
  EXPECT_EQ(view->trashButton()->label(), "Trash (14 B)");
  EXPECT_EQ(view->trashButton()->toolTip(), "Only the copies the filter shows are moved: 1 selected copy it hides stays.");
  QTest::mouseClick(view->trashButton(), Qt::LeftButton);
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{files[3]}));
  viewModel->pendingTrashRequest.set(std::nullopt);

  // A filter that shows none of the selection moves nothing.
  view->treeView()->filterField()->clear();
  QTest::keyClicks(view->treeView()->filterField(), "nothing-matches");
  settle();
  EXPECT_FALSE(view->trashButton()->isEnabled());
}

// "Select Copies" can select every copy of a group: the button's figure and
// its confirmation are one figure, the move keeps each group's first copy,
// and no copy it kept stays selected, whether the groups were pruned on the
// move's worker or here (a field written during the move).
TEST_F(DuplicatesWorkspaceViewTest, AGroupsLastCopyIsNeverSelectedAndTheButtonSaysWhatItMoves) {
  const std::filesystem::path root = bed.home() / "dups";
  std::vector<std::string> files;
  for (const char* name : {"a/x.bin", "b/x.bin", "a/y.bin", "b/y.bin", "c/y.bin", "a/z.bin", "b/z.bin"}) {
    std::filesystem::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "content of " << std::filesystem::path(name).filename().string();
    files.push_back((root / name).string());
  }
  enum class During { nothing, selectionWritten, groupsWritten };
  for (const During during : {During::nothing, During::selectionWritten, During::groupsWritten}) {
    SCOPED_TRACE(static_cast<int>(during));
    // Each copy frees its one block.
    const int64_t block = testing::allocatedBytesOf(files[0]);
    std::vector<DuplicateGroup> groups{testing::group("hx", block, {files[0], files[1]}),
                                       testing::group("hy", block, {files[2], files[3], files[4]}),
                                       testing::group("hz", block, {files[5], files[6]})};
    viewModel->duplicateGroups.set(groups);
    viewModel->duplicateTreeRoot.set(testing::treeOf(groups, root.string()));
    auto view = makeView();
    // Every copy of x and y, one of z.
    viewModel->selectedDuplicateURLs.set({files[0], files[1], files[2], files[3], files[4], files[6]});
    settle();
    // x keeps one, y keeps one, z loses its one selected copy: four blocks.
    EXPECT_EQ(view->trashButton()->label(), "Trash (" + QString::fromStdString(vorn::VornByteFormatter::format(4 * block)) + ")");
    QTest::mouseClick(view->trashButton(), Qt::LeftButton);
    bed.awaitTrashRequest(*viewModel);
    ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
    EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, 4 * block);
    EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls.size(), 4U);
    viewModel->confirmPendingTrash();
    // What the move's worker pruned stands only for fields not written
    // since; the others are pruned here.
    if (during == During::selectionWritten) {
      viewModel->selectedDuplicateURLs.mutate([](std::set<std::string>&) {});
    } else if (during == During::groupsWritten) {
      viewModel->duplicateGroups.mutate([](std::vector<DuplicateGroup>&) {});
    }
    bed.finishWork();
    settle();
    for (const size_t kept : {0, 2, 5}) {
      EXPECT_TRUE(std::filesystem::exists(files[kept])) << files[kept];
    }
    EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
    EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
    EXPECT_FALSE(view->trashButton()->isEnabled());
    // Put back for the second round.
    viewModel->undoLastCleanup();
    bed.finishWork();
    settle();
    for (const std::string& file : files) {
      ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }
  }
}

TEST_F(DuplicatesWorkspaceViewTest, KeepOldestAndScanButtonsCallTheViewModel) {
  publishPlantedGroups();
  auto view = makeView();
  QTest::mouseClick(view->keepOldestButton(), Qt::LeftButton);
  bed.finishWork();  // the choice is worked out on a worker
  settle();
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get().size(), 4U);  // 7 copies in 3 groups
  QTest::mouseClick(view->buildArtifactsCheckBox(), Qt::LeftButton);
  EXPECT_TRUE(viewModel->includeBuildArtifactsInDuplicates.get());
  // No folder chosen: the picker is asked.
  QTest::mouseClick(view->scanDuplicatesButton(), Qt::LeftButton);
  EXPECT_EQ(bed.filePicker->openRequests.size(), 1U);
  viewModel->isScanning.set(true);
  settle();
  EXPECT_FALSE(view->scanDuplicatesButton()->isEnabled());
  viewModel->isScanning.set(false);
}

TEST_F(DuplicatesWorkspaceViewTest, SimilarPhotosShowMatchTilesAndKeepLargest) {
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {"/p/a.jpg", "/p/b.jpg"},
                                                       {{"/p/a.jpg", 3000}, {"/p/b.jpg", 2000}}, 0.5F)});
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  auto view = makeView();
  EXPECT_TRUE(view->similarPhotos()->isVisible());
  EXPECT_FALSE(view->exactContent()->isVisible());
  EXPECT_TRUE(view->keepLargestButton()->isVisible());
  EXPECT_FALSE(view->similarTrashButton()->isEnabled());
  ASSERT_EQ(view->similarPhotos()->matchBadges().size(), 1U);
  EXPECT_EQ(view->similarPhotos()->matchBadges()[0]->text(), "75% match");
  const std::vector<SimilarPhotoTile*> tiles = view->similarPhotos()->tiles();
  ASSERT_EQ(tiles.size(), 2U);

  QTest::mouseClick(view->keepLargestButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->selectedSimilarPhotoURLs.get(), (std::set<std::string>{"/p/b.jpg"}));
  EXPECT_EQ(view->similarTrashButton()->label(), "Trash (2.0 KB)");
  // A tap toggles a tile; a selected tile is drawn on the danger colour.
  SimilarPhotoTile* b = tiles[0]->path() == "/p/b.jpg" ? tiles[0] : tiles[1];
  EXPECT_TRUE(b->isSelected());
  const QColor border = b->grab().toImage().pixelColor(b->width() / 2, 0);
  EXPECT_EQ(border.rgb(), vorn::qColor(vorn::VornGlassTokens::danger).rgb());
  QTest::mouseClick(b, Qt::LeftButton);
  settle();
  EXPECT_TRUE(viewModel->selectedSimilarPhotoURLs.get().empty());
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(view->similarTrashButton()->label(), "Move Selected to Trash");
}

// A search that compared only the first photos it found says so above its
// groups, or above the empty card when it found none; one that compared
// every photo says nothing.
TEST_F(DuplicatesWorkspaceViewTest, ASimilarPhotoSearchThatLeftPhotosOutSaysHowManyItCompared) {
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  viewModel->similarPhotoCounts.set({2431, 600});
  auto view = makeView();
  SimilarPhotosView& photos = *view->similarPhotos();
  ASSERT_TRUE(photos.comparedNote()->isVisible());
  EXPECT_TRUE(photos.emptyCard()->isVisible());
  EXPECT_EQ(photos.comparedNoteLabel()->text(),
            "Only the first 600 of 2,431 photos found (by path) were compared; choose a folder inside to compare the "
            "others.");

  viewModel->similarPhotoGroups.set(manySimilarGroups(2));
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  ASSERT_TRUE(photos.comparedNote()->isVisible());
  EXPECT_EQ(photos.comparedNoteLabel()->text(),
            QString::fromUtf8("Bulunan 2.431 fotoğraftan yalnızca yol sırasıyla ilk 600 tanesi karşılaştırıldı; "
                              "diğerlerini karşılaştırmak için içindeki bir klasörü seçin."));
  EXPECT_LT(photos.comparedNote()->mapTo(view.get(), QPoint()).y(),
            photos.groupList()->mapTo(view.get(), QPoint()).y());
  expectAccessibleNames(*view);

  viewModel->similarPhotoCounts.set({12, 12});
  settle();
  EXPECT_FALSE(photos.comparedNote()->isVisible());
}

// A photo moved to the Trash leaves its group; a group of three keeps its
// place (and its id) with two photos, and its card shows the two.
TEST_F(DuplicatesWorkspaceViewTest, APhotoThatLeavesItsGroupLeavesTheScreen) {
  viewModel->similarPhotoGroups.set(
      {SimilarPhotoGroup(std::nullopt, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"},
                         {{"/p/a.jpg", 3000}, {"/p/b.jpg", 2000}, {"/p/c.jpg", 1000}}, 0.2F),
       SimilarPhotoGroup(std::nullopt, {"/q/d.jpg", "/q/e.jpg"}, {{"/q/d.jpg", 500}, {"/q/e.jpg", 400}}, 0.2F)});
  viewModel->selectedSimilarPhotoURLs.set({"/p/b.jpg"});
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  auto view = makeView();
  const auto shownPaths = [&] {
    std::vector<std::string> paths;
    for (const SimilarPhotoTile* tile : view->similarPhotos()->tiles()) {
      if (tile->isVisibleTo(view.get())) {
        paths.push_back(tile->path());
      }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  ASSERT_EQ(shownPaths().size(), 5U);

  viewModel->reconcileRemovedPaths({"/p/b.jpg"});
  settle();
  EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/p/a.jpg", "/p/c.jpg", "/q/d.jpg", "/q/e.jpg"}));
  const QList<QLabel*> texts = view->similarPhotos()->findChildren<QLabel*>();
  EXPECT_TRUE(std::ranges::any_of(texts, [](const QLabel* label) { return label->text() == "2 similar photos"; }));
  EXPECT_TRUE(std::ranges::none_of(texts, [](const QLabel* label) { return label->text() == "3 similar photos"; }));
}

// A scan may find hundreds of groups: only the cards in sight (and a margin
// around it) are built, each in a placeholder of its size, so the list
// scrolls its whole length from the start; scrolling builds the cards it
// brings near, and only built tiles ask for thumbnails.
TEST_F(DuplicatesWorkspaceViewTest, SimilarPhotoCardsAreBuiltAsTheyScrollIntoView) {
  viewModel->similarPhotoGroups.set(manySimilarGroups(300));
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  auto view = makeView();
  SimilarPhotosView& photos = *view->similarPhotos();
  auto* scroll = qobject_cast<QScrollArea*>(photos.groupList());
  ASSERT_NE(scroll, nullptr);
  QScrollBar& bar = *scroll->verticalScrollBar();
  const auto built = [&] {
    std::set<std::string> paths;
    for (const SimilarPhotoTile* tile : photos.tiles()) {
      paths.insert(tile->path());
    }
    return paths;
  };

  const std::set<std::string> atFirst = built();
  EXPECT_TRUE(atFirst.contains("/s/0a.jpg"));
  EXPECT_LT(atFirst.size(), 2U * 12);  // a handful of cards fill 700 pixels
  EXPECT_FALSE(atFirst.contains("/s/150a.jpg"));
  testing::WorkspaceTestBed::deliverUntil([&] { return thumbnails.inFlight() == 0; });
  for (const auto& [path, count] : decodedPaths()) {
    EXPECT_TRUE(atFirst.contains(path.toStdString())) << path.toStdString();
  }

  // The whole length scrolls from the start, and stays as it was once
  // every card near the end is built.
  const int extent = bar.maximum();
  EXPECT_GT(extent, 300 * 150);
  bar.setValue(bar.maximum());
  settle();
  EXPECT_EQ(bar.maximum(), extent);
  std::set<std::string> now = built();
  EXPECT_TRUE(now.contains("/s/299b.jpg"));
  EXPECT_FALSE(now.contains("/s/150a.jpg"));
  EXPECT_LT(now.size(), atFirst.size() * 3);

  bar.setValue(extent / 2);
  settle();
  now = built();
  EXPECT_TRUE(now.contains("/s/150a.jpg"));
  EXPECT_TRUE(now.contains("/s/0a.jpg"));  // a built card stays
  EXPECT_EQ(bar.maximum(), extent);
}

// Tab and Shift+Tab walk the photos in order, through cards not built yet,
// and scroll each one they reach into sight.
TEST_F(DuplicatesWorkspaceViewTest, TheKeyboardWalksThroughCardsNotBuiltYet) {
  viewModel->similarPhotoGroups.set(manySimilarGroups(60));
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  auto view = makeView();
  view->activateWindow();
  settle();
  ASSERT_TRUE(view->isActiveWindow());
  SimilarPhotosView& photos = *view->similarPhotos();
  QWidget* viewport = qobject_cast<QScrollArea*>(photos.groupList())->viewport();
  const auto tileOf = [&](const std::string& path) -> SimilarPhotoTile* {
    for (SimilarPhotoTile* tile : photos.tiles()) {
      if (tile->path() == path) {
        return tile;
      }
    }
    return nullptr;
  };
  const auto walk = [&](const std::vector<std::string>& paths, Qt::Key key) {
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      QTest::keyClick(QApplication::focusWidget(), key);
      settle();
      auto* focused = qobject_cast<SimilarPhotoTile*>(QApplication::focusWidget());
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(focused->path(), path);
      EXPECT_FALSE(focused->accessibleName().isEmpty());
      const QRect inViewport(focused->mapTo(viewport, QPoint()), focused->size());
      EXPECT_TRUE(viewport->rect().contains(inViewport));
    }
  };

  ASSERT_FALSE(tileOf("/s/12a.jpg"));
  SimilarPhotoTile* first = tileOf("/s/0a.jpg");
  ASSERT_NE(first, nullptr);
  first->setFocus(Qt::OtherFocusReason);
  std::vector<std::string> forward;
  for (int group = 0; group < 15; ++group) {
    for (const char* side : {"a", "b"}) {
      forward.push_back("/s/" + std::to_string(group) + side + ".jpg");
    }
  }
  walk({forward.begin() + 1, forward.end()}, Qt::Key_Tab);

  qobject_cast<QScrollArea*>(photos.groupList())->verticalScrollBar()->setValue(1 << 20);
  settle();
  ASSERT_FALSE(tileOf("/s/45b.jpg"));
  SimilarPhotoTile* last = tileOf("/s/59b.jpg");
  ASSERT_NE(last, nullptr);
  last->setFocus(Qt::OtherFocusReason);
  std::vector<std::string> backward;
  for (int group = 59; group >= 44; --group) {
    for (const char* side : {"b", "a"}) {
      backward.push_back("/s/" + std::to_string(group) + side + ".jpg");
    }
  }
  walk({backward.begin() + 1, backward.end()}, Qt::Key_Backtab);
}

TEST_F(DuplicatesWorkspaceViewTest, SwitchingModesNeverWidensTheWindow) {
  publishPlantedGroups();
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {"/p/a.jpg", "/p/b.jpg"}, {}, 0.1F)});
  auto view = makeView();
  view->resize(1280, 700);
  settle();
  for (const DuplicateSubMode mode : {DuplicateSubMode::similarPhotos, DuplicateSubMode::exactSHA256,
                                      DuplicateSubMode::similarPhotos}) {
    viewModel->duplicateSubMode.set(mode);
    settle();
    EXPECT_EQ(view->width(), 1280);
  }
}

TEST_F(DuplicatesWorkspaceViewTest, ALateThumbnailLandsOnlyWhereItsPathIsStillShown) {
  // Decoding waits until the test lets each path through.
  std::mutex lock;
  std::condition_variable changed;
  std::set<QString> released;
  ThumbnailRequests slow(std::make_shared<ImageThumbnailCache>([&](const QString& path, int) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return released.contains(path); });
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(path.endsWith("old.jpg") ? Qt::red : Qt::green);
    return image;
  }));
  PhotoThumbnailView view(QStringLiteral("/p/old.jpg"), nullptr, &slow);
  view.setPath(QStringLiteral("/p/new.jpg"));
  EXPECT_EQ(slow.inFlight(), 2);
  {
    std::lock_guard<std::mutex> guard(lock);
    released.insert(QStringLiteral("/p/old.jpg"));
  }
  changed.notify_all();
  testing::WorkspaceTestBed::deliverUntil([&] { return slow.inFlight() == 1; });
  settle();
  EXPECT_TRUE(view.image().isNull());  // the old picture is not this view's any more
  {
    std::lock_guard<std::mutex> guard(lock);
    released.insert(QStringLiteral("/p/new.jpg"));
  }
  changed.notify_all();
  testing::WorkspaceTestBed::deliverUntil([&] { return slow.inFlight() == 0; });
  settle();
  ASSERT_FALSE(view.image().isNull());
  EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::green));
}

// The places the pass could not read are named above its groups, and only
// while the last pass left some.
TEST_F(DuplicatesWorkspaceViewTest, ThePlacesThePassCouldNotReadAreNamedAboveTheGroups) {
  auto view = makeView();
  publishPlantedGroups();
  viewModel->duplicateStats.set(DuplicateScanStats{40, 4, 4, 2, 100});
  settle();
  UnreadablePlacesNotice& notice = *view->unreadableNotice();
  EXPECT_FALSE(notice.isVisible());

  viewModel->duplicateUnreadablePlaces.set({{"/r/private", "Permission denied"}});
  settle();
  ASSERT_TRUE(notice.isVisible());
  EXPECT_EQ(notice.summaryLabel()->text(),
            "1 place could not be read — what it holds is missing from these results.");
  EXPECT_EQ(notice.summaryLabel()->toolTip(), "/r/private — Permission denied");
  EXPECT_NE(view->treeView(), nullptr);
  EXPECT_LT(notice.mapTo(view.get(), QPoint()).y(), view->treeView()->mapTo(view.get(), QPoint()).y());
  QTest::mouseClick(notice.disclosureButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(notice.placesLabel()->text(), "/r/private — Permission denied");
  expectAccessibleNames(*view);

  viewModel->duplicateUnreadablePlaces.set({});
  settle();
  EXPECT_FALSE(notice.isVisible());
}

// A card asks for its photos' thumbnails whenever it is painted without
// them; a photo that cannot be decoded is decoded once, however often the
// cards and tiles showing it are painted.
TEST_F(DuplicatesWorkspaceViewTest, APhotoThatCannotBeDecodedIsDecodedOnce) {
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
  publishPlantedGroups();
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {"/r/photos/a.jpg", "/p/b.heic"}, {}, 0.1F)});
  auto view = makeView();
  const auto allDecoded = [&] {
    testing::WorkspaceTestBed::deliverUntil([&] { return thumbnails.inFlight() == 0; });
    settle();
  };
  allDecoded();
  for (int repaint = 0; repaint < 3; ++repaint) {
    view->groupList()->list()->viewport()->grab();
    viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
    settle();
    for (SimilarPhotoTile* tile : view->similarPhotos()->tiles()) {
      tile->grab();
    }
    viewModel->duplicateSubMode.set(DuplicateSubMode::exactSHA256);
    settle();
    allDecoded();
  }
  const std::map<QString, int> expected{{"/r/photos/a.jpg", 1}, {"/r/backup/a.jpg", 1}, {"/r/backup/old/a.jpg", 1},
                                        {"/r/photos/b.jpg", 1}, {"/r/backup/b.jpg", 1}, {"/p/b.heic", 1}};
  EXPECT_EQ(decodedPaths(), expected);
}

// A photo still being written when its card is first shown gets its
// thumbnail when the card asks again after the file is whole; while the
// file stays as it was, asking again reads nothing and announces nothing.
TEST_F(DuplicatesWorkspaceViewTest, APhotoStillBeingWrittenGetsItsThumbnailOnceItIsWhole) {
  std::atomic<int> decodes = 0;
  ThumbnailRequests requests(std::make_shared<ImageThumbnailCache>([&decodes](const QString& path, int size) {
    ++decodes;
    return ImageThumbnailCache::decode(path, size);
  }));
  std::vector<bool> announced;  // whether each announcement held a picture
  QObject::connect(&requests, &ThumbnailRequests::thumbnailLoaded,
                   [&](const QString&, const QImage& image) { announced.push_back(!image.isNull()); });
  const auto settleRequests = [&] {
    testing::WorkspaceTestBed::deliverUntil([&] { return requests.inFlight() == 0; });
  };
  const std::filesystem::path file = bed.home() / "Pictures" / "IMG_0042.jpg";
  std::filesystem::create_directories(file.parent_path());
  const std::string whole = vorn::VornImage(400, 300, 0x336699FF).encodedJpeg(90);
  std::ofstream(file, std::ios::binary) << whole.substr(0, 100);  // its headers so far
  const QString path = QString::fromStdString(file.string());

  requests.request(path);
  settleRequests();
  requests.request(path);  // a repaint, the file as it was
  settleRequests();
  EXPECT_EQ(announced, std::vector<bool>{false});
  EXPECT_EQ(decodes, 1);

  std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
  requests.request(path);
  settleRequests();
  EXPECT_EQ(announced, (std::vector<bool>{false, true}));
  EXPECT_EQ(decodes, 2);
  EXPECT_FALSE(requests.cached(path).isNull());
}

// A photo still being written when the search found it is shown with its
// bottom grey; once it is whole, the next search (the same photos, the
// photo's new size) shows the whole picture on its tile.
TEST_F(DuplicatesWorkspaceViewTest, APhotoShownWhileItWasWrittenIsShownWholeAfterTheNextSearch) {
  ThumbnailRequests requests(std::make_shared<ImageThumbnailCache>());
  const std::filesystem::path folder = bed.home() / "Pictures";
  std::filesystem::create_directories(folder);
  const std::string written = (folder / "IMG_0042.jpg").string();
  const std::string other = (folder / "IMG_0043.jpg").string();
  const std::string whole = vorn::VornImage(320, 240, 0x30A050FF).encodedJpeg(90);
  std::ofstream(other, std::ios::binary) << whole;
  std::ofstream(written, std::ios::binary) << whole.substr(0, whole.size() / 2);
  const auto modifiedAt = [&](std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, written.c_str(), times, 0), 0);
  };
  modifiedAt(1'600'000'000);
  const auto found = [&](int64_t writtenBytes) {
    viewModel->similarPhotoGroups.set({SimilarPhotoGroup(
        std::nullopt, {written, other},
        {{written, writtenBytes}, {other, static_cast<int64_t>(whole.size())}}, 0.1F)});
  };
  // The green of the picture in the bottom rows of the tile's thumbnail.
  const auto bottomIsGreen = [&](DuplicatesWorkspaceView& view) {
    testing::WorkspaceTestBed::deliverUntil([&] { return requests.inFlight() == 0; });
    settle();
    for (SimilarPhotoTile* tile : view.similarPhotos()->tiles()) {
      if (tile->path() != written) {
        continue;
      }
      const QImage image = tile->thumbnail()->image();
      EXPECT_FALSE(image.isNull());
      if (image.isNull()) {
        return false;
      }
      const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 2);
      return std::abs(bottom.red() - 0x30) < 16 && std::abs(bottom.green() - 0xA0) < 16 &&
             std::abs(bottom.blue() - 0x50) < 16;
    }
    ADD_FAILURE() << "no tile shows " << written;
    return false;
  };
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  found(static_cast<int64_t>(whole.size() / 2));
  DuplicatesWorkspaceView view(*viewModel, nullptr, &requests);
  view.resize(1200, 700);
  view.show();
  settle();
  EXPECT_FALSE(bottomIsGreen(view)) << "half the photo is written: its bottom is not drawn";

  std::ofstream(written, std::ios::binary | std::ios::trunc) << whole;
  modifiedAt(1'600'000'030);
  found(static_cast<int64_t>(whole.size()));
  settle();
  EXPECT_TRUE(bottomIsGreen(view));
}

TEST_F(DuplicatesWorkspaceViewTest, InTurkishNoEnglishIsLeftAndEveryControlIsNamed) {
  viewModel->language.set(vorn::VornLanguage::tr);
  publishPlantedGroups();
  viewModel->selectedDuplicateURLs.set({"/r/backup/b.jpg"});
  auto view = makeView();
  const QStringList english{"Exact SHA-256", "Similar Photos", "Include node_modules/build", "Keep Oldest",
                            "Keep Newest", "Scan Duplicates", "Trash", "Files Scanned", "Stage 1", "Stage 2",
                            "Stage 3", "Folder Tree", "Hash Groups", "Expand All", "Collapse", "Clear Selection",
                            "not compared"};
  auto check = [&] {
    for (const QString& shown : testing::PanelViewTest::shownTexts(*view)) {
      for (const QString& word : english) {
        EXPECT_FALSE(shown.contains(word)) << shown.toStdString();
      }
    }
    expectAccessibleNames(*view);
  };
  check();
  EXPECT_EQ(view->trashButton()->label(), "Çöpe Taşı (2,0 KB)");
  // Too narrow for the long labels on one line: the actions take a line of
  // their own, and every one of them keeps its whole label.
  view->resize(900, 700);
  settle();
  EXPECT_TRUE(view->actionsWrapped());
  EXPECT_GE(view->trashButton()->width(), view->trashButton()->sizeHint().width());
  view->resize(1900, 700);
  settle();
  EXPECT_FALSE(view->actionsWrapped());
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  settle();
  check();
  EXPECT_EQ(view->findSimilarButton()->label(), "Benzer Fotoğraf Ara");
}

}  // namespace
}  // namespace sorvik
