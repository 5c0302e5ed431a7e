#include "SorvikApp/Views/Junk/SystemJunkItemList.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "SorvikUI/Views/Junk/JunkFixtures.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/StyleSheetProbe.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace sorvik {
namespace {

using testing::junkPanel::junkItem;
using testing::junkPanel::junkReport;
using C = SystemJunkCategory;

class SystemJunkViewTest : public testing::PanelViewTest {
 protected:
  std::unique_ptr<SystemJunkView> makeView() {
    auto view = std::make_unique<SystemJunkView>(*viewModel);
    view->resize(1100, 700);
    view->show();
    settle();
    return view;
  }

  // Caches, a log for review, a running application's cache, an entry of
  // the Trash and a cloud copy: every kind of row. The log at `logURL`.
  void publishReport(const std::string& logURL = "/home/tester/.cache/old.log") {
    viewModel->systemJunkReport.set(junkReport({
        junkItem(C::userCaches, "thumbnails", 9000),
        SystemJunkItem(C::systemAndAppLogs, "old.log", "~/.cache/old.log", logURL, 4000, 1, std::nullopt,
                       JunkSafetyLevel::review),
        junkItem(C::userCaches, "editor", 3000, JunkSafetyLevel::safe, false, true),
        junkItem(C::trashBins, "trashed.bin", 2000),
        junkItem(C::cloudLocalCaches, "synced.mov", 1000, JunkSafetyLevel::safe, true),
    }));
    viewModel->selectedJunkIDs.set({});
  }

  static std::string size(int64_t bytes) { return vorn::VornByteFormatter::format(bytes); }

  // The row of the item with this name, or -1.
  static int rowOf(SystemJunkItemListView& list, const std::string& name) {
    for (int row = 0; row < list.listModel().rowCount(); ++row) {
      const SystemJunkItem* item = list.listModel().item(row);
      if (item != nullptr && item->name == name) {
        return row;
      }
    }
    return -1;
  }

  static void click(SystemJunkItemListView& list, int row, JunkRowAction action) {
    list.scrollTo(list.listModel().index(row));
    settle();
    const QRect target = list.actionRect(row, action);
    ASSERT_FALSE(target.isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, target.center());
    settle();
  }

  static QStringList chipTexts(const SystemJunkView& view) {
    QStringList texts;
    for (const vorn::VornGlassButton* chip : view.chipButtons()) {
      texts << chip->label();
    }
    return texts;
  }
};

TEST_F(SystemJunkViewTest, BeforeAnyScanTheFirstRunCardAndOnlyTheAllChip) {
  auto view = makeView();
  EXPECT_TRUE(view->subtitleLabel()->isVisible());
  EXPECT_FALSE(view->countLabel()->isVisible());
  EXPECT_EQ(chipTexts(*view), QStringList{"All (0)"});
  EXPECT_TRUE(view->chipButtons().front()->isActive());
  EXPECT_FALSE(view->safeOnlyButton()->isVisible());
  EXPECT_FALSE(view->toggleVisibleButton()->isVisible());
  EXPECT_FALSE(view->emptyTrashButton()->isVisible());
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "Deep System, Browser, AI & Log Junk Scanner");
  EXPECT_EQ(view->cleanButton()->label(), "Clean Selected");
  EXPECT_FALSE(view->cleanButton()->isEnabled());
  EXPECT_TRUE(view->scanButton()->isEnabled());
  expectAccessibleNames(*view);

  // While a scan runs: the scanning card, the scan button disabled.
  viewModel->isScanningSystemJunk.set(true);
  settle();
  EXPECT_TRUE(view->scanningCard()->isVisible());
  EXPECT_FALSE(view->scanButton()->isEnabled());
  EXPECT_FALSE(view->emptyCard()->isVisible());
}

TEST_F(SystemJunkViewTest, NoStyleSheetStylesThePanelAndThePurgeablePillKeepsItsCapsule) {
  viewModel->systemJunkReport.set(junkReport({junkItem(C::userCaches, "thumbnails", 9000)}, 5'000'000'000));
  auto view = makeView();
  EXPECT_TRUE(testing::styledBySheet(*view).isEmpty()) << testing::styledBySheet(*view).join(", ").toStdString();
  ASSERT_TRUE(view->purgeablePill()->isVisible());
  EXPECT_EQ(view->purgeablePill()->text().toStdString(), "Purgeable: " + size(5'000'000'000));
  // The capsule's sky-blue tint beside the text, within the pill's padding.
  QWidget& pill = *view->purgeablePill()->parentWidget();
  EXPECT_GE(pill.width(), view->purgeablePill()->width() + 14);
  const QColor tint = pill.grab().toImage().pixelColor(3, pill.height() / 2);
  EXPECT_GT(tint.alpha(), 20);
  EXPECT_LT(tint.alpha(), 60);
  EXPECT_GT(tint.blue(), tint.red());

  // The header line before a scan, longer than the room it has (the
  // commands stand below it in a panel this narrow), shortened to it and
  // whole in its tooltip.
  viewModel->systemJunkReport.set(std::nullopt);
  view->resize(560, 700);
  settle();
  const QLabel& subtitle = *view->subtitleLabel();
  ASSERT_TRUE(subtitle.isVisible());
  EXPECT_LE(subtitle.fontMetrics().horizontalAdvance(subtitle.text()), subtitle.width());
  EXPECT_TRUE(subtitle.toolTip().startsWith(QStringLiteral("Includes User/Browser/Electron caches")));
  EXPECT_TRUE(subtitle.toolTip().endsWith(QStringLiteral("crash reports")));
}

TEST_F(SystemJunkViewTest, AReportListsItsSectionsWithCommandsAndChips) {
  auto view = makeView();
  publishReport();
  settle();
  EXPECT_FALSE(view->subtitleLabel()->isVisible());
  EXPECT_EQ(view->countLabel()->text().toStdString(), "5 items · " + size(19000));
  EXPECT_FALSE(view->purgeablePill()->isVisible());
  EXPECT_TRUE(view->itemList()->isVisible());
  EXPECT_TRUE(view->safeOnlyButton()->isVisible());
  EXPECT_TRUE(view->toggleVisibleButton()->isVisible());
  // The Trash holds 2000 bytes: "Empty Trash" asks for its confirmation.
  ASSERT_TRUE(view->emptyTrashButton()->isVisible());
  view->emptyTrashButton()->click();
  EXPECT_TRUE(viewModel->showEmptyTrashConfirmation.get());
  viewModel->showEmptyTrashConfirmation.set(false);
  viewModel->isEmptyingTrash.set(true);
  settle();
  EXPECT_FALSE(view->emptyTrashButton()->isEnabled());

  EXPECT_EQ(chipTexts(*view).size(), 5);  // All, user caches, logs, Trash, cloud
  // The sections in the order published (largest first), each a header and
  // its items in report order.
  SystemJunkListModel& model = view->itemList()->listModel();
  ASSERT_EQ(model.sectionStarts().size(), 4U);
  EXPECT_EQ(model.section(0)->category, C::userCaches);
  EXPECT_EQ(model.item(1)->name, "thumbnails");
  EXPECT_EQ(model.item(2)->name, "editor");
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString().toStdString(), "User App Caches · " + size(12000));
  // Only the rows that can be selected are checkable.
  const int trashRow = rowOf(*view->itemList(), "trashed.bin");
  const int cloudRow = rowOf(*view->itemList(), "synced.mov");
  EXPECT_FALSE(model.flags(model.index(trashRow)).testFlag(Qt::ItemIsUserCheckable));
  EXPECT_FALSE(model.flags(model.index(cloudRow)).testFlag(Qt::ItemIsUserCheckable));
  EXPECT_TRUE(model.flags(model.index(1)).testFlag(Qt::ItemIsUserCheckable));
}

TEST_F(SystemJunkViewTest, TickingARowHighlightsItAndCleanSelectedAsksForTheMovableItemsOnly) {
  auto view = makeView();
  // The log on the disk: a request asks only for what is there.
  const std::string log = bed.folder.writeFile("home/.cache/old.log", std::string(4000, 'l')).native();
  publishReport(log);
  settle();
  SystemJunkItemListView& list = *view->itemList();
  const int row = rowOf(list, "old.log");
  const QRect rowRect = list.visualRect(list.listModel().index(row));
  const QPoint sample(rowRect.left() + 14 + 40, rowRect.top() + 3);
  const QColor before = list.viewport()->grab().toImage().pixelColor(sample);

  click(list, row, JunkRowAction::toggleSelection);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{list.listModel().item(row)->id});
  EXPECT_EQ(view->cleanButton()->label().toStdString(), "Trash (" + size(4000) + ")");
  EXPECT_TRUE(view->cleanButton()->isEnabled());
  // The row's surface2 fill (white at 0.10) over the card's glass.
  const QColor after = list.viewport()->grab().toImage().pixelColor(sample);
  EXPECT_GT(after.alpha(), before.alpha() + 15);

  // Items the list cannot select, planted in the selection, are left out.
  viewModel->selectedJunkIDs.mutate([&](std::set<std::string>& ids) {
    ids.insert(list.listModel().item(rowOf(list, "trashed.bin"))->id);
    ids.insert(list.listModel().item(rowOf(list, "synced.mov"))->id);
  });
  settle();
  view->cleanButton()->click();
  // The request is drawn on a worker from what the click found selected.
  const std::set<std::string> selectedAtTheClick = viewModel->selectedJunkIDs.get();
  viewModel->selectedJunkIDs.set({});
  bed.awaitTrashRequest(*viewModel);
  viewModel->selectedJunkIDs.set(selectedAtTheClick);
  const std::optional<TrashConfirmationRequest>& pending = viewModel->pendingTrashRequest.get();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->urls, std::vector<std::string>{log});
  EXPECT_EQ(pending->title, "1 system junk item(s)");

  // A second tick takes the row out again.
  click(list, row, JunkRowAction::toggleSelection);
  EXPECT_EQ(viewModel->selectedJunkIDs.get().size(), 2U);

  // While a move runs, the button is disabled.
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(view->cleanButton()->isEnabled());
}

// A filter hides part of the selection: the button counts, and a cleanup
// takes, only the selected rows the list shows; the hidden ones stay, which
// the button says.
TEST_F(SystemJunkViewTest, TheButtonCountsAndCleansOnlyTheSelectedRowsTheFilterShows) {
  auto view = makeView();
  const std::string browser = bed.folder.writeFile("home/.cache/chromium/blob", std::string(8000, 'c')).parent_path();
  const std::string editor = bed.folder.writeFile("home/.cache/editor/blob", std::string(3000, 'e')).parent_path();
  const std::string log = bed.folder.writeFile("home/.cache/old.log", std::string(4000, 'l')).native();
  const auto item = [](SystemJunkCategory category, const std::string& url, int64_t size) {
    return SystemJunkItem(category, std::string(vorn::lastPathComponent(url)), url, url, size, 1, std::nullopt,
                          JunkSafetyLevel::safe);
  };
  viewModel->systemJunkReport.set(junkReport(
      {item(C::userCaches, browser, 8000), item(C::userCaches, editor, 3000), item(C::systemAndAppLogs, log, 4000)}));
  std::set<std::string> all;
  for (const SystemJunkItem& junk : viewModel->systemJunkReport.get()->items) {
    all.insert(junk.id);
  }
  viewModel->selectedJunkIDs.set(all);
  settle();
  EXPECT_EQ(view->cleanButton()->label().toStdString(), "Trash (" + size(15'000) + ")");
  EXPECT_TRUE(view->cleanButton()->toolTip().isEmpty());

  view->searchField()->setFocus();
  QTest::keyClicks(view->searchField(), "chrom");
  settle();
  EXPECT_EQ(view->cleanButton()->label().toStdString(), "Trash (" + size(8000) + ")");
  EXPECT_EQ(view->cleanButton()->toolTip(),
            "Only the rows shown are cleaned: 2 selected rows hidden by the filter stay.");
  view->cleanButton()->click();
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, std::vector<std::string>{browser});
  viewModel->pendingTrashRequest.set(std::nullopt);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), all) << "the hidden rows stay selected";

  // A chip hides the same way; with nothing of the selection shown the
  // button asks for nothing.
  view->searchField()->clear();
  viewModel->selectedJunkIDs.set({viewModel->systemJunkReport.get()->items[0].id});
  viewModel->activeJunkCategoryFilter.set(C::systemAndAppLogs);
  settle();
  EXPECT_FALSE(view->cleanButton()->isEnabled());
  viewModel->activeJunkCategoryFilter.set(std::nullopt);
  settle();
  EXPECT_EQ(view->cleanButton()->label().toStdString(), "Trash (" + size(8000) + ")");
}

// The path under a row's name is drawn at 10 pixels, where the system
// font's underscore lies below the line's descent: ".npm/_logs" must not
// read ".npm/ logs". The underscore is the only glyph over its columns.
TEST_F(SystemJunkViewTest, ThePathLineKeepsItsUnderscores) {
  auto view = makeView();
  SystemJunkItemListView& list = *view->itemList();
  const QString prefix = QStringLiteral("~/.npm/");
  viewModel->systemJunkReport.set(junkReport({SystemJunkItem(C::systemAndAppLogs, "logs", (prefix + "_logs").toStdString(),
                                                             "/home/tester/.npm/_logs", 4000, 1, std::nullopt,
                                                             JunkSafetyLevel::safe, false, false)}));
  settle();
  const int row = rowOf(list, "logs");
  ASSERT_GE(row, 0);
  const QRect rowRect = list.visualRect(list.listModel().index(row));
  const QImage picture = list.viewport()->grab(rowRect).toImage();
  const QRect text = junkRowGeometry(QRect(QPoint(0, 0), rowRect.size()), true, 0).text;
  const QFontMetrics detail(PanelStyle::font(PanelStyle::caption2));
  const int left = text.left() + detail.horizontalAdvance(prefix);
  const int right = left + detail.horizontalAdvance(QStringLiteral("_"));
  // The detail's line, under the name's.
  const int top = text.top() + QFontMetrics(PanelStyle::font(12.5, QFont::Medium)).height() + 2;
  int inked = 0;
  for (int x = left + 1; x < right - 1; ++x) {
    for (int y = top; y < std::min(picture.height(), top + detail.height() + 4); ++y) {
      // Ink, not the row's translucent ground.
      inked += picture.pixelColor(x, y).alpha() > 60 ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 0) << "the underscore was not drawn";

}

TEST_F(SystemJunkViewTest, ASelectionOfOnlyTrashEntriesAndCloudCopiesAsksNothing) {
  auto view = makeView();
  publishReport();
  settle();
  SystemJunkItemListView& list = *view->itemList();
  // The checkbox place of these rows holds a symbol: a click there selects nothing.
  const int trashRow = rowOf(list, "trashed.bin");
  ASSERT_GE(trashRow, 0);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.actionRect(trashRow, JunkRowAction::toggleSelection).center());
  settle();
  EXPECT_TRUE(viewModel->selectedJunkIDs.get().empty());

  viewModel->selectedJunkIDs.set({list.listModel().item(trashRow)->id,
                                  list.listModel().item(rowOf(list, "synced.mov"))->id});
  settle();
  ASSERT_TRUE(view->cleanButton()->isEnabled());
  view->cleanButton()->click();
  bed.awaitTrashRequest(*viewModel);
  settle();
  EXPECT_FALSE(viewModel->pendingTrashRequest.get().has_value());
}

TEST_F(SystemJunkViewTest, ChipsFilterAndTheSearchNarrowsOnEveryKeystroke) {
  auto view = makeView();
  publishReport();
  settle();
  SystemJunkListModel& model = view->itemList()->listModel();
  const int allRows = model.rowCount();

  // The logs' chip: only its section; a second tap clears the filter.
  vorn::VornGlassButton* logs = view->chipButtons()[2];
  ASSERT_TRUE(logs->label().startsWith("App & Crash Logs"));
  logs->click();
  settle();
  EXPECT_EQ(viewModel->activeJunkCategoryFilter.get(), C::systemAndAppLogs);
  EXPECT_TRUE(view->chipButtons()[2]->isActive());
  EXPECT_EQ(model.rowCount(), 2);
  view->chipButtons()[2]->click();
  settle();
  EXPECT_EQ(viewModel->activeJunkCategoryFilter.get(), std::nullopt);
  EXPECT_EQ(model.rowCount(), allRows);

  // Typing narrows the list at each key; a search that matches nothing
  // shows the no-match card; clearing it brings every row back.
  view->searchField()->setFocus();
  QTest::keyClicks(view->searchField(), "edi");
  settle();
  EXPECT_EQ(viewModel->junkSearchText.get(), "edi");
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.item(1)->name, "editor");
  QTest::keyClicks(view->searchField(), "x");
  settle();
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "No matching junk items found");
  EXPECT_EQ(chipTexts(*view).size(), 5);  // the chips keep their sizes
  view->searchField()->clear();
  QTest::keyClick(view->searchField(), Qt::Key_Backspace);
  viewModel->junkSearchText.set("");
  settle();
  EXPECT_TRUE(view->itemList()->isVisible());
  EXPECT_EQ(model.rowCount(), allRows);
}

// The widgets that paint while it watches.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget& root) {
    root.installEventFilter(this);
    for (QWidget* child : root.findChildren<QWidget*>()) {
      child->installEventFilter(this);
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted.insert(watched);
    }
    return false;
  }
  std::set<QObject*> painted;
};

// A keystroke changes the list and nothing else the panel shows: the window
// repaints the list's rows in view and the search field, never the header's
// labels and buttons or the chips. Whether the rows change or not, what the
// window shows of the list afterwards is what a full paint draws: no row is
// left as it was before the key.
TEST_F(SystemJunkViewTest, AKeystrokeRepaintsTheListAndTheSearchFieldOnly) {
  // Hosted in an opaque window, as the application does.
  QWidget host;
  host.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&host);
  auto* view = new SystemJunkView(*viewModel, &host);
  layout->addWidget(view);
  host.resize(1100, 700);
  host.show();
  settle();
  publishReport();
  settle();
  view->searchField()->setFocus();
  settle();
  SystemJunkItemListView& list = *view->itemList();
  std::vector<QWidget*> still = {view->titleLabel(), view->countLabel(),      view->scanButton(),
                                 view->cleanButton(), view->safeOnlyButton(), view->toggleVisibleButton()};
  still.insert(still.end(), view->chipButtons().begin(), view->chipButtons().end());
  struct Step {
    const char* keys;  // "\b": a backspace
    bool replacing;    // the field's text selected first
    int rows;          // the list's rows after the key
  };
  // "t": thumbnails, editor and trashed.bin in two sections; "h": thumbnails;
  // then "editor" in its place, a list of the same shape with another item;
  // then erased to every row.
  const std::vector<Step> steps = {
      {"t", false, 5}, {"h", false, 2}, {"editor", true, 2}, {"\b", false, 2}, {"t", true, 5}, {"\b", false, 9},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    if (step.replacing) {
      view->searchField()->selectAll();
    }
    PaintRecorder recorder(host);
    if (std::string(step.keys) == "\b") {
      QTest::keyClick(view->searchField(), Qt::Key_Backspace);
    } else {
      QTest::keyClicks(view->searchField(), step.keys);
    }
    settle();
    EXPECT_EQ(list.listModel().rowCount(), step.rows);
    EXPECT_TRUE(recorder.painted.contains(list.viewport()));
    for (QWidget* widget : still) {
      EXPECT_FALSE(recorder.painted.contains(widget)) << widget->metaObject()->className() << " "
                                                      << widget->accessibleName().toStdString();
    }
    // What the window holds against a fresh paint of it, in the list's area.
    const QRect area(list.viewport()->mapTo(&host, QPoint(0, 0)), list.viewport()->size());
    const QImage shown = host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(area), fresh.copy(area));
  }
}

TEST_F(SystemJunkViewTest, RowButtonsIgnorePreviewAndReveal) {
  auto view = makeView();
  publishReport();
  settle();
  SystemJunkItemListView& list = *view->itemList();
  click(list, rowOf(list, "old.log"), JunkRowAction::reveal);
  ASSERT_EQ(bed.fileManager->shownItems.size(), 1U);
  EXPECT_EQ(bed.fileManager->shownItems.front(), "/home/tester/.cache/old.log");
  click(list, rowOf(list, "old.log"), JunkRowAction::quickLook);
  EXPECT_EQ(viewModel->focusedPreviewURL.get(), "/home/tester/.cache/old.log");

  // Ignoring the only log removes its row and its whole card, and its chip.
  click(list, rowOf(list, "old.log"), JunkRowAction::ignore);
  bed.finishWork();  // the ignore list is written on a worker
  settle();
  EXPECT_EQ(rowOf(list, "old.log"), -1);
  EXPECT_EQ(list.listModel().sectionStarts().size(), 3U);
  EXPECT_FALSE(chipTexts(*view).join("|").contains("Logs"));
  EXPECT_TRUE(viewModel->ignoredPaths.get().contains("/home/tester/.cache/old.log"));
}

// A row's menu acts on the item it names: a scan that lands while it is open
// and reorders the section without changing its size moves that item to
// another row, and each entry (Ignore, Select, Quick Look, Show) still acts
// on it, never on the item that took its row.
TEST_F(SystemJunkViewTest, ARowsMenuActsOnItsItemAfterAScanReorderedTheSection) {
  // The section lists the items in the scan's order.
  const auto scan = [&](bool someappFirst) {
    SystemJunkItem someapp = junkItem(C::userCaches, "someapp", 9000);
    SystemJunkItem otherapp = junkItem(C::userCaches, "otherapp", 8000);
    viewModel->systemJunkReport.set(someappFirst ? junkReport({someapp, otherapp}) : junkReport({otherapp, someapp}));
    viewModel->selectedJunkIDs.set({});
  };
  const std::string someappURL = "/home/tester/.cache/someapp";
  const std::string someappID = junkItem(C::userCaches, "someapp", 1).id;
  struct Case {
    const char* entry;
    std::function<bool()> actedOnSomeapp;
  };
  const Case cases[] = {
      {"Add “someapp” to Ignore List",
       [&] {
         bed.finishWork();  // the ignore list is written on a worker
         return viewModel->ignoredPaths.get().contains(someappURL) &&
                !viewModel->ignoredPaths.get().contains("/home/tester/.cache/otherapp");
       }},
      {"Select", [&] { return viewModel->selectedJunkIDs.get() == std::set<std::string>{someappID}; }},
      {"Quick Look “someapp”", [&] { return viewModel->focusedPreviewURL.get() == someappURL; }},
      {"Show “someapp” in File Manager",
       [&] { return bed.fileManager->shownItems == std::vector<std::filesystem::path>{someappURL}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    viewModel->clearIgnoreList();
    bed.finishWork();
    viewModel->focusedPreviewURL.set(std::nullopt);
    bed.fileManager->shownItems.clear();
    scan(true);
    auto view = makeView();
    SystemJunkItemListView& list = *view->itemList();
    const int row = rowOf(list, "someapp");
    ASSERT_EQ(row, 1);
    testing::chooseAfterReorder(
        list, row,
        [&] {
          scan(false);
          settle();
          ASSERT_EQ(list.listModel().rowCount(), 3);
          ASSERT_EQ(rowOf(list, "otherapp"), row) << "the scan did not reorder the section";
        },
        QString::fromStdString(c.entry));
    EXPECT_TRUE(c.actedOnSomeapp());
  }

  // The rows are made anew for a list of other items in them, and only
  // then: a keystroke that hides no item keeps them.
  scan(true);
  auto view = makeView();
  SystemJunkItemListView& list = *view->itemList();
  QSignalSpy resets(&list.listModel(), &QAbstractItemModel::modelReset);
  QTest::keyClicks(view->searchField(), "app");
  settle();
  EXPECT_EQ(resets.count(), 0);
  scan(false);
  settle();
  EXPECT_EQ(resets.count(), 1);
}

// A row's buttons name the item as the row shows it (its name, not its
// folder's), for a screen reader that reads a button alone.
TEST_F(SystemJunkViewTest, RowButtonsNameTheItemAsTheRowShowsIt) {
  auto view = makeView();
  publishReport("/home/tester/.cache/logs");
  settle();
  SystemJunkItemListView& list = *view->itemList();
  const SystemJunkRowDelegate& rows = list.rowDelegate();
  const QModelIndex log = list.listModel().index(rowOf(list, "old.log"));
  const auto name = [&](JunkRowAction action) { return rows.targetName(log, static_cast<int>(action)); };
  EXPECT_EQ(name(JunkRowAction::ignore), "Add “old.log” to Ignore List");
  EXPECT_EQ(name(JunkRowAction::quickLook), "Quick Look “old.log”");
  EXPECT_EQ(name(JunkRowAction::reveal), "Show “old.log” in File Manager");
}

TEST_F(SystemJunkViewTest, SafeOnlyAndToggleVisibleSelectThroughTheViewModel) {
  auto view = makeView();
  publishReport();
  viewModel->activeJunkCategoryFilter.set(C::systemAndAppLogs);
  settle();
  // Safe Only looks at the whole report, whatever the filter.
  view->safeOnlyButton()->click();
  EXPECT_EQ(viewModel->selectedJunkIDs.get().size(), 2U);  // the two user caches
  // Toggle Visible adds the visible log, then takes only it away again.
  view->toggleVisibleButton()->click();
  EXPECT_EQ(viewModel->selectedJunkIDs.get().size(), 3U);
  view->toggleVisibleButton()->click();
  EXPECT_EQ(viewModel->selectedJunkIDs.get().size(), 2U);
}

// What the scan could not read is named: a line with the count, the places
// and their reasons behind its disclosure and in its tooltip; no line when
// it read everything, nor while a new scan runs.
TEST_F(SystemJunkViewTest, ThePlacesTheScanCouldNotReadAreNamed) {
  auto view = makeView();
  publishReport();
  settle();
  UnreadablePlacesNotice& notice = *view->unreadableNotice();
  EXPECT_FALSE(notice.isVisible());

  const std::vector<UnreadablePlace> places{{"/home/tester/.cache/locked", "Permission denied"},
                                            {"/home/tester/.config/app/Cache", "3 entries could not be read"}};
  viewModel->systemJunkReport.set(SystemJunkScanReport(viewModel->systemJunkReport.get()->items, 0,
                                                       std::chrono::system_clock::time_point{}, 1.0, places));
  settle();
  ASSERT_TRUE(notice.isVisible());
  EXPECT_EQ(notice.summaryLabel()->text(),
            "2 places could not be read — what they hold is missing from these results.");
  EXPECT_EQ(notice.summaryLabel()->toolTip(),
            "/home/tester/.cache/locked — Permission denied\n"
            "/home/tester/.config/app/Cache — 3 entries could not be read");
  EXPECT_FALSE(notice.placesLabel()->isVisible());
  EXPECT_EQ(notice.disclosureButton()->label(), "Show");
  QTest::mouseClick(notice.disclosureButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(notice.placesLabel()->isVisible());
  EXPECT_EQ(notice.placesLabel()->text(), notice.summaryLabel()->toolTip());
  EXPECT_EQ(notice.disclosureButton()->label(), "Hide");
  expectAccessibleNames(*view);
  EXPECT_EQ(notice.disclosureButton()->accessibleName(), "Hide the places that could not be read");
  EXPECT_TRUE(view->itemList()->isVisible());  // the results stay below it

  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(notice.summaryLabel()->text(), "2 yer okunamadı — içindekiler bu sonuçlarda yok.");
  EXPECT_EQ(notice.disclosureButton()->label(), "Gizle");
  EXPECT_TRUE(notice.placesLabel()->isVisible());

  viewModel->isScanningSystemJunk.set(true);
  settle();
  EXPECT_FALSE(notice.isVisible());
  viewModel->isScanningSystemJunk.set(false);
  viewModel->systemJunkReport.set(SystemJunkScanReport({}, 0, {}, 1.0, {places[0]}));
  settle();
  EXPECT_TRUE(notice.isVisible());
  EXPECT_EQ(notice.summaryLabel()->text(), "1 yer okunamadı — içindekiler bu sonuçlarda yok.");
}

// A Trash that could not be read is said as such on a line of its own:
// its rows are not all there, and "Empty Trash" cannot remove what it
// holds. No line once every Trash was read, nor while a scan runs.
TEST_F(SystemJunkViewTest, ATrashThatCouldNotBeReadIsSaidAsSuch) {
  auto view = makeView();
  publishReport();
  settle();
  QLabel& note = *view->trashNote();
  EXPECT_FALSE(note.isVisible());

  const UnreadablePlace files{"/home/tester/.local/share/Trash/files", "Permission denied"};
  SystemJunkScanReport report = *viewModel->systemJunkReport.get();
  report.unreadablePlaces = {files};
  report.unreadableTrashPlaces = {files};
  viewModel->systemJunkReport.set(report);
  settle();
  ASSERT_TRUE(note.isVisible());
  EXPECT_EQ(note.text(),
            "The Trash could not be read: /home/tester/.local/share/Trash/files (Permission denied). What it holds "
            "is missing from this list and is not removed until it can be read.");
  EXPECT_TRUE(view->unreadableNotice()->isVisible());
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(note.text(),
            "Çöp Sepeti okunamadı: /home/tester/.local/share/Trash/files (Permission denied). İçindekiler bu "
            "listede yok ve okunabilene dek silinmez.");
  expectAccessibleNames(*view);

  viewModel->isScanningSystemJunk.set(true);
  settle();
  EXPECT_FALSE(note.isVisible());
  viewModel->isScanningSystemJunk.set(false);
  report.unreadableTrashPlaces.clear();
  viewModel->systemJunkReport.set(report);
  settle();
  EXPECT_FALSE(note.isVisible());
}

TEST_F(SystemJunkViewTest, TurkishLeavesNoEnglishText) {
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  const QStringList firstRun = shownTexts(*view);
  EXPECT_TRUE(firstRun.contains("Derin Sistem, Tarayıcı, AI ve Log Çöp Tarayıcısı"));
  EXPECT_TRUE(firstRun.contains("Sistem & AI Çöplerini Tara"));
  publishReport();
  settle();
  const QStringList texts = shownTexts(*view);
  for (const char* english : {"Scan Junk", "Clean Selected", "Empty Trash", "All (", "Safe Only", "Toggle Visible",
                              "Filter", "items"}) {
    for (const QString& text : texts) {
      EXPECT_FALSE(text.contains(english)) << text.toStdString();
    }
  }
  EXPECT_TRUE(texts.contains("Çöpleri Tara"));
  EXPECT_TRUE(texts.contains("Tümü (5)"));
  const SystemJunkListModel& model = view->itemList()->listModel();
  EXPECT_TRUE(model.data(model.index(0), Qt::DisplayRole).toString().startsWith("Uygulama Önbellekleri"));
  expectAccessibleNames(*view);
}

}  // namespace
}  // namespace sorvik
