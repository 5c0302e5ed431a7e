// Reconciliation after removal on a small fixture: what leaves, what stays,
// and what is computed again, without any access to the disk.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

// Checks prefix matching as a table of paths against one removed set. A path counts as removed
// when it equals a removed path, or when a removed path is a prefix of it that ends right before a
// slash.
TEST(RemovedPathSetTest, APathGoesWithEverythingBelowItAndNothingBeside) {
  // Removed paths of several lengths: a prefix is probed only at a length
  // some removed path has.
  const RemovedPathSet removed({"/a/b", "/x", "/deep/er/folder", "/", "/a/b/c/d/e/f"});
  struct Case {
    const char* path;
    bool removed;
  };
  // The false rows each guard a boundary. "/a/bc" begins with "/a/b", but its next character is
  // not a slash. "/q/b/c/d/e/f" has the length of the removed "/a/b/c/d/e/f", so equal length
  // alone must not match. "/" sits in the set yet does not take "/a": the character after that
  // prefix is "a". "//y" does go, as a slash follows the prefix "/".
  for (const Case& test : std::vector<Case>{{"/a/b", true},
                                            {"/a/b/c", true},
                                            {"/a/b/c/d.txt", true},
                                            {"/a/bc", false},
                                            {"/a", false},
                                            {"/a/", false},
                                            {"/x/y", true},
                                            {"/xy", false},
                                            {"/deep/er/folder/f", true},
                                            {"/deep/er/folderf", false},
                                            {"/deep/er", false},
                                            {"/", true},
                                            {"//y", true},
                                            {"/q/b/c/d/e/f", false},
                                            {"", false}}) {
    EXPECT_EQ(removed.removes(test.path), test.removed) << test.path;
  }
  // With an empty set there is no length to probe, and nothing may match.
  EXPECT_FALSE(RemovedPathSet({}).removes("/a"));

  // A path tested once standardised: the shortcut for a path that is
  // already standard agrees with the standardised copy.
  for (const char* path : {"/a/b/c", "/a/b/", "/a//b/c", "/a/./b", "/a/c/../b/c", "/a/bc", "/", "//", "a/b", "/x/.",
                           "/x/..", "/a/b/..", "/a/b/...", "/.x/y", ""}) {
    // The left side takes the raw path, the right side a path already standardised. The list mixes
    // spellings such as "/a//b/c" and "/a/./b" with ones that need no change, so both the shortcut
    // and the slower way are compared.
    EXPECT_EQ(removed.removesStandardized(path), removed.removes(vorn::standardizedPath(path))) << path;
    // The check runs one way. A true answer lets the caller skip the standardised copy, so it must
    // mean that standardising changes nothing; a false answer for a path that is standard would
    // cost just a copy.
    if (RemovedPathSet::isStandardized(path)) {
      EXPECT_EQ(vorn::standardizedPath(path), path);
    }
  }
  // Three dots are an ordinary file name, unlike "." and "..", so the shortcut has to accept them.
  EXPECT_TRUE(RemovedPathSet::isStandardized("/a/b/..."));
  // A trailing slash makes the path non-standard, even though it names the same folder.
  EXPECT_FALSE(RemovedPathSet::isStandardized("/a/b/"));
}

// /r { a/ { a/x 5, a/b/ { a/b/y 3 } }, z 1 }
DiskNode fixtureTree() {
  // The nodes are built leaves first, because a folder takes its children when it is constructed.
  // The totals are written by hand and must add up: b is 3, a is 5 + 3 = 8 with 2 files, r is 8 +
  // 1 = 9 with 3 files. The pruning test relies on these sums.
  DiskNode y(std::nullopt, "y", "/r/a/b/y", false, 3, 3, 1);
  DiskNode b(std::nullopt, "b", "/r/a/b", true, 3, 3, 1, {y});
  DiskNode x(std::nullopt, "x", "/r/a/x", false, 5, 5, 1);
  DiskNode a(std::nullopt, "a", "/r/a", true, 8, 8, 2, {x, b});
  DiskNode z(std::nullopt, "z", "/r/z", false, 1, 1, 1);
  return DiskNode(std::nullopt, "r", "/r", true, 9, 9, 3, {a, z});
}

// Fills a view model with results and selections under the made-up root /r. Most results have one
// part below /r/a and another beside it, so that removing /r/a shows both what goes and what
// stays. Tests that need other data replace single results before they reconcile.
class WorkspaceReconciliationTest : public ::testing::Test {
 protected:
  WorkspaceReconciliationTest() : viewModel(bed.makeViewModel()) {
    viewModel->diskScanResult.set(DiskScanResult{
        fixtureTree(),
        {LargeFileItem("/r/a/x", "x", 5, 5, std::nullopt), LargeFileItem("/r/z", "z", 1, 1, std::nullopt)},
        {{"/r/a/b/y", 3, std::nullopt}, {"/r/z", 1, std::nullopt}},
        4,
        2.5});
    // The open folder and the selected node both lie inside /r/a, so removing /r/a takes away what
    // they point to.
    viewModel->activeDrillNodePath.set("/r/a/b");
    viewModel->selectedDiskNodeID.set("/r/a/b/y");
    viewModel->selectedLargeFileIDs.set({"/r/a/x", "/r/z"});
    // "/r/abc/target" shares the characters "/r/a" without lying below that folder, so a plain
    // text prefix test would wrongly remove it.
    viewModel->devArtifacts.set({
        DevArtifactItem(DevArtifactKind::nodeModules, "/r/a/b/node_modules", "b", 10, 1, std::nullopt, 0),
        DevArtifactItem(DevArtifactKind::rustTarget, "/r/abc/target", "abc", 20, 1, std::nullopt, 0),
    });
    viewModel->selectedDevArtifactIDs.set({"/r/a/b/node_modules", "/r/abc/target"});
    // Removing /r/a takes one copy from each group: "three" keeps two copies and stays a group,
    // "two" keeps a single file and does not.
    viewModel->duplicateGroups.set({
        DuplicateGroup("three", 10, {"/r/a/d1", "/r/z/d2", "/r/q/d3"}),
        DuplicateGroup("two", 7, {"/r/a/e1", "/r/q/e2"}),
    });
    viewModel->selectedDuplicateURLs.set({"/r/a/d1", "/r/q/d3"});
    viewModel->duplicateUnreadablePlaces.set({{"/r/a/locked", "Permission denied"}, {"/r/q/locked", "Permission denied"}});
    viewModel->similarPhotoGroups.set({SimilarPhotoGroup("p", {"/r/a/p1", "/r/q/p2"}, {}, 0.2f)});
    viewModel->selectedSimilarPhotoURLs.set({"/r/q/p2"});
    viewModel->systemJunkReport.set(SystemJunkScanReport(
        {SystemJunkItem(SystemJunkCategory::userCaches, "gone", "", "/r/a/cache", 4, 1, std::nullopt,
                        JunkSafetyLevel::safe),
         SystemJunkItem(SystemJunkCategory::userCaches, "kept", "", "/r/q/cache", 6, 1, std::nullopt,
                        JunkSafetyLevel::safe)},
        0, vorn::dateFromTimeInterval(0), 1,
        {{"/r/a/locked", "Permission denied"}, {"/r/q/locked", "Permission denied"}}));
    // The IDs are read from the published items instead of being spelt out, so the selection
    // matches whatever ID the item builds for itself.
    const auto& items = viewModel->systemJunkReport.get()->items;
    viewModel->selectedJunkIDs.set({items[0].id, items[1].id});
  }

  // The bed is declared before the view model because members are constructed in this order and
  // destroyed in reverse: the constructor makes the view model from the bed, and the bed must
  // outlive it.
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// A photo removed by hand leaves its similar-photo group, whose match figure
// then speaks for the photos left; the photo the group was formed around
// takes the group with it, however many photos remain (each was near that
// one, not necessarily near the others).
TEST_F(WorkspaceReconciliationTest, ASimilarPhotoGroupGoesWithThePhotoItKeeps) {
  // The last list has a figure for a, b and c but none for k, the photo they are compared with.
  // Taking b away removes the largest of them, 0.48, so the match figure has to be worked out
  // again from 0.1 and 0.3.
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup(
      "g", {"/photos/k", "/photos/a", "/photos/b", "/photos/c"},
      {{"/photos/k", 9}, {"/photos/a", 5}, {"/photos/b", 4}, {"/photos/c", 3}}, 0.29f,
      {{"/photos/a", 0.1f}, {"/photos/b", 0.48f}, {"/photos/c", 0.3f}})});
  viewModel->reconcileRemovedPaths({"/photos/b"});
  ASSERT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);
  EXPECT_EQ(viewModel->similarPhotoGroups.get()[0].files,
            (std::vector<std::string>{"/photos/k", "/photos/a", "/photos/c"}));
  EXPECT_EQ(viewModel->similarPhotoGroups.get()[0].matchPercent(), 85);
  // Two photos, a and c, would still be left here. The group goes because of which photo was
  // removed, not because too few remain.
  viewModel->reconcileRemovedPaths({"/photos/k"});
  EXPECT_TRUE(viewModel->similarPhotoGroups.get().empty());
}

TEST_F(WorkspaceReconciliationTest, AnEmptySetPublishesNothing) {
  // The counter is attached after the fixture has published its data, so it counts just what the
  // reconciliation publishes.
  testing::ChangeCounter changes(*viewModel);
  viewModel->reconcileRemovedPaths({});
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(WorkspaceReconciliationTest, RemovedPathsLeaveEveryResultAndSelection) {
  viewModel->reconcileRemovedPaths({"/r/a"});

  const DiskScanResult& result = *viewModel->diskScanResult.get();
  EXPECT_EQ(result.root.path(), "/r");
  ASSERT_EQ(result.root.childCount(), 1u);
  EXPECT_EQ(result.root.children()[0].path(), "/r/z");
  // The root's size follows its children: 9 less the 8 of the removed folder leaves the 1 of z.
  EXPECT_EQ(result.root.allocatedSize(), 1);
  ASSERT_EQ(result.largeFiles.size(), 1u);
  EXPECT_EQ(result.largeFiles[0].id, "/r/z");
  ASSERT_EQ(result.duplicateCandidates.size(), 1u);
  EXPECT_EQ(result.duplicateCandidates[0].path, "/r/z");
  // The number of skipped entries is a tally of the scan with no paths behind it, so pruning
  // carries it over unchanged.
  EXPECT_EQ(result.skippedEntries, 4);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/r");  // the pruned root, not none
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), "/r/a/b/y");  // left alone
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get(), std::set<std::string>{"/r/z"});

  // /r/abc is beside /r/a, not under it.
  ASSERT_EQ(viewModel->devArtifacts.get().size(), 1u);
  EXPECT_EQ(viewModel->devArtifacts.get()[0].id, "/r/abc/target");
  // The cached total is worked out again from the artifacts left: 10 + 20 before, 20 now.
  EXPECT_EQ(viewModel->cachedTotalDevReclaimableBytes.get(), 20);
  EXPECT_EQ(viewModel->selectedDevArtifactIDs.get(), std::set<std::string>{"/r/abc/target"});

  // Three copies less one stay a group with their hash; two less one do not.
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  const DuplicateGroup& group = viewModel->duplicateGroups.get()[0];
  EXPECT_EQ(group.id(), "three");
  EXPECT_EQ(group.files, (std::vector<std::string>{"/r/z/d2", "/r/q/d3"}));
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), std::set<std::string>{"/r/q/d3"});
  // The fixture publishes groups but sets no tree, so this also covers a reconciliation that
  // starts without one of its own.
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->duplicateFileCount(), 2);
  EXPECT_EQ(viewModel->duplicateUnreadablePlaces.get(),
            (std::vector<UnreadablePlace>{{"/r/q/locked", "Permission denied"}}));

  // One photo of the pair is gone, and a single photo is no group.
  EXPECT_TRUE(viewModel->similarPhotoGroups.get().empty());
  // A selection loses the paths that were removed, not those whose group broke up, so p2 stays
  // selected although no group lists it now.
  EXPECT_EQ(viewModel->selectedSimilarPhotoURLs.get(), std::set<std::string>{"/r/q/p2"});

  ASSERT_EQ(viewModel->systemJunkReport.get()->items.size(), 1u);
  EXPECT_EQ(viewModel->selectedJunkIDs.get(),
            std::set<std::string>{viewModel->systemJunkReport.get()->items[0].id});
  // What the scan could not read stays known, but for what was removed.
  EXPECT_EQ(viewModel->systemJunkReport.get()->unreadablePlaces,
            (std::vector<UnreadablePlace>{{"/r/q/locked", "Permission denied"}}));
}

TEST_F(WorkspaceReconciliationTest, ThePublishedDuplicateTreeIsPrunedToWhatABuildWouldGive) {
  // Builds the expected tree from the groups as they are at the moment of the call. It is used
  // before the removal to publish a matching tree, and after it to say what the pruned tree must
  // equal. A null tree becomes an empty optional, the form in which the view model publishes it.
  const auto treeOfGroups = [this] {
    const DuplicateTreeNodeRef tree =
        DuplicateTreeBuilder::build(viewModel->duplicateGroups.get(), viewModel->diskScanResult.get()->root.path());
    return tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt;
  };
  struct Case {
    const char* name;
    std::unordered_set<std::string> removed;
    bool staleTree;  // the published tree is not the groups' own
  };
  // The cases differ in what they do to the groups. "/r/z/d2" leaves "three" with two copies;
  // "/r/q/e2" ends "two"; "/r/q" takes a copy from each, so "three" keeps d1 and d2 while "two"
  // goes; "/r/a/x" is in neither group.
  for (const Case& test : std::vector<Case>{{"a copy of the group of three", {"/r/z/d2"}, false},
                                            {"a group broken up", {"/r/q/e2"}, false},
                                            {"every group broken up", {"/r/q"}, false},
                                            {"no copy among the paths", {"/r/a/x"}, false},
                                            {"a tree that is not the groups' own", {"/r/z/d2"}, true}}) {
    SCOPED_TRACE(test.name);
    // The groups and their tree are set again for each case because the previous removal changed
    // them. The disk result is not reset: the expected tree needs nothing from it but its root
    // path, and no case removes /r.
    viewModel->duplicateGroups.set({
        DuplicateGroup("three", 10, {"/r/a/d1", "/r/z/d2", "/r/q/d3"}),
        DuplicateGroup("two", 7, {"/r/a/e1", "/r/q/e2"}),
    });
    viewModel->duplicateTreeRoot.set(treeOfGroups());
    if (test.staleTree) {
      // This tree holds files that are in neither group, so pruning it could not give the right
      // answer. The result must come from the groups themselves.
      viewModel->duplicateTreeRoot.set(*DuplicateTreeBuilder::build({DuplicateGroup("x", 1, {"/r/1", "/r/2"})}, "/r"));
    }
    viewModel->reconcileRemovedPaths(test.removed);
    EXPECT_EQ(viewModel->duplicateTreeRoot.get(), treeOfGroups());
  }
}

// A group's dates stay beside their copies when copies before them go:
// Keep Oldest and the tree's rows read them by position.
TEST_F(WorkspaceReconciliationTest, TheCopiesLeftKeepTheirOwnDates) {
  const Date first = vorn::dateFromTimeInterval(1'000);
  const Date second = vorn::dateFromTimeInterval(2'000);
  const Date third = vorn::dateFromTimeInterval(3'000);
  // The dates are given by path but kept in the order of the files. Removing the first copy moves
  // the others up one place; if the dates did not move with them, f2 would show 1,000 instead of
  // 2,000.
  viewModel->duplicateGroups.set({DuplicateGroup("dated", 10, {"/r/a/f1", "/r/z/f2", "/r/q/f3"},
                                                 {{"/r/a/f1", first}, {"/r/z/f2", second}, {"/r/q/f3", third}})});
  viewModel->reconcileRemovedPaths({"/r/a"});

  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  const DuplicateGroup& group = viewModel->duplicateGroups.get()[0];
  EXPECT_EQ(group.files, (std::vector<std::string>{"/r/z/f2", "/r/q/f3"}));
  EXPECT_EQ(group.fileDates, (std::vector<std::optional<Date>>{second, third}));
  EXPECT_EQ(group.modificationDate("/r/z/f2"), second);
  EXPECT_EQ(group.modificationDate("/r/q/f3"), third);
}

// Long enough to be tested on several threads. A few going leaves the lists
// and selections closed in place; most going moves the survivors into new
// ones and hands the old to a worker: either way the same survivors in
// their order, and the junk panel's list names the report as it is now.
TEST_F(WorkspaceReconciliationTest, LongListsAndSelectionsKeepTheirOrderWhetherAFewOrMostGo) {
  struct Case {
    const char* name;
    bool (*goes)(int);
  };
  // Of the 20,000 indexes, 2,858 are multiples of seven, counting 0 and 19,999. The first case
  // therefore removes 2,858 items, both ends of the list among them, and the second removes the
  // other 17,142 and keeps both ends.
  for (const Case& test : {Case{"every seventh goes", [](int index) { return index % 7 == 0; }},
                           Case{"all but every seventh go", [](int index) { return index % 7 != 0; }}}) {
    SCOPED_TRACE(test.name);
    std::vector<LargeFileItem> large;
    std::vector<SystemJunkItem> junk;
    std::set<std::string> largeIDs;
    std::set<std::string> junkIDs;
    std::unordered_set<std::string> removed;
    for (int index = 0; index < 20'000; ++index) {
      const std::string path = "/r/z/f" + std::to_string(index);
      // The sizes fall from 20,000 to 1 without a tie, so both lists start in order of size and
      // there is one correct order for the survivors.
      large.emplace_back(path, "f", 20'000 - index, 20'000 - index, std::nullopt);
      junk.emplace_back(SystemJunkCategory::userCaches, "j", "", "/r/j/" + std::to_string(index), 20'000 - index, 1,
                        std::nullopt, JunkSafetyLevel::safe);
      largeIDs.insert(path);
      junkIDs.insert(junk.back().id);
      if (test.goes(index)) {
        removed.insert(path);
        // Removal works on paths, so the junk item's url goes into the set, not its ID.
        removed.insert(junk.back().url);
      }
    }
    // Replaces the large files inside the existing scan result and keeps its tree. This needs a
    // result to be present, which holds in both passes because neither removes /r.
    viewModel->diskScanResult.mutate([&](std::optional<DiskScanResult>& result) { result->largeFiles = large; });
    viewModel->selectedLargeFileIDs.set(largeIDs);
    viewModel->systemJunkReport.set(SystemJunkScanReport(junk, 0, vorn::dateFromTimeInterval(0), 1));
    viewModel->selectedJunkIDs.set(junkIDs);

    viewModel->reconcileRemovedPaths(removed);
    bed.finishWork();  // what left is freed meanwhile

    // The expected lists come from a plain lookup of each path. That is enough here because each
    // removed path names an item itself, never a folder above one.
    std::erase_if(large, [&](const LargeFileItem& item) { return removed.contains(item.id); });
    std::erase_if(largeIDs, [&](const std::string& id) { return removed.contains(id); });
    std::erase_if(junk, [&](const SystemJunkItem& item) { return removed.contains(item.url); });
    // A junk ID carries the item's path after its first colon, so the part behind the colon is
    // what gets looked up among the removed paths.
    std::erase_if(junkIDs, [&](const std::string& id) { return removed.contains(id.substr(id.find(':') + 1)); });
    EXPECT_EQ(viewModel->diskScanResult.get()->largeFiles, large);
    EXPECT_EQ(viewModel->selectedLargeFileIDs.get(), largeIDs);
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, junk);
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), junkIDs);
    // The panel's list holds pointers to items, so the items are copied out and compared by value.
    // That is done after the background work has ended, when a pointer into the old report would
    // no longer be valid.
    std::vector<SystemJunkItem> listed;
    for (const SystemJunkItem* item : viewModel->cachedFilteredJunkItems.get().pointers()) {
      listed.push_back(*item);
    }
    EXPECT_EQ(listed, junk);
  }
}

TEST_F(WorkspaceReconciliationTest, RemovingTheScannedRootClearsTheDiskResultAndWhatPointsIntoIt) {
  viewModel->reconcileRemovedPaths({"/r"});
  EXPECT_EQ(viewModel->diskScanResult.get(), std::nullopt);
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), std::nullopt);
  // Unlike a removal below the root, which leaves the selected node alone, losing the root clears
  // it as well.
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), std::nullopt);
  EXPECT_TRUE(viewModel->selectedLargeFileIDs.get().empty());
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());  // everything else is pruned too
  EXPECT_EQ(viewModel->activeDiskNode(), std::nullopt);
}

TEST_F(WorkspaceReconciliationTest, ProtectionFindingsGoAndTheScoreFollows) {
  const ThreatFinding high("t", {}, "/r/a/evil", ThreatCategory::adwareOrPUP, ThreatSeverity::high, std::nullopt, "", true);
  const ThreatFinding low("u", {}, "/r/q/odd", ThreatCategory::adwareOrPUP, ThreatSeverity::low, std::nullopt, "", true);
  // The report starts with a score of 77, which does not follow from its findings, so the figure
  // expected below can only come from a new calculation. The report is shared as const, so a
  // changed one has to be published as a new object.
  viewModel->protectionReport.set(std::make_shared<const ProtectionScanReport>(
      std::vector<SecurityPostureItem>{}, std::vector<ThreatFinding>{high, low},
      std::vector<BrowserExtensionFinding>{}, std::vector<PrivacyTraceItem>{}, 77, vorn::dateFromTimeInterval(0), 1));
  viewModel->reconcileRemovedPaths({"/r/a/evil"});
  const auto& report = *viewModel->protectionReport.get();
  ASSERT_EQ(report.threats.size(), 1u);
  EXPECT_EQ(report.threats[0].url, "/r/q/odd");
  EXPECT_EQ(report.securityScore, 97);  // 100 less 3 for the one low finding left
}

TEST_F(WorkspaceReconciliationTest, TheInspectedApplicationGoesWithItsBundleOrLosesOneLeftover) {
  // A lambda, because the first half of the test alters the report and the second needs it whole
  // again.
  const auto inspect = [&] {
    viewModel->appReport.set(AppBundleReport{"/apps/Tool.app", "Tool", "org.tool", 100,
                                             {AppLeftoverItem("/h/.cache/tool", AppLeftoverCategory::caches, 5, {}),
                                              AppLeftoverItem("/h/.config/tool", AppLeftoverCategory::preferences, 1,
                                                              {})},
                                             {}});
    viewModel->selectedLeftoverIDs.set({"/h/.cache/tool", "/h/.config/tool"});
  };
  inspect();
  viewModel->reconcileRemovedPaths({"/h/.cache/tool"});
  ASSERT_EQ(viewModel->appReport.get()->leftovers.size(), 1u);
  EXPECT_EQ(viewModel->selectedLeftoverIDs.get(), std::set<std::string>{"/h/.config/tool"});

  inspect();
  // Neither leftover lies below the bundle. Their selection is emptied because the report that
  // listed them is gone, not because their paths were removed.
  viewModel->reconcileRemovedPaths({"/apps/Tool.app"});
  EXPECT_EQ(viewModel->appReport.get(), std::nullopt);
  EXPECT_TRUE(viewModel->selectedLeftoverIDs.get().empty());
}

TEST_F(WorkspaceReconciliationTest, ARemovedDesktopEntryLeavesTheInspectedApplication) {
  const std::string entry = "/h/.local/share/applications/tool.desktop";
  // The desktop entry appears twice, as a leftover and in the list of entry IDs, and the two must
  // be pruned together.
  viewModel->appReport.set(AppBundleReport{"/h/opt/tool", "Tool", "tool", 100,
                                           {AppLeftoverItem("/h/.config/tool", AppLeftoverCategory::preferences, 1, {}),
                                            AppLeftoverItem(entry, AppLeftoverCategory::applicationSupport, 1, {})},
                                           {entry}});
  // Removing another leftover must not disturb the entry IDs.
  viewModel->reconcileRemovedPaths({"/h/.config/tool"});
  EXPECT_EQ(viewModel->appReport.get()->desktopEntryIDs, std::vector<std::string>{entry});
  viewModel->reconcileRemovedPaths({entry});
  // The entry is a file that belongs to the application, not the application itself at
  // /h/opt/tool, so the report stays even when its last leftover has gone.
  ASSERT_TRUE(viewModel->appReport.get().has_value());
  EXPECT_TRUE(viewModel->appReport.get()->leftovers.empty());
  EXPECT_TRUE(viewModel->appReport.get()->desktopEntryIDs.empty());
}

}  // namespace
}  // namespace sorvik
