// The system-junk panel on fake engines: the display caches and the toggle
// as tables, the scan with its safe pre-selection, cloud eviction, and every
// outcome of emptying the Trash.

#include "SorvikApp/ViewModels/SearchText.h"
#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/support/UnreadablePlacePrinting.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>

namespace sorvik {
namespace {

using testing::FeatureFakes;
using testing::junkItem;
using testing::junkReport;
using testing::WorkspaceTestBed;
using Category = SystemJunkCategory;
using Safety = JunkSafetyLevel;

class WorkspaceSystemJunkTest : public ::testing::Test {
 protected:
  WorkspaceSystemJunkTest() : viewModel(fakes.makeViewModel(bed)) { bed.finishWork(); }

  std::pair<std::string, bool> shownToast() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::pair(toast->textIn(viewModel->language.get()), toast->isError)
                 : std::pair(std::string(), false);
  }
  std::vector<std::string> ids(const std::vector<SystemJunkItem>& items) const {
    std::vector<std::string> result;
    for (const SystemJunkItem& item : items) {
      result.push_back(item.id);
    }
    return result;
  }

  WorkspaceTestBed bed;
  FeatureFakes fakes{bed};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// A report of every kind of item the rules tell apart, largest first.
SystemJunkScanReport mixedReport() {
  return junkReport({
      junkItem(Category::aiAndMLCaches, "/h/.cache/huggingface/hub", 9000, Safety::review),
      junkItem(Category::userCaches, "/h/.cache/Projects/app", 5000),
      junkItem(Category::userCaches, "/h/.cache/Projects2/app", 4500),
      junkItem(Category::browserCaches, "/h/.cache/mozilla", 3000, Safety::caution),
      junkItem(Category::trashBins, "/h/.local/share/Trash/files/old", 2500),
      junkItem(Category::cloudLocalCaches, "/h/Cloud/doc", 2000, Safety::safe, true),
      junkItem(Category::systemAndAppLogs, "/h/.cache/Projects", 1000),
  });
}

TEST_F(WorkspaceSystemJunkTest, DisplayCacheTable) {
  struct Case {
    const char* name;
    std::optional<Category> filter;
    std::string search;
    std::set<std::string> ignored;
    std::vector<std::string> listed;  // leaf names in list order
    std::vector<Category> sections;   // largest first
    int64_t userCacheCount;
    int64_t trashBytes;
  };
  const std::vector<Case> cases{
      {"everything", std::nullopt, "", {}, {"hub", "app", "app", "mozilla", "old", "doc", "Projects"},
       {Category::userCaches, Category::aiAndMLCaches, Category::browserCaches, Category::trashBins,
        Category::cloudLocalCaches, Category::systemAndAppLogs},
       2, 2500},
      {"ignored folder and the path itself", std::nullopt, "", {"/h/.cache/Projects"},
       {"hub", "app", "mozilla", "old", "doc"},
       {Category::aiAndMLCaches, Category::userCaches, Category::browserCaches, Category::trashBins,
        Category::cloudLocalCaches},
       1, 2500},
      {"filter keeps every category's statistics", Category::userCaches, "", {}, {"app", "app"},
       {Category::userCaches}, 2, 2500},
      {"white space is no search", std::nullopt, " \t\n", {"/h/.local/share/Trash"},
       {"hub", "app", "app", "mozilla", "doc", "Projects"},
       {Category::userCaches, Category::aiAndMLCaches, Category::browserCaches, Category::cloudLocalCaches,
        Category::systemAndAppLogs},
       2, 0},
      {"search is case-insensitive over name and detail", std::nullopt, "  MOZILLA ", {}, {"mozilla"},
       {Category::browserCaches}, 2, 2500},
      {"search does not look at the path", std::nullopt, "/h/", {}, {}, {}, 2, 2500},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->ignoredPaths.set(test.ignored);
    viewModel->activeJunkCategoryFilter.set(test.filter);
    viewModel->junkSearchText.set(test.search);
    viewModel->systemJunkReport.set(mixedReport());

    std::vector<std::string> listed;
    for (const SystemJunkItem& item : viewModel->filteredSystemJunkItems()) {
      listed.push_back(item.name.substr(5));
    }
    EXPECT_EQ(listed, test.listed);
    std::vector<Category> sections;
    for (const JunkCategorySection& section : viewModel->cachedJunkSections.get()) {
      sections.push_back(section.category);
      int64_t sum = 0;
      for (const SystemJunkItem& item : section.items) {
        sum += item.sizeBytes;
      }
      EXPECT_EQ(section.totalBytes, sum);
    }
    EXPECT_EQ(sections, test.sections);
    const auto& stats = viewModel->cachedJunkCategoryStats.get();
    EXPECT_EQ(stats.contains(Category::userCaches) ? stats.at(Category::userCaches).count : 0, test.userCacheCount);
    EXPECT_EQ(viewModel->trashBinBytes(), test.trashBytes);
  }
}

// "Empty Trash" empties the home Trash, so its figure is the home Trash's:
// the user's Trash on another volume is junk of its own, listed and counted
// with its category.
TEST_F(WorkspaceSystemJunkTest, TheEmptyTrashFigureIsTheHomeTrashsOnly) {
  viewModel->systemJunkReport.set(junkReport({
      junkItem(Category::trashBins, "/media/usb/.Trash-1000/files/big.iso", 9000),
      junkItem(Category::trashBins, "/mnt/data/.Trash/1000/files/disk.img", 4000),
      junkItem(Category::trashBins, "/h/.local/share/Trash/files/old", 2500),
      junkItem(Category::trashBins, "/h/.local/share/Trash/files/older", 500),
  }));
  EXPECT_EQ(viewModel->trashBinBytes(), 3000);
  const auto& stats = viewModel->cachedJunkCategoryStats.get();
  ASSERT_TRUE(stats.contains(Category::trashBins));
  EXPECT_EQ(stats.at(Category::trashBins).count, 4);
  EXPECT_EQ(stats.at(Category::trashBins).bytes, 16000);

  viewModel->ignoredPaths.set({"/h/.local/share/Trash/files/older"});
  viewModel->rebuildJunkDisplayCaches();
  EXPECT_EQ(viewModel->trashBinBytes(), 2500);
  viewModel->systemJunkReport.set(junkReport({
      junkItem(Category::trashBins, "/media/usb/.Trash-1000/files/big.iso", 9000),
  }));
  EXPECT_EQ(viewModel->trashBinBytes(), 0);
}

// The Trash's rows are measured again whenever the Trash changes (a move to
// it, an undo, emptying it), so "Empty Trash (…)" of Smart Care and of this
// panel shows what the Trash holds now; the other rows and the selection of
// them stay.
TEST_F(WorkspaceSystemJunkTest, TheTrashRowsFollowEveryChangeOfTheTrash) {
  const std::string trash = (bed.home() / ".local/share/Trash/files/").native();
  const std::string cache = (bed.home() / ".cache/app").native();
  viewModel->systemJunkReport.set(junkReport({junkItem(Category::userCaches, cache, 9000),
                                              junkItem(Category::trashBins, trash + "old", 2500)}));
  // A Trash row selected stays selected while it is in the Trash.
  const std::string oldRow = "trashBins:" + trash + "old";
  viewModel->selectedJunkIDs.set({"userCaches:" + cache, oldRow});
  ASSERT_EQ(viewModel->trashBinBytes(), 2500);
  const auto trashNow = [&](std::vector<SystemJunkItem> rows) { fakes.factory->junk->trashBins = std::move(rows); };

  // A move to the Trash.
  const std::string moved = bed.folder.writeFile("home/Scratch/new.bin", std::string(3000, 'n')).native();
  trashNow({junkItem(Category::trashBins, trash + "new.bin", 4096), junkItem(Category::trashBins, trash + "old", 2500)});
  viewModel->requestTrash({moved}, 3000, "One");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(viewModel->trashBinBytes(), 6596);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{"userCaches:" + cache, oldRow}));
  std::vector<std::string> listed;
  for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
    listed.push_back(item.url);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{cache, trash + "new.bin", trash + "old"}));  // largest first

  // The undo takes it out again, and its row leaves the selection.
  viewModel->setSystemJunkSelection({"trashBins:" + trash + "new.bin"}, true);
  trashNow({junkItem(Category::trashBins, trash + "old", 2500)});
  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(viewModel->trashBinBytes(), 2500);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{"userCaches:" + cache, oldRow}));

  // Emptied, with one entry that could not be removed.
  trashNow({junkItem(Category::trashBins, trash + "stuck", 700)});
  fakes.factory->junk->trashOutcome = CleanupOutcome{{TrashedItemRecord{trash + "old", std::nullopt, 2500}}, 2500,
                                                     {CleanupFailure{trash + "stuck", "Busy", false}}};
  viewModel->requestEmptyTrash();
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(viewModel->trashBinBytes(), 700);
  EXPECT_EQ(viewModel->shownJunkTotals().bytes, 9700);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{"userCaches:" + cache});
}

// Emptying the Trash asks with what it frees: the Trash's entries that are
// not ignored and lie in the home Trash (another volume's Trash is no part
// of it), their number and size. Measured by the junk scan where one ran,
// else measured first (on a worker), the confirmation coming with it. The
// maintenance chore and the junk panel ask alike.
TEST_F(WorkspaceSystemJunkTest, EmptyingTheTrashAsksWithWhatItFreesMeasuredFirstWithoutAScan) {
  const std::string trash = "/h/.local/share/Trash/files/";
  fakes.factory->junk->trashBins = {junkItem(Category::trashBins, trash + "film.mkv", 5000),
                                    junkItem(Category::trashBins, trash + "notes", 3000),
                                    junkItem(Category::trashBins, trash + "kept", 900),
                                    junkItem(Category::trashBins, "/media/usb/.Trash-1000/files/old", 700)};
  ASSERT_TRUE(fakes.factory->junk->trashBins.back().isInVolumeTrash());
  viewModel->ignoredPaths.set({trash + "kept"});
  for (const bool chore : {true, false}) {
    SCOPED_TRACE(chore ? "the maintenance chore" : "the junk panel");
    if (chore) {
      viewModel->executeMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
    } else {
      viewModel->requestEmptyTrash();
    }
    EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get()) << "asked before the Trash was measured";
    bed.finishWork();
    ASSERT_TRUE(viewModel->showEmptyTrashConfirmation.get());
    EXPECT_EQ(viewModel->emptyTrashFigure().items, 2);
    EXPECT_EQ(viewModel->emptyTrashFigure().bytes, 8000);
    viewModel->showEmptyTrashConfirmation.set(false);
  }

  // After a junk scan, its measure at once.
  viewModel->systemJunkReport.set(mixedReport());
  bed.finishWork();
  viewModel->requestEmptyTrash();
  ASSERT_TRUE(viewModel->showEmptyTrashConfirmation.get());
  EXPECT_EQ(viewModel->emptyTrashFigure().items, 1);
  EXPECT_EQ(viewModel->emptyTrashFigure().bytes, 2500);
}

// The toast of a scan counts what it found as the window writes counts:
// grouped, in English and in Turkish alike ("1,500" / "1.500").
TEST_F(WorkspaceSystemJunkTest, AScansToastGroupsTheCountItFound) {
  std::vector<SystemJunkItem> items;
  for (int index = 0; index < 1500; ++index) {
    items.push_back(junkItem(Category::userCaches, "/h/.cache/app" + std::to_string(index), 1));
  }
  fakes.factory->junk->report = junkReport(std::move(items));
  viewModel->scanSystemJunk();
  bed.finishWork();
  const auto& toast = viewModel->toast.get();
  ASSERT_TRUE(toast);
  EXPECT_TRUE(toast->textIn(vorn::VornLanguage::en).starts_with("Found 1,500 ")) << toast->textIn(vorn::VornLanguage::en);
  EXPECT_TRUE(toast->textIn(vorn::VornLanguage::tr).starts_with("1.500 ")) << toast->textIn(vorn::VornLanguage::tr);
}

// A Trash that could not be read is said as the Trash's wherever the Trash
// is measured again: its places join the report's unreadable places, in
// place of those the Trash had before, and go once it reads again. "Empty
// Trash" hears of the home Trash's alone.
TEST_F(WorkspaceSystemJunkTest, TheTrashsUnreadablePlacesFollowItsMeasuring) {
  const std::string trash = (bed.home() / ".local/share/Trash/files").native();
  const std::string volumeTrash = "/media/usb/.Trash-1000/files";
  const UnreadablePlace elsewhere{"/h/.cache/locked", "Permission denied"};
  const UnreadablePlace homeInfo{(bed.home() / ".local/share/Trash/info").native(), "Permission denied"};
  SystemJunkScanReport scanned = junkReport({junkItem(Category::trashBins, trash + "/old", 2500)});
  scanned.unreadablePlaces = {elsewhere, homeInfo};
  scanned.unreadableTrashPlaces = {homeInfo};
  viewModel->systemJunkReport.set(scanned);
  EXPECT_EQ(viewModel->unreadableTrashPlaces(), std::vector<UnreadablePlace>{homeInfo});

  // The Trash closed after the scan: emptying it finds it unreadable.
  const UnreadablePlace homeFiles{trash, "Permission denied"};
  const UnreadablePlace volumeFiles{volumeTrash, "Permission denied"};
  fakes.factory->junk->trashBins = {};
  fakes.factory->junk->trashBinPlaces = {homeFiles, volumeFiles};
  fakes.factory->junk->trashOutcome = CleanupOutcome{};
  fakes.factory->junk->trashOutcome.unreadablePlaces = {homeFiles};
  viewModel->requestEmptyTrash();
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(viewModel->unreadableTrashPlaces(), (std::vector<UnreadablePlace>{homeFiles, volumeFiles}));
  EXPECT_EQ(viewModel->unreadableTrashPlaces(true), std::vector<UnreadablePlace>{homeFiles});
  std::vector<UnreadablePlace> all{elsewhere, homeFiles, volumeFiles};
  std::ranges::sort(all, {}, &UnreadablePlace::path);
  EXPECT_EQ(viewModel->systemJunkReport.get()->unreadablePlaces, all);
  EXPECT_EQ(viewModel->trashBinBytes(), 0);
  EXPECT_TRUE(shownToast().second);

  // Readable again: the Trash is no longer named; the other place stays.
  fakes.factory->junk->trashBins = {junkItem(Category::trashBins, trash + "/old", 2500)};
  fakes.factory->junk->trashBinPlaces = {};
  viewModel->refreshTrashBins();
  bed.finishWork();
  EXPECT_EQ(viewModel->unreadableTrashPlaces(), std::vector<UnreadablePlace>{});
  EXPECT_EQ(viewModel->systemJunkReport.get()->unreadablePlaces, std::vector<UnreadablePlace>{elsewhere});
  EXPECT_EQ(viewModel->trashBinBytes(), 2500);
}

// An undo brings the moved rows back as they were: those ticked at the move
// ticked again, an unticked one (moved by its own button) unticked; the row
// that stayed keeps its tick throughout.
TEST_F(WorkspaceSystemJunkTest, AnUndoTicksTheRowsItBringsBackAsTheyWereTicked) {
  // Without an edit the undo's worker ticks them; after one, the window's
  // thread does, by the list as it is then.
  for (const bool editedSince : {false, true}) {
    SCOPED_TRACE(editedSince ? "the ignore list edited since the move" : "nothing changed since the move");
    const std::string round = editedSince ? "edited-" : "";
    const auto cacheOf = [&](const std::string& name) {
      const std::string blob = "home/.cache/" + round + name + "/blob";
      return bed.folder.writeFile(blob, std::string(4096, 'j')).parent_path().native();
    };
    const std::string moved = cacheOf("moved"), stayed = cacheOf("stayed"), untickedMoved = cacheOf("unticked");
    const std::string ignoredSince = cacheOf("ignored");
    const auto id = [](const std::string& path) { return "userCaches:" + path; };
    viewModel->systemJunkReport.set(junkReport({junkItem(Category::userCaches, moved, 9000),
                                                junkItem(Category::userCaches, stayed, 5000),
                                                junkItem(Category::userCaches, untickedMoved, 3000),
                                                junkItem(Category::userCaches, ignoredSince, 1000)}));
    viewModel->selectedJunkIDs.set({id(moved), id(stayed), id(ignoredSince)});

    viewModel->requestTrash({moved, untickedMoved, ignoredSince}, 13000, "System junk");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    bed.finishWork();
    bed.finishWork();
    ASSERT_EQ(viewModel->systemJunkReport.get()->items.size(), 1u);
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{id(stayed)});

    // A row ignored since the move comes back unticked.
    if (editedSince) {
      viewModel->ignoredPaths.set({ignoredSince});
    }
    viewModel->undoLastCleanup();
    bed.finishWork();
    bed.finishWork();
    std::vector<std::string> listed;
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      listed.push_back(item.url);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{moved, stayed, untickedMoved, ignoredSince}));
    std::set<std::string> ticked{id(moved), id(stayed)};
    if (!editedSince) {
      ticked.insert(id(ignoredSince));
    }
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), ticked);
    EXPECT_EQ(viewModel->selectedSystemJunkItems().size(), ticked.size());
    viewModel->ignoredPaths.set({});
  }
}

// The Trash's new rows are merged into the report's order. A row of the
// Trash that lists alike with one of the report's own (the same size and
// name) comes after it, as it did; the rows that left go, and the panel's
// list names the new rows.
TEST_F(WorkspaceSystemJunkTest, TheTrashsNewRowsMergeIntoTheReportsOrder) {
  const std::string trash = (bed.home() / ".local/share/Trash/files/").native();
  const std::string cache = (bed.home() / ".cache/").native();
  viewModel->systemJunkReport.set(junkReport({junkItem(Category::userCaches, cache + "a", 5000),
                                              junkItem(Category::trashBins, trash + "gone", 3000),
                                              junkItem(Category::userCaches, cache + "b", 100)}));
  fakes.factory->junk->trashBins = {junkItem(Category::trashBins, trash + "x/a", 5000),
                                    junkItem(Category::trashBins, trash + "c", 300),
                                    junkItem(Category::trashBins, trash + "d", 50)};
  viewModel->refreshTrashBins();
  bed.finishWork();
  bed.finishWork();  // the old rows are freed meanwhile

  const std::vector<std::string> expected{cache + "a", trash + "x/a", trash + "c", cache + "b", trash + "d"};
  std::vector<std::string> inReport;
  for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
    inReport.push_back(item.url);
  }
  EXPECT_EQ(inReport, expected);
  std::vector<std::string> listed;
  for (const SystemJunkItem* item : viewModel->cachedFilteredJunkItems.get().pointers()) {
    listed.push_back(item->url);
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(viewModel->trashBinBytes(), 5350);
}

TEST_F(WorkspaceSystemJunkTest, EachInputChangeRebuildsTheCachesOnce) {
  viewModel->systemJunkReport.set(mixedReport());
  // One signal for the field, one for each of the three caches.
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { viewModel->junkSearchText.set("app"); },
           [&] { viewModel->activeJunkCategoryFilter.set(Category::userCaches); },
           [&] { viewModel->systemJunkReport.set(mixedReport()); },
       }) {
    testing::ChangeCounter changes(*viewModel);
    change();
    EXPECT_EQ(changes.count(), 4);
  }
  // A removal: the pruned report is stored once, and with it the caches.
  testing::ChangeCounter changes(*viewModel);
  const int before = changes.count();
  viewModel->reconcileRemovedPaths({"/h/.cache/mozilla"});
  EXPECT_GT(changes.count(), before);
  EXPECT_EQ(viewModel->cachedJunkCategoryStats.get().count(Category::browserCaches), 0u);
}

// The caches name the report's items and keep each item's ignore flag per
// report and list: every change of the report, in place or whole, and every
// change of the list must show through under a search text that stays.
TEST_F(WorkspaceSystemJunkTest, TheCachesFollowTheReportAndTheListUnderAKeptSearch) {
  const auto listedNames = [&] {
    std::vector<std::string> names;
    for (const SystemJunkItem& item : viewModel->filteredSystemJunkItems()) {
      names.push_back(item.name);
    }
    return names;
  };
  const auto sectionSizes = [&] {
    std::vector<size_t> sizes;
    for (const JunkCategorySection& section : viewModel->cachedJunkSections.get()) {
      sizes.push_back(section.items.size());
    }
    return sizes;
  };
  viewModel->ignoredPaths.set({"/h/skip"});
  viewModel->junkSearchText.set(" APP ");
  viewModel->systemJunkReport.set(junkReport({
      junkItem(Category::userCaches, "/h/keep/app1", 300),
      junkItem(Category::userCaches, "/h/skip/app2", 200),
      junkItem(Category::browserCaches, "/h/keep/app3", 100),
      junkItem(Category::browserCaches, "/h/keep/other", 50),
  }));
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"name app1", "name app3"}));
  EXPECT_EQ(sectionSizes(), (std::vector<size_t>{1, 1}));

  // Changed in place, same number of items: one moves under the ignored
  // folder, one stops matching, one starts matching.
  viewModel->systemJunkReport.mutate([](std::optional<SystemJunkScanReport>& report) {
    ASSERT_TRUE(report->items.holdsAlone());  // so the items stay where they lie
    report->items.mutate([](std::vector<SystemJunkItem>& items) {
      items[0].url = "/h/skip/app1";
      items[2].name = "renamed";
      items[2].detail = "renamed";
      items[3].name = "app too";
    });
  });
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"app too"}));
  EXPECT_EQ(viewModel->cachedJunkCategoryStats.get().at(Category::browserCaches).count, 2);
  EXPECT_FALSE(viewModel->cachedJunkCategoryStats.get().contains(Category::userCaches));

  // A whole new report.
  viewModel->systemJunkReport.set(junkReport({junkItem(Category::iosBackups, "/h/keep/app9", 10)}));
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"name app9"}));
  ASSERT_EQ(viewModel->cachedJunkSections.get().size(), 1u);
  EXPECT_EQ(viewModel->cachedJunkSections.get()[0].items[0].name, "name app9");
  EXPECT_EQ(viewModel->cachedJunkSections.get()[0].totalBytes, 10);

  // The list written alone rebuilds nothing; the next rebuild applies it.
  viewModel->ignoredPaths.set({"/h/keep"});
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"name app9"}));
  viewModel->activeJunkCategoryFilter.set(std::nullopt);
  EXPECT_TRUE(listedNames().empty());
  EXPECT_TRUE(viewModel->cachedJunkSections.get().empty());
  viewModel->ignoredPaths.set({});
  viewModel->junkSearchText.set("app");
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"name app9"}));

  // Edits that only add or only remove paths, the item itself listed.
  for (const auto& [paths, shown] : std::vector<std::pair<std::set<std::string>, bool>>{
           {{"/h/keep/app9"}, false},
           {{"/h/keep/app9", "/h/other"}, false},
           {{"/h/other"}, true},
           {{"/h/other", "/h/keep/app"}, true},  // a sibling whose name starts alike
           {{"/h/other", "/h/keep/app", "/"}, false},
           {{"/h/other"}, true},
       }) {
    viewModel->ignoredPaths.set(paths);
    viewModel->junkSearchText.set("app");
    EXPECT_EQ(listedNames().size(), shown ? 1u : 0u) << *paths.rbegin();
  }
}

// A search that grows filters only what is listed; one that shrinks, or a
// change of chip in between, goes back to the whole report. Typed and erased
// a letter at a time, each step must list exactly what the text finds, and
// the chips keep counting the whole report.
TEST_F(WorkspaceSystemJunkTest, ASearchTypedAndErasedListsWhatEachTextFinds) {
  struct Step {
    std::string search;
    std::optional<Category> filter;
    std::vector<std::string> listed;  // names in list order
  };
  const std::vector<Step> steps{
      {"p", std::nullopt, {"name app", "name app", "name Projects"}},
      {"pr", std::nullopt, {"name Projects"}},
      {"PRO", std::nullopt, {"name Projects"}},
      {"projx", std::nullopt, {}},
      {"p", std::nullopt, {"name app", "name app", "name Projects"}},
      {"ap", Category::userCaches, {"name app", "name app"}},
      {"app", std::nullopt, {"name app", "name app"}},
      {"", std::nullopt, {"name hub", "name app", "name app", "name mozilla", "name old", "name doc", "name Projects"}},
      {"detail m", std::nullopt, {"name mozilla"}},
      {" detail mo ", std::nullopt, {"name mozilla"}},
      {"detail", Category::trashBins, {"name old"}},
  };
  viewModel->systemJunkReport.set(mixedReport());
  for (const Step& step : steps) {
    SCOPED_TRACE("'" + step.search + "'");
    viewModel->activeJunkCategoryFilter.set(step.filter);
    viewModel->junkSearchText.set(step.search);
    std::vector<std::string> names;
    for (const SystemJunkItem& item : viewModel->filteredSystemJunkItems()) {
      names.push_back(item.name);
    }
    EXPECT_EQ(names, step.listed);
    size_t sectioned = 0;
    for (const JunkCategorySection& section : viewModel->cachedJunkSections.get()) {
      sectioned += section.items.size();
    }
    EXPECT_EQ(sectioned, step.listed.size());
    EXPECT_EQ(viewModel->cachedJunkCategoryStats.get().at(Category::userCaches).count, 2);
    EXPECT_EQ(viewModel->trashBinBytes(), 2500);
  }
}

TEST_F(WorkspaceSystemJunkTest, ToggleTable) {
  const std::string hub = "aiAndMLCaches:/h/.cache/huggingface/hub";
  const std::string app = "userCaches:/h/.cache/Projects/app";
  const std::string app2 = "userCaches:/h/.cache/Projects2/app";
  const std::string mozilla = "browserCaches:/h/.cache/mozilla";
  const std::string logs = "systemAndAppLogs:/h/.cache/Projects";
  const std::string trash = "trashBins:/h/.local/share/Trash/files/old";
  struct Case {
    const char* name;
    std::optional<Category> filter;
    std::set<std::string> before;
    std::set<std::string> after;
  };
  const std::vector<Case> cases{
      {"selects every selectable, review and caution too, never Trash or cloud", std::nullopt, {},
       {hub, app, app2, mozilla, logs}},
      {"partly selected: selects the rest", std::nullopt, {app, trash}, {hub, app, app2, mozilla, logs, trash}},
      {"all visible selected: deselects only those", Category::userCaches, {app, app2, hub}, {hub}},
      {"nothing visible: nothing changes", Category::iosBackups, {app}, {app}},
      {"only Trash visible: nothing changes", Category::trashBins, {}, {}},
  };
  viewModel->systemJunkReport.set(mixedReport());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->activeJunkCategoryFilter.set(test.filter);
    viewModel->selectedJunkIDs.set(test.before);
    viewModel->toggleVisibleSystemJunkSelection();
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), test.after);
  }
}

// The size the panel shows at each click is worked out beside the
// selection; it must stay the size of selectedSystemJunkItems().
TEST_F(WorkspaceSystemJunkTest, SelectedBytesAreTheSizeOfTheSelectedItems) {
  const SystemJunkItem twin = junkItem(Category::userCaches, "/h/.cache/Projects/app", 700);
  struct Case {
    const char* name;
    SystemJunkScanReport report;
    std::set<std::string> ignored;
    std::set<std::string> selected;
    int64_t bytes;
  };
  const std::vector<Case> cases = {
      {"nothing selected", mixedReport(), {}, {}, 0},
      {"ids of no item count nothing",
       mixedReport(),
       {},
       {"aaa:first", "userCaches:/h/.cache/Projects2/app", "zzz:last"},
       4500},
      {"every item, whatever its kind",
       mixedReport(),
       {},
       {"aiAndMLCaches:/h/.cache/huggingface/hub", "userCaches:/h/.cache/Projects/app",
        "userCaches:/h/.cache/Projects2/app", "browserCaches:/h/.cache/mozilla",
        "trashBins:/h/.local/share/Trash/files/old", "cloudLocalCaches:/h/Cloud/doc",
        "systemAndAppLogs:/h/.cache/Projects"},
       27000},
      {"ignored items count nothing",
       mixedReport(),
       {"/h/.cache/Projects"},
       {"userCaches:/h/.cache/Projects/app", "userCaches:/h/.cache/Projects2/app",
        "systemAndAppLogs:/h/.cache/Projects"},
       4500},
      {"an id of two items counts both",
       junkReport({junkItem(Category::userCaches, "/h/.cache/Projects/app", 5000), twin,
                   junkItem(Category::systemAndAppLogs, "/h/.cache/Projects", 1000)}),
       {},
       {"userCaches:/h/.cache/Projects/app"},
       5700},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->systemJunkReport.set(test.report);
    viewModel->ignoredPaths.set(test.ignored);
    viewModel->selectedJunkIDs.set(test.selected);
    int64_t itemsBytes = 0;
    for (const SystemJunkItem& item : viewModel->selectedSystemJunkItems()) {
      itemsBytes += item.sizeBytes;
    }
    EXPECT_EQ(viewModel->selectedSystemJunkBytes(), test.bytes);
    EXPECT_EQ(itemsBytes, test.bytes);
  }
  // The ignore list edited after the sizes were first asked for.
  viewModel->systemJunkReport.set(mixedReport());
  viewModel->ignoredPaths.set({});
  viewModel->selectedJunkIDs.set({"userCaches:/h/.cache/Projects/app", "systemAndAppLogs:/h/.cache/Projects"});
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 6000);
  viewModel->ignoredPaths.set({"/h/.cache/Projects/app"});
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 1000);
}

// The size and number of the selection are kept as the selection changes,
// not counted at each refresh: after every kind of change they must be what
// a fresh count of selectedSystemJunkItems() gives. The changes run one
// after another on one view model, each reading the kept figures first, so
// a change that leaves them behind shows at once. The second report holds
// an id of two items (a twin at another size).
TEST_F(WorkspaceSystemJunkTest, TheKeptSelectionSizeIsAFreshCountAfterEveryChange) {
  const std::string hub = "aiAndMLCaches:/h/.cache/huggingface/hub";
  const std::string app = "userCaches:/h/.cache/Projects/app";
  const std::string app2 = "userCaches:/h/.cache/Projects2/app";
  const std::string logs = "systemAndAppLogs:/h/.cache/Projects";
  CleanWorkspaceViewModel& vm = *viewModel;
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes{
      {"Safe Only", [&] { vm.selectSafeSystemJunk(); }},
      {"one row on", [&] { vm.setSystemJunkSelection({hub}, true); }},
      {"one row off", [&] { vm.setSystemJunkSelection({app}, false); }},
      {"a row already off, off again", [&] { vm.setSystemJunkSelection({app}, false); }},
      {"a row already on, on again", [&] { vm.setSystemJunkSelection({hub}, true); }},
      {"an id of no item", [&] { vm.setSystemJunkSelection({"zzz:none"}, true); }},
      {"a section on (Toggle Visible under a chip)",
       [&] {
         vm.activeJunkCategoryFilter.set(Category::userCaches);
         vm.toggleVisibleSystemJunkSelection();
       }},
      {"the same section off", [&] { vm.toggleVisibleSystemJunkSelection(); }},
      {"Toggle Visible over a search",
       [&] {
         vm.activeJunkCategoryFilter.set(std::nullopt);
         vm.junkSearchText.set("app");
         vm.toggleVisibleSystemJunkSelection();
       }},
      {"Toggle Visible over everything",
       [&] {
         vm.junkSearchText.set("");
         vm.toggleVisibleSystemJunkSelection();
       }},
      {"Toggle Visible over everything again", [&] { vm.toggleVisibleSystemJunkSelection(); }},
      {"the selection written directly", [&] { vm.selectedJunkIDs.set({app, app2, logs, "zzz:none"}); }},
      {"a row off after a direct write", [&] { vm.setSystemJunkSelection({app2}, false); }},
      {"the ignore list changed without a prune", [&] { vm.ignoredPaths.set({"/h/.cache/Projects/app"}); }},
      {"a row on under that list", [&] { vm.setSystemJunkSelection({app, hub}, true); }},
      {"the ignore list emptied", [&] { vm.ignoredPaths.set({}); }},
      {"a folder ignored and the selection pruned", [&] { vm.ignorePath("/h/.cache/Projects2"); }},
      {"Safe Only again", [&] { vm.selectSafeSystemJunk(); }},
      {"items removed after a clean", [&] { vm.reconcileRemovedPaths({"/h/.cache/Projects/app"}); }},
      {"a row off in the shrunk report", [&] { vm.setSystemJunkSelection({logs}, false); }},
  };
  SystemJunkScanReport withTwin = mixedReport();
  withTwin.items.mutate([](std::vector<SystemJunkItem>& items) {
    items.push_back(junkItem(Category::userCaches, "/h/.cache/Projects/app", 700));
  });
  for (SystemJunkScanReport& report : std::vector<SystemJunkScanReport>{mixedReport(), withTwin}) {
    SCOPED_TRACE(report.items.size());
    vm.ignoredPaths.set({});
    vm.systemJunkReport.set(std::move(report));
    vm.selectedJunkIDs.set({});
    for (const Change& change : changes) {
      SCOPED_TRACE(change.name);
      (void)vm.selectedSystemJunkBytes();  // the figures are kept from here on
      change.apply();
      int64_t bytes = 0;
      const std::vector<SystemJunkItem> selected = vm.selectedSystemJunkItems();
      for (const SystemJunkItem& item : selected) {
        bytes += item.sizeBytes;
      }
      EXPECT_EQ(vm.selectedSystemJunkBytes(), bytes);
      EXPECT_EQ(vm.selectedSystemJunkCount(), static_cast<int64_t>(selected.size()));
    }
  }
}

// A new report while items are selected: the kept size was the old
// report's and must not be shown for the new one, whose items (under the
// same ids) differ in size, or are gone.
TEST_F(WorkspaceSystemJunkTest, AReportReplacedUnderASelectionIsCountedAgain) {
  const std::string app = "userCaches:/h/.cache/Projects/app";
  const std::string app2 = "userCaches:/h/.cache/Projects2/app";
  viewModel->systemJunkReport.set(mixedReport());
  viewModel->selectSafeSystemJunk();
  ASSERT_EQ(viewModel->selectedJunkIDs.get(),
            (std::set<std::string>{app, app2, "systemAndAppLogs:/h/.cache/Projects"}));
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 10500);
  EXPECT_EQ(viewModel->selectedSystemJunkCount(), 3);

  // The same ids, other sizes, one item gone: the selection is kept as it is.
  viewModel->systemJunkReport.set(junkReport({
      junkItem(Category::userCaches, "/h/.cache/Projects/app", 100),
      junkItem(Category::userCaches, "/h/.cache/Projects2/app", 20),
  }));
  EXPECT_EQ(viewModel->selectedJunkIDs.get().size(), 3u);
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 120);
  EXPECT_EQ(viewModel->selectedSystemJunkCount(), 2);
  viewModel->setSystemJunkSelection({app}, false);
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 20);

  // Changed in place: an item grows.
  viewModel->systemJunkReport.mutate([](std::optional<SystemJunkScanReport>& report) {
    ASSERT_TRUE(report->items.holdsAlone());
    report->items.mutate([](std::vector<SystemJunkItem>& items) {
      items[1] = junkItem(Category::userCaches, "/h/.cache/Projects2/app", 3000);
    });
  });
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 3000);

  // No report at all, then one with none of the selected ids.
  viewModel->systemJunkReport.set(std::nullopt);
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 0);
  viewModel->setSystemJunkSelection({app}, true);
  viewModel->systemJunkReport.set(junkReport({junkItem(Category::browserCaches, "/h/.cache/mozilla", 5)}));
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 0);
  EXPECT_EQ(viewModel->selectedSystemJunkCount(), 0);
  viewModel->setSystemJunkSelection({"browserCaches:/h/.cache/mozilla"}, true);
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 5);
  EXPECT_EQ(viewModel->selectedSystemJunkCount(), 1);
}

TEST_F(WorkspaceSystemJunkTest, ScanPublishesTheSafePreselectionOnceAtATime) {
  fakes.factory->junk->report = mixedReport();
  fakes.factory->junk->gate.close();
  viewModel->ignoredPaths.set({"/h/.cache/Projects"});
  viewModel->selectedJunkIDs.set({"old:selection"});
  viewModel->scanSystemJunk();
  viewModel->scanSystemJunk();  // ignored while the first runs
  EXPECT_TRUE(viewModel->isScanningSystemJunk.get());
  fakes.factory->junk->gate.open();
  bed.finishWork();
  bed.finishWork();

  EXPECT_EQ(fakes.factory->junk->gate.calls().size(), 1u);
  EXPECT_FALSE(viewModel->isScanningSystemJunk.get());
  // Review, caution, Trash, cloud and ignored items (under or equal to the
  // ignored path) are left out.
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{"userCaches:/h/.cache/Projects2/app"});
  EXPECT_EQ(ids(viewModel->selectedSystemJunkItems()), std::vector<std::string>{"userCaches:/h/.cache/Projects2/app"});
  EXPECT_EQ(viewModel->selectedSystemJunkBytes(), 4500);
  // The toast counts the whole report, ignored items too.
  namespace bytes = vorn::VornByteFormatter;
  EXPECT_EQ(shownToast(), std::pair("Found 7 system/AI items (" + bytes::format(27000) + " total · " +
                                        bytes::format(15000) + " safe).",
                                    false));

  // An ignored item stays out of the selected items even when its id is selected.
  viewModel->selectedJunkIDs.set({"userCaches:/h/.cache/Projects/app"});
  EXPECT_TRUE(viewModel->selectedSystemJunkItems().empty());
}

// A scan's worker works out the safe pre-selection, the ignore flags and the
// ids' table of its report, and the GUI thread moves them in. Published that
// way or worked out here (Safe Only on a report written directly), the
// selection, its size and number and the items it yields must be the same,
// for every kind of item the rules leave out.
TEST_F(WorkspaceSystemJunkTest, APreselectionWorkedOutByTheScanEqualsTheOneWorkedOutHere) {
  const std::string app = "userCaches:/h/.cache/Projects/app";
  const std::string app2 = "userCaches:/h/.cache/Projects2/app";
  const std::string logs = "systemAndAppLogs:/h/.cache/Projects";
  struct Case {
    const char* name;
    SystemJunkScanReport report;
    std::set<std::string> ignored;
    std::set<std::string> selected;
    int64_t bytes;
    int64_t count;
  };
  const std::vector<Case> cases = {
      {"review, caution, Trash and cloud items left out", mixedReport(), {}, {app, app2, logs}, 10500, 3},
      {"ignored items and those under them left out", mixedReport(), {"/h/.cache/Projects"}, {app2}, 4500, 1},
      {"an ignored Trash entry", mixedReport(), {"/h/.local/share/Trash"}, {app, app2, logs}, 10500, 3},
      {"only items for review",
       junkReport({junkItem(Category::aiAndMLCaches, "/h/.cache/huggingface/hub", 9000, Safety::review),
                   junkItem(Category::systemAndAppLogs, "/h/.cache/old.log", 10, Safety::review)}),
       {},
       {},
       0,
       0},
      {"only Trash entries",
       junkReport({junkItem(Category::trashBins, "/h/.local/share/Trash/files/a", 30),
                   junkItem(Category::trashBins, "/h/.local/share/Trash/files/b", 20)}),
       {},
       {},
       0,
       0},
      // The review twin shares the safe item's id: selecting the id counts both.
      {"an id shared by a safe item and one for review",
       junkReport({junkItem(Category::userCaches, "/h/.cache/Projects/app", 5000),
                   junkItem(Category::userCaches, "/h/.cache/Projects/app", 700, Safety::review),
                   junkItem(Category::browserCaches, "/h/.cache/mozilla", 300)}),
       {},
       {app, "browserCaches:/h/.cache/mozilla"},
       6000,
       3},
      {"an empty report", junkReport({}), {"/h/.cache"}, {}, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const bool byScan : {false, true}) {
      SCOPED_TRACE(byScan ? "published with the scan's work" : "worked out here");
      viewModel->ignoredPaths.set(test.ignored);
      viewModel->selectedJunkIDs.set({"old:selection"});
      if (byScan) {
        viewModel->publishSystemJunkReport(PreparedJunkReport(test.report, test.ignored));
      } else {
        viewModel->systemJunkReport.set(test.report);
        viewModel->selectSafeSystemJunk();
      }
      EXPECT_EQ(viewModel->selectedJunkIDs.get(), test.selected);
      EXPECT_EQ(viewModel->selectedSystemJunkBytes(), test.bytes);
      EXPECT_EQ(viewModel->selectedSystemJunkCount(), test.count);
      int64_t itemsBytes = 0;
      for (const SystemJunkItem& item : viewModel->selectedSystemJunkItems()) {
        itemsBytes += item.sizeBytes;
      }
      EXPECT_EQ(itemsBytes, test.bytes);
      // The kept figures follow a later change as they do for one made here.
      if (!test.selected.empty()) {
        const std::string first = *test.selected.begin();
        viewModel->setSystemJunkSelection({first}, false);
        viewModel->setSystemJunkSelection({first}, true);
        EXPECT_EQ(viewModel->selectedSystemJunkBytes(), test.bytes);
        EXPECT_EQ(viewModel->selectedSystemJunkCount(), test.count);
      }
    }
  }
}

// The scan works out its pre-selection for the ignore list it began with; a
// report written, a path ignored, a search typed while it runs must neither
// leak into what it publishes nor be undone by it.
TEST_F(WorkspaceSystemJunkTest, WhatChangesWhileTheScanRunsIsNotMixedWithItsReport) {
  const std::string app2 = "userCaches:/h/.cache/Projects2/app";
  const std::string logs = "systemAndAppLogs:/h/.cache/Projects";
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::set<std::string> selected;
    int64_t bytes;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, {"userCaches:/h/.cache/Projects/app", app2, logs}, 10500},
      {"another report with its own selection",
       [&] {
         viewModel->systemJunkReport.set(junkReport({
             junkItem(Category::userCaches, "/h/.cache/Projects2/app", 1),
             junkItem(Category::browserCaches, "/h/.cache/other", 2),
         }));
         viewModel->selectSafeSystemJunk();
         ASSERT_EQ(viewModel->selectedSystemJunkBytes(), 3);
       },
       {"userCaches:/h/.cache/Projects/app", app2, logs},
       10500},
      {"a path ignored",
       [&] { viewModel->ignoredPaths.set({"/h/.cache/skipped", "/h/.cache/Projects/app"}); },
       {app2, logs},
       5500},
      {"the ignore list emptied", [&] { viewModel->ignoredPaths.set({}); },
       {"userCaches:/h/.cache/Projects/app", app2, logs, "browserCaches:/h/.cache/skipped"}, 10600},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SystemJunkScanReport scanned = mixedReport();
    scanned.items.mutate([](std::vector<SystemJunkItem>& items) {
      items.push_back(junkItem(Category::browserCaches, "/h/.cache/skipped", 100));
    });
    fakes.factory->junk->report = scanned;
    viewModel->systemJunkReport.set(std::nullopt);
    viewModel->junkSearchText.set("");
    viewModel->ignoredPaths.set({"/h/.cache/skipped"});
    fakes.factory->junk->gate.close();
    viewModel->scanSystemJunk();
    test.meanwhile();
    viewModel->junkSearchText.set("name");
    fakes.factory->junk->gate.open();
    bed.finishWork();
    bed.finishWork();
    ASSERT_FALSE(viewModel->isScanningSystemJunk.get());

    EXPECT_EQ(viewModel->systemJunkReport.get()->items.size(), 8u);
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), test.selected);
    EXPECT_EQ(viewModel->selectedSystemJunkBytes(), test.bytes);
    EXPECT_EQ(viewModel->selectedSystemJunkCount(), static_cast<int64_t>(test.selected.size()));
    // The search runs over the scan's own items.
    viewModel->junkSearchText.set("name projects");
    std::vector<std::string> listed;
    for (const SystemJunkItem& item : viewModel->filteredSystemJunkItems()) {
      listed.push_back(item.url);
    }
    EXPECT_EQ(listed, std::vector<std::string>{"/h/.cache/Projects"});
    viewModel->junkSearchText.set("detail app");
    listed.clear();
    for (const SystemJunkItem& item : viewModel->filteredSystemJunkItems()) {
      listed.push_back(item.url);
    }
    std::vector<std::string> apps;
    for (const char* url : {"/h/.cache/Projects/app", "/h/.cache/Projects2/app"}) {
      if (!viewModel->ignoredPaths.get().contains(url)) {
        apps.push_back(url);
      }
    }
    EXPECT_EQ(listed, apps);
  }
}

// The search matches lower-cased texts made once per report; whatever the
// text and the query, an item must be listed exactly when its name or its
// detail holds the query as containsLoweredQuery() finds it, never by a run
// from the name into the detail.
TEST_F(WorkspaceSystemJunkTest, TheSearchFindsWhatEachItemsOwnTextHolds) {
  const auto item = [](const std::string& name, const std::string& detail, const std::string& leaf) {
    return SystemJunkItem(Category::userCaches, name, detail, "/h/.cache/" + leaf, 10, 1, std::nullopt,
                          Safety::safe, false);
  };
  const SystemJunkScanReport report = junkReport({
      item("Thumbnails", "~/.cache/Thumbnails", "a"),
      item("\xE2\x84\xAA" "elvin", "sign", "b"),  // the Kelvin sign lowers to "k"
      item("\xC4\xB0stanbul \xC3\x96NBELLEK", "T\xC3\xBCrk\xC3\xA7" "e", "c"),  // İstanbul ÖNBELLEK, Türkçe
      item("ab", "cd", "d"),
      item("", "", "e"),
      item("MiXeD Case.LOG", "Detail With Spaces", "f"),
  });
  const std::vector<std::string> queries = {
      "",  "t", "thumb", "~/.cache/t", "k", "kelvin", "sign", "\xC3\xB6nbellek", "\xC3\xBC", "i\xCC\x87",
      "istanbul", "bc", "ab", "cd", "mixed case.log", "with spaces", "zzz", "e.l",
  };
  viewModel->systemJunkReport.set(report);
  for (const std::string& query : queries) {
    SCOPED_TRACE("'" + query + "'");
    viewModel->junkSearchText.set(query);
    std::vector<std::string> listed;
    for (const SystemJunkItem& listedItem : viewModel->filteredSystemJunkItems()) {
      listed.push_back(listedItem.url);
    }
    std::vector<std::string> expected;
    for (const SystemJunkItem& each : report.items) {
      if (containsLoweredQuery(each.name, query) || containsLoweredQuery(each.detail, query)) {
        expected.push_back(each.url);
      }
    }
    EXPECT_EQ(listed, expected);
  }
  // A few answers spelt out, so that the reference itself is held to them.
  viewModel->junkSearchText.set("kelvin");
  EXPECT_EQ(viewModel->filteredSystemJunkItems().size(), 1u);
  viewModel->junkSearchText.set("bc");
  EXPECT_EQ(viewModel->filteredSystemJunkItems().size(), 0u);
  viewModel->junkSearchText.set("\xC3\xB6nbellek");
  EXPECT_EQ(viewModel->filteredSystemJunkItems().size(), 1u);
}

TEST_F(WorkspaceSystemJunkTest, AnEmptyScanAndAFailedScan) {
  fakes.factory->junk->report = junkReport({});
  viewModel->scanSystemJunk();
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("Found 0 system/AI items (0 B total · 0 B safe)."), false));
  ASSERT_TRUE(viewModel->systemJunkReport.get());

  viewModel->systemJunkReport.set(mixedReport());
  viewModel->selectedJunkIDs.set({"userCaches:/h/.cache/Projects/app"});
  fakes.factory->junk->failure = {{"The cache folder could not be read.", "Önbellek klasörü okunamadı."}};
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->scanSystemJunk();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanningSystemJunk.get());
  EXPECT_EQ(shownToast(), std::pair(std::string("Önbellek klasörü okunamadı."), true));
  EXPECT_EQ(viewModel->systemJunkReport.get()->items.size(), 7u);
  EXPECT_EQ(viewModel->selectedJunkIDs.get().size(), 1u);
}

TEST_F(WorkspaceSystemJunkTest, CloudEviction) {
  viewModel->systemJunkReport.set(mixedReport());
  const SystemJunkItem cloud = viewModel->systemJunkReport.get()->items[5];
  const SystemJunkItem local = viewModel->systemJunkReport.get()->items[1];

  viewModel->evictCloudJunkItem(local);  // not a cloud item: nothing at all
  EXPECT_FALSE(viewModel->isEvictingCloudItem.get());

  fakes.factory->junk->evictFailure = {{"The cloud tool \"brctl\" was not found.", "Bulut aracı bulunamadı."}};
  viewModel->evictCloudJunkItem(cloud);
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("The cloud tool \"brctl\" was not found."), true));
  EXPECT_EQ(viewModel->systemJunkReport.get()->items.size(), 7u);

  fakes.factory->junk->evictFailure.reset();
  viewModel->evictCloudJunkItem(cloud);
  bed.finishWork();
  EXPECT_EQ(fakes.factory->junk->gate.calls(), (std::vector<std::string>{"evict /h/Cloud/doc", "evict /h/Cloud/doc"}));
  EXPECT_FALSE(viewModel->isEvictingCloudItem.get());
  EXPECT_EQ(viewModel->systemJunkReport.get()->items.size(), 6u);
  EXPECT_TRUE(shownToast().first.starts_with("Evicted the local copy of 'name doc'")) << shownToast().first;
}

TEST_F(WorkspaceSystemJunkTest, EmptyTrashOutcomeTable) {
  const std::string entry = "/h/.local/share/Trash/files/old";
  const CleanupOutcome earlierCleanup{{TrashedItemRecord{"/h/a", "/h/.local/share/Trash/files/a", 1}}, 1, {}};
  struct Case {
    const char* name;
    CleanupOutcome outcome;
    std::pair<std::string, bool> toast;
    bool succeeded;
    std::string detail;
    bool historyEntry;
    bool undoKept;
  };
  const std::string size = vorn::VornByteFormatter::format(2500);
  const auto unreadable = [](CleanupOutcome outcome, const std::string& place) {
    outcome.unreadablePlaces.push_back({place, "Permission denied"});
    return outcome;
  };
  const std::vector<Case> cases{
      {"some removed, some failed",
       CleanupOutcome{{TrashedItemRecord{entry, std::nullopt, 2500}},
                      2500,
                      {CleanupFailure{"/h/x", "Permission denied", false}, CleanupFailure{"/h/y", "Busy", false}}},
       {"Emptied Trash (1 item · " + size + " freed). 2 item(s) could not be removed; first reason: Permission denied",
        true},
       false, "Permission denied\nBusy", true, false},
      {"already empty", CleanupOutcome{}, {"Trash is already empty.", false}, true, "", false, true},
      {"every entry failed",
       CleanupOutcome{{}, 0, {CleanupFailure{"/h/x", "Permission denied", false}, CleanupFailure{"/h/y", "Busy", false}}},
       {"Could not empty the Trash: 2 item(s) failed. First reason: Permission denied", true}, false,
       "Permission denied\nBusy", false, true},
      // A Trash that could not be read is no empty one: said, and no success.
      {"the Trash could not be read", unreadable(CleanupOutcome{}, "/h/.local/share/Trash/files"),
       {"Could not empty the Trash: /h/.local/share/Trash/files cannot be read (Permission denied).", true}, false,
       "/h/.local/share/Trash/files: Permission denied", false, true},
      {"removed beside a folder not read",
       unreadable(CleanupOutcome{{TrashedItemRecord{entry, std::nullopt, 2500}}, 2500, {}},
                  "/h/.local/share/Trash/info"),
       {"Emptied Trash (1 item · " + size +
            " freed). Part of the Trash could not be read, and what it holds is still there: "
            "/h/.local/share/Trash/info (Permission denied).",
        true},
       false, "/h/.local/share/Trash/info: Permission denied", true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->systemJunkReport.set(mixedReport());
    viewModel->lastRestorableCleanup.set(earlierCleanup);
    const size_t historyBefore = viewModel->historyStore.load().entries.size();
    fakes.factory->junk->trashOutcome = test.outcome;

    viewModel->requestEmptyTrash();
    EXPECT_TRUE(viewModel->showEmptyTrashConfirmation.get());
    viewModel->confirmEmptyTrashNow();
    EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get());
    EXPECT_TRUE(viewModel->isEmptyingTrash.get());
    viewModel->requestEmptyTrash();  // while emptying: no new confirmation
    EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get());
    bed.finishWork();

    EXPECT_FALSE(viewModel->isEmptyingTrash.get());
    EXPECT_EQ(shownToast(), test.toast);
    const auto& result = *viewModel->maintenanceResults.get().at(MaintenanceTaskKind::emptyUserTrash);
    EXPECT_EQ(result.succeeded, test.succeeded);
    // The toast, its log line and the result say the same.
    EXPECT_EQ(test.toast.second, !test.succeeded);
    EXPECT_EQ(bed.logLines().back().message, test.toast.first);
    EXPECT_EQ(bed.logLines().back().level, test.succeeded ? vorn::VornLogLevel::info : vorn::VornLogLevel::error);
    EXPECT_EQ(result.summary.in(viewModel->language.get()), test.toast.first);
    EXPECT_EQ(result.detailOutput, test.detail);
    const CleanupLifetimeStats stats = viewModel->historyStore.load();
    EXPECT_EQ(stats.entries.size(), historyBefore + (test.historyEntry ? 1 : 0));
    if (test.historyEntry) {
      EXPECT_EQ(stats.entries[0].module, "trash");
      EXPECT_EQ(stats.entries[0].itemCount, 1);
      EXPECT_EQ(viewModel->lifetimeStats.get(), stats);
      // The removed entry left the junk report.
      EXPECT_EQ(viewModel->trashBinBytes(), 0);
    }
    EXPECT_EQ(viewModel->lastRestorableCleanup.get().has_value(), test.undoKept);
  }
}

// Emptying the Trash right after a move to it, while the move's record
// still waits for the history file (a slow disk): the emptying's entry
// still says the moved item was counted when moved, and the totals count
// it once.
TEST_F(WorkspaceSystemJunkTest, EmptyingCountsAMoveWhoseRecordIsStillBeingWritten) {
  const std::string cache =
      bed.folder.writeFile("home/.cache/app/blob.bin", std::string(8192, 'a')).parent_path().native();
  const CleanupLifetimeStats before = viewModel->historyStore.load();
  // The history's writes wait behind this job until it is released.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bed.workQueues->startInOrder([released] { released.wait(); });

  viewModel->selectedTab.set(CleanModuleTab::systemJunk);
  viewModel->requestTrash({cache}, 8192, {8192}, "1 system junk item");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.deliverUntil([&] { return !viewModel->isTrashing.get(); });
  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  const TrashedItemRecord moved = viewModel->lastRestorableCleanup.get()->trashedItems.at(0);
  ASSERT_TRUE(moved.resultingTrashURL);

  fakes.factory->junk->trashOutcome =
      CleanupOutcome{{TrashedItemRecord{*moved.resultingTrashURL, std::nullopt, moved.reclaimedBytes}}, moved.reclaimedBytes, {}};
  viewModel->requestEmptyTrash();
  viewModel->confirmEmptyTrashNow();
  bed.deliverUntil([&] { return !viewModel->isEmptyingTrash.get(); });
  release.set_value();
  bed.finishWork();

  const CleanupLifetimeStats stats = viewModel->historyStore.load();
  ASSERT_EQ(stats.entries.size(), before.entries.size() + 2);
  EXPECT_EQ(stats.entries[0].module, "trash");
  EXPECT_EQ(stats.entries[0].summary, "Empty the Trash (1 item counted when moved there)");
  EXPECT_EQ(stats.entries[0].itemCount, 0);
  EXPECT_EQ(stats.totalItemsCleaned, before.totalItemsCleaned + 1);
  EXPECT_EQ(viewModel->lifetimeStats.get(), stats);
}

// The Trash of another volume is junk of its own: its rows are chosen by
// hand (the safe pre-selection never takes them, the home Trash's rows stay
// with Empty Trash), and cleaning them deletes them for good, as there is
// no Trash for a Trash, together with the chosen items that go to the
// Trash. The history counts both; undo brings back only what was moved.
TEST_F(WorkspaceSystemJunkTest, AVolumesTrashIsChosenByHandAndDeletedForGoodWithTheRest) {
  const std::string cache =
      bed.folder.writeFile("home/.cache/app/blob.bin", std::string(8192, 'a')).parent_path().native();
  // On the disk, as a row asked for must be (the fake junk engine deletes it).
  const std::string onVolume =
      bed.folder.writeFile("media/usb/.Trash-1000/files/big.iso", std::string(9000, 'v')).native();
  const std::string inHomeTrash = (bed.home() / ".local/share/Trash/files/old").native();
  const SystemJunkItem volumeRow = junkItem(Category::trashBins, onVolume, 9000);
  const SystemJunkItem cacheRow = junkItem(Category::userCaches, cache, 8192);
  const SystemJunkItem homeTrashRow = junkItem(Category::trashBins, inHomeTrash, 2500);
  viewModel->systemJunkReport.set(junkReport({volumeRow, cacheRow, homeTrashRow}));
  viewModel->selectSafeSystemJunk();
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{cacheRow.id});
  viewModel->selectedJunkIDs.set({});
  viewModel->toggleVisibleSystemJunkSelection();
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{volumeRow.id, cacheRow.id}));

  fakes.factory->junk->volumeTrashOutcome = CleanupOutcome{{TrashedItemRecord{onVolume, std::nullopt, 9000}}, 9000, {}};
  // What the Trash holds once the cleanup is done, measured again.
  fakes.factory->junk->trashBins = {homeTrashRow};
  viewModel->selectedTab.set(CleanModuleTab::systemJunk);
  viewModel->requestTrash({cache, onVolume}, 17192, {8192, 9000}, "2 system junk item(s)", {onVolume});
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->removedForGood, std::vector<std::string>{onVolume});
  const size_t historyBefore = viewModel->historyStore.load().entries.size();
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();

  EXPECT_EQ(fakes.factory->junk->gate.calls(),
            (std::vector<std::string>{"removeVolumeTrashItems " + onVolume, "scanTrashBins"}));
  EXPECT_FALSE(std::filesystem::exists(cache));
  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  const CleanupOutcome& moved = *viewModel->lastRestorableCleanup.get();
  ASSERT_EQ(moved.trashedItems.size(), 1u);
  EXPECT_EQ(moved.trashedItems[0].originalURL, cache);
  EXPECT_EQ(shownToast(),
            std::pair("Moved 1 item (" + vorn::VornByteFormatter::format(moved.reclaimedBytes) +
                          ") to the Trash. Deleted 1 item of a volume's Trash for good — freed " +
                          vorn::VornByteFormatter::format(9000) + ".",
                      false));
  // The move is counted as every move is (and taken back by an undo); the
  // deletion as emptying a Trash is, once.
  const CleanupLifetimeStats stats = viewModel->historyStore.load();
  ASSERT_EQ(stats.entries.size(), historyBefore + 2);
  EXPECT_EQ(stats.entries[0].module, "systemJunk");
  EXPECT_EQ(stats.entries[0].itemCount, 1);
  EXPECT_EQ(stats.entries[0].reclaimedBytes, 9000);
  EXPECT_EQ(stats.entries[1].module, "systemJunk");
  EXPECT_EQ(stats.entries[1].itemCount, 1);
  EXPECT_EQ(stats.entries[1].reclaimedBytes, moved.reclaimedBytes);
  const std::vector<SystemJunkItem>& left = viewModel->systemJunkReport.get()->items;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].url, inHomeTrash);
}

}  // namespace
}  // namespace sorvik
