// The lists and totals the panels derive, the disk map's drill position and
// the automatic selections: tables over small fixtures.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/SearchText.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

Date day(int n) { return vorn::dateFromTimeInterval(1'700'000'000.0 + 86'400.0 * n); }

// /r { a/ { a/x (file 5) , a/b/ { a/b/y (file 3) } }, z (file 1) }
DiskNode fixtureTree() {
  DiskNode y(std::nullopt, "y", "/r/a/b/y", false, 3, 3, 1);
  DiskNode b(std::nullopt, "b", "/r/a/b", true, 3, 3, 1, {y});
  DiskNode x(std::nullopt, "x", "/r/a/x", false, 5, 5, 1);
  DiskNode a(std::nullopt, "a", "/r/a", true, 8, 8, 2, {x, b});
  DiskNode z(std::nullopt, "z", "/r/z", false, 1, 1, 1);
  return DiskNode(std::nullopt, "r", "/r", true, 9, 9, 3, {a, z});
}

class WorkspaceDerivedTest : public ::testing::Test {
 protected:
  WorkspaceDerivedTest() : viewModel(bed.makeViewModel()) {}

  void setLargeFiles(std::vector<LargeFileItem> files) {
    viewModel->diskScanResult.set(DiskScanResult{fixtureTree(), std::move(files), {}, 0, 0});
  }
  std::vector<std::string> listedNames() const {
    std::vector<std::string> names;
    for (const LargeFileItem& item : viewModel->filteredLargeFiles()) {
      names.push_back(item.name);
    }
    return names;
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceDerivedTest, LargeFilesFollowThresholdEffectiveSizeIgnoreListAndSearch) {
  constexpr int64_t mb = 1'048'576;
  EXPECT_TRUE(viewModel->filteredLargeFiles().empty());  // no scan result
  setLargeFiles({
      LargeFileItem("/r/exact.bin", "exact.bin", 52'428'800, 1, std::nullopt),
      LargeFileItem("/r/under.bin", "under.bin", 52'428'799, 1, std::nullopt),
      LargeFileItem("/r/sparse.bin", "sparse.bin", 40 * mb, 60 * mb, std::nullopt),  // allocated counts
      LargeFileItem("/r/unallocated.bin", "unallocated.bin", 0, 60 * mb, std::nullopt),  // frees nothing
      LargeFileItem("/r/Movies/report.mov", "report.mov", 70 * mb, 0, std::nullopt),
      LargeFileItem("/r/REPORTS/a.iso", "a.iso", 80 * mb, 0, std::nullopt),
      LargeFileItem("/r/kept/ignored.bin", "ignored.bin", 90 * mb, 0, std::nullopt),
  });
  viewModel->ignoredPaths.set({"/r/kept"});
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.iso", "report.mov", "exact.bin"}));

  viewModel->largeFileSearchText.set("  Report\n");
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.iso", "report.mov"}));
  viewModel->largeFileSearchText.set("ignored");
  EXPECT_TRUE(listedNames().empty());
  viewModel->largeFileSearchText.set("   ");
  EXPECT_EQ(listedNames().size(), 3u);
}

// The search fields' match: the ASCII fold without a copy must agree with
// the full lower-casing wherever both could apply.
TEST(SearchTextTest, TheQueryMatchesTheLowerCasedText) {
  struct Case {
    const char* text;
    const char* loweredQuery;
    bool matches;
  };
  for (const Case& test : std::vector<Case>{
           {"Report.MOV", "report", true},
           {"/r/REPORTS/a.iso", "reports/a", true},
           {"REPORT", "reports", false},       // the query is longer than the text
           {"abc", "", true},                  // no query lists everything
           {"", "a", false},
           {"[Z]", "[z]", true},               // only A-Z fold
           {"@", "`", false},                  // '@' + 32 is '`': no fold outside A-Z
           {"ÇALIŞMA Notes", "çalişma", true},  // not ASCII: lower-cased in full, I to i
           {"Über", "über", true},
           {"Uber", "über", false},           // an ASCII text never holds a non-ASCII query
           {"Straße", "STRASSE", false},      // the query is taken as lowered already
           {"Ünïcode REPORT", "report", true},  // an ASCII run matches beside other characters
           {"caf\u00e9", "cafe", false},        // a character outside ASCII is no letter of an ASCII query
           {"\u212Aelvin", "kelvin", true},     // the Kelvin sign lowers to "k": lower-cased in full
       }) {
    EXPECT_EQ(containsLoweredQuery(test.text, test.loweredQuery), test.matches)
        << test.text << " / " << test.loweredQuery;
  }
}

TEST_F(WorkspaceDerivedTest, LargeFileOrdersAreStableAndUndatedFilesComeLast) {
  constexpr int64_t size = 60 * 1'048'576;
  setLargeFiles({
      LargeFileItem("/r/undated1", "undated1", size, 0, std::nullopt),
      LargeFileItem("/r/new", "new", size, 0, day(9)),
      LargeFileItem("/r/undated2", "undated2", size, 0, std::nullopt),
      LargeFileItem("/r/old", "old", size + 1, 0, day(1)),
  });
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"old", "undated1", "new", "undated2"}));
  viewModel->largeFileSortOrder.set(LargeFileSortOrder::oldest);
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"old", "new", "undated1", "undated2"}));
}

TEST_F(WorkspaceDerivedTest, SelectedAndReclaimableTotals) {
  viewModel->devArtifacts.set({
      DevArtifactItem(DevArtifactKind::nodeModules, "/p/a/node_modules", "a", 100, 1, std::nullopt, 40),
      DevArtifactItem(DevArtifactKind::rustTarget, "/p/b/target", "b", 30, 1, std::nullopt, 10),
      DevArtifactItem(DevArtifactKind::nodeModules, "/p/skip/node_modules", "skip", 7, 1, std::nullopt, 40),
  });
  viewModel->ignoredPaths.set({"/p/skip"});
  viewModel->selectedDevArtifactIDs.set({"/p/a/node_modules", "/p/b/target", "/p/skip/node_modules", "/nowhere"});
  EXPECT_EQ(viewModel->selectedDevReclaimableBytes(), 130);
  // A selection the filter hides is neither counted nor taken.
  viewModel->devKindFilter.set(DevArtifactKind::rustTarget);
  EXPECT_EQ(viewModel->selectedDevReclaimableBytes(), 30);
  EXPECT_EQ(viewModel->shownSelectedDevArtifactCount(), 1);
  viewModel->devKindFilter.set(std::nullopt);

  viewModel->duplicateGroups.set({DuplicateGroup("h1", 10, {"/d/1", "/d/2", "/d/3"}), DuplicateGroup("h2", 4, {"/d/4"})});
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), 20);
  viewModel->selectedDuplicateURLs.set({"/d/1", "/d/2", "/elsewhere"});
  EXPECT_EQ(viewModel->selectedDuplicateBytes(), 20);
  viewModel->selectedDuplicateURLs.set({"/d/1", "/d/2", "/d/3"});
  EXPECT_EQ(viewModel->selectedDuplicateBytes(), 30);

  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {"/s/1", "/s/2"}, {{"/s/1", 8}}, 0.1f)});
  viewModel->selectedSimilarPhotoURLs.set({"/s/1", "/s/2"});
  EXPECT_EQ(viewModel->selectedSimilarPhotoBytes(), 8);
}

TEST_F(WorkspaceDerivedTest, DeveloperSectionsOfEqualTotalsFollowTheKindOrder) {
  viewModel->devArtifacts.set({
      DevArtifactItem(DevArtifactKind::rustTarget, "/p/b/target", "b", 50, 1, std::nullopt, 0),
      DevArtifactItem(DevArtifactKind::nodeModules, "/p/a/node_modules", "a", 50, 1, std::nullopt, 0),
  });
  const auto& sections = viewModel->cachedDevSections.get();
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_LT(sections[0].kind, sections[1].kind);
}

// ---- Navigation ----

TEST_F(WorkspaceDerivedTest, WithoutAResultNavigationHasNothingToShowButStillStoresMoves) {
  viewModel->hoverMonitor.setHovered("/r/a");
  viewModel->selectedDiskNodeID.set("/r/z");
  EXPECT_EQ(viewModel->activeDiskNode(), std::nullopt);
  EXPECT_TRUE(viewModel->diskBreadcrumbs().empty());
  testing::ChangeCounter changes(*viewModel);
  viewModel->drillUp();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), "/r/a");

  const DiskNode tree = fixtureTree();
  viewModel->drillInto(*tree.node("/r/z"));
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/z");
  viewModel->drillInto(*tree.node("/r/a"));
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r/a");
}

TEST_F(WorkspaceDerivedTest, DrillingIntoUpAndAlongTheBreadcrumbs) {
  setLargeFiles({});
  const DiskNode tree = fixtureTree();
  const auto paths = [&] {
    std::vector<std::string> chain;
    for (const DiskNode& node : viewModel->diskBreadcrumbs()) {
      chain.push_back(node.path());
    }
    return chain;
  };
  EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r");
  EXPECT_EQ(paths(), (std::vector<std::string>{"/r"}));

  // A file is selected; the level and the hover stay.
  viewModel->hoverMonitor.setHovered("/r/a");
  viewModel->drillInto(*tree.node("/r/z"));
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/z");
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), "/r/a");

  // At the root, up changes nothing.
  viewModel->drillUp();
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/z");
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), "/r/a");

  viewModel->drillInto(*tree.node("/r/a"));
  viewModel->drillInto(*tree.node("/r/a/b"));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/r", "/r/a", "/r/a/b"}));
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), std::nullopt);
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), std::nullopt);

  viewModel->selectedDiskNodeID.set("/r/a/b/y");
  viewModel->hoverMonitor.setHovered("/r/a/b/y");
  viewModel->jumpToBreadcrumb(tree);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r");
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), std::nullopt);
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/a/b/y");

  viewModel->drillInto(*tree.node("/r/a"));
  viewModel->drillUp();
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r");  // the root's path, not none
  EXPECT_EQ(paths(), (std::vector<std::string>{"/r"}));

  // A drill path that left the tree: the root is shown, the chain ends at the
  // deepest surviving folder.
  viewModel->activeDrillNodePath.set("/r/a/gone/deeper");
  EXPECT_EQ(viewModel->activeDiskNode()->path(), "/r");
  EXPECT_EQ(paths(), (std::vector<std::string>{"/r", "/r/a"}));
}

TEST_F(WorkspaceDerivedTest, AnEmptyHoverIsNotWritten) {
  setLargeFiles({});
  int hoverChanges = 0;
  QObject::connect(&viewModel->hoverMonitor, &ObservableObject::objectWillChange, [&] { ++hoverChanges; });
  viewModel->drillInto(*fixtureTree().node("/r/a"));
  viewModel->drillUp();
  viewModel->jumpToBreadcrumb(fixtureTree());
  EXPECT_EQ(hoverChanges, 0);
}

// Showing an item in the file manager says so when nothing could: no file
// manager took it and no program to open its folder was found.
TEST_F(WorkspaceDerivedTest, ShowingAnItemSaysWhenNoFileManagerCouldShowIt) {
  struct Case {
    const char* name;
    bool shows;
    vorn::VornLanguage language;
    std::optional<testing::ShownToast> toast;
  };
  const std::vector<Case> cases{
      {"shown", true, vorn::VornLanguage::en, std::nullopt},
      {"nothing showed it", false, vorn::VornLanguage::en,
       testing::ShownToast("No file manager was found to show '/r/a/x'. Install a file manager, or xdg-open "
                           "(package xdg-utils).",
                           true)},
      {"nothing showed it, in Turkish", false, vorn::VornLanguage::tr,
       testing::ShownToast("'/r/a/x' gösterilemedi: dosya yöneticisi bulunamadı. Bir dosya yöneticisi ya da "
                           "xdg-open (xdg-utils paketi) kurun.",
                           true)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->toast.set(std::nullopt);
    viewModel->language.set(test.language);
    bed.fileManager->shows = test.shows;
    viewModel->revealInFinder("/r/a/x");
    bed.finishWork();
    EXPECT_EQ(bed.fileManager->shownItems.back(), "/r/a/x");
    EXPECT_EQ(testing::toastShown(*viewModel), test.toast);
  }
}

// ---- Automatic selection ----

TEST_F(WorkspaceDerivedTest, DuplicateAutoSelectionTable) {
  struct Case {
    const char* name;
    std::map<std::string, Date> dates;
    bool keepOldest;
    std::set<std::string> selected;
  };
  const std::vector<std::string> files{"/d/c", "/d/a", "/d/b"};
  const std::vector<Case> cases{
      {"oldest of three", {{"/d/c", day(1)}, {"/d/a", day(60)}, {"/d/b", day(150)}}, true, {"/d/a", "/d/b"}},
      {"newest of three", {{"/d/c", day(1)}, {"/d/a", day(60)}, {"/d/b", day(150)}}, false, {"/d/c", "/d/a"}},
      {"undated never kept as oldest", {{"/d/c", day(5)}, {"/d/a", day(9)}}, true, {"/d/a", "/d/b"}},
      {"undated kept as newest", {{"/d/c", day(5)}, {"/d/a", day(9)}}, false, {"/d/c", "/d/a"}},
      {"all undated: smallest path kept", {}, true, {"/d/b", "/d/c"}},
      {"all same date, newest: smallest path", {{"/d/c", day(3)}, {"/d/a", day(3)}, {"/d/b", day(3)}}, false,
       {"/d/b", "/d/c"}},
      {"two newest tie: smaller path kept", {{"/d/c", day(9)}, {"/d/a", day(1)}, {"/d/b", day(9)}}, false,
       {"/d/a", "/d/c"}},
  };
  for (const Case& test : cases) {
    viewModel->duplicateGroups.set({DuplicateGroup("h", 10, files, test.dates), DuplicateGroup("single", 5, {"/d/one"})});
    viewModel->selectedDuplicateURLs.set({"/d/one"});  // a hand-picked single copy does not survive
    viewModel->autoSelectDuplicates(test.keepOldest);
    bed.finishWork();
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), test.selected) << test.name;
    viewModel->autoSelectDuplicates(test.keepOldest);
    bed.finishWork();
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), test.selected) << test.name << " (again)";
  }
}

// Keep Oldest and Keep Newest against the plain definition (each group's
// files sorted by date, undated as the latest, ties by path; every file but
// the first chosen), for a table of groups that includes a path listed twice
// in a group, a path in two groups and groups of one file or none.
TEST_F(WorkspaceDerivedTest, DuplicateAutoSelectionEqualsThePlainSortForATableOfGroups) {
  const auto plain = [](const std::vector<DuplicateGroup>& groups, bool keepOldest) {
    std::set<std::string> chosen;
    for (const DuplicateGroup& group : groups) {
      if (group.files.size() < 2) {
        continue;
      }
      std::vector<std::string> files = group.files.toVector();
      std::stable_sort(files.begin(), files.end(), [&](const std::string& left, const std::string& right) {
        const Date leftDate = group.modificationDate(left).value_or(Date::max());
        const Date rightDate = group.modificationDate(right).value_or(Date::max());
        if (leftDate == rightDate) {
          return left < right;
        }
        return keepOldest ? leftDate < rightDate : leftDate > rightDate;
      });
      chosen.insert(std::next(files.begin()), files.end());
    }
    return chosen;
  };
  struct Case {
    const char* name;
    std::vector<DuplicateGroup> groups;
  };
  const std::vector<Case> cases{
      {"dated, undated and tied",
       {DuplicateGroup("a", 10, {"/d/c", "/d/a", "/d/b", "/d/e"},
                       {{"/d/c", day(9)}, {"/d/a", day(9)}, {"/d/e", day(2)}}),
        DuplicateGroup("b", 10, {"/e/z", "/e/y"})}},
      {"one path listed twice",
       {DuplicateGroup("a", 10, {"/d/a", "/d/b", "/d/a"}, {{"/d/a", day(1)}, {"/d/b", day(5)}}),
        DuplicateGroup("b", 10, {"/d/x", "/d/x"})}},
      {"a path in two groups, kept in one",
       {DuplicateGroup("a", 10, {"/d/shared", "/d/late"}, {{"/d/shared", day(1)}, {"/d/late", day(4)}}),
        DuplicateGroup("b", 10, {"/d/early", "/d/shared"}, {{"/d/early", day(1)}, {"/d/shared", day(4)}})}},
      {"groups of one file and none",
       {DuplicateGroup("a", 10, {"/d/one"}), DuplicateGroup("b", 10, {}), DuplicateGroup("c", 10, {"/d/p", "/d/q"})}},
      {"every date the same",
       {DuplicateGroup("a", 10, {"/d/3", "/d/1", "/d/2"}, {{"/d/3", day(7)}, {"/d/1", day(7)}, {"/d/2", day(7)}})}},
      {"no groups", {}},
  };
  for (const Case& test : cases) {
    for (const bool keepOldest : {true, false}) {
      viewModel->duplicateGroups.set(test.groups);
      viewModel->selectedDuplicateURLs.set({"/d/hand-picked"});
      viewModel->autoSelectDuplicates(keepOldest);
      bed.finishWork();
      EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), plain(test.groups, keepOldest))
          << test.name << (keepOldest ? " (oldest)" : " (newest)");
    }
  }
}

// Keep Oldest is worked out on a worker: what changes the groups or the
// selection before it comes back (or a newer Keep Oldest or Newest) leaves
// nothing of it. The selection it publishes comes with its weight, the one
// the view model would work out for it.
TEST_F(WorkspaceDerivedTest, AnOvertakenDuplicateAutoSelectionLeavesNothing) {
  const std::vector<DuplicateGroup> groups{
      DuplicateGroup("h", 10, {"/d/a", "/d/b", "/d/c"}, {{"/d/a", day(1)}, {"/d/b", day(2)}, {"/d/c", day(3)}}),
      DuplicateGroup("k", 7, {"/e/a", "/e/b"}, {{"/e/a", day(5)}, {"/e/b", day(4)}})};
  struct Case {
    const char* name;
    std::function<void()> overtake;
    std::set<std::string> selected;
  };
  const std::vector<Case> cases{
      {"a newer Keep Newest", [&] { viewModel->autoSelectDuplicates(false); }, {"/d/a", "/d/b", "/e/b"}},
      {"new groups", [&] { viewModel->duplicateGroups.set({groups[1]}); }, {"/d/hand-picked"}},
      {"a copy picked by hand",
       [&] { viewModel->selectedDuplicateURLs.mutate([](std::set<std::string>& chosen) { chosen.insert("/e/a"); }); },
       {"/d/hand-picked", "/e/a"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->duplicateGroups.set(groups);
    viewModel->selectedDuplicateURLs.set({"/d/hand-picked"});
    // The way back is delivered only by finishWork: the worker's choice
    // comes back after what overtakes it.
    viewModel->autoSelectDuplicates(true);
    test.overtake();
    bed.finishWork();
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), test.selected);
  }

  viewModel->duplicateGroups.set(groups);
  viewModel->autoSelectDuplicates(true);
  bed.finishWork();
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), (std::set<std::string>{"/d/b", "/d/c", "/e/a"}));
  EXPECT_EQ(viewModel->selectedDuplicateBytes(), 27);
  EXPECT_EQ(viewModel->fullySelectedDuplicateHashes(), std::unordered_set<std::string>{});
}

TEST_F(WorkspaceDerivedTest, SimilarPhotoAutoSelectionKeepsTheFirstLargest) {
  constexpr int64_t mb = 1'000'000;
  viewModel->selectedDuplicateURLs.set({"/other"});
  viewModel->similarPhotoGroups.set({
      SimilarPhotoGroup("g1", {"/p/3", "/p/5a", "/p/5b"}, {{"/p/3", 3 * mb}, {"/p/5a", 5 * mb}, {"/p/5b", 5 * mb}}, 0),
      SimilarPhotoGroup("g2", {"/q/unsized", "/q/zero"}, {{"/q/zero", 0}}, 0),
      SimilarPhotoGroup("g3", {"/q/none", "/q/sized"}, {{"/q/sized", 1}}, 0),
  });
  viewModel->autoSelectSimilarPhotosKeepLargest();
  EXPECT_EQ(viewModel->selectedSimilarPhotoURLs.get(),
            (std::set<std::string>{"/p/3", "/p/5b", "/q/zero", "/q/none"}));
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), std::set<std::string>{"/other"});
}

}  // namespace
}  // namespace sorvik
