#include "SorvikApp/Views/LargeFiles/LargeFilesPresenter.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikUI/Views/Shared/RowMenuDriver.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"

#include <QListView>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::PanelViewTest;
using Delegate = LargeFileRowDelegate;
constexpr int64_t MiB = 1'048'576;

class LargeFilesViewTest : public PanelViewTest {
 protected:
  std::unique_ptr<LargeFilesView> makeView() {
    auto view = std::make_unique<LargeFilesView>(*viewModel);
    view->resize(1100, 600);
    view->show();
    settle();
    return view;
  }

  std::string path(const std::string& name) const { return (bed.home() / "media" / name).string(); }

  // Three large files under the test home: 900, 300 and 120 MiB, the
  // smallest the oldest (on the disk, with a byte each: a request asks
  // only for what is there).
  void publishScan() {
    for (const char* name : {"movie.mkv", "backup.tar", "old.iso"}) {
      bed.folder.writeFile(std::filesystem::path("home/media") / name, "x");
    }
    const vorn::Date now = std::chrono::system_clock::now();
    std::vector<LargeFileItem> files{
        LargeFileItem(path("movie.mkv"), "movie.mkv", 900 * MiB, 900 * MiB, now - std::chrono::hours(24 * 10)),
        LargeFileItem(path("backup.tar"), "backup.tar", 300 * MiB, 300 * MiB, now - std::chrono::hours(24 * 95)),
        LargeFileItem(path("old.iso"), "old.iso", 120 * MiB, 120 * MiB, now - std::chrono::hours(24 * 400)),
    };
    viewModel->diskScanResult.set(
        DiskScanResult{DiskNode(std::nullopt, "media", path(""), true, 0, 0, 0, {}), std::move(files), {}, 0, 1});
  }

  static std::vector<std::string> names(const LargeFilesView& view) {
    std::vector<std::string> shown;
    for (int row = 0; row < view.model().rowCount(); ++row) {
      shown.push_back(view.model().item(row)->name);
    }
    return shown;
  }

  static void click(LargeFilesView& view, int row, Delegate::Part part) {
    ASSERT_TRUE(view.delegate().activate(row, part));
    settle();
  }
};

TEST_F(LargeFilesViewTest, BeforeAnyScanTheInvitationAndWorkingControls) {
  auto view = makeView();
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "Scan a folder to list Large & Forgotten Files");
  EXPECT_TRUE(view->chooseFolderButton()->isVisible());
  EXPECT_EQ(view->chooseFolderButton()->label(), "Choose Folder");
  EXPECT_FALSE(view->trashButton()->isEnabled());
  EXPECT_EQ(view->trashButton()->label(), "Move Selected to Trash");
  EXPECT_TRUE(view->chip(0)->isActive());  // the view model starts at 50

  // The chips and the sort button work on the empty list as well.
  view->chip(2)->click();
  settle();
  EXPECT_EQ(viewModel->largeFileMinSizeMB.get(), 250);
  EXPECT_FALSE(view->chip(0)->isActive());
  EXPECT_TRUE(view->chip(2)->isActive());
  EXPECT_EQ(view->sortButton()->label(), "Sort: Largest");
  view->sortButton()->click();
  settle();
  EXPECT_EQ(viewModel->largeFileSortOrder.get(), LargeFileSortOrder::oldest);
  EXPECT_EQ(view->sortButton()->label(), "Sort: Oldest");
  expectAccessibleNames(*view);
}

TEST_F(LargeFilesViewTest, ListFollowsThresholdFilterAndOrder) {
  auto view = makeView();
  publishScan();
  settle();
  EXPECT_TRUE(view->listCard()->isVisible());
  EXPECT_EQ(names(*view), (std::vector<std::string>{"movie.mkv", "backup.tar", "old.iso"}));

  view->sortButton()->click();
  settle();
  EXPECT_EQ(names(*view), (std::vector<std::string>{"old.iso", "backup.tar", "movie.mkv"}));

  view->chip(2)->click();  // > 250 MB
  settle();
  EXPECT_EQ(names(*view), (std::vector<std::string>{"backup.tar", "movie.mkv"}));

  QTest::keyClicks(view->filterField(), "MOVIE");
  settle();
  EXPECT_EQ(viewModel->largeFileSearchText.get(), "MOVIE");
  EXPECT_EQ(names(*view), (std::vector<std::string>{"movie.mkv"}));

  // A filter that matches nothing after a scan: the threshold message, no
  // button. The filter also searches the files' paths, whose fixture folders
  // have random letters and digits in their names: a "~" is never among them.
  QTest::keyClicks(view->filterField(), "~zzz~");
  view->chip(3)->click();
  settle();
  EXPECT_TRUE(view->emptyCard()->isVisible());
  EXPECT_EQ(view->emptyTitle()->text(), "No files larger than 500 MB found");
  EXPECT_FALSE(view->chooseFolderButton()->isVisible());
}

// The rows are read again after any write of the scan result, also one that
// keeps its list of files where it was (changed in place, or a new result in
// memory the old one freed).
TEST_F(LargeFilesViewTest, AResultChangedInPlaceIsReadAgain) {
  auto view = makeView();
  publishScan();
  view->chip(2)->click();  // > 250 MB
  settle();
  EXPECT_EQ(names(*view), (std::vector<std::string>{"movie.mkv", "backup.tar"}));

  viewModel->diskScanResult.mutate([](std::optional<DiskScanResult>& result) {
    result->largeFiles[1] = LargeFileItem(result->largeFiles[1].url, "backup.tar", 200 * MiB, 200 * MiB,
                                          result->largeFiles[1].modificationDate);
  });
  settle();
  EXPECT_EQ(names(*view), (std::vector<std::string>{"movie.mkv"}));
}

TEST_F(LargeFilesViewTest, HeaderTrashMovesOnlyTheVisibleSelection) {
  auto view = makeView();
  publishScan();
  settle();
  click(*view, 0, Delegate::Part::checkBox);  // movie.mkv
  click(*view, 1, Delegate::Part::checkBox);  // backup.tar
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get().size(), 2u);
  EXPECT_TRUE(view->trashButton()->isEnabled());
  EXPECT_EQ(view->trashButton()->label(), LargeFilesPresenter::trashButtonLabel(2, 1200 * MiB, vorn::VornLanguage::en));

  // Narrowing the filter hides backup.tar: it stays selected but is neither
  // counted nor moved.
  QTest::keyClicks(view->filterField(), "movie");
  settle();
  EXPECT_EQ(view->trashButton()->label(), LargeFilesPresenter::trashButtonLabel(1, 900 * MiB, vorn::VornLanguage::en));
  view->trashButton()->click();
  bed.awaitTrashRequest(*viewModel);
  settle();
  const std::optional<TrashConfirmationRequest>& pending = viewModel->pendingTrashRequest.get();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->urls, (std::vector<std::string>{path("movie.mkv")}));
  EXPECT_EQ(pending->title, "1 large file(s)");
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get().size(), 2u);

  // While a move runs, the header button is disabled.
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(view->trashButton()->isEnabled());
}

TEST_F(LargeFilesViewTest, RowActionsReachTheViewModel) {
  auto view = makeView();
  publishScan();
  settle();
  click(*view, 0, Delegate::Part::quickLook);
  EXPECT_EQ(viewModel->focusedPreviewURL.get(), path("movie.mkv"));

  click(*view, 2, Delegate::Part::trash);
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get().has_value());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{path("old.iso")}));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "old.iso");

  click(*view, 1, Delegate::Part::ignore);
  bed.finishWork();  // the ignore list is written on a worker
  settle();
  EXPECT_TRUE(viewModel->ignoredPaths.get().contains(path("backup.tar")));
  EXPECT_EQ(names(*view), (std::vector<std::string>{"movie.mkv", "old.iso"}));
}

// A row's menu acts on the file it names after a scan that lands while it
// is open reorders the list: Select ticks it and Move to Trash asks for it,
// never for the file that took its row.
TEST_F(LargeFilesViewTest, ARowsMenuActsOnItsFileAfterAScanReorderedTheList) {
  struct Case {
    const char* entry;
    std::function<bool()> actedOnMovie;
  };
  const Case cases[] = {
      {"Select", [&] { return viewModel->selectedLargeFileIDs.get() == std::set<std::string>{path("movie.mkv")}; }},
      {"Move “movie.mkv” to Trash",
       [&] {
         bed.awaitTrashRequest(*viewModel);
         return viewModel->pendingTrashRequest.get() &&
                viewModel->pendingTrashRequest.get()->urls == std::vector<std::string>{path("movie.mkv")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    publishScan();
    viewModel->selectedLargeFileIDs.set({});
    auto view = makeView();
    ASSERT_EQ(names(*view).front(), "movie.mkv");
    testing::chooseAfterReorder(
        *view->list(), 0,
        [&] {
          // The next scan finds the backup grown past the movie.
          viewModel->diskScanResult.mutate([](std::optional<DiskScanResult>& result) {
            LargeFileItem& backup = result->largeFiles[1];
            backup = LargeFileItem(backup.url, backup.name, 1000 * MiB, 1000 * MiB, backup.modificationDate);
          });
          settle();
          ASSERT_EQ(names(*view), (std::vector<std::string>{"backup.tar", "movie.mkv", "old.iso"}));
        },
        QString::fromStdString(c.entry));
    EXPECT_TRUE(c.actedOnMovie());
    viewModel->pendingTrashRequest.set(std::nullopt);
  }
}

TEST_F(LargeFilesViewTest, ClicksLandOnTheRowPartUnderThePointer) {
  auto view = makeView();
  publishScan();
  settle();
  const QRect rect = view->list()->visualRect(view->model().index(1));
  const Delegate::RowLayout layout = view->delegate().rowLayout(rect);
  QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, layout.checkBox.center().toPoint());
  settle();
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get(), (std::set<std::string>{path("backup.tar")}));
  // A click on the name toggles nothing.
  QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, layout.name.center().toPoint());
  settle();
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get().size(), 1u);
}

TEST_F(LargeFilesViewTest, SelectedRowIsFilledAndOldFilesWarn) {
  auto view = makeView();
  publishScan();
  settle();
  click(*view, 1, Delegate::Part::checkBox);
  const QImage image = view->list()->viewport()->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  const auto colourAt = [&](const QPointF& point) { return image.pixelColor((point * ratio).toPoint()); };
  const auto rowBlank = [&](int row) {
    const Delegate::RowLayout layout = view->delegate().rowLayout(view->list()->visualRect(view->model().index(row)));
    return colourAt(QPointF(layout.row.left() + 4, layout.row.center().y()));
  };
  EXPECT_GT(rowBlank(1).lightness(), rowBlank(0).lightness());

  // backup.tar is 95 days old: its badge text is drawn in the warning
  // colour; movie.mkv (10 days) is not.
  const QColor warning = vorn::qColor(vorn::VornGlassTokens::warning);
  const auto hasWarningInk = [&](int row) {
    const Delegate::RowLayout layout = view->delegate().rowLayout(view->list()->visualRect(view->model().index(row)));
    const QRect badge = QRectF(layout.age.topLeft() * ratio, layout.age.size() * ratio).toRect();
    for (int y = badge.top(); y <= badge.bottom(); ++y) {
      for (int x = badge.left(); x <= badge.right(); ++x) {
        const QColor ink = image.pixelColor(x, y);
        if (ink.red() > 200 && ink.green() > 140 && ink.blue() < 130 && std::abs(ink.green() - warning.green()) < 50) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(hasWarningInk(1));
  EXPECT_FALSE(hasWarningInk(0));
}

TEST_F(LargeFilesViewTest, TurkishLeavesNoEnglish) {
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  const QStringList before = shownTexts(*view);
  EXPECT_TRUE(before.contains("Büyük ve Unutulmuş Dosyaları görmek için bir klasör tarayın"));
  EXPECT_TRUE(before.contains("Klasör Seç"));
  EXPECT_TRUE(before.contains("Seçilenleri Çöpe Taşı"));
  EXPECT_TRUE(before.contains("Dosya filtrele..."));
  EXPECT_TRUE(before.contains("Sırala: En Büyük"));
  publishScan();
  viewModel->largeFileMinSizeMB.set(500);
  viewModel->largeFileSearchText.set("~zzz~");  // in no fixture path either
  settle();
  const QStringList after = shownTexts(*view);
  EXPECT_TRUE(after.contains("500 MB üzerinde dosya bulunamadı")) << after.join('|').toStdString();
  for (const QStringList& texts : {before, after}) {
    for (const char* english : {"Scan a folder", "Choose Folder", "Move Selected", "Filter files", "Sort:", "No files"}) {
      EXPECT_FALSE(texts.join('\n').contains(english)) << english;
    }
  }
  expectAccessibleNames(*view);
}

}  // namespace
}  // namespace sorvik
