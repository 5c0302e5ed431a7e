// The Trash road through the view model: the screening of a request, and
// real moves of files in a temporary home into its own Trash (XDG_DATA_HOME
// points into the test bed), with the outcome's toast, history, undo record
// and reconciliation.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Safety/SafeTrashExecutor.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include "support/FileFixtures.h"
#include "support/PrivateMountNamespace.h"
#include "SorvikCore/support/FakeMountTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::WorkspaceTestBed;

class WorkspaceTrashTest : public ::testing::Test {
 protected:
  WorkspaceTrashTest() : viewModel(bed.makeViewModel()) { bed.finishWork(); }

  std::string file(const std::string& name, std::string_view contents = "data") {
    return bed.folder.writeFile(fs::path("home/Scratch") / name, contents).native();
  }
  std::optional<std::pair<std::string, bool>> shownToast() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::optional(std::pair(toast->textIn(viewModel->language.get()), toast->isError)) : std::nullopt;
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceTrashTest, ScreeningTable) {
  // What the kept item frees on the disk is shown, not the caller's figure.
  const std::string plain = file("a.txt", std::string(10'000, 'a'));
  const int64_t plainBlocks = sorvik::testing::allocatedBytesOf(plain);
  const std::string ignored = (bed.home() / "Keep/b.txt").native();
  const std::string ignored2 = (bed.home() / "Keep/c.txt").native();
  const std::string guarded = "/etc";
  viewModel->ignoredPaths.set({(bed.home() / "Keep").native()});
  using Toast = std::optional<std::pair<std::string, bool>>;
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::optional<std::vector<std::string>> published;  // none: the pending request stays
    Toast toast;
  };
  const std::vector<Case> cases{
      {"refusal wins over ignore", {guarded, ignored, plain}, std::vector{plain},
       Toast({"Skipped 1 protected system path(s) from selection.", true})},
      {"ignored only mentioned", {ignored, ignored2, plain}, std::vector{plain},
       Toast({"Skipped 2 whitelisted Ignore List path(s) from selection.", false})},
      {"all ignored", {ignored, ignored2}, std::nullopt,
       Toast({"Skipped 2 path(s) protected by your Ignore List.", false})},
      {"refused and ignored", {guarded, ignored}, std::nullopt,
       Toast({"Blocked by the safety guard: a protected system or root path cannot be trashed.", true})},
      {"kept as spelled", {plain + "/", bed.home().native() + "/Scratch/./a.txt"},
       std::vector{plain + "/", bed.home().native() + "/Scratch/./a.txt"}, Toast()},
  };
  for (const Case& test : cases) {
    viewModel->pendingTrashRequest.set(TrashConfirmationRequest::make({"/earlier"}, 1, "earlier"));
    viewModel->toast.set(std::nullopt);
    viewModel->requestTrash(test.urls, 1234, "Large files");
    bed.awaitTrashRequest(*viewModel);
    const auto& pending = *viewModel->pendingTrashRequest.get();
    if (test.published) {
      EXPECT_EQ(pending.urls, *test.published) << test.name;
      EXPECT_EQ(pending.estimatedBytes, plainBlocks) << test.name;
      EXPECT_EQ(pending.title, "Large files") << test.name;
    } else {
      EXPECT_EQ(pending.title, "earlier") << test.name;
    }
    EXPECT_EQ(shownToast(), test.toast) << test.name;
  }

  // Nothing asked: nothing changes.
  testing::ChangeCounter changes(*viewModel);
  viewModel->requestTrash({}, 5, "none");
  EXPECT_EQ(changes.count(), 0);
}

// The screening before a confirmation judges places too: the user's key and
// an ignored file named through bind mounts are held back from the Trash
// request and from the shredder's queue, as by their own paths.
TEST_F(WorkspaceTrashTest, ScreeningKnowsPlacesReachedThroughABindMount) {
  if (!sorvik::testing::inPrivateMountNamespace()) {
    return;
  }
  bed.folder.writeFile("home/.ssh/id_rsa", "key");
  bed.folder.writeFile("home/Keep/b.txt", "kept");
  const std::string plain = file("a.txt");
  const sorvik::testing::MountedBind boundKeys(bed.home() / ".ssh", bed.folder.makeFolder("elsewhere/keys"));
  const sorvik::testing::MountedBind boundKeep(bed.home() / "Keep", bed.folder.makeFolder("elsewhere/keep"));
  ASSERT_TRUE(boundKeys.mounted()) << boundKeys.error();
  ASSERT_TRUE(boundKeep.mounted()) << boundKeep.error();
  viewModel->ignoredPaths.set({(bed.home() / "Keep").native()});
  const std::string key = (bed.folder / "elsewhere/keys/id_rsa").native();
  const std::string kept = (bed.folder / "elsewhere/keep/b.txt").native();

  viewModel->requestTrash({key, kept, plain}, 3, "Mixed");
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, std::vector{plain});
  EXPECT_EQ(shownToast(), std::pair(std::string("Skipped 1 protected system path(s) from selection."), true));

  viewModel->requestTrash({kept, plain}, 2, "Mixed");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, std::vector{plain});
  EXPECT_EQ(shownToast(), std::pair(std::string("Skipped 1 whitelisted Ignore List path(s) from selection."), false));

  viewModel->addURLsToShredQueue({key, kept, plain});
  bed.finishWork();
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector{plain});
}

// The request shows what the items that will move free on the disk: not
// the refused or ignored ones, and whatever size the caller gave each.
TEST_F(WorkspaceTrashTest, WithItemSizesTheRequestShowsOnlyWhatWillMove) {
  viewModel->ignoredPaths.set({(bed.home() / "Keep").native()});
  bed.folder.writeFile("home/Keep/b", std::string(50'000, 'b'));
  const std::string moving = file("c", std::string(9'000, 'c'));
  viewModel->requestTrash({"/etc", (bed.home() / "Keep/b").native(), moving}, 111, {100, 10, 1}, "mixed");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, sorvik::testing::allocatedBytesOf(moving));
}

// The items of a request are screened on a worker. Whatever overtakes the
// request meanwhile (a newer request, a scan begun, another module shown)
// leaves nothing of it: no confirmation of it, not even for a moment, and
// not its toast.
TEST_F(WorkspaceTrashTest, ARequestOvertakenWhileItsItemsAreScreenedShowsNothing) {
  const std::string plain = file("a.txt");
  struct Case {
    const char* name;
    std::function<void()> overtake;
    std::optional<std::string> published;  // the title of the one confirmation shown
  };
  const std::vector<Case> cases{
      {"a newer request", [&] { viewModel->requestTrash({plain}, 1, "Newer"); }, "Newer"},
      {"a scan begun", [&] { viewModel->scanDuplicates((bed.home() / "Scratch").native()); }, std::nullopt},
      {"another module shown", [&] { viewModel->selectedTab.set(CleanModuleTab::largeFiles); }, std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->selectedTab.set(CleanModuleTab::duplicates);
    viewModel->pendingTrashRequest.set(std::nullopt);
    viewModel->toast.set(std::nullopt);
    const uint64_t writesBefore = viewModel->pendingTrashRequest.writes();
    bed.engines->scans->closeGate();

    // The guard refuses one item: shown, the request would say so.
    viewModel->requestTrash({"/etc", plain}, 2, "Older");
    test.overtake();
    bed.awaitTrashRequest(*viewModel);

    EXPECT_EQ(shownToast(), std::nullopt);
    if (test.published) {
      ASSERT_TRUE(viewModel->pendingTrashRequest.get());
      EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, *test.published);
      EXPECT_EQ(viewModel->pendingTrashRequest.writes(), writesBefore + 1);
    } else {
      EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
      EXPECT_EQ(viewModel->pendingTrashRequest.writes(), writesBefore);
    }
    bed.engines->scans->openGate();
    bed.finishWork();
  }
}

// A request drawn from a large selection is drafted on the worker that
// screens it, then screened and published as any other. A draft of no items
// says nothing, leaves the pending request as it was and ends the screening.
TEST_F(WorkspaceTrashTest, ADraftedRequestIsDraftedOnTheWorkerAndAnEmptyDraftSaysNothing) {
  const std::string plain = file("a.txt");
  const std::thread::id guiThread = std::this_thread::get_id();
  std::atomic<bool> draftedOnTheGuiThread{true};
  viewModel->requestTrash([&] {
    draftedOnTheGuiThread = std::this_thread::get_id() == guiThread;
    return CleanWorkspaceViewModel::TrashRequestDraft{{"/etc", plain}, 2, {}, "Drafted", {}};
  });
  bed.awaitTrashRequest(*viewModel);
  EXPECT_FALSE(draftedOnTheGuiThread);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, std::vector{plain});
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Drafted");
  EXPECT_EQ(shownToast(), std::pair(std::string("Skipped 1 protected system path(s) from selection."), true));

  viewModel->toast.set(std::nullopt);
  const uint64_t writesBefore = viewModel->pendingTrashRequest.writes();
  viewModel->requestTrash([] { return CleanWorkspaceViewModel::TrashRequestDraft{}; });
  bed.awaitTrashRequest(*viewModel);
  EXPECT_FALSE(viewModel->isScreeningTrashRequest());
  EXPECT_EQ(shownToast(), std::nullopt);
  EXPECT_EQ(viewModel->pendingTrashRequest.writes(), writesBefore);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Drafted");
}

TEST_F(WorkspaceTrashTest, MovedFilesLeaveTheResultsAreRecordedUnderTheConfirmingTabAndComeBack) {
  const std::string a = file("a.bin", std::string(5000, 'a'));
  const std::string b = file("b.bin", std::string(7000, 'b'));
  const std::string c = file("c.bin", "c");
  viewModel->duplicateGroups.set({DuplicateGroup("h", 5000, {a, b, c})});
  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  const int listingsBefore = bed.volumes->listings();

  viewModel->requestTrash({a, b, c}, 13000, "Duplicates");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  EXPECT_TRUE(viewModel->isTrashing.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  viewModel->selectedTab.set(CleanModuleTab::largeFiles);  // switched while the move runs
  bed.finishWork();
  bed.finishWork();  // the volume refresh it started

  EXPECT_FALSE(viewModel->isTrashing.get());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(c));
  EXPECT_TRUE(fs::exists(bed.home() / ".local/share/Trash/files/a.bin"));
  const CleanupOutcome& outcome = *viewModel->lastRestorableCleanup.get();
  EXPECT_EQ(outcome.succeededCount(), 3);
  EXPECT_EQ(shownToast(),
            std::pair("Moved 3 items (" + vorn::VornByteFormatter::format(outcome.reclaimedBytes) + ") to the Trash.",
                      false));
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  EXPECT_GT(bed.volumes->listings(), listingsBefore);
  const CleanupLifetimeStats stats = viewModel->historyStore.load();
  ASSERT_EQ(stats.entries.size(), 1u);
  EXPECT_EQ(stats.entries[0].module, "duplicates");
  EXPECT_EQ(stats.entries[0].itemCount, 3);
  EXPECT_EQ(stats.entries[0].summary, "Duplicates");
  EXPECT_EQ(viewModel->lifetimeStats.get(), stats);

  const RestoreOutcome restored = SafeTrashExecutor(bed.home().native()).restoreItems(outcome.trashedItems);
  EXPECT_EQ(restored.restoredCount(), 3);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));
}

TEST_F(WorkspaceTrashTest, FailuresAreCountedOrTheFirstReasonShown) {
  const std::string kept = file("kept.bin");
  // Items that cannot move: they lie in the Trash already.
  const std::string trashedBefore = bed.folder.writeFile("home/.local/share/Trash/files/old.bin", "old").native();
  const std::string trashedBefore2 = bed.folder.writeFile("home/.local/share/Trash/files/older.bin", "older").native();

  viewModel->requestTrash({kept, trashedBefore}, 1, "Some");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_TRUE(shownToast());
  EXPECT_TRUE(shownToast()->first.ends_with(". (1 failed)")) << shownToast()->first;
  EXPECT_TRUE(shownToast()->second);

  const auto recorded = viewModel->lastRestorableCleanup.get();
  const auto stats = viewModel->lifetimeStats.get();
  viewModel->requestTrash({trashedBefore, trashedBefore2}, 1, "None");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_TRUE(shownToast());
  EXPECT_TRUE(shownToast()->second);
  EXPECT_FALSE(shownToast()->first.starts_with("Moved"));
  EXPECT_EQ(viewModel->lastRestorableCleanup.get()->trashedItems, recorded->trashedItems);
  EXPECT_EQ(viewModel->lifetimeStats.get(), stats);
}

// Every item chosen is said as it went: one inside a chosen folder that
// moved went with it (said so, not left out, and gone from the results);
// one inside a chosen folder that stays is moved on its own.
TEST_F(WorkspaceTrashTest, ChosenItemsInsideChosenFoldersAreSaidAsTheyWent) {
  const std::string inner = file("proj/a.bin", std::string(5000, 'a'));
  const std::string deeper = file("proj/sub/b.bin");
  const std::string folder = (bed.home() / "Scratch/proj").native();
  viewModel->duplicateGroups.set({DuplicateGroup("h", 4, {inner, deeper})});

  viewModel->requestTrash({inner, folder, deeper}, 5004, "Three");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  EXPECT_FALSE(fs::exists(folder));
  const CleanupOutcome& outcome = *viewModel->lastRestorableCleanup.get();
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_EQ(shownToast(), std::pair("Moved 1 item (" + vorn::VornByteFormatter::format(outcome.reclaimedBytes) +
                                        ") to the Trash. 2 chosen item(s) lay inside a moved folder and went with it.",
                                    false));
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  viewModel->language.set(vorn::VornLanguage::tr);
  EXPECT_EQ(shownToast()->first, "1 öğe (" + vorn::VornByteFormatter::formatBilingual(outcome.reclaimedBytes).turkish +
                                     ") Çöp Sepetine taşındı. Seçilen 2 öğe taşınan bir klasörün içindeydi ve onunla "
                                     "birlikte gitti.");
  viewModel->language.set(vorn::VornLanguage::en);

  // A folder holding another volume stays; the file beside that volume goes.
  const std::string held = file("held/notes.txt");
  file("held/usb/on-volume.txt");
  const std::string heldFolder = (bed.home() / "Scratch/held").native();
  const sorvik::testing::FakeMountTable mounts({"/", fs::canonical(bed.home() / "Scratch/held/usb").native()});
  MountTable::Override override(mounts);
  viewModel->requestTrash({heldFolder, held}, 8, "Held");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  EXPECT_FALSE(fs::exists(held));
  EXPECT_TRUE(fs::exists(bed.home() / "Scratch/held/usb/on-volume.txt"));
  const CleanupOutcome& second = *viewModel->lastRestorableCleanup.get();
  ASSERT_EQ(second.succeededCount(), 1);
  EXPECT_EQ(second.trashedItems[0].originalURL, held);
  EXPECT_EQ(shownToast(), std::pair("Moved 1 item (" + vorn::VornByteFormatter::format(second.reclaimedBytes) +
                                        ") to the Trash. (1 failed)",
                                    true));
}

// Files another program removed after the scan, then a Delete on their
// rows: what the screening finds gone asks for no confirmation (not of 0 B),
// what the move finds gone is no failure, and either leaves every result
// as a moved item does: the map (its folder's total falls by what it held),
// the large files, the duplicate groups and the selections. The user is
// told plainly; nothing of it enters the undo or the history.
class WorkspaceTrashOfGoneItemsTest : public ::testing::Test {
 protected:
  WorkspaceTrashOfGoneItemsTest() {
    WorkspaceServices services = bed.services();
    services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
  }

  std::string file(const std::string& relative, size_t size) {
    return bed.folder.writeFile(fs::path("home/Scratch") / relative, std::string(size, 'x')).native();
  }
  void scan(const std::string& folder) {
    viewModel->scanUnifiedWorkspace(folder);
    for (int round = 0; round < 6 && (viewModel->isScanning.get() ||
                                      viewModel->isAnalyzingDuplicatesInBackground.get() || round == 0);
         ++round) {
      bed.finishWork();
    }
    ASSERT_TRUE(viewModel->diskScanResult.get());
  }
  int64_t mapBytesOf(const std::string& path) const {
    const std::optional<DiskNode> node = viewModel->diskScanResult.get()->root.node(path);
    return node ? node->allocatedSize() : -1;
  }
  bool listedAsLarge(const std::string& path) const {
    const std::vector<LargeFileItem>& large = viewModel->diskScanResult.get()->largeFiles;
    return std::any_of(large.begin(), large.end(), [&path](const LargeFileItem& item) { return item.id == path; });
  }
  std::optional<std::pair<std::string, bool>> shownToast() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::optional(std::pair(toast->textIn(viewModel->language.get()), toast->isError)) : std::nullopt;
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// A folder the guard keeps (the home's Music), renamed by another program:
// its row is said as gone and leaves, not refused as if it were still there.
TEST_F(WorkspaceTrashOfGoneItemsTest, ARenamedFolderTheGuardKeepsIsSaidAsGone) {
  const std::string home = bed.home().native();
  const std::string music = home + "/Music";
  bed.folder.writeFile("home/Music/song.ogg", std::string(40'000, 's'));
  scan(home);
  ASSERT_GT(mapBytesOf(music), 0);
  // While it is there, the guard keeps it.
  viewModel->requestTrash({music}, mapBytesOf(music), "Music");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  ASSERT_TRUE(shownToast());
  EXPECT_TRUE(shownToast()->second) << shownToast()->first;

  ASSERT_EQ(::rename(music.c_str(), (home + "/Music (old)").c_str()), 0);
  viewModel->requestTrash({music}, mapBytesOf(music), "Music");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  EXPECT_EQ(shownToast(), std::pair(std::string("1 item was already gone from the disk; it was taken out of the list."),
                                    false));
  EXPECT_EQ(mapBytesOf(music), -1);
}

TEST_F(WorkspaceTrashOfGoneItemsTest, AnItemFoundGoneLeavesEveryResultAndIsSaidPlainly) {
  const std::string root = (bed.home() / "Scratch").native();
  const std::string videos = root + "/Videos";
  // A large file, blocks reserved without writing 51 MiB.
  const std::string big = file("Videos/big.mov", 0);
  {
    const int descriptor = ::open(big.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::posix_fallocate(descriptor, 0, 51 << 20), 0);
    ::close(descriptor);
  }
  const std::string clip = file("Videos/clip.mov", 300'000);
  const std::string kept = file("Videos/kept.mov", 200'000);
  const std::string note = file("Docs/note.txt", 100'000);
  const std::string draft = file("Docs/draft.txt", 150'000);
  scan(root);
  ASSERT_TRUE(listedAsLarge(big));
  viewModel->duplicateGroups.set({DuplicateGroup("h", 1, {big, kept, clip})});
  viewModel->selectedDuplicateURLs.set({big, clip});
  viewModel->selectedLargeFileIDs.set({big});
  viewModel->selectedTab.set(CleanModuleTab::largeFiles);
  const int64_t bigBytes = mapBytesOf(big);
  const int64_t clipBytes = mapBytesOf(clip);
  const int64_t videosBytes = mapBytesOf(videos);
  const int64_t rootBytes = mapBytesOf(root);
  ASSERT_GE(bigBytes, int64_t{51} << 20);

  // Found gone by the screening: nothing to confirm.
  ASSERT_EQ(::unlink(big.c_str()), 0);
  viewModel->requestTrash({big}, bigBytes, "Large files");
  bed.awaitTrashRequest(*viewModel);
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
  EXPECT_EQ(shownToast(), std::pair(std::string("1 item was already gone from the disk; it was taken out of the list."),
                                    false));
  EXPECT_EQ(mapBytesOf(big), -1);
  EXPECT_EQ(mapBytesOf(videos), videosBytes - bigBytes);
  EXPECT_EQ(mapBytesOf(root), rootBytes - bigBytes);
  EXPECT_FALSE(listedAsLarge(big));
  EXPECT_TRUE(viewModel->selectedLargeFileIDs.get().empty());
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  EXPECT_EQ(viewModel->duplicateGroups.get()[0].files, (std::vector<std::string>{kept, clip}));
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), std::set<std::string>{clip});

  // One of three gone when screened: the others are asked for, with what
  // they free.
  ASSERT_EQ(::unlink(draft.c_str()), 0);
  viewModel->requestTrash({clip, draft, note}, 1, "Files");
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->urls, (std::vector<std::string>{clip, note}));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes,
            sorvik::testing::allocatedBytesOf(clip) + sorvik::testing::allocatedBytesOf(note));
  EXPECT_EQ(shownToast(), std::pair(std::string("1 item was already gone from the disk; it was taken out of the list."),
                                    false));
  EXPECT_EQ(mapBytesOf(draft), -1);

  // Found gone by the move: no failure; the rest moved as ever.
  ASSERT_EQ(::unlink(clip.c_str()), 0);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  const CleanupOutcome& outcome = *viewModel->lastRestorableCleanup.get();
  ASSERT_EQ(outcome.succeededCount(), 1);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(shownToast(),
            std::pair("Moved 1 item (" + vorn::VornByteFormatter::format(outcome.reclaimedBytes) +
                          ") to the Trash. 1 item was already gone from the disk; it was taken out of the list.",
                      false));
  EXPECT_EQ(mapBytesOf(clip), -1);
  EXPECT_EQ(mapBytesOf(videos), videosBytes - bigBytes - clipBytes);
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());  // one copy left
  EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
  const CleanupLifetimeStats stats = viewModel->historyStore.load();
  ASSERT_EQ(stats.entries.size(), 1u);
  EXPECT_EQ(stats.entries[0].itemCount, 1);

  // Only gone ones at the move: said alone, not as an error.
  const std::string last = file("Docs/last.txt", 10'000);
  viewModel->requestTrash({last}, 1, "Last");
  bed.awaitTrashRequest(*viewModel);
  ASSERT_EQ(::unlink(last.c_str()), 0);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("1 item was already gone from the disk; it was taken out of the list."),
                                    false));
  EXPECT_EQ(viewModel->historyStore.load().entries.size(), 1u);
  EXPECT_EQ(viewModel->lastRestorableCleanup.get()->trashedItems, outcome.trashedItems);
}

TEST_F(WorkspaceTrashTest, AConfirmationWhileAMoveRunsIsRefusedAndTheRequestStays) {
  const std::string first = file("first.bin");
  const std::string second = file("second.bin");
  viewModel->requestTrash({first}, 1, "First");
  bed.awaitTrashRequest(*viewModel);
  bed.engines->trash->closeMoveGate();
  viewModel->confirmPendingTrash();
  viewModel->requestTrash({second}, 1, "Second");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();  // the first has not come back yet
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->title, "Second");
  EXPECT_TRUE(shownToast()->second);
  EXPECT_TRUE(fs::exists(second));

  bed.engines->trash->openMoveGate();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isTrashing.get());
  viewModel->confirmPendingTrash();
  bed.finishWork();
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);
}

TEST_F(WorkspaceTrashTest, ConfirmingWithNothingPendingDoesNothing) {
  testing::ChangeCounter changes(*viewModel);
  viewModel->confirmPendingTrash();
  EXPECT_EQ(changes.count(), 0);
}

}  // namespace
}  // namespace sorvik
