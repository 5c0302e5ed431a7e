// Undo of the last cleanup with real files moved into the test home's own
// Trash, and the ignore list's edits pruning every selection.

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikCore/support/IgnoreListFile.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "support/FileFixtures.h"
#include "support/ImmutableFolder.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::FeatureFakes;
using testing::junkItem;
using testing::junkReport;
using testing::WorkspaceTestBed;

class WorkspaceUndoAndIgnoreListTest : public ::testing::Test {
 protected:
  WorkspaceUndoAndIgnoreListTest() : viewModel(fakes.makeViewModel(bed)) { bed.finishWork(); }

  std::string file(const std::string& name) {
    return bed.folder.writeFile(fs::path("home/Scratch") / name, std::string(3000, 'x')).native();
  }
  std::pair<std::string, bool> shownToast() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::pair(toast->textIn(viewModel->language.get()), toast->isError)
                 : std::pair(std::string(), false);
  }
  std::string home(const std::string& relative) const { return (bed.home() / relative).native(); }

  WorkspaceTestBed bed;
  FeatureFakes fakes{bed};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceUndoAndIgnoreListTest, APartialRestoreKeepsWhatStayedInTheTrashUndoable) {
  std::vector<std::string> files;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    files.push_back(file(name));
  }
  viewModel->requestTrash(files, 1, "Five");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 5);
  EXPECT_TRUE(viewModel->canUndoLastCleanup());
  // Something new took two of the places: those items must not be overwritten.
  file("b");
  file("d");

  viewModel->undoLastCleanup();
  EXPECT_TRUE(viewModel->isRestoringTrash.get());
  {
    testing::ChangeCounter changes(*viewModel);
    viewModel->undoLastCleanup();  // one restore at a time
    EXPECT_EQ(changes.count(), 0);
  }
  bed.finishWork();
  bed.finishWork();

  EXPECT_FALSE(viewModel->isRestoringTrash.get());
  EXPECT_TRUE(fs::exists(files[0]) && fs::exists(files[2]) && fs::exists(files[4]));
  const auto [text, isError] = shownToast();
  EXPECT_TRUE(text.starts_with("Restored 3 item(s) (")) << text;
  EXPECT_NE(text.find(" back to original locations. 2 item(s) could not be restored: "), std::string::npos) << text;
  EXPECT_TRUE(isError);
  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  std::vector<std::string> kept;
  for (const TrashedItemRecord& record : viewModel->lastRestorableCleanup.get()->trashedItems) {
    kept.push_back(record.originalURL);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{files[1], files[3]}));

  // With the places free again, the rest comes back and undo is spent.
  fs::remove(files[1]);
  fs::remove(files[3]);
  viewModel->undoLastCleanup();
  bed.finishWork();
  EXPECT_TRUE(shownToast().first.starts_with("Restored 2 item(s) (")) << shownToast().first;
  EXPECT_FALSE(shownToast().second);
  EXPECT_FALSE(viewModel->lastRestorableCleanup.get());
  EXPECT_EQ(fs::file_size(files[1]), 3000u);
}

// The lifetime totals count what moves to the Trash reclaimed, once: an undo
// takes back what it restored (its own entry says so), and emptying the
// Trash adds only what no move counted, here a file put there by hand and
// the records the Trash kept of every entry.
TEST_F(WorkspaceUndoAndIgnoreListTest, EachByteCountsOnceThroughMovesUndoAndEmptyingTheTrash) {
  const std::vector<std::string> files{file("a"), file("b")};
  const auto moveBoth = [&] {
    viewModel->requestTrash(files, 6000, "Two");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    bed.finishWork();
    return viewModel->lastRestorableCleanup.get()->reclaimedBytes;
  };
  const int64_t moved = moveBoth();
  ASSERT_GT(moved, 0);
  EXPECT_EQ(shownToast(), std::pair("Moved 2 items (" + vorn::VornByteFormatter::format(moved) + ") to the Trash.",
                                    false));
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes, moved);

  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(fs::exists(files[0]) && fs::exists(files[1]));
  CleanupLifetimeStats stats = viewModel->historyStore.load();
  EXPECT_EQ(viewModel->lifetimeStats.get(), stats);
  EXPECT_EQ(stats.totalReclaimedBytes, 0);
  EXPECT_EQ(stats.totalItemsCleaned, 0);
  ASSERT_EQ(stats.entries.size(), 2u);
  EXPECT_EQ(stats.entries[0].module, "undo");
  EXPECT_EQ(stats.entries[0].itemCount, -2);
  EXPECT_EQ(stats.entries[0].reclaimedBytes, -moved);

  // Moved again, a file of the user's own beside them, then emptied for
  // good by the real engine.
  const int64_t movedAgain = moveBoth();
  EXPECT_EQ(shownToast().first.rfind("Moved 2 items (", 0), 0u) << shownToast().first;
  const fs::path byHand = bed.folder.writeFile("home/.local/share/Trash/files/own.bin", std::string(9000, 'o'));
  bed.folder.writeFile("home/.local/share/Trash/info/own.bin.trashinfo",
                       "[Trash Info]\nPath=/elsewhere/own.bin\nDeletionDate=2026-01-01T00:00:00\n");
  fakes.factory->junk->trashOutcome = SystemJunkScanner(bed.home().native(), 1).emptyUserTrash();
  ASSERT_EQ(fakes.factory->junk->trashOutcome.succeededCount(), 3);
  ASSERT_FALSE(fs::exists(byHand));
  int64_t ownBytes = 0;
  int64_t movedRecords = 0;  // the moved files' ".trashinfo", which no move counted
  for (const TrashedItemRecord& removed : fakes.factory->junk->trashOutcome.trashedItems) {
    ownBytes += removed.originalURL == byHand.native() ? removed.reclaimedBytes : 0;
    movedRecords += removed.originalURL == byHand.native() ? 0 : removed.infoFileBytes;
  }
  ASSERT_GT(ownBytes, 0);
  ASSERT_GT(movedRecords, 0);
  viewModel->requestEmptyTrash();
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  stats = viewModel->historyStore.load();
  EXPECT_EQ(viewModel->lifetimeStats.get(), stats);
  EXPECT_EQ(stats.totalReclaimedBytes, movedAgain + ownBytes + movedRecords);
  EXPECT_EQ(stats.totalItemsCleaned, 3);
  EXPECT_EQ(stats.entries[0].module, "trash");
  EXPECT_EQ(stats.entries[0].itemCount, 1);
  EXPECT_EQ(stats.entries[0].reclaimedBytes, ownBytes + movedRecords);
  // The toast says what left the disk now.
  EXPECT_EQ(shownToast().first.rfind("Emptied Trash (3 items · ", 0), 0u) << shownToast().first;
}

// A file of no blocks (sparse, never written) frees nothing, and every
// figure of its cleanup says so: in the map it measures 0 and its folder
// its own blocks (a row's Move to Trash offers that), it is no large file,
// and the confirmation, the toast and the lifetime total count what the
// move freed.
TEST_F(WorkspaceUndoAndIgnoreListTest, ASparseFileIsOfferedAndFreedAtTheBlocksItTakes) {
  const fs::path work = bed.home() / "Work";
  bed.folder.writeFile("home/Work/notes.txt", std::string(5000, 'n'));
  if (sorvik::testing::makeSparseFile(work / "vm/disk.img", int64_t{1} << 30) != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  const FastBulkDiskScanner real(52'428'800, 500, 4, false, 16, false, 4096);
  bed.engines->disk->resultFor = [&real](const std::string&, const std::string& rootPath,
                                         const std::vector<std::string>&) { return real.scan(rootPath); };
  viewModel->scanUnifiedWorkspace(work.native());
  for (int round = 0; round < 4; ++round) {
    bed.finishWork();
  }
  ASSERT_TRUE(viewModel->diskScanResult.get());
  const DiskNode& root = viewModel->diskScanResult.get()->root;
  const std::optional<DiskNode> vm = root.node((work / "vm").native());
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->effectiveSize(), sorvik::testing::folderBlocksOf(work / "vm"));
  EXPECT_LE(vm->effectiveSize(), root.effectiveSize());
  EXPECT_TRUE(viewModel->diskScanResult.get()->largeFiles.empty());

  // Moving it frees its folder's own blocks alone.
  const int64_t folderBlocks = sorvik::testing::folderBlocksOf(work / "vm");
  viewModel->requestTrash({vm->path()}, vm->effectiveSize(), "vm");
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, folderBlocks);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(shownToast(),
            std::pair("Moved 1 item (" + vorn::VornByteFormatter::format(folderBlocks) + ") to the Trash.", false));
  EXPECT_EQ(viewModel->lastRestorableCleanup.get()->reclaimedBytes, folderBlocks);
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes, folderBlocks);
  EXPECT_EQ(viewModel->lifetimeStats.get().totalItemsCleaned, 1);
}

// A rescan after the move lists the large file where it lies then, in the
// Trash; the undo takes it out of there: its row goes with it, and the list
// holds it once, where it came back to.
TEST_F(WorkspaceUndoAndIgnoreListTest, ARowLeavesTheTrashWithTheFileAnUndoTakesOut) {
  const fs::path big = bed.home() / "Work/movie.mkv";
  ASSERT_GE(sorvik::testing::makeAllocatedFile(big, 60'000'000), 60'000'000);
  const FastBulkDiskScanner real(52'428'800, 500, 4, false, 16, false, 4096);
  bed.engines->disk->resultFor = [&real](const std::string&, const std::string& rootPath,
                                         const std::vector<std::string>&) { return real.scan(rootPath); };
  const auto scanHome = [&] {
    viewModel->scanUnifiedWorkspace(bed.home().native());
    for (int round = 0; round < 4; ++round) {
      bed.finishWork();
    }
    ASSERT_TRUE(viewModel->diskScanResult.get());
  };
  const auto largeFiles = [&] {
    std::vector<std::string> ids;
    for (const LargeFileItem& file : viewModel->diskScanResult.get()->largeFiles) {
      ids.push_back(file.id);
    }
    return ids;
  };
  scanHome();
  ASSERT_EQ(largeFiles(), std::vector<std::string>{big.native()});
  viewModel->requestTrash({big.native()}, 1, "Large & Old");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  ASSERT_FALSE(fs::exists(big));
  scanHome();
  const std::vector<std::string> inTrash = largeFiles();
  ASSERT_EQ(inTrash.size(), 1U);
  ASSERT_NE(inTrash.front(), big.native());
  ASSERT_TRUE(viewModel->canUndoLastCleanup());

  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(fs::exists(big));
  EXPECT_FALSE(fs::exists(inTrash.front()));
  EXPECT_EQ(largeFiles(), std::vector<std::string>{big.native()});
  EXPECT_FALSE(viewModel->diskScanResult.get()->root.node(inTrash.front()));
}

// What an undo brings back is in the disk map again at once, with its
// sizes, in every folder above it and among the large files, as a new scan
// would show it; a folder the restore had to make anew comes with it.
TEST_F(WorkspaceUndoAndIgnoreListTest, TheDiskMapHoldsWhatAnUndoBroughtBack) {
  const fs::path work = bed.home() / "Work";
  bed.folder.writeFile("home/Work/Small/c.bin", std::string(5000, 'c'));
  bed.folder.writeFile("home/Work/Small/deep/d.bin", std::string(9000, 'd'));
  bed.folder.writeFile("home/Work/Big/notes.txt", std::string(300, 'n'));
  const fs::path big = work / "Big/movie.mkv";
  // A large file, its blocks taken without the time to write them.
  ASSERT_GE(sorvik::testing::makeAllocatedFile(big, 60'000'000), 60'000'000);
  // More files than a folder lists (16 here): the smallest are counted, not listed.
  for (int index = 0; index < 20; ++index) {
    bed.folder.writeFile("home/Work/Crowd/f" + std::to_string(100 + index), std::string((index + 1) * 5000, 'f'));
  }
  const FastBulkDiskScanner real(52'428'800, 500, 4, false, 16, false, 4096);
  bed.engines->disk->resultFor = [&real](const std::string&, const std::string& rootPath,
                                         const std::vector<std::string>&) { return real.scan(rootPath); };
  viewModel->scanUnifiedWorkspace(work.native());
  for (int round = 0; round < 4; ++round) {
    bed.finishWork();
  }
  ASSERT_TRUE(viewModel->diskScanResult.get());
  const DiskNode scanned = viewModel->diskScanResult.get()->root;
  ASSERT_TRUE(scanned.node((work / "Big/movie.mkv").native()));
  const auto largeFiles = [&] {
    std::vector<std::string> ids;
    for (const LargeFileItem& file : viewModel->diskScanResult.get()->largeFiles) {
      ids.push_back(file.id);
    }
    return ids;
  };
  ASSERT_EQ(largeFiles(), std::vector<std::string>{big.native()});

  const auto moveAndUndo = [&](const std::vector<std::string>& paths, const std::function<void()>& meanwhile) {
    viewModel->requestTrash(paths, 1, "Map");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    bed.finishWork();
    bed.finishWork();
    for (const std::string& path : paths) {
      EXPECT_FALSE(viewModel->diskScanResult.get()->root.node(path)) << path;
    }
    meanwhile();
    viewModel->undoLastCleanup();
    bed.finishWork();
    bed.finishWork();
  };

  // Every node with its sizes (a folder's date is that of its measuring).
  const auto sizes = [](const DiskNode& tree) {
    std::vector<std::string> lines;
    tree.walk([&lines](const DiskNode& node) {
      lines.push_back(node.path() + " " + std::to_string(node.allocatedSize()) + " " +
                      std::to_string(node.logicalSize()) + " " + std::to_string(node.fileCount()));
      return true;
    });
    return lines;
  };

  // A folder with a large file, from the first level.
  moveAndUndo({(work / "Big").native()}, [&] { EXPECT_TRUE(largeFiles().empty()); });
  EXPECT_EQ(sizes(viewModel->diskScanResult.get()->root), sizes(scanned));
  EXPECT_EQ(largeFiles(), std::vector<std::string>{big.native()});

  // A file whose folder left meanwhile by another road: the folder comes
  // back with it (the restore made it anew), and the folders above count it.
  const std::string deep = (work / "Small/deep").native();
  moveAndUndo({deep + "/d.bin"}, [&] {
    fs::remove_all(deep);
    viewModel->reconcileRemovedPaths({deep});
  });
  const DiskNode& root = viewModel->diskScanResult.get()->root;
  ASSERT_TRUE(root.node(deep + "/d.bin"));
  EXPECT_EQ(root.node(deep)->fileCount(), 1);
  EXPECT_EQ(root.node((work / "Small").native())->fileCount(), scanned.node((work / "Small").native())->fileCount());
  EXPECT_EQ(root.fileCount(), scanned.fileCount());
  EXPECT_EQ(root.node(deep + "/d.bin")->logicalSize(), 9000);
  EXPECT_EQ(root.logicalSize() - scanned.logicalSize(),
            root.node(deep)->logicalSize() - scanned.node(deep)->logicalSize());

  // What the map did not hold stays out of it: a file its crowded folder
  // counted without listing it (the move took nothing from the folder's
  // totals), and a file outside the scanned folder.
  const DiskNode before = viewModel->diskScanResult.get()->root;
  const std::string unlisted = (work / "Crowd/f100").native();
  ASSERT_FALSE(before.node(unlisted));
  ASSERT_EQ(before.node((work / "Crowd").native())->fileCount(), 20);
  moveAndUndo({unlisted, file("outside")}, [] {});
  EXPECT_TRUE(fs::exists(unlisted));
  EXPECT_FALSE(viewModel->canUndoLastCleanup());
  EXPECT_EQ(sizes(viewModel->diskScanResult.get()->root), sizes(before));
}

// Many records, every third one not restored: the records kept undoable
// are exactly those, in their order, with their bytes.
TEST_F(WorkspaceUndoAndIgnoreListTest, ALargePartialRestoreKeepsExactlyTheRecordsNotRestoredInOrder) {
  std::vector<std::string> files;
  for (int index = 0; index < 120; ++index) {
    files.push_back(file("f" + std::to_string(index)));
  }
  viewModel->requestTrash(files, 1, "Many");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 120);
  std::vector<TrashedItemRecord> occupied;
  int64_t occupiedBytes = 0;
  for (size_t index = 1; index < files.size(); index += 3) {
    file("f" + std::to_string(index));
    occupied.push_back(viewModel->lastRestorableCleanup.get()->trashedItems[index]);
    occupiedBytes += occupied.back().reclaimedBytes;
  }

  viewModel->undoLastCleanup();
  bed.finishWork();

  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  const CleanupOutcome& left = *viewModel->lastRestorableCleanup.get();
  EXPECT_EQ(left.trashedItems, occupied);
  EXPECT_EQ(left.reclaimedBytes, occupiedBytes);
  EXPECT_TRUE(shownToast().first.starts_with("Restored 80 item(s) (")) << shownToast().first;
}

TEST_F(WorkspaceUndoAndIgnoreListTest, AMoveThatEndsWhileARestoreRunsIsNotTakenForTheRestoresOwnCleanup) {
  const std::vector<std::string> first{file("a"), file("b"), file("c")};
  // One junk item of each cleanup: each comes back with its own undo.
  const std::vector<SystemJunkItem> junk{junkItem(SystemJunkCategory::userCaches, first[0], 3000),
                                         junkItem(SystemJunkCategory::userCaches, home("Scratch/d"), 3000)};
  viewModel->systemJunkReport.set(junkReport(junk));
  const auto junkPaths = [&] {
    std::vector<std::string> paths;
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      paths.push_back(item.url);
    }
    return paths;
  };
  viewModel->requestTrash(first, 1, "First");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 3);

  // The restore of the first cleanup is held while a second cleanup moves
  // two other files and ends.
  bed.engines->trash->closeRestoreGate();
  viewModel->undoLastCleanup();
  bed.engines->trash->waitForRestores(1);
  const std::vector<std::string> second{file("d"), file("e")};
  viewModel->requestTrash(second, 1, "Second");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  WorkspaceTestBed::deliverUntil([&] { return !viewModel->isTrashing.get(); });
  ASSERT_TRUE(viewModel->isRestoringTrash.get());
  ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 2);

  bed.engines->trash->openRestoreGate();
  bed.finishWork();

  // The restore reports on its own three items, and the second cleanup stays
  // the one to undo.
  EXPECT_FALSE(viewModel->isRestoringTrash.get());
  EXPECT_TRUE(fs::exists(first[0]) && fs::exists(first[1]) && fs::exists(first[2]));
  const auto [text, isError] = shownToast();
  EXPECT_TRUE(text.starts_with("Restored 3 item(s) (")) << text;
  EXPECT_EQ(text.find("could not be restored"), std::string::npos) << text;
  EXPECT_FALSE(isError);
  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  std::vector<std::string> undoable;
  for (const TrashedItemRecord& record : viewModel->lastRestorableCleanup.get()->trashedItems) {
    undoable.push_back(record.originalURL);
  }
  EXPECT_EQ(undoable, second);
  EXPECT_EQ(junkPaths(), std::vector<std::string>{first[0]});

  viewModel->undoLastCleanup();
  bed.finishWork();
  EXPECT_TRUE(fs::exists(second[0]) && fs::exists(second[1]));
  EXPECT_FALSE(viewModel->lastRestorableCleanup.get());
  EXPECT_EQ(viewModel->systemJunkReport.get()->items, junk);
}

// Copies moved to the Trash leave their groups (a group of one is none);
// the undo puts each copy it brings back into its group again, in the
// group's old place and order, so the list, the tree and the panel's counts
// agree with the disk. A copy that stays in the Trash stays out.
TEST_F(WorkspaceUndoAndIgnoreListTest, UndoPutsRestoredDuplicateCopiesBackIntoTheirGroups) {
  const std::vector<std::string> pair{file("a"), file("a copy")};
  const std::vector<std::string> triple{file("b"), file("b copy"), file("b copy 2")};
  const std::vector<DuplicateGroup> found{DuplicateGroup("hash-b", 3000, triple), DuplicateGroup("hash-a", 3000, pair)};
  viewModel->selectedFolderURL.set(home("Scratch"));
  viewModel->duplicateGroups.set(found);
  viewModel->rebuildDuplicateTree();
  const auto groupFiles = [&] {
    std::vector<std::vector<std::string>> files;
    for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
      files.push_back(group.files.toVector());
    }
    return files;
  };
  const auto treeCopies = [&] {
    const std::optional<DuplicateTreeNode>& tree = viewModel->duplicateTreeRoot.get();
    return tree ? tree->duplicateFileCount() : 0;
  };

  // Every copy but the first of each group goes.
  const std::vector<std::string> copies{pair[1], triple[1], triple[2]};
  viewModel->requestTrash(copies, 1, "Copies");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 3);
  ASSERT_TRUE(viewModel->duplicateGroups.get().empty());

  struct Step {
    const char* name;
    std::vector<std::string> occupied;  // places taken again before the undo
    std::vector<std::vector<std::string>> groups;
    int64_t treeCopies;
  };
  const std::vector<Step> steps{
      // One copy of the triple cannot come back yet: the triple returns as a pair.
      {"a partial restore", {triple[1]}, {{triple[0], triple[2]}, pair}, 4},
      {"the rest, once its place is free", {}, {triple, pair}, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const std::string& place : step.occupied) {
      file(fs::path(place).filename());
    }
    if (step.occupied.empty()) {
      fs::remove(triple[1]);
    }
    viewModel->undoLastCleanup();
    bed.finishWork();
    EXPECT_EQ(groupFiles(), step.groups);
    EXPECT_EQ(treeCopies(), step.treeCopies);
  }
  EXPECT_EQ(viewModel->duplicateGroups.get(), found);
  EXPECT_FALSE(viewModel->lastRestorableCleanup.get());
}

// Between the move and its undo, the copy a group kept left the disk
// another way (shredded, say): the copy brought back is alone and makes no
// group; the other group comes back whole.
TEST_F(WorkspaceUndoAndIgnoreListTest, UndoMakesNoGroupOfACopyWhoseTwinLeftMeanwhile) {
  const std::vector<std::string> pair{file("a"), file("a copy")};
  const std::vector<std::string> other{file("b"), file("b copy")};
  viewModel->selectedFolderURL.set(home("Scratch"));
  viewModel->duplicateGroups.set({DuplicateGroup("hash-a", 3000, pair), DuplicateGroup("hash-b", 3000, other)});
  viewModel->requestTrash({pair[1], other[1]}, 1, "Copies");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_TRUE(viewModel->duplicateGroups.get().empty());
  fs::remove(pair[0]);
  viewModel->reconcileRemovedPaths({pair[0]});

  viewModel->undoLastCleanup();
  bed.finishWork();
  EXPECT_TRUE(fs::exists(pair[1]) && fs::exists(other[1]));
  EXPECT_EQ(viewModel->duplicateGroups.get(), (std::vector<DuplicateGroup>{DuplicateGroup("hash-b", 3000, other)}));
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->duplicateFileCount(), 2);
}

// A cleanup that ends while the undo of the one before runs becomes the
// cleanup to undo; the copies the running undo brings back still return to
// their groups, and that cleanup's own copies return with its undo.
TEST_F(WorkspaceUndoAndIgnoreListTest, CopiesComeBackToTheirGroupsWhenAnotherCleanupEndsDuringTheRestore) {
  const std::vector<std::string> pair{file("a"), file("a copy")};
  const std::vector<std::string> triple{file("b"), file("b copy"), file("b copy 2")};
  const std::vector<DuplicateGroup> found{DuplicateGroup("hash-b", 3000, triple), DuplicateGroup("hash-a", 3000, pair)};
  viewModel->selectedFolderURL.set(home("Scratch"));
  viewModel->duplicateGroups.set(found);
  viewModel->rebuildDuplicateTree();
  viewModel->requestTrash({pair[1]}, 1, "First");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_EQ(viewModel->duplicateGroups.get(), (std::vector<DuplicateGroup>{found[0]}));

  bed.engines->trash->closeRestoreGate();
  viewModel->undoLastCleanup();
  bed.engines->trash->waitForRestores(1);
  viewModel->requestTrash({triple[2]}, 1, "Second");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  WorkspaceTestBed::deliverUntil([&] { return !viewModel->isTrashing.get(); });
  ASSERT_TRUE(viewModel->isRestoringTrash.get());
  bed.engines->trash->openRestoreGate();
  bed.finishWork();

  ASSERT_TRUE(fs::exists(pair[1]));
  EXPECT_EQ(viewModel->duplicateGroups.get(),
            (std::vector<DuplicateGroup>{DuplicateGroup("hash-b", 3000, {triple[0], triple[1]}), found[1]}));
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->duplicateFileCount(), 4);

  viewModel->undoLastCleanup();
  bed.finishWork();
  EXPECT_EQ(viewModel->duplicateGroups.get(), found);
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->duplicateFileCount(), 5);
  EXPECT_FALSE(viewModel->lastRestorableCleanup.get());
}

TEST_F(WorkspaceUndoAndIgnoreListTest, ARestoreThatBringsNothingBackKeepsTheOutcome) {
  struct Case {
    const char* name;
    CleanupOutcome outcome;
    bool canUndo;
    bool toast;
  };
  const std::vector<Case> cases{
      {"no Trash location recorded", CleanupOutcome{{TrashedItemRecord{home("Scratch/x"), std::nullopt, 1}}, 1, {}},
       false, true},
      {"no trashed items", CleanupOutcome{}, false, false},
      {"item no longer in the Trash",
       CleanupOutcome{{TrashedItemRecord{home("Scratch/y"), home(".local/share/Trash/files/y"), 1}}, 1, {}}, true,
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->toast.set(std::nullopt);
    viewModel->lastRestorableCleanup.set(test.outcome);
    EXPECT_EQ(viewModel->canUndoLastCleanup(), test.canUndo);
    viewModel->undoLastCleanup();
    bed.finishWork();
    ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
    EXPECT_EQ(viewModel->lastRestorableCleanup.get()->trashedItems, test.outcome.trashedItems);
    EXPECT_EQ(viewModel->toast.get().has_value(), test.toast);
    if (test.toast) {
      EXPECT_TRUE(shownToast().second);
      EXPECT_FALSE(shownToast().first.empty());
    }
  }
}

// Every result a move to the Trash took entries out of (beside the disk map
// and the duplicate groups) has them back after the undo, at their places
// and with their sizes, and so has every figure counted from them: the junk
// figure, the developer total, the applications and ghosts, the threats
// with the security score, the inspected application's leftovers and the
// Smart Care report with its safe-clean total and health score. What stays
// in the Trash stays out until a later undo brings it back.
TEST_F(WorkspaceUndoAndIgnoreListTest, EveryResultAMoveToTheTrashLoweredFollowsTheFilesBack) {
  const auto place = [&](const std::string& relative) {
    return bed.folder.writeFile(fs::path("home") / relative, std::string(3000, 'x')).native();
  };
  const std::string cache = fs::path(place(".cache/app/blob")).parent_path().native();
  const std::string modules = fs::path(place("Work/p/node_modules/m.js")).parent_path().native();
  const std::string tool = place("Applications/tool.appimage");
  const std::string ghost = fs::path(place(".config/gone-app/settings")).parent_path().native();
  const std::string autostart = place(".config/autostart/evil.desktop");
  const std::string recent = place(".local/share/recently-used.xbel");
  const std::string alphaCache = fs::path(place(".cache/alpha/c")).parent_path().native();
  const std::string alphaEntry = place(".local/share/applications/alpha.desktop");
  const std::string photo = place("Pictures/a.jpg");
  const std::vector<std::string> moved{cache, modules, tool, ghost, autostart, recent, alphaCache, alphaEntry, photo};
  const std::vector<SimilarPhotoGroup> photoGroups{
      SimilarPhotoGroup("pair", {photo, place("Pictures/a2.jpg")}, {}, 0.1f),
      SimilarPhotoGroup("apart", {place("Pictures/b.jpg"), place("Pictures/b2.jpg")}, {}, 0.2f)};

  const SystemJunkScanReport junk = junkReport({
      junkItem(SystemJunkCategory::userCaches, home(".cache/big"), 9000),
      junkItem(SystemJunkCategory::userCaches, cache, 3000),
      junkItem(SystemJunkCategory::systemAndAppLogs, home(".cache/kept.log"), 10),
  });
  const std::vector<DevArtifactItem> artefacts{
      DevArtifactItem(DevArtifactKind::rustTarget, home("Work/q/target"), "q", 5000, 1, std::nullopt, 0),
      DevArtifactItem(DevArtifactKind::nodeModules, modules, "p", 3000, 1, std::nullopt, 0)};
  const auto app = [](const std::string& path) {
    return std::make_shared<const InstalledAppInfo>(path, "app", "org.app", "1", AppBinaryArchitecture::unknown, 0,
                                                    3000, std::nullopt, false, true);
  };
  const auto orphan = [](const std::string& path) {
    return std::make_shared<const OrphanedLeftoverItem>("o", AppLeftoverCategory::caches, path, 3000, std::nullopt);
  };
  const auto threat = [](const std::string& path) {
    return ThreatFinding("t", vorn::VornBilingualText("why", "neden"), path, ThreatCategory::suspiciousPersistence,
                         ThreatSeverity::high, std::nullopt, "rule", true);
  };
  const std::vector<ThreatFinding> threats{threat(autostart), threat(home(".config/autostart/other.desktop"))};
  const std::vector<PrivacyTraceItem> traces{
      PrivacyTraceItem("Shell", PrivacyTraceCategory::shellHistory, home(".bash_history"), 10, "", false),
      PrivacyTraceItem("Desktop", PrivacyTraceCategory::recentItems, recent, 3000, "", false)};
  const int64_t score = std::clamp<int64_t>(SecurityAndPrivacyScanner::computeSecurityScore({}, threats, {}), 0, 100);
  const AppBundleReport alpha{
      home("opt/alpha"),
      "Alpha",
      "alpha",
      1000,
      {AppLeftoverItem(home(".config/alpha"), AppLeftoverCategory::preferences, 10, std::nullopt),
       AppLeftoverItem(alphaCache, AppLeftoverCategory::caches, 3000, std::nullopt),
       AppLeftoverItem(alphaEntry, AppLeftoverCategory::applicationSupport, 3000, std::nullopt)},
      {alphaEntry},
      "alpha-icon"};

  viewModel->systemJunkReport.set(junk);
  viewModel->devArtifacts.set(artefacts);
  viewModel->installedApps.set({app(home("Applications/kept.appimage")), app(tool)});
  viewModel->orphanedLeftovers.set({orphan(ghost), orphan(home(".config/other-gone"))});
  viewModel->protectionReport.set(std::make_shared<const ProtectionScanReport>(
      std::vector<SecurityPostureItem>{}, threats, std::vector<BrowserExtensionFinding>{}, traces, score,
      vorn::dateFromTimeInterval(0), 0.1));
  viewModel->appReport.set(alpha);
  viewModel->similarPhotoGroups.set(photoGroups);
  // The Smart Care report as a run of these results gives it.
  const vorn::Date someDate = vorn::dateFromTimeInterval(0);
  SmartCareReport care{SmartCareHealthBreakdown(0, 0, 0, 0),
                       junk,
                       artefacts,
                       *viewModel->protectionReport.get(),
                       PerformanceAuditReport{MemoryTelemetrySnapshot(16LL << 30, 4LL << 30, 0, 0, 0, 12LL << 30, 0, 0,
                                                                      MemoryPressureLevel::nominal, someDate),
                                              {},
                                              {},
                                              someDate},
                       {},
                       {*orphan(ghost), *orphan(home(".config/other-gone"))},
                       viewModel->primaryVolume(),
                       someDate,
                       1.0};
  care.health = SmartCareEngine::computeHealthBreakdown(care.primaryVolume, care.systemJunk, care.devArtifacts,
                                                        care.protection, care.performance, care.orphanedLeftovers);
  viewModel->smartCareReport.set(std::make_shared<const SmartCareReport>(care));

  const auto ids = [](const auto& items) {
    std::vector<std::string> list;
    for (const auto& item : items) {
      list.push_back(item->id);
    }
    return list;
  };
  const JunkTotals junkFigure = viewModel->shownJunkTotals();
  const int64_t devFigure = viewModel->totalDevReclaimableBytes();
  const auto expectAsBefore = [&] {
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, junk.items);
    EXPECT_EQ(viewModel->shownJunkTotals(), junkFigure);
    EXPECT_EQ(viewModel->devArtifacts.get(), artefacts);
    EXPECT_EQ(viewModel->totalDevReclaimableBytes(), devFigure);
    EXPECT_EQ(ids(viewModel->installedApps.get()),
              (std::vector<std::string>{home("Applications/kept.appimage"), tool}));
    EXPECT_EQ(ids(viewModel->orphanedLeftovers.get()), (std::vector<std::string>{ghost, home(".config/other-gone")}));
    EXPECT_EQ(viewModel->protectionReport.get()->threats, threats);
    EXPECT_EQ(viewModel->protectionReport.get()->privacyTraces, traces);
    EXPECT_EQ(viewModel->protectionReport.get()->securityScore, score);
    ASSERT_TRUE(viewModel->appReport.get());
    EXPECT_EQ(viewModel->appReport.get()->leftovers, alpha.leftovers);
    EXPECT_EQ(viewModel->appReport.get()->desktopEntryIDs, alpha.desktopEntryIDs);
    EXPECT_EQ(viewModel->appReport.get()->icon, "alpha-icon");
    EXPECT_EQ(viewModel->similarPhotoGroups.get(), photoGroups);
    const SmartCareReport& report = *viewModel->smartCareReport.get();
    EXPECT_EQ(report.systemJunk.items, junk.items);
    EXPECT_EQ(report.safeAutoCleanBytes(), care.safeAutoCleanBytes());
    EXPECT_EQ(report.devArtifacts, artefacts);
    EXPECT_EQ(report.orphanedLeftovers, care.orphanedLeftovers);
    EXPECT_EQ(report.health, care.health);
  };

  viewModel->requestTrash(moved, 1, "Everything");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), static_cast<int64_t>(moved.size()));
  // The move lowered every figure.
  EXPECT_EQ(viewModel->shownJunkTotals().bytes, junkFigure.bytes - 3000);
  EXPECT_EQ(viewModel->totalDevReclaimableBytes(), devFigure - 3000);
  EXPECT_EQ(viewModel->installedApps.get().size(), 1u);
  EXPECT_EQ(viewModel->orphanedLeftovers.get().size(), 1u);
  EXPECT_EQ(viewModel->protectionReport.get()->threats.size(), 1u);
  EXPECT_EQ(viewModel->appReport.get()->leftovers.size(), 1u);
  EXPECT_EQ(viewModel->smartCareReport.get()->safeAutoCleanBytes(), care.safeAutoCleanBytes() - 3000);
  EXPECT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);

  // The ghost's place is taken again: it stays in the Trash, and out of
  // the results, while everything else comes back.
  fs::remove_all(ghost);
  place(".config/gone-app");
  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(shownToast().first.starts_with("Restored 8 item(s) (")) << shownToast().first;
  EXPECT_EQ(ids(viewModel->orphanedLeftovers.get()), std::vector<std::string>{home(".config/other-gone")});
  EXPECT_EQ(viewModel->smartCareReport.get()->orphanedLeftovers.size(), 1u);
  EXPECT_EQ(viewModel->devArtifacts.get(), artefacts);
  EXPECT_EQ(viewModel->systemJunkReport.get()->items, junk.items);

  fs::remove(ghost);
  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(shownToast().first.starts_with("Restored 1 item(s) (")) << shownToast().first;
  EXPECT_FALSE(viewModel->lastRestorableCleanup.get());
  expectAsBefore();
}

// A copy moved from the duplicates that is also junk (an installer in the
// downloads) leaves the junk figure as it was: it leaves the downloads and
// lies in the Trash. Its undo leaves the figure as it was too: the copy is
// in the downloads again, and in its group, and no longer in the Trash.
TEST_F(WorkspaceUndoAndIgnoreListTest, UndoingADuplicatesMoveLeavesTheJunkFigureAsItWas) {
  const std::string copy = bed.folder.writeFile("home/Downloads/disk.iso", std::string(3000, 'i')).native();
  const std::string twin = bed.folder.writeFile("home/Backup/disk.iso", std::string(3000, 'i')).native();
  const std::vector<DuplicateGroup> groups{DuplicateGroup("hash-iso", 3000, {twin, copy})};
  viewModel->selectedFolderURL.set(home(""));
  viewModel->duplicateGroups.set(groups);
  viewModel->systemJunkReport.set(junkReport({
      junkItem(SystemJunkCategory::installersAndArchives, copy, 3000),
      junkItem(SystemJunkCategory::userCaches, home(".cache/app"), 100),
  }));
  const JunkTotals before = viewModel->shownJunkTotals();
  ASSERT_EQ(before.bytes, 3100);

  // The Trash's rows as the junk engine measures them after the move.
  fakes.factory->junk->trashBins = {
      junkItem(SystemJunkCategory::trashBins, home(".local/share/Trash/files/disk.iso"), 3000)};
  viewModel->requestTrash({copy}, 3000, "Duplicates");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  ASSERT_FALSE(fs::exists(copy));
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  EXPECT_EQ(viewModel->shownJunkTotals().bytes, before.bytes);

  fakes.factory->junk->trashBins = {};
  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(viewModel->duplicateGroups.get(), groups);
  EXPECT_EQ(viewModel->shownJunkTotals(), before);
  EXPECT_EQ(viewModel->cachedJunkCategoryStats.get().at(SystemJunkCategory::installersAndArchives).bytes, 3000);
}

// A group of similar photos the move broke up comes back with the photos
// the undo brings back and those the move left that are still there; one
// of those that left the disk meanwhile stays out, and a group left with
// fewer than two photos is no group.
TEST_F(WorkspaceUndoAndIgnoreListTest, SimilarPhotosComeBackToTheirGroupsWithThePhotosStillThere) {
  const std::vector<std::string> three{file("a.jpg"), file("a2.jpg"), file("a3.jpg")};
  const std::vector<std::string> pair{file("b.jpg"), file("b2.jpg")};
  viewModel->similarPhotoGroups.set(
      {SimilarPhotoGroup("three", three, {}, 0.1f), SimilarPhotoGroup("pair", pair, {}, 0.2f)});
  viewModel->requestTrash({three[0], three[1], pair[0]}, 1, "Photos");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_TRUE(viewModel->similarPhotoGroups.get().empty());
  // The photo the triple kept, and the one the pair kept, leave another way.
  fs::remove(three[2]);
  viewModel->reconcileRemovedPaths({three[2]});
  fs::remove(pair[1]);

  viewModel->undoLastCleanup();
  bed.finishWork();
  ASSERT_TRUE(fs::exists(three[0]) && fs::exists(pair[0]));
  EXPECT_EQ(viewModel->similarPhotoGroups.get(),
            std::vector<SimilarPhotoGroup>{SimilarPhotoGroup("three", {three[0], three[1]}, {}, 0.1f)});
}

// A scan under way when a move to the Trash ends saw what the move took:
// what it publishes leaves that out, and an undo that ends before the scan
// does keeps it in.
TEST_F(WorkspaceUndoAndIgnoreListTest, AScanUnderWayWhenAMoveEndsPublishesNothingTheMoveTook) {
  const std::string cache =
      fs::path(bed.folder.writeFile("home/.cache/app/blob", std::string(3000, 'x'))).parent_path();
  const std::string modules =
      fs::path(bed.folder.writeFile("home/Work/p/node_modules/m.js", std::string(3000, 'x'))).parent_path();
  const SystemJunkItem cacheItem = junkItem(SystemJunkCategory::userCaches, cache, 3000);
  const SystemJunkItem logItem = junkItem(SystemJunkCategory::systemAndAppLogs, home(".cache/kept.log"), 10);
  const DevArtifactItem moduleItem(DevArtifactKind::nodeModules, modules, "p", 3000, 1, std::nullopt, 0);
  // One scan held at a time: the move, its screening and its undo need a
  // worker of their own.
  for (const bool developerScan : {false, true}) for (const bool undoneMeanwhile : {false, true}) {
    SCOPED_TRACE(std::string(developerScan ? "a developer scan, " : "a junk scan, ") +
                 (undoneMeanwhile ? "the move undone before it ends" : "the move stands"));
    viewModel->systemJunkReport.set(junkReport({cacheItem, logItem}));
    viewModel->devArtifacts.set({moduleItem});
    fakes.factory->junk->report = junkReport({cacheItem, logItem});
    bed.engines->scans->artifacts = {moduleItem};
    viewModel->selectedFolderURL.set(home("Work"));
    if (developerScan) {
      const size_t calls = bed.engines->scans->calls().size();
      bed.engines->scans->closeGate();
      viewModel->scanDevArtifacts();
      bed.engines->scans->waitForCalls(calls + 1);
    } else {
      const size_t calls = fakes.factory->junk->gate.calls().size();
      fakes.factory->junk->gate.close();
      viewModel->scanSystemJunk();
      fakes.factory->junk->gate.waitForCalls(calls + 1);
    }

    viewModel->requestTrash({cache, modules}, 1, "Two");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    WorkspaceTestBed::deliverUntil([&] { return viewModel->lastRestorableCleanup.get().has_value(); });
    ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 2);
    if (undoneMeanwhile) {
      viewModel->undoLastCleanup();
      WorkspaceTestBed::deliverUntil([&] { return !viewModel->isRestoringTrash.get(); });
      ASSERT_TRUE(fs::exists(cache) && fs::exists(modules));
    }
    fakes.factory->junk->gate.open();
    bed.engines->scans->openGate();
    bed.finishWork();
    bed.finishWork();
    const std::vector<SystemJunkItem> junkAfter =
        undoneMeanwhile ? std::vector<SystemJunkItem>{cacheItem, logItem} : std::vector<SystemJunkItem>{logItem};
    const std::vector<DevArtifactItem> artefactsAfter =
        undoneMeanwhile ? std::vector<DevArtifactItem>{moduleItem} : std::vector<DevArtifactItem>{};
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, junkAfter);
    EXPECT_EQ(viewModel->devArtifacts.get(), artefactsAfter);
    if (!undoneMeanwhile) {
      viewModel->undoLastCleanup();
      bed.finishWork();
      ASSERT_TRUE(fs::exists(cache) && fs::exists(modules));
    }
  }
}

// Between the move and its undo a scan published a result of its own. The
// junk report is of the same places whatever scan made it: what comes back
// goes into it. A developer list is of the folder its scan walked,
// perhaps another: it stays as the scan found it.
TEST_F(WorkspaceUndoAndIgnoreListTest, AResultAScanPublishedMeanwhileTakesBackOnlyWhatIsItsOwn) {
  const std::string cache =
      fs::path(bed.folder.writeFile("home/.cache/app/blob", std::string(3000, 'x'))).parent_path();
  const std::string modules =
      fs::path(bed.folder.writeFile("home/Work/p/node_modules/m.js", std::string(3000, 'x'))).parent_path();
  const SystemJunkItem cacheItem = junkItem(SystemJunkCategory::userCaches, cache, 3000);
  const SystemJunkItem logItem = junkItem(SystemJunkCategory::systemAndAppLogs, home(".cache/kept.log"), 10);
  const DevArtifactItem moduleItem(DevArtifactKind::nodeModules, modules, "p", 3000, 1, std::nullopt, 0);
  const DevArtifactItem otherItem(DevArtifactKind::rustTarget, home("Other/r/target"), "r", 70, 1, std::nullopt, 0);
  struct Case {
    const char* name;
    bool junkScan;
    bool devScan;
    std::vector<SystemJunkItem> junk;
    std::vector<DevArtifactItem> artefacts;
  };
  const std::vector<Case> cases{
      {"no scan meanwhile", false, false, {cacheItem, logItem}, {moduleItem}},
      {"a junk scan, which found the cache again", true, false, {cacheItem, logItem}, {moduleItem}},
      {"a developer scan of another folder", false, true, {cacheItem, logItem}, {otherItem}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->systemJunkReport.set(junkReport({cacheItem, logItem}));
    viewModel->devArtifacts.set({moduleItem});
    viewModel->requestTrash({cache, modules}, 1, "Two");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    bed.finishWork();
    ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 2);
    if (test.junkScan) {
      // What a scan of the time saw: the cache was in the Trash.
      fakes.factory->junk->report = junkReport({logItem});
      viewModel->scanSystemJunk();
      bed.finishWork();
      ASSERT_EQ(viewModel->systemJunkReport.get()->items, std::vector<SystemJunkItem>{logItem});
    }
    if (test.devScan) {
      bed.engines->scans->artifacts = {otherItem};
      viewModel->selectedFolderURL.set(home("Other"));
      viewModel->scanDevArtifacts();
      bed.finishWork();
      ASSERT_EQ(viewModel->devArtifacts.get(), std::vector<DevArtifactItem>{otherItem});
    }
    viewModel->undoLastCleanup();
    bed.finishWork();
    bed.finishWork();
    ASSERT_TRUE(fs::exists(cache) && fs::exists(modules));
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, test.junk);
    EXPECT_EQ(viewModel->devArtifacts.get(), test.artefacts);
  }
}

// A move to the Trash takes the results as they are when it is confirmed and
// prunes them on its worker; what the user or a scan wrote while it ran is
// what its end prunes, never what was taken. Each case writes one result
// meanwhile; every other one comes as the worker pruned it.
TEST_F(WorkspaceUndoAndIgnoreListTest, ResultsWrittenWhileAMoveRunsArePrunedAsTheyStandAtItsEnd) {
  const std::string cache =
      fs::path(bed.folder.writeFile("home/.cache/app/blob", std::string(3000, 'x'))).parent_path();
  const std::string copy = file("copy.bin");
  const std::string twin = file("twin.bin");
  const std::string third = file("third.bin");
  const SystemJunkItem cacheItem = junkItem(SystemJunkCategory::userCaches, cache, 3000);
  const SystemJunkItem newItem = junkItem(SystemJunkCategory::userCaches, home(".cache/new"), 2000);
  const SystemJunkItem logItem = junkItem(SystemJunkCategory::systemAndAppLogs, home(".cache/kept.log"), 10);
  // The disk map of the home: the cache's blob, and the copies as
  // candidates; `extra` are files of the home only a later scan saw.
  const auto diskResult = [&](const std::vector<std::string>& extra) {
    std::vector<DiskNode> children{DiskNode(std::nullopt, "app", cache, true, 3000, 3000, 1,
                                            {DiskNode(std::nullopt, "blob", cache + "/blob", false, 3000, 3000, 1)})};
    std::vector<IndexedDuplicateCandidate> candidates{
        {cache + "/blob", 3000, std::nullopt}, {copy, 3000, std::nullopt}, {third, 3000, std::nullopt}};
    for (const std::string& path : extra) {
      children.emplace_back(std::nullopt, fs::path(path).filename().native(), path, false, 10, 10, 1);
      candidates.push_back({path, 10, std::nullopt});
    }
    const auto count = static_cast<int64_t>(extra.size());
    // The map of the home's caches: the home's Trash lies outside it.
    return DiskScanResult{DiskNode(std::nullopt, ".cache", home(".cache"), true, 3000 + 10 * count,
                                   3000 + 10 * count, 1 + count, std::move(children)),
                          {},
                          DuplicateCandidateList(std::move(candidates)),
                          0,
                          1};
  };
  // A second group a pass found meanwhile, and the copies of both.
  const std::string other = file("other.bin");
  const std::string otherTwin = file("other-twin.bin");
  using Groups = std::vector<std::vector<std::string>>;
  const Groups movedGroups{{copy, twin}};
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::vector<SystemJunkItem> junkAfter;
    std::set<std::string> junkSelectionAfter;
    std::set<std::string> duplicateSelectionAfter;
    std::vector<std::string> candidatesAfter;
    std::vector<SystemJunkItem> junkAfterUndo;
    Groups groupsAfter;
    Groups groupsAfterUndo;
  };
  const Groups groupsBefore{{copy, twin, third}};
  const std::vector<Case> cases{
      {"nothing written", [] {}, {logItem}, {logItem.id}, {copy}, {copy}, {cacheItem, logItem}, movedGroups,
       groupsBefore},
      {"a junk scan published another report",
       [&] { viewModel->systemJunkReport.set(junkReport({cacheItem, newItem, logItem})); },
       {newItem, logItem},
       {logItem.id},
       {copy},
       {copy},
       {cacheItem, newItem, logItem},
       movedGroups,
       groupsBefore},
      {"the junk selection changed",
       [&] { viewModel->selectedJunkIDs.set({cacheItem.id}); },
       {logItem},
       {},
       {copy},
       {copy},
       {cacheItem, logItem},
       movedGroups,
       groupsBefore},
      {"the duplicate selection changed",
       [&] { viewModel->selectedDuplicateURLs.set({third, twin}); },
       {logItem},
       {logItem.id},
       {twin},
       {copy},
       {cacheItem, logItem},
       movedGroups,
       groupsBefore},
      {"the disk map scanned again",
       [&] { viewModel->diskScanResult.set(diskResult({home(".cache/late.bin")})); },
       {logItem},
       {logItem.id},
       {copy},
       {copy, home(".cache/late.bin")},
       {cacheItem, logItem},
       movedGroups,
       groupsBefore},
      {"a duplicate pass published other groups",
       [&] {
         viewModel->duplicateGroups.set(
             {DuplicateGroup("h", 3000, {copy, twin, third}), DuplicateGroup("g", 3000, {other, otherTwin})});
       },
       {logItem},
       {logItem.id},
       {copy},
       {copy},
       {cacheItem, logItem},
       {{copy, twin}, {other, otherTwin}},
       {{copy, twin, third}, {other, otherTwin}}},
      {"the duplicate folder tree made again",
       [&] { viewModel->rebuildDuplicateTree(); },
       {logItem},
       {logItem.id},
       {copy},
       {copy},
       {cacheItem, logItem},
       movedGroups,
       groupsBefore},
  };
  const auto groupFiles = [&] {
    Groups groups;
    for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
      groups.push_back(group.files.toVector());
    }
    return groups;
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->systemJunkReport.set(junkReport({cacheItem, logItem}));
    viewModel->selectedJunkIDs.set({cacheItem.id, logItem.id});
    viewModel->duplicateGroups.set({DuplicateGroup("h", 3000, {copy, twin, third})});
    viewModel->selectedDuplicateURLs.set({copy, third});
    viewModel->diskScanResult.set(diskResult({}));
    viewModel->rebuildDuplicateTree();

    bed.engines->trash->closeMoveGate();
    viewModel->requestTrash({cache, third}, 1, "Two");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    test.meanwhile();
    bed.engines->trash->openMoveGate();
    bed.finishWork();
    bed.finishWork();
    ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 2);

    EXPECT_EQ(viewModel->systemJunkReport.get()->items, test.junkAfter);
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), test.junkSelectionAfter);
    EXPECT_EQ(viewModel->selectedSystemJunkBytes(), test.junkSelectionAfter.empty() ? 0 : 10);
    EXPECT_EQ(groupFiles(), test.groupsAfter);
    // The folder tree is the one the groups left make.
    const DuplicateTreeNodeRef treeAfter =
        DuplicateTreeBuilder::build(viewModel->duplicateGroups.get(), viewModel->diskScanResult.get()->root.path());
    ASSERT_TRUE(viewModel->duplicateTreeRoot.get() && treeAfter);
    EXPECT_EQ(*viewModel->duplicateTreeRoot.get(), *treeAfter);
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), test.duplicateSelectionAfter);
    const DiskScanResult& disk = *viewModel->diskScanResult.get();
    std::vector<std::string> candidates;
    for (const IndexedDuplicateCandidate& candidate : disk.duplicateCandidates) {
      candidates.push_back(candidate.path);
    }
    EXPECT_EQ(candidates, test.candidatesAfter);
    EXPECT_EQ(disk.root.allocatedSize(), static_cast<int64_t>(10 * (test.candidatesAfter.size() - 1)));

    viewModel->undoLastCleanup();
    bed.finishWork();
    bed.finishWork();
    ASSERT_TRUE(fs::exists(cache) && fs::exists(third));
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, test.junkAfterUndo);
    EXPECT_EQ(groupFiles(), test.groupsAfterUndo);
  }
}

// An undo takes the junk report and the disk map as they are when it
// begins and puts back into them, on its worker, what it brings back; what
// the user or a scan wrote while it ran is what its end puts back into,
// never what was taken. Each case writes one result meanwhile. The cache's
// row, ticked when it was moved, comes back ticked whatever was written.
TEST_F(WorkspaceUndoAndIgnoreListTest, ResultsWrittenWhileAnUndoRunsTakeBackWhatItBringsBack) {
  const std::string cache =
      fs::path(bed.folder.writeFile("home/.cache/app/blob", std::string(3000, 'x'))).parent_path();
  const SystemJunkItem cacheItem = junkItem(SystemJunkCategory::userCaches, cache, 3000);
  const SystemJunkItem newItem = junkItem(SystemJunkCategory::userCaches, home(".cache/new"), 2000);
  const SystemJunkItem logItem = junkItem(SystemJunkCategory::systemAndAppLogs, home(".cache/kept.log"), 10);
  const SystemJunkItem trashRow = junkItem(SystemJunkCategory::trashBins, "/media/disk/.Trash-1000/files/old", 500);
  // The disk map of the home, with the cache's folder or without it (as a
  // scan made while it lay in the Trash sees the home), and files of the
  // home only such a scan saw.
  const auto diskResult = [&](bool withCache, const std::vector<std::string>& extra) {
    std::vector<DiskNode> children;
    if (withCache) {
      std::vector<DiskNode> blob{DiskNode(std::nullopt, "blob", cache + "/blob", false, 3000, 3000, 1)};
      children.emplace_back(std::nullopt, "app", cache, true, 3000, 3000, 1, std::move(blob));
    }
    for (const std::string& path : extra) {
      children.emplace_back(std::nullopt, fs::path(path).filename().native(), path, false, 10, 10, 1);
    }
    int64_t size = 0;
    for (const DiskNode& child : children) {
      size += child.allocatedSize();
    }
    // The map of the home's caches: the home's Trash lies outside it.
    return DiskScanResult{DiskNode(std::nullopt, ".cache", home(".cache"), true, size, size,
                                   static_cast<int64_t>(children.size()), std::move(children)),
                          {},
                          {},
                          0,
                          1};
  };
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::vector<SystemJunkItem> junkAfter;
    std::set<std::string> junkSelectionAfter;
    // The panel's figure and how many rows it lists.
    int64_t shownJunkBytesAfter;
    size_t listedAfter;
    std::vector<std::string> mapHoldsAfter;
  };
  const std::string late = home(".cache/late.bin");
  const std::vector<Case> cases{
      {"nothing written", [] {}, {cacheItem, logItem}, {cacheItem.id, logItem.id}, 3010, 2, {}},
      {"a junk scan published another report",
       [&] { viewModel->systemJunkReport.set(junkReport({newItem, logItem})); },
       {cacheItem, newItem, logItem},
       {cacheItem.id, logItem.id},
       5010,
       3,
       {}},
      // What the Trash holds (a volume's Trash: the undo leaves it as it
      // is), measured again as an earlier change of the Trash asked.
      {"the Trash's rows were measured again",
       [&] {
         fakes.factory->junk->trashBins = {trashRow};
         viewModel->refreshTrashBins();
         WorkspaceTestBed::deliverUntil([&] {
           const std::vector<SystemJunkItem>& items = viewModel->systemJunkReport.get()->items;
           return std::find(items.begin(), items.end(), trashRow) != items.end();
         });
       },
       {cacheItem, trashRow, logItem},
       {cacheItem.id, logItem.id},
       3510,
       3,
       {}},
      {"a row was unticked", [&] { viewModel->selectedJunkIDs.set({}); }, {cacheItem, logItem}, {cacheItem.id}, 3010,
       2, {}},
      {"the ignore list took in a row",
       [&] {
         viewModel->ignorePath(logItem.url);
         WorkspaceTestBed::deliverUntil([&] { return !viewModel->ignoredPaths.get().empty(); });
       },
       {cacheItem, logItem},
       {cacheItem.id},
       3000,
       1,
       {}},
      {"the disk map scanned again",
       [&] { viewModel->diskScanResult.set(diskResult(false, {late})); },
       {cacheItem, logItem},
       {cacheItem.id, logItem.id},
       3010,
       2,
       {late}},
  };
  size_t restores = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fakes.factory->junk->trashBins.clear();
    if (!viewModel->ignoredPaths.get().empty()) {
      viewModel->unignorePath(logItem.url);
      bed.finishWork();
    }
    viewModel->systemJunkReport.set(junkReport({cacheItem, logItem}));
    viewModel->selectedJunkIDs.set({cacheItem.id, logItem.id});
    viewModel->diskScanResult.set(diskResult(true, {}));
    viewModel->requestTrash({cache}, 1, "One");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    bed.finishWork();
    bed.finishWork();
    ASSERT_EQ(viewModel->lastRestorableCleanup.get()->succeededCount(), 1);
    ASSERT_EQ(viewModel->systemJunkReport.get()->items, std::vector<SystemJunkItem>{logItem});
    ASSERT_FALSE(viewModel->diskScanResult.get()->root.node(cache));

    bed.engines->trash->closeRestoreGate();
    viewModel->undoLastCleanup();
    bed.engines->trash->waitForRestores(++restores);
    test.meanwhile();
    // The Trash's refresh that follows the undo waits: what the end of the
    // undo published is read first.
    fakes.factory->junk->gate.close();
    bed.engines->trash->openRestoreGate();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isRestoringTrash.get(); });
    ASSERT_TRUE(fs::exists(cache));

    EXPECT_EQ(viewModel->systemJunkReport.get()->items, test.junkAfter);
    EXPECT_EQ(viewModel->selectedJunkIDs.get(), test.junkSelectionAfter);
    // The panel's figures and list follow the report put back.
    EXPECT_EQ(viewModel->shownJunkTotals().bytes, test.shownJunkBytesAfter);
    EXPECT_EQ(viewModel->filteredSystemJunkItems().size(), test.listedAfter);
    // The cache's folder is measured again (the fake scanner gives it 1000
    // bytes) into the map as it stands at the end.
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    ASSERT_TRUE(root.node(cache));
    EXPECT_EQ(root.node(cache)->allocatedSize(), 1000);
    for (const std::string& path : test.mapHoldsAfter) {
      EXPECT_TRUE(root.node(path)) << path;
    }
    EXPECT_EQ(root.allocatedSize(), 1000 + 10 * static_cast<int64_t>(test.mapHoldsAfter.size()));

    fakes.factory->junk->gate.open();
    bed.finishWork();
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, test.junkAfter);
  }
}

// A measuring of the Trash under way when an undo begins saw the Trash
// before it, and is dropped: the end of the undo measures the Trash again,
// whether it brought anything back or not (a file whose place is taken
// stays in the Trash).
TEST_F(WorkspaceUndoAndIgnoreListTest, AnUndoMeasuresTheTrashAgainInPlaceOfAMeasuringUnderWay) {
  const SystemJunkItem logItem = junkItem(SystemJunkCategory::systemAndAppLogs, home(".cache/kept.log"), 10);
  const SystemJunkItem trashRow = junkItem(SystemJunkCategory::trashBins, "/media/disk/.Trash-1000/files/old", 500);
  for (const bool placeTaken : {false, true}) {
    SCOPED_TRACE(placeTaken ? "the file's place is taken" : "the file comes back");
    const std::string moved = file(placeTaken ? "taken" : "free");
    viewModel->systemJunkReport.set(junkReport({logItem}));
    fakes.factory->junk->trashBins.clear();
    viewModel->requestTrash({moved}, 1, "One");
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
    bed.finishWork();
    bed.finishWork();
    ASSERT_FALSE(fs::exists(moved));
    if (placeTaken) {
      file("taken");
    }

    const size_t calls = fakes.factory->junk->gate.calls().size();
    fakes.factory->junk->gate.close();
    viewModel->refreshTrashBins();
    fakes.factory->junk->gate.waitForCalls(calls + 1);
    viewModel->undoLastCleanup();
    fakes.factory->junk->trashBins = {trashRow};
    fakes.factory->junk->gate.open();
    bed.finishWork();
    bed.finishWork();
    ASSERT_FALSE(viewModel->isRestoringTrash.get());
    EXPECT_EQ(viewModel->canUndoLastCleanup(), placeTaken);
    EXPECT_EQ(viewModel->systemJunkReport.get()->items, (std::vector<SystemJunkItem>{trashRow, logItem}));
  }
}

TEST_F(WorkspaceUndoAndIgnoreListTest, IgnoringAFolderPrunesEverySelectionButNotItsSibling) {
  const std::string inside = home("Projects/app/cache");
  const std::string sibling = home("Projects2/app/cache");
  viewModel->systemJunkReport.set(junkReport({
      junkItem(SystemJunkCategory::userCaches, inside, 10),
      junkItem(SystemJunkCategory::userCaches, sibling, 10),
  }));
  const std::string insideJunk = "userCaches:" + inside;
  const std::string siblingJunk = "userCaches:" + sibling;
  viewModel->selectedJunkIDs.set({insideJunk, siblingJunk, "userCaches:/gone/from/the/report"});
  viewModel->selectedDevArtifactIDs.set({inside, sibling});
  viewModel->selectedLargeFileIDs.set({inside, sibling});
  viewModel->selectedDuplicateURLs.set({inside + "/", sibling});
  viewModel->selectedSimilarPhotoURLs.set({inside, sibling + "/./"});
  viewModel->shredQueueURLs.set({sibling + "/1", inside + "/2", sibling + "/3", home("Projects"), sibling + "/4"});
  const auto orphan = [](const std::string& path) {
    return std::make_shared<const OrphanedLeftoverItem>("o", AppLeftoverCategory::caches, path, 1, std::nullopt);
  };
  viewModel->orphanedLeftovers.set({orphan(sibling), orphan(inside), orphan(sibling + "/b")});
  viewModel->selectedOrphanIDs.set({inside, sibling});
  viewModel->selectedLeftoverIDs.set({inside, sibling});

  viewModel->ignorePath(home("Projects") + "/");
  bed.finishWork();

  EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{siblingJunk});
  EXPECT_EQ(viewModel->selectedDevArtifactIDs.get(), std::set<std::string>{sibling});
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get(), std::set<std::string>{sibling});
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), std::set<std::string>{sibling});
  EXPECT_EQ(viewModel->selectedSimilarPhotoURLs.get(), std::set<std::string>{sibling + "/./"});
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{sibling + "/1", sibling + "/3", sibling + "/4"}));
  ASSERT_EQ(viewModel->orphanedLeftovers.get().size(), 2u);
  EXPECT_EQ(viewModel->orphanedLeftovers.get()[1]->url, sibling + "/b");
  EXPECT_EQ(viewModel->selectedOrphanIDs.get(), std::set<std::string>{sibling});
  EXPECT_EQ(viewModel->selectedLeftoverIDs.get(), std::set<std::string>{sibling});
  // The results themselves stay; the junk panel hides the ignored item.
  EXPECT_EQ(viewModel->systemJunkReport.get()->items.size(), 2u);
  EXPECT_EQ(viewModel->filteredSystemJunkItems().size(), 1u);
  EXPECT_EQ(shownToast(), std::pair(std::string("Added 'Projects' to Ignore List — excluded from cleanups."), false));
}

// A list written by hand is read as written and shown so, yet its entries
// screen and prune by what they name (a trailing slash, a linked folder on
// the way), and an entry removed by the path shown is gone.
TEST_F(WorkspaceUndoAndIgnoreListTest, AHandWrittenListProtectsWhatItsEntriesName) {
  fs::create_directories(bed.home() / "Real/Inner");
  fs::create_directory_symlink(bed.home() / "Real", bed.home() / "Door");
  const std::string keep = home("Keep") + "/";
  const std::string throughDoor = home("Door/Inner");
  sorvik::testing::writeIgnoreListAsWritten(viewModel->ignoreStore.fileURL(), {keep, throughDoor});
  viewModel = fakes.makeViewModel(bed);
  bed.finishWork();
  ASSERT_EQ(viewModel->ignoredEntries.get().size(), 2u);
  EXPECT_EQ(viewModel->ignoredEntries.get()[0].path, keep);

  const std::string plain = file("c");  // on the disk: a gone item asks for nothing
  viewModel->selectedLargeFileIDs.set({home("Keep/a"), home("Real/Inner/b"), plain});
  viewModel->applyIgnoreListToActiveResults();
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get(), std::set<std::string>{plain});
  viewModel->requestTrash({home("Keep/a"), home("Real/Inner/b"), plain}, 3, "Large files");
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, std::vector<std::string>{plain});

  viewModel->unignorePath(keep);
  bed.finishWork();
  ASSERT_EQ(viewModel->ignoredEntries.get().size(), 1u);
  EXPECT_EQ(viewModel->ignoredEntries.get()[0].path, throughDoor);
}

// The junk selection is pruned against the report as it stands when the
// list is applied: an id decides by its first item, and an id the report
// no longer holds goes, whether the report shrank, changed in place or was
// replaced.
TEST_F(WorkspaceUndoAndIgnoreListTest, TheJunkSelectionIsPrunedAgainstTheReportAsItIsNow) {
  const std::string keep = home("Keep");
  const std::string skip = home("Skip");
  std::vector<SystemJunkItem> items{
      junkItem(SystemJunkCategory::userCaches, keep + "/a", 10),
      junkItem(SystemJunkCategory::userCaches, skip + "/a", 10),  // a's id again, ignored
      junkItem(SystemJunkCategory::userCaches, skip + "/b", 10),  // "twice" first: ignored
      junkItem(SystemJunkCategory::userCaches, keep + "/b", 10),  // "twice" again, kept
      junkItem(SystemJunkCategory::userCaches, keep + "/c", 10),
      junkItem(SystemJunkCategory::userCaches, skip + "/d", 10),
  };
  const std::string a = items[0].id;
  const std::string c = items[4].id;
  const std::string d = items[5].id;
  items[1].id = a;
  items[2].id = "twice";
  items[3].id = "twice";
  viewModel->systemJunkReport.set(junkReport(items));
  viewModel->selectedJunkIDs.set({a, c, d, "twice", "userCaches:" + keep + "/gone", ""});
  viewModel->ignorePath(skip);
  bed.finishWork();
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{a, c}));

  // Changed in place, same size: the first item of `a` moves under the
  // ignored folder.
  viewModel->systemJunkReport.mutate([&](std::optional<SystemJunkScanReport>& report) {
    ASSERT_TRUE(report->items.holdsAlone());  // so the items stay where they lie
    report->items.mutate([&](std::vector<SystemJunkItem>& items) { items[0].url = skip + "/a"; });
  });
  viewModel->applyIgnoreListToActiveResults();
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{c}));

  // Shrunk in place: `c` is no longer in it.
  viewModel->selectedJunkIDs.set({a, c, "twice"});
  viewModel->systemJunkReport.mutate([](std::optional<SystemJunkScanReport>& report) {
    ASSERT_TRUE(report->items.holdsAlone());
    report->items.mutate([](std::vector<SystemJunkItem>& items) { items.pop_back(); });
  });
  viewModel->systemJunkReport.mutate([](std::optional<SystemJunkScanReport>& report) {
    report->items.mutate([](std::vector<SystemJunkItem>& items) { items.erase(items.begin() + 4); });
  });
  viewModel->applyIgnoreListToActiveResults();
  EXPECT_TRUE(viewModel->selectedJunkIDs.get().empty());

  // Replaced by a smaller report, then by none.
  viewModel->selectedJunkIDs.set({a, c});
  viewModel->systemJunkReport.set(junkReport({junkItem(SystemJunkCategory::userCaches, keep + "/c", 10)}));
  viewModel->applyIgnoreListToActiveResults();
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), (std::set<std::string>{c}));
  viewModel->systemJunkReport.set(std::nullopt);
  viewModel->applyIgnoreListToActiveResults();
  EXPECT_TRUE(viewModel->selectedJunkIDs.get().empty());
}

TEST_F(WorkspaceUndoAndIgnoreListTest, EditsOfTheListAreStoredAndAlwaysAnswered) {
  viewModel->systemJunkReport.set(junkReport({junkItem(SystemJunkCategory::userCaches, home("Keep/c"), 10)}));
  viewModel->ignorePath(home("Keep"), "My folder");
  bed.finishWork();
  viewModel->ignorePath(home("Keep"));
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("Added 'Keep' to Ignore List — excluded from cleanups."), false));
  ASSERT_EQ(viewModel->ignoredEntries.get().size(), 1u);
  EXPECT_EQ(viewModel->ignoredEntries.get()[0].label, "My folder");
  EXPECT_EQ(viewModel->ignoredPaths.get(), std::set<std::string>{home("Keep")});
  EXPECT_EQ(viewModel->ignoreStore.loadPathSet(), std::set<std::string>{home("Keep")});
  EXPECT_TRUE(viewModel->filteredSystemJunkItems().empty());
  EXPECT_TRUE(viewModel->selectedJunkIDs.get().empty());

  viewModel->unignorePath(home("Keep"));
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("Removed path from Ignore List."), false));
  EXPECT_TRUE(viewModel->ignoredPaths.get().empty());
  EXPECT_EQ(viewModel->filteredSystemJunkItems().size(), 1u);  // shown again
  EXPECT_TRUE(viewModel->selectedJunkIDs.get().empty());       // but not selected again

  viewModel->unignorePath(home("Never listed"));
  bed.finishWork();
  EXPECT_EQ(shownToast().first, "Removed path from Ignore List.");
  viewModel->ignorePath(home("A"));
  bed.finishWork();
  viewModel->ignorePath(home("B"));
  bed.finishWork();
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->clearIgnoreList();
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("Tüm yoksayılan yollar temizlendi."), false));
  EXPECT_TRUE(viewModel->ignoredEntries.get().empty());
  EXPECT_TRUE(viewModel->ignoreStore.loadEntries().empty());
}

// A change of the list takes the file's lock and writes it on a worker, in
// the order asked; the path leaves every selection at once all the same.
TEST_F(WorkspaceUndoAndIgnoreListTest, ChangesOfTheListAreWrittenOnAWorkerInTheOrderAsked) {
  const std::string keep = home("Keep");
  const std::string other = home("Other");
  viewModel->selectedLargeFileIDs.set({keep + "/a", home("Scratch/b")});

  viewModel->holdWork();
  viewModel->ignorePath(keep);
  EXPECT_EQ(viewModel->selectedLargeFileIDs.get(), std::set<std::string>{home("Scratch/b")});
  EXPECT_TRUE(viewModel->ignoreStore.loadPathSet().empty());
  EXPECT_TRUE(viewModel->ignoredPaths.get().empty());
  EXPECT_EQ(shownToast(), std::pair(std::string(), false));
  viewModel->unignorePath(keep);
  viewModel->ignorePath(other);
  EXPECT_TRUE(viewModel->ignoreStore.loadPathSet().empty());
  viewModel->releaseWork();
  bed.finishWork();

  EXPECT_EQ(viewModel->ignoreStore.loadPathSet(), std::set<std::string>{other});
  EXPECT_EQ(viewModel->ignoredPaths.get(), std::set<std::string>{other});
  EXPECT_EQ(shownToast(), std::pair(std::string("Added 'Other' to Ignore List — excluded from cleanups."), false));
}

// A cleanup's end records it in the history on a worker: the history file
// is written, and lifetimeStats published, after the end was shown.
// The move's own work records it, on a worker, before its result comes
// back to the GUI thread (which a quit would never deliver); the statistics
// are published when the record's answer comes back.
TEST_F(WorkspaceUndoAndIgnoreListTest, ACleanupIsRecordedInTheHistoryOnAWorker) {
  const std::string one = file("one");
  viewModel->requestTrash({one}, 1, "One");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.workQueues->waitForDone();
  EXPECT_TRUE(viewModel->isTrashing.get());
  EXPECT_EQ(viewModel->historyStore.load().totalItemsCleaned, 1);
  EXPECT_EQ(viewModel->lifetimeStats.get().totalItemsCleaned, 0);
  bed.finishWork();
  ASSERT_FALSE(viewModel->isTrashing.get());
  EXPECT_TRUE(shownToast().first.starts_with("Moved 1 item")) << shownToast().first;
  EXPECT_EQ(viewModel->historyStore.load().totalItemsCleaned, 1);
  EXPECT_EQ(viewModel->lifetimeStats.get().totalItemsCleaned, 1);
}

// One bad entry costs that entry: the rest of the list is shown and still
// protects, and the sheet says what was lost. A list that cannot be read at
// all is named, once, at the first Trash request, and made again by the
// next path added, with the old file kept aside.
TEST_F(WorkspaceUndoAndIgnoreListTest, ADamagedListIsNamedAndCostsOnlyWhatIsDamaged) {
  const fs::path listFile = viewModel->ignoreStore.fileURL();
  const std::string keep = home("Keep");
  fs::create_directories(listFile.parent_path());
  vorn::writeFileAtomically(listFile, R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "k", "label": "Keep", "path": ")" + keep + R"("},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "x", "label": "x", "path": "/x", "path": "/y"}
  ])");
  viewModel = fakes.makeViewModel(bed);
  bed.finishWork();
  ASSERT_EQ(viewModel->ignoredEntries.get().size(), 1u);
  EXPECT_EQ(viewModel->ignoredPaths.get(), std::set<std::string>{keep});
  EXPECT_FALSE(viewModel->ignoreListUnreadable());
  EXPECT_EQ(viewModel->ignoreListProblem(),
            "1 entry of the Ignore List file (" + listFile.native() +
                ") could not be read and protects nothing; the file is kept aside at the next change.");
  viewModel->requestTrash({home("Keep/a")}, 1, "Kept");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_FALSE(viewModel->pendingTrashRequest.get());

  vorn::writeFileAtomically(listFile, "[{\"addedAt\": ");
  viewModel = fakes.makeViewModel(bed);
  bed.finishWork();
  EXPECT_TRUE(viewModel->ignoredEntries.get().empty());
  EXPECT_TRUE(viewModel->ignoreListUnreadable());
  const std::optional<std::string> problem = viewModel->ignoreListProblem();
  ASSERT_TRUE(problem);
  EXPECT_TRUE(problem->starts_with("The Ignore List file cannot be read (" + listFile.native() + ")")) << *problem;
  const std::string loose = file("loose");
  viewModel->requestTrash({loose}, 1, "Loose");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(shownToast(), std::pair(*problem, true));
  viewModel->toast.set(std::nullopt);
  viewModel->requestTrash({loose}, 1, "Loose");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_FALSE(viewModel->toast.get());  // once a session

  viewModel->ignorePath(keep);
  bed.finishWork();
  EXPECT_FALSE(viewModel->ignoreListUnreadable());
  EXPECT_FALSE(viewModel->ignoreListProblem());
  EXPECT_EQ(viewModel->ignoreStore.loadPathSet(), std::set<std::string>{keep});
  const auto [text, isError] = shownToast();
  EXPECT_TRUE(text.starts_with("Added 'Keep' to Ignore List — excluded from cleanups. The old Ignore List file could "
                               "not be read whole; it was kept as " +
                               listFile.native() + ".damaged-"))
      << text;
  EXPECT_TRUE(isError);
}

// A remove or a clear that does not reach the file says what failed, and
// the list shown is what the file holds, the list every road reads.
TEST_F(WorkspaceUndoAndIgnoreListTest, AChangeThatCannotBeWrittenSaysSoAndShowsWhatTheFileHolds) {
  viewModel->ignorePath(home("A"));
  bed.finishWork();
  viewModel->ignorePath(home("B"));
  bed.finishWork();
  const fs::path listFile = viewModel->ignoreStore.fileURL();
  const testing::ImmutableFolder locked(listFile.parent_path());
  if (!locked.set()) {
    GTEST_SKIP() << "the immutable flag cannot be set here: " << locked.error();
  }
  const std::set<std::string> both{home("A"), home("B")};
  const struct {
    const char* name;
    std::function<void()> change;
    std::string toast;
  } cases[] = {
      {"remove", [&] { viewModel->unignorePath(home("A")); },
       "Could not remove the path from the Ignore List: Operation not permitted. The list shows what its file "
       "holds."},
      {"clear", [&] { viewModel->clearIgnoreList(); },
       "Could not clear the Ignore List: Operation not permitted. The list shows what its file holds."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test.change();
    bed.finishWork();
    EXPECT_EQ(shownToast(), std::pair(test.toast, true));
    EXPECT_EQ(viewModel->ignoredPaths.get(), both);
    EXPECT_EQ(viewModel->ignoredEntries.get().size(), 2u);
    EXPECT_EQ(viewModel->ignoreStore.loadPathSet(), both);
  }
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->clearIgnoreList();
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("Yoksayılanlar Listesi temizlenemedi: Operation not permitted. "
                                                "Liste, dosyasında olanı gösteriyor."),
                                    true));
}

}  // namespace
}  // namespace sorvik
