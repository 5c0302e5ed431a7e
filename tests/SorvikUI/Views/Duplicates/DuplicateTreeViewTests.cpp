#include "SorvikApp/Views/Duplicates/DuplicateTreeDelegate.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeModel.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeUIState.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/VornQtColor.h"

#include <QListView>
#include <QPaintEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <iostream>
#include <map>
#include <set>

namespace sorvik {
namespace {

using testing::PanelViewTest;

// Counts the paints of a widget and what they covered.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      region += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
  int paints = 0;
  QRegion region;
};

class DuplicateTreeViewTest : public PanelViewTest {
 protected:
  // The view inside an opaque window, as the application hosts it.
  DuplicateTreeView* makeView() {
    host = std::make_unique<QWidget>();
    host->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(host.get());
    auto* view = new DuplicateTreeView(*viewModel, *viewModel->duplicateTreeRoot.get(), host.get());
    layout->addWidget(view);
    host->resize(1000, 540);
    host->show();
    settle();
    return view;
  }

  std::unique_ptr<QWidget> host;

  static int rowOf(DuplicateTreeView& view, const std::string& id) {
    for (int row = 0; row < view.model().rowCount(); ++row) {
      if (view.model().kind(row) != DuplicateTreeModel::Kind::copy && view.model().treeRow(row).id() == id) {
        return row;
      }
    }
    return -1;
  }

  // Clicks a part of a row as the pointer would, then lets the action run.
  static void click(DuplicateTreeView& view, int row, QRectF DuplicateTreeDelegate::Layout::*part) {
    const QRect rect = view.list()->visualRect(view.model().index(row));
    const DuplicateTreeDelegate::Layout layout = view.delegate().rowLayout(rect, row);
    const QPoint point = (layout.*part).center().toPoint();
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, point);
    settle();
  }

  static QColor pixelAt(QWidget& widget, QPointF point) {
    return widget.grab().toImage().pixelColor(point.toPoint());
  }
};

TEST_F(DuplicateTreeViewTest, ShowsTheOpenTopFoldersWithCountsBadgesAndGroupColours) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  // The root's folders open; backup/old closed.
  ASSERT_EQ(view->model().rowCount(), 9);
  EXPECT_EQ(view->rowCountLabel()->text(), "9 rows");
  EXPECT_TRUE(view->listCard()->isVisible());
  EXPECT_FALSE(view->banner()->isVisible());
  EXPECT_FALSE(view->clearSelectionButton()->isVisible());
  EXPECT_FALSE(view->clearFilterButton()->isVisible());
  EXPECT_EQ(view->list()->model()->data(view->model().index(0), Qt::DisplayRole).toString(), "backup");
  EXPECT_EQ(view->list()->model()->data(view->model().index(0), Qt::AccessibleTextRole).toString(), "backup, 4 dups");
  const int copy = rowOf(*view, "file:/r/backup/a.jpg");
  EXPECT_EQ(view->list()->model()->data(view->model().index(copy), Qt::AccessibleTextRole).toString(),
            "a.jpg, #aaaa11 • 3×");

  // Every row has the same height: the list lays out without measuring.
  EXPECT_TRUE(view->list()->uniformItemSizes());
  EXPECT_EQ(view->list()->visualRect(view->model().index(1)).height(), DuplicateTreeDelegate::rowPitch);

  // The copy's symbol is drawn in its group's colour; a folder row on surface 1.
  // Its shape depends on the icon theme (a filled page drawn by the kit, or
  // the theme's outline once a view has set the theme up for the process),
  // so the colour is looked for anywhere in the symbol's square.
  const QRect rect = view->list()->visualRect(view->model().index(copy));
  const DuplicateTreeDelegate::Layout layout = view->delegate().rowLayout(rect, copy);
  const QImage drawn = view->list()->viewport()->grab().toImage();
  const QRgb groupColour = vorn::qColor(DuplicateTreePresenter::colorForHash("aaaa1111")).rgb();
  int inGroupColour = 0;
  const QRect square = layout.symbol.toAlignedRect();
  for (int y = square.top(); y <= square.bottom(); ++y) {
    for (int x = square.left(); x <= square.right(); ++x) {
      inGroupColour += drawn.pixelColor(x, y).rgb() == groupColour ? 1 : 0;
    }
  }
  EXPECT_GE(inGroupColour, 8) << "pixels of the group's colour in the copy's symbol";
  // The depth decides the indentation: a copy at depth 1 starts 32 pixels in.
  EXPECT_DOUBLE_EQ(layout.checkBox.left() - layout.row.left(), 32);
}

TEST_F(DuplicateTreeViewTest, ACheckBoxSelectsACopyAndRepaintsOnlyItsRow) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  const int row = rowOf(*view, "file:/r/backup/b.jpg");
  PaintCounter counter(*view->list()->viewport());
  click(*view, row, &DuplicateTreeDelegate::Layout::checkBox);
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/backup/b.jpg"}));
  // The refresh that follows reports the row, unless a paint since the click
  // (the bar laying out its new button repaints the list) showed the check.
  EXPECT_LE(view->model().lastReportedRowCount(), 1);
  EXPECT_GE(counter.paints, 1);
  EXPECT_TRUE(counter.region.intersects(view->list()->visualRect(view->model().index(row))));
  EXPECT_TRUE(view->model().marks(*view->model().treeRow(row).node).selected);
  EXPECT_TRUE(view->clearSelectionButton()->isVisible());
  // The bar has laid out its new button.
  QTest::qWait(50);
  settle();

  // A selection made elsewhere: only that row is painted again.
  counter.paints = 0;
  counter.region = {};
  viewModel->selectedDuplicateURLs.mutate([](std::set<std::string>& chosen) { chosen.insert("/r/photos/a.jpg"); });
  settle();
  EXPECT_EQ(view->model().lastReportedRowCount(), 1);
  const QRect painted = counter.region.boundingRect();
  const QRect expected = view->list()->visualRect(view->model().index(rowOf(*view, "file:/r/photos/a.jpg")));
  EXPECT_GE(counter.paints, 1);
  EXPECT_LE(painted.height(), DuplicateTreeDelegate::rowPitch);
  EXPECT_TRUE(expected.contains(painted)) << painted.y() << " " << expected.y() << " paints " << counter.paints;

  // The selected row is tinted with the warning colour: warmer than the
  // same place of a row that is not selected.
  const auto sample = [&](int at) {
    const QRect rect = view->list()->visualRect(view->model().index(at));
    const DuplicateTreeDelegate::Layout layout = view->delegate().rowLayout(rect, at);
    return pixelAt(*view->list()->viewport(), QPointF(layout.row.left() + 4, layout.row.center().y()));
  };
  const QColor tinted = sample(row);
  const QColor plain = sample(rowOf(*view, "file:/r/backup/c.txt"));
  EXPECT_GT(tinted.red() - tinted.blue(), plain.red() - plain.blue() + 8)
      << tinted.name().toStdString() << " " << plain.name().toStdString();
}

// The rows paint their buttons and counts in the interface language: a
// switch of language paints every row on screen again ("Select Copies" and
// "4 dups" were left in English beside Turkish texts), and their names
// follow.
TEST_F(DuplicateTreeViewTest, ALanguageSwitchPaintsEveryRowAgain) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  PaintCounter counter(*view->list()->viewport());
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  const QRect first = view->list()->visualRect(view->model().index(0));
  const QRect last = view->list()->visualRect(view->model().index(view->model().rowCount() - 1));
  EXPECT_TRUE(counter.region.contains(first) && counter.region.contains(last))
      << "painted " << counter.region.boundingRect().height() << " pixels of rows";
  EXPECT_EQ(view->list()->model()->data(view->model().index(0), Qt::AccessibleTextRole).toString(), "backup, 4 kopya");
  EXPECT_EQ(view->delegate().rowLayout(first, 0).capsuleText, "4 kopya");
  viewModel->language.set(vorn::VornLanguage::en);
  settle();
}

TEST_F(DuplicateTreeViewTest, EveryCopySelectedShowsTheBannerAndKeepOneEachPutsTheFirstBack) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  viewModel->selectedDuplicateURLs.set({"/r/photos/b.jpg", "/r/backup/b.jpg", "/r/c.txt", "/r/backup/c.txt"});
  settle();
  EXPECT_TRUE(view->banner()->isVisible());
  EXPECT_EQ(view->bannerMessage()->text(), DuplicateTreePresenter::overSelectionWarning(2, vorn::VornLanguage::en));
  // Every row of both groups warns.
  const DuplicateTreeNode& copy = *view->model().treeRow(rowOf(*view, "file:/r/backup/b.jpg")).node;
  EXPECT_TRUE(view->model().isWarned(copy));
  EXPECT_FALSE(view->model().isWarned(*view->model().treeRow(rowOf(*view, "file:/r/backup/a.jpg")).node));

  QTest::mouseClick(view->keepOneButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/backup/b.jpg", "/r/backup/c.txt"}));
  EXPECT_FALSE(view->banner()->isVisible());
  EXPECT_FALSE(view->model().isWarned(copy));

  // Clear Selection empties it at once and goes away.
  QTest::mouseClick(view->clearSelectionButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
  EXPECT_FALSE(view->clearSelectionButton()->isVisible());
}

// Each selection of a table, written while the tree is on screen: every
// file row shows its check (its own path selected) and its warning (every
// copy of its group selected, under any spelling), and each row whose marks
// changed is painted again. A panel made afresh on the same selection shows
// the same marks.
TEST_F(DuplicateTreeViewTest, EveryRowShowsTheChecksAndWarningsOfEachSelectionOfATable) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  QTest::mouseClick(view->expandAllButton(), Qt::LeftButton);
  settle();
  struct Case {
    const char* name;
    std::set<std::string> selected;
  };
  const std::vector<Case> cases{
      {"one copy", {"/r/backup/b.jpg"}},
      {"a whole group", {"/r/photos/b.jpg", "/r/backup/b.jpg"}},
      {"another whole group and a lone copy",
       {"/r/photos/a.jpg", "/r/backup/a.jpg", "/r/backup/old/a.jpg", "/r/c.txt"}},
      {"a group whole under another spelling", {"/r/photos/./b.jpg", "/r/backup/b.jpg"}},
      {"paths the tree does not hold", {"/gone/x.jpg", "/r/c.txt", "/r/backup/c.txt"}},
      {"every copy", {"/r/photos/a.jpg", "/r/backup/a.jpg", "/r/backup/old/a.jpg", "/r/photos/b.jpg",
                      "/r/backup/b.jpg", "/r/c.txt", "/r/backup/c.txt"}},
      {"nothing", {}},
  };
  const auto expectedMarks = [](const DuplicateTreeNode& node, const std::set<std::string>& selected) {
    const std::unordered_set<std::string> whole =
        DuplicateTreeBuilder::fullySelectedGroupHashes(testing::plantedGroups(), selected);
    return DuplicateTreeModel::Marks{selected.contains(node.path()), whole.contains(node.hash().value_or(""))};
  };
  std::map<std::string, DuplicateTreeModel::Marks> before;
  for (int row = 0; row < view->model().rowCount(); ++row) {
    if (view->model().kind(row) == DuplicateTreeModel::Kind::file) {
      before[view->model().treeRow(row).id()] = {};
    }
  }
  ASSERT_EQ(before.size(), 7U);
  for (const Case& test : cases) {
    PaintCounter counter(*view->list()->viewport());
    viewModel->selectedDuplicateURLs.set(test.selected);
    settle();
    for (int row = 0; row < view->model().rowCount(); ++row) {
      if (view->model().kind(row) != DuplicateTreeModel::Kind::file) {
        continue;
      }
      const DuplicateTreeNode& node = *view->model().treeRow(row).node;
      const DuplicateTreeModel::Marks expected = expectedMarks(node, test.selected);
      const DuplicateTreeModel::Marks shown = view->model().marks(node);
      EXPECT_EQ(shown.selected, expected.selected) << test.name << ": " << node.path();
      EXPECT_EQ(shown.warned, expected.warned) << test.name << ": " << node.path();
      DuplicateTreeModel::Marks& last = before[node.id()];
      if (!(last == expected)) {
        const QRect rect = view->list()->visualRect(view->model().index(row));
        EXPECT_TRUE(counter.region.intersects(rect)) << test.name << ": " << node.path() << " not painted again";
      }
      last = expected;
    }
    EXPECT_EQ(view->banner()->isVisible(),
              !DuplicateTreeBuilder::fullySelectedGroupHashes(testing::plantedGroups(), test.selected).empty())
        << test.name;

    // A panel made on this selection shows the same marks.
    DuplicateTreeView fresh(*viewModel, *viewModel->duplicateTreeRoot.get());
    fresh.model().expandAll();
    ASSERT_EQ(fresh.model().rowCount(), view->model().rowCount());
    for (int row = 0; row < fresh.model().rowCount(); ++row) {
      if (fresh.model().kind(row) == DuplicateTreeModel::Kind::file) {
        const DuplicateTreeNode& node = *fresh.model().treeRow(row).node;
        EXPECT_EQ(fresh.model().marks(node), expectedMarks(node, test.selected)) << test.name << ": " << node.path();
      }
    }
  }
}

// A new panel keeps nothing of the selection: what it holds does not grow
// with the copies selected.
TEST_F(DuplicateTreeViewTest, ANewPanelHoldsNothingThatGrowsWithTheSelection) {
  publishPlantedGroups();
  const size_t bare = makeView()->model().memoryBytes();
  std::set<std::string> many{"/r/photos/a.jpg", "/r/backup/a.jpg"};
  for (int index = 0; index < 5000; ++index) {
    many.insert("/elsewhere/copy-" + std::to_string(index) + ".jpg");
  }
  viewModel->selectedDuplicateURLs.set(std::move(many));
  DuplicateTreeView* view = makeView();
  EXPECT_EQ(view->model().memoryBytes(), bare);
  EXPECT_TRUE(view->model().marks(*view->model().treeRow(rowOf(*view, "file:/r/backup/a.jpg")).node).selected);
}

// A tree opened whole keeps nothing a row beyond the rows themselves, each
// only its node's address and two numbers: a large scan's tree lists over
// 200,000 rows, which kept their ids as texts of their own and an index
// entry each in the model.
TEST_F(DuplicateTreeViewTest, ATreeOpenedWholeKeepsOnlyItsRowsSmallAndNothingElseARow) {
  publishPlantedGroups();
  // The model alone: no row painted, so no painted marks are kept.
  DuplicateTreeUIState state;
  DuplicateTreeModel model(*viewModel, state);
  model.setRoot(*viewModel->duplicateTreeRoot.get());
  model.appear();
  model.collapseAll();
  ASSERT_EQ(model.rowCount(), 3);
  const size_t closed = model.memoryBytes();
  model.expandAll();
  ASSERT_EQ(model.rowCount(), 10);
  EXPECT_EQ(model.memoryBytes(), closed);
  const FlattenedDuplicateRows& rows = state.visibleRows.get();
  EXPECT_EQ(rows.memoryBytes(), rows.size() * 16);
  // Each row names a node of the tree the rows hold.
  EXPECT_EQ(rows.tree()->id(), viewModel->duplicateTreeRoot.get()->id());
  EXPECT_EQ(model.treeRow(1).id(), "dir:/r/backup/old");
  EXPECT_EQ(model.treeRow(2).node->path(), "/r/backup/old/a.jpg");
}

// Open lists of other copies among the rows: every row, a tree row or a
// copy line, is where the rows and the lists opened before it put it, as
// lists open and close anywhere (the first row, the middle, the last).
TEST_F(DuplicateTreeViewTest, CopyLinesFallAmongTheRowsWhereverListsOpenAndClose) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  QTest::mouseClick(view->expandAllButton(), Qt::LeftButton);
  settle();
  DuplicateTreeModel& model = view->model();
  // What the rows must show: the tree's rows in order, each open file's
  // copy lines right after it.
  const auto expected = [&] {
    std::vector<std::string> shown;
    for (const FlattenedDuplicateRow& row : view->state().visibleRows.get()) {
      shown.push_back(row.id());
      if (!row.node->isDirectory() && model.areCopiesOpen(*row.node)) {
        for (const std::string& copy : row.node->siblingURLs()) {
          shown.push_back("  " + copy);
        }
      }
    }
    return shown;
  };
  const auto shown = [&] {
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      rows.push_back(model.kind(row) == DuplicateTreeModel::Kind::copy ? "  " + model.copyURL(row)
                                                                       : model.treeRow(row).id());
    }
    return rows;
  };
  const std::vector<std::string> files{"file:/r/c.txt", "file:/r/backup/a.jpg", "file:/r/photos/b.jpg",
                                       "file:/r/backup/old/a.jpg"};
  for (const std::string& file : files) {
    model.toggleCopies(rowOf(*view, file));
    EXPECT_EQ(shown(), expected()) << "after opening " << file;
  }
  ASSERT_EQ(model.rowCount(), 10 + 1 + 2 + 1 + 2);
  for (const std::string& file : {files[1], files[3], files[0], files[2]}) {
    model.toggleCopies(rowOf(*view, file));
    EXPECT_EQ(shown(), expected()) << "after closing " << file;
  }
  EXPECT_EQ(model.rowCount(), 10);
  // Rows made again (a folder closed and opened) keep the lists still open.
  model.toggleCopies(rowOf(*view, files[2]));
  model.toggleDirectory(rowOf(*view, "dir:/r/backup"));
  model.toggleDirectory(rowOf(*view, "dir:/r/backup"));
  EXPECT_EQ(shown(), expected());
  EXPECT_EQ(model.rowCount(), 11);
}

// A row's name is shown whole while it fits and cut short with an ellipsis
// only when it does not, for a table of row widths; the size and the
// capsule show the presenter's texts.
TEST_F(DuplicateTreeViewTest, ARowsNameIsShownWholeWhileItFitsAndCutShortOnlyWhenItDoesNot) {
  const std::string longName = "a-very-long-name-of-a-holiday-picture-taken-in-the-summer.jpg";
  const std::vector<DuplicateGroup> groups{
      testing::group("dddd4444", 4096, {"/r/long-folder-name-for-pictures/" + longName, "/r/other/" + longName})};
  viewModel->duplicateGroups.set(groups);
  viewModel->duplicateTreeRoot.set(testing::treeOf(groups));
  DuplicateTreeView* view = makeView();
  const int file = rowOf(*view, "file:/r/other/" + longName);
  const int folder = rowOf(*view, "dir:/r/long-folder-name-for-pictures");
  ASSERT_GE(file, 0);
  ASSERT_GE(folder, 0);
  struct Case {
    int row;
    std::string name;
  };
  bool whole = false;
  bool cut = false;
  for (const Case& test : {Case{file, longName}, Case{folder, "long-folder-name-for-pictures"}}) {
    for (const int width : {1400, 900, 700, 560}) {
      const DuplicateTreeDelegate::Layout layout = view->delegate().rowLayout(QRect(0, 0, width, 32), test.row);
      const QString name = QString::fromStdString(test.name);
      if (layout.nameText == name) {
        whole = true;
        continue;
      }
      cut = true;
      EXPECT_TRUE(layout.nameText.endsWith(QChar(0x2026))) << width << " " << layout.nameText.toStdString();
      EXPECT_TRUE(name.startsWith(layout.nameText.chopped(1))) << width << " " << layout.nameText.toStdString();
      EXPECT_GT(layout.nameText.size(), 1) << width;
    }
    const DuplicateTreeDelegate::Layout wide = view->delegate().rowLayout(QRect(0, 0, 1400, 32), test.row);
    EXPECT_EQ(wide.nameText, QString::fromStdString(test.name));
  }
  EXPECT_TRUE(whole);
  EXPECT_TRUE(cut);
  const DuplicateTreeDelegate::Layout layout = view->delegate().rowLayout(QRect(0, 0, 900, 32), file);
  EXPECT_EQ(layout.capsuleText, DuplicateTreePresenter::hashBadge("dddd4444", 2));
  EXPECT_EQ(layout.copiesText, DuplicateTreePresenter::otherCopiesText(1, vorn::VornLanguage::en));
  EXPECT_FALSE(layout.sizeText.isEmpty());
}

// A copy that frees nothing, its file keeping another name elsewhere, says
// its data is shared beside its 0 B, and tells a screen reader why; its
// twin that frees its blocks says only its size.
TEST_F(DuplicateTreeViewTest, ACopyThatFreesNothingSaysItsDataIsShared) {
  const std::vector<DuplicateGroup> groups{
      DuplicateGroup::withCopies("eeee5555", 200'000, {"/r/linked.jpg", "/r/own.jpg"}, {}, {0, 200'704})};
  viewModel->duplicateGroups.set(groups);
  viewModel->duplicateTreeRoot.set(testing::treeOf(groups));
  DuplicateTreeView* view = makeView();
  const int linked = rowOf(*view, "file:/r/linked.jpg");
  const int own = rowOf(*view, "file:/r/own.jpg");
  ASSERT_GE(linked, 0);
  ASSERT_GE(own, 0);
  EXPECT_EQ(view->delegate().rowLayout(QRect(0, 0, 900, 32), linked).sizeText, QString::fromUtf8("0 B · shared"));
  EXPECT_EQ(view->delegate().rowLayout(QRect(0, 0, 900, 32), own).sizeText, "200.7 KB");
  const QString spoken = view->model().data(view->model().index(linked), Qt::AccessibleTextRole).toString();
  EXPECT_TRUE(spoken.contains(QLatin1String("frees nothing"))) << spoken.toStdString();
  EXPECT_FALSE(view->model().data(view->model().index(own), Qt::AccessibleTextRole).toString().contains(
      QLatin1String("frees nothing")));
}

// Scrolling through a long list keeps the marks of the rows near the screen
// only, and a row on screen after the scroll still shows a change of its
// check at once.
TEST_F(DuplicateTreeViewTest, AfterAScrollThroughALongListARowOnScreenStillShowsItsNewCheck) {
  std::vector<DuplicateGroup> groups;
  for (int index = 0; index < 3000; ++index) {
    const std::string name = "f" + std::to_string(index) + ".bin";
    groups.push_back(testing::group("h" + std::to_string(index), 10, {"/r/a/" + name, "/r/b/" + name}));
  }
  viewModel->duplicateGroups.set(groups);
  viewModel->duplicateTreeRoot.set(testing::treeOf(groups));
  DuplicateTreeView* view = makeView();
  QTest::mouseClick(view->expandAllButton(), Qt::LeftButton);
  settle();
  const size_t openBytes = view->model().memoryBytes();
  QListView& list = *view->list();
  ASSERT_GT(view->model().rowCount(), 6000);
  for (int row = 0; row < view->model().rowCount(); row += 20) {
    list.scrollTo(view->model().index(row), QAbstractItemView::PositionAtTop);
    list.viewport()->repaint();
  }
  // About a screen's rows were painted last; thousands before them.
  EXPECT_LT(view->model().memoryBytes(), openBytes + 3000 * 32);
  const int shown = list.indexAt(list.viewport()->rect().center()).row();
  ASSERT_GE(shown, 0);
  const int file = view->model().kind(shown) == DuplicateTreeModel::Kind::file ? shown : shown + 1;
  ASSERT_EQ(view->model().kind(file), DuplicateTreeModel::Kind::file);
  const std::string url = DuplicateTreeModel::fileURL(*view->model().treeRow(file).node);
  PaintCounter counter(*list.viewport());
  viewModel->selectedDuplicateURLs.set({url});
  settle();
  EXPECT_EQ(view->model().lastReportedRowCount(), 1);
  EXPECT_TRUE(counter.region.intersects(list.visualRect(view->model().index(file))));
}

TEST_F(DuplicateTreeViewTest, FolderButtonsOpenAndCloseSelectAndProtect) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  click(*view, rowOf(*view, "dir:/r/backup/old"), &DuplicateTreeDelegate::Layout::toggle);
  EXPECT_EQ(view->model().rowCount(), 10);
  EXPECT_EQ(view->rowCountLabel()->text(), "10 rows");

  // Keep Master on photos: the copies elsewhere of the groups photos holds.
  click(*view, rowOf(*view, "dir:/r/photos"), &DuplicateTreeDelegate::Layout::keepMaster);
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(),
            (std::set<std::string>{"/r/backup/a.jpg", "/r/backup/b.jpg", "/r/backup/old/a.jpg"}));
  // Reveal asks the file manager.
  click(*view, rowOf(*view, "dir:/r/photos"), &DuplicateTreeDelegate::Layout::reveal);
  ASSERT_EQ(bed.fileManager->shownItems.size(), 1U);
  EXPECT_EQ(bed.fileManager->shownItems[0], "/r/photos");

  QTest::mouseClick(view->collapseButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(view->model().rowCount(), 3);
  QTest::mouseClick(view->expandAllButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(view->model().rowCount(), 10);
}

// With the keys on a row itself, Right and Left walk the tree as a tree
// view's keys do: Right opens a closed folder and goes into an open one,
// Left closes an open folder and goes up from anything else. The folder's
// own toggle is no stop of Right: Space after a Right never closes the
// folder it came from, and on a file's check box it ticks the file.
TEST_F(DuplicateTreeViewTest, RightAndLeftOpenCloseAndWalkTheTreeAndSpaceTicks) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  host->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  QListView& list = *view->list();
  list.setFocus(Qt::ShortcutFocusReason);
  settle();
  const auto current = [&] {
    const int row = list.currentIndex().row();
    return view->model().kind(row) == DuplicateTreeModel::Kind::copy ? std::string("copy")
                                                                     : view->model().treeRow(row).id();
  };
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(&list, key);
    settle();
  };
  list.setCurrentIndex(view->model().index(rowOf(*view, "dir:/r/backup/old")));
  ASSERT_EQ(view->model().rowCount(), 9);
  press(Qt::Key_Right);
  EXPECT_EQ(view->model().rowCount(), 10) << "Right opens a closed folder";
  EXPECT_EQ(current(), "dir:/r/backup/old");
  press(Qt::Key_Right);
  EXPECT_EQ(current(), "file:/r/backup/old/a.jpg") << "Right on an open folder goes to its first row";
  EXPECT_EQ(view->delegate().focusedTarget(), RowActionDelegate::noTarget);
  press(Qt::Key_Left);
  EXPECT_EQ(current(), "dir:/r/backup/old") << "Left goes up to the folder";
  press(Qt::Key_Left);
  EXPECT_EQ(view->model().rowCount(), 9) << "Left closes an open folder";
  press(Qt::Key_Left);
  EXPECT_EQ(current(), "dir:/r/backup");

  // The user's road: a folder, Right, Space; then Right onto the check box
  // and Space.
  list.setCurrentIndex(view->model().index(rowOf(*view, "dir:/r/photos")));
  press(Qt::Key_Right);
  EXPECT_EQ(current(), "file:/r/photos/a.jpg");
  press(Qt::Key_Space);
  EXPECT_EQ(view->model().rowCount(), 9) << "Space closed the folder";
  press(Qt::Key_Right);
  EXPECT_EQ(view->delegate().focusedTarget(), static_cast<int>(DuplicateTreeDelegate::Part::checkBox));
  press(Qt::Key_Space);
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/photos/a.jpg"}));
  EXPECT_EQ(view->model().rowCount(), 9);
}

TEST_F(DuplicateTreeViewTest, OtherCopiesOpenAsRowsOfTheirOwnAndRevealEachCopy) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  const int row = rowOf(*view, "file:/r/backup/a.jpg");
  click(*view, row, &DuplicateTreeDelegate::Layout::copiesButton);
  ASSERT_EQ(view->model().rowCount(), 11);
  EXPECT_EQ(view->model().kind(row + 1), DuplicateTreeModel::Kind::copy);
  EXPECT_EQ(view->model().copyURL(row + 1), "/r/photos/a.jpg");
  EXPECT_EQ(view->model().copyURL(row + 2), "/r/backup/old/a.jpg");
  // The rows count the tree's rows, not the copy lines.
  EXPECT_EQ(view->rowCountLabel()->text(), "9 rows");
  click(*view, row + 2, &DuplicateTreeDelegate::Layout::reveal);
  ASSERT_EQ(bed.fileManager->shownItems.size(), 1U);
  EXPECT_EQ(bed.fileManager->shownItems[0], "/r/backup/old/a.jpg");
  // Preview sets the focused item.
  click(*view, row, &DuplicateTreeDelegate::Layout::quickLook);
  EXPECT_EQ(viewModel->focusedPreviewURL.get(), std::optional<std::string>("/r/backup/a.jpg"));
  click(*view, row, &DuplicateTreeDelegate::Layout::copiesButton);
  EXPECT_EQ(view->model().rowCount(), 9);
}

TEST_F(DuplicateTreeViewTest, FilterListsMatchesOpenAndShowsTheNoMatchCard) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  QTest::keyClicks(view->filterField(), "bbbb");
  settle();
  EXPECT_EQ(view->model().rowCount(), 4);
  EXPECT_TRUE(view->clearFilterButton()->isVisible());
  view->filterField()->setText("zzz");
  settle();
  EXPECT_TRUE(view->noMatchCard()->isVisible());
  EXPECT_FALSE(view->listCard()->isVisible());
  EXPECT_EQ(view->noMatchMessage()->text(), "No duplicate files match your filter.");
  EXPECT_EQ(view->rowCountLabel()->text(), "0 rows");
  QTest::mouseClick(view->clearFilterButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(view->model().rowCount(), 9);
  EXPECT_FALSE(view->clearFilterButton()->isVisible());
}

// A view destroyed (the panel moved on) frees nothing of its rows on the
// GUI thread: a worker frees them, with the tree. Under a filter the rows'
// folders are made for the filter and the rows are their only holders.
TEST_F(DuplicateTreeViewTest, ADestroyedViewLeavesItsRowsToAWorker) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  QTest::keyClicks(view->filterField(), "bbbb");
  settle();
  ASSERT_EQ(view->model().rowCount(), 4);
  // The rows name the filtered tree's nodes and hold that tree.
  const std::weak_ptr<const DuplicateTreeNode> folder = view->state().visibleRows.get().tree();
  ASSERT_TRUE(folder.lock()->isDirectory());
  ASSERT_EQ(view->model().treeRow(0).node, folder.lock()->children().front().get());
  bed.workQueues->hold();
  delete view;
  EXPECT_FALSE(folder.expired());
  bed.workQueues->release();
  bed.finishWork();
  EXPECT_TRUE(folder.expired());
  // A view made afresh over the same tree shows its rows as the first did.
  EXPECT_EQ(makeView()->model().rowCount(), 9);
}

TEST_F(DuplicateTreeViewTest, APrunedTreeKeepsTheOpenFoldersAndANewTreeResetsThem) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  QTest::mouseClick(view->collapseButton(), Qt::LeftButton);
  settle();
  click(*view, rowOf(*view, "dir:/r/photos"), &DuplicateTreeDelegate::Layout::toggle);
  ASSERT_EQ(view->model().rowCount(), 5);
  // The c group went to the Trash: same root, fewer copies.
  std::vector<DuplicateGroup> left = testing::plantedGroups();
  left.pop_back();
  view->setRoot(testing::treeOf(left));
  settle();
  EXPECT_EQ(view->model().rowCount(), 4);  // backup (closed), photos (open, two copies)
  EXPECT_EQ(view->model().treeRow(1).id(), "dir:/r/photos");
  // Another tree: the open folders are the new root's first folders only.
  view->setRoot(testing::treeOf({testing::group("eeee", 10, {"/s/x/a", "/s/y/a"})}, "/s"));
  settle();
  EXPECT_EQ(view->state().expandedDirIDs.get().ids(),
            (std::unordered_set<std::string>{"dir:/s", "dir:/s/x", "dir:/s/y"}));
  EXPECT_EQ(view->model().rowCount(), 4);
}

TEST_F(DuplicateTreeViewTest, AClickWhoseRowChangedBeforeItsActionRanDoesNothing) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  const int photos = rowOf(*view, "dir:/r/photos");
  const QRect rect = view->list()->visualRect(view->model().index(photos));
  // The click is handled; before its action runs the tree is pruned to one
  // group (rows 0-2 only).
  ASSERT_TRUE(view->delegate().activate(rect, photos, view->delegate().rowLayout(rect, photos).toggle.center()));
  view->setRoot(testing::treeOf({testing::group("cccc3333", 1000, {"/r/c.txt", "/r/backup/c.txt"})}));
  const int rows = view->model().rowCount();
  ASSERT_LT(rows, photos + 1);
  settle();
  EXPECT_EQ(view->model().rowCount(), rows);
}

// A row's menu acts on the copy it names after the tree is made anew under
// it (a move to the Trash pruned a group: the rows above it went), in its
// new row.
TEST_F(DuplicateTreeViewTest, ARowsMenuActsOnItsCopyAfterTheTreeWasMadeAnew) {
  publishPlantedGroups();
  DuplicateTreeView* view = makeView();
  const int row = rowOf(*view, "file:/r/photos/b.jpg");
  ASSERT_GE(row, 0);
  const QString entry =
      view->delegate().targetName(view->model().index(row), static_cast<int>(DuplicateTreeDelegate::Part::checkBox));
  testing::chooseAfterReorder(
      *view->list(), row,
      [&] {
        std::vector<DuplicateGroup> left = testing::plantedGroups();
        left.pop_back();  // backup/c.txt and c.txt went
        view->setRoot(testing::treeOf(left));
        settle();
        ASSERT_EQ(rowOf(*view, "file:/r/photos/b.jpg"), row - 1);
      },
      entry);
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/r/photos/b.jpg"}));
}

TEST_F(DuplicateTreeViewTest, InTurkishNoEnglishIsLeftAndEveryControlIsNamed) {
  viewModel->language.set(vorn::VornLanguage::tr);
  publishPlantedGroups();
  viewModel->selectedDuplicateURLs.set({"/r/photos/b.jpg", "/r/backup/b.jpg"});
  DuplicateTreeView* view = makeView();
  view->filterField()->setText("b");
  settle();
  const QStringList english{"Filter folders, filenames, or SHA-256…", "Expand All", "Collapse", "Clear Selection",
                            "Keep 1 Original Each", "rows", "No duplicate files match your filter."};
  const QStringList shown = testing::PanelViewTest::shownTexts(*view);
  for (const QString& text : shown) {
    for (const QString& word : english) {
      EXPECT_FALSE(text.contains(word)) << text.toStdString();
    }
  }
  EXPECT_TRUE(shown.contains("Tümünü Aç"));
  EXPECT_TRUE(view->bannerMessage()->text().startsWith("Uyarı: 1 kopya grubunun"));
  EXPECT_TRUE(view->rowCountLabel()->text().endsWith(" satır"));
  expectAccessibleNames(*view);
  EXPECT_EQ(view->list()->accessibleName(), "Kopya klasör ağacı");
}

}  // namespace
}  // namespace sorvik
