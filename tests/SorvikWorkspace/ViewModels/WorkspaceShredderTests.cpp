// The shred queue (what enters, and which one toast tells of it) and the
// shred's end on a fake shredder held at a gate: what stays queued, what the
// history records, what the toast says, and a folder whose files partly
// survived.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

// Drives the view model's shred queue from outside: a test adds paths, lets the workers finish,
// puts a prepared outcome into the bed's fake features, confirms the shred and finishes the work
// again. The results are then read from the queue, the toast and the lifetime history. The outcome
// has to be in place before executeConfirmedShred(), and bed.finishWork() has to run before a
// result is read, since judging and shredding happen off the calling thread. Table tests reuse one
// view model for their cases, so they reset or measure what an earlier case left.
class WorkspaceShredderTest : public ::testing::Test {
 protected:
  WorkspaceShredderTest() : viewModel(bed.makeViewModel()) {}

  // Joins onto the bed's home and keeps the spelling, so at("folder/") still ends in a slash; the
  // tests of equal paths rely on that.
  std::string at(const std::string& relative) const { return (bed.home() / relative).native(); }

  // Must stay declared before viewModel: members are built in this order, and the constructor
  // calls bed.makeViewModel(). Destruction runs the other way, so the view model goes while the
  // bed still exists.
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// One addition gives one toast, picked by rank: protected paths first, then ignored ones, then the
// count of what was queued. With one ignored path, one protected path and a.txt, the toast speaks
// of the 1 protected path alone, though a.txt is queued.
TEST_F(WorkspaceShredderTest, QueueingKeepsWhatPassesAndOneToastTellsTheFirstReasonThatApplies) {
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    std::vector<std::string> added;  // relative to the home; absolute when they start with "/"
    std::vector<std::string> queued;
    // Optional to match what toastShown returns, which is empty while no toast is up.
    std::optional<testing::ShownToast> toast;
  };
  // The counts are of different things. Blocked paths count one by one, so "kept/one" and "kept"
  // make 2; queued items count after equal paths are merged, so "folder", "folder/" and "./folder"
  // make 1 and are stored in the plain spelling.
  const std::vector<Case> cases{
      {"ordinary items", vorn::VornLanguage::en, {"a.txt", "folder"}, {"a.txt", "folder"},
       testing::ShownToast("Queued 2 item(s) for secure shredding.", false)},
      {"a protected path among files", vorn::VornLanguage::en, {"/etc/hostname", "a.txt", "b.txt"},
       {"a.txt", "b.txt"}, testing::ShownToast("Blocked 1 protected system path(s) from File Shredder.", true)},
      {"only ignored paths", vorn::VornLanguage::en, {"kept/one", "kept"}, {},
       testing::ShownToast("Blocked 2 Ignore List path(s) from permanent shredding.", true)},
      {"protection before the ignore list", vorn::VornLanguage::en, {"kept/one", "/usr/bin", "a.txt"}, {"a.txt"},
       testing::ShownToast("Blocked 1 protected system path(s) from File Shredder.", true)},
      {"the same folder twice, once with a slash", vorn::VornLanguage::en, {"folder", "folder/", "./folder"},
       {"folder"}, testing::ShownToast("Queued 1 item(s) for secure shredding.", false)},
      {"in Turkish", vorn::VornLanguage::tr, {"/etc/hostname", "a.txt"}, {"a.txt"},
       testing::ShownToast("1 korumalı sistem yolu Dosya Öğütücü tarafından engellendi.", true)},
      {"ignored, in Turkish", vorn::VornLanguage::tr, {"kept"}, {},
       testing::ShownToast("Yoksayılanlar Listesindeki 1 yol kalıcı öğütmeden korundu.", true)},
      {"queued, in Turkish", vorn::VornLanguage::tr, {"a.txt"}, {"a.txt"},
       testing::ShownToast("1 öğe güvenli öğütme kuyruğuna eklendi.", false)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Cases share the view model and several add a.txt. Left in the queue, it would count as
    // already queued in the next case and give no toast of its own; a toast left standing could
    // pass for the new one.
    viewModel->shredQueueURLs.set({});
    viewModel->toast.set(std::nullopt);
    viewModel->language.set(test.language);
    // Ignoring a folder also covers what lies below it: this single entry blocks both "kept" and
    // "kept/one".
    viewModel->ignoredPaths.set({at("kept")});
    std::vector<std::string> added;
    for (const std::string& item : test.added) {
      added.push_back(item.starts_with('/') ? item : at(item));
    }
    std::vector<std::string> queued;
    for (const std::string& item : test.queued) {
      queued.push_back(at(item));
    }

    viewModel->addURLsToShredQueue(added);
    bed.finishWork();

    EXPECT_EQ(viewModel->shredQueueURLs.get(), queued);
    EXPECT_EQ(testing::toastShown(*viewModel), test.toast);
  }
}

// A key reached through a link into another process's view of the file
// system, where the credential folder is bound: refused as its own path is.
TEST_F(WorkspaceShredderTest, AKeySeenThroughAnotherMountNamespaceIsNotQueued) {
  const std::filesystem::path home = bed.home();
  std::filesystem::create_directories(home / ".ssh/ka");
  // An empty folder to serve as the place where the key's folder is bound in the other view.
  std::filesystem::create_directories(home / "spot/b");
  std::filesystem::create_directories(home / "Downloads");
  { std::ofstream(home / ".ssh/ka/id_1") << "key"; }
  const sorvik::testing::ForeignMountView keys(home / ".ssh/ka", home / "spot/b");
  // Without the foreign view the link below would lead nowhere useful, so the test stops here and
  // gives the reason.
  ASSERT_TRUE(keys.ready()) << keys.error();
  // Joined as strings on purpose: home is absolute, and the path operator / would drop the root in
  // front of it. Downloads/a/b/id_1 thus leads to the other view's root, then home, then
  // spot/b/id_1, which is the key in .ssh/ka.
  std::filesystem::create_symlink(keys.root().string() + home.string() + "/spot", home / "Downloads/a");

  // Both paths lead to the same key, one through the link and one directly. They are still counted
  // as two blocked paths, since the count goes by the paths given.
  viewModel->addURLsToShredQueue({at("Downloads/a/b/id_1"), at(".ssh/ka/id_1")});
  bed.finishWork();
  EXPECT_TRUE(viewModel->shredQueueURLs.get().empty());
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Blocked 2 protected system path(s) from File Shredder.", true));
}

// The items are judged on a worker (the guard reads the disk for each): the
// GUI thread only asks; an addition asked before the queue was cleared is
// dropped, one asked after lands.
TEST_F(WorkspaceShredderTest, AnAdditionIsJudgedOnAWorkerAndAClearDropsItsAnswer) {
  // Holding the queues keeps the first answer from arriving before the clear, so the order of
  // events below is fixed and not a matter of timing.
  bed.workQueues->hold();
  viewModel->addURLsToShredQueue({at("a.txt")});
  // An empty queue and no toast right after the call show that nothing was decided on the calling
  // thread.
  EXPECT_TRUE(viewModel->shredQueueURLs.get().empty());
  EXPECT_EQ(testing::toastShown(*viewModel), std::nullopt);
  // Falls between the two requests while neither has been answered: a.txt was asked for before it,
  // b.txt after it.
  viewModel->clearShredQueue();
  viewModel->addURLsToShredQueue({at("b.txt")});
  bed.workQueues->release();
  bed.finishWork();
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector<std::string>{at("b.txt")});
  // The dropped addition is left out of the toast as well: it says 1 item, not 2.
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Queued 1 item(s) for secure shredding.", false));
}

TEST_F(WorkspaceShredderTest, AddingWhatIsAlreadyQueuedSaysNothingAndRemovalGoesByThePath) {
  viewModel->addURLsToShredQueue({at("folder"), at("a.txt")});
  bed.finishWork();
  // Removes the toast of the first addition, so that the check below can tell silence from an old
  // message.
  viewModel->toast.set(std::nullopt);
  // The trailing slash makes a different string but the same path, so it is neither queued again
  // nor announced.
  viewModel->addURLsToShredQueue({at("folder/")});
  bed.finishWork();
  EXPECT_EQ(testing::toastShown(*viewModel), std::nullopt);
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{at("folder"), at("a.txt")}));

  // Removal compares paths the same way as adding does: the spelling with a slash takes out the
  // entry stored without one.
  viewModel->removeURLFromShredQueue(at("folder") + "/");
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector<std::string>{at("a.txt")});
  viewModel->clearShredQueue();
  EXPECT_TRUE(viewModel->shredQueueURLs.get().empty());
}

TEST_F(WorkspaceShredderTest, ThePickerAsksForFilesAndFoldersAndQueuesWhatWasChosen) {
  viewModel->language.set(vorn::VornLanguage::tr);
  // The fake picker's answer, set before the request because the picker hands it back as the
  // user's choice.
  bed.filePicker->chosenItems = {at("x"), at("y")};
  viewModel->pickFilesForShredder();
  bed.finishWork();
  // An assertion that ends the test, since the next line indexes the first request.
  ASSERT_EQ(bed.filePicker->openRequests.size(), 1u);
  const OpenPanelRequest& request = bed.filePicker->openRequests[0];
  EXPECT_EQ(request.prompt, "Öğütücüye Ekle");
  EXPECT_TRUE(request.canChooseFiles && request.canChooseDirectories && request.allowsMultipleSelection);
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{at("x"), at("y")}));

  bed.filePicker->chosenItems = {};  // cancelled
  viewModel->pickFilesForShredder();
  bed.finishWork();
  // An empty answer adds nothing and also leaves the two earlier items alone; a cancel does not
  // replace the queue.
  EXPECT_EQ(viewModel->shredQueueURLs.get().size(), 2u);
}

TEST_F(WorkspaceShredderTest, OneShredAtATimeWithTheModeOfTheConfirmationAndTheFailedItemStaysQueued) {
  viewModel->addURLsToShredQueue({at("a"), at("b"), at("c")});
  bed.finishWork();
  viewModel->showShredConfirmation.set(true);
  // Filled by position: files shredded, their bytes, the failures with path and reason, the files
  // merely unlinked, the items that went with a folder, and the bytes freed. Here a and b succeed
  // and c fails.
  bed.features->shredOutcome = ShredOutcome{2, 2048, {{at("c"), "Permission denied", false}}, {}, {}, 2048};
  // The closed gate keeps the shred running until openGate(), which gives the test a stable moment
  // to look at the state in between.
  bed.features->closeGate();

  viewModel->executeConfirmedShred();
  // Waits until the fake has received the call, so the lines that follow act on a shred that has
  // really begun.
  bed.features->waitForCalls(1);
  EXPECT_TRUE(viewModel->isShredding.get());
  EXPECT_FALSE(viewModel->showShredConfirmation.get());
  viewModel->shredPassMode.set(ShredPassMode::gutmann7Pass);  // too late for this shred
  viewModel->executeConfirmedShred();                         // ignored while shredding
  bed.features->openGate();
  bed.finishWork();

  // A single recorded call shows that the second confirmation started nothing. Its text carries
  // the pass mode and the unlock setting the run began with, both at their starting values here,
  // not the mode chosen later.
  EXPECT_EQ(bed.features->calls(),
            std::vector<std::string>{"shred " + at("a") + " " + at("b") + " " + at("c") + " dod3Pass unlock"});
  EXPECT_FALSE(viewModel->isShredding.get());
  ASSERT_TRUE(viewModel->lastShredOutcome.get());
  EXPECT_EQ(viewModel->lastShredOutcome.get()->shreddedFiles, 2);
  EXPECT_EQ(viewModel->lastShredOutcome.get()->failures, bed.features->shredOutcome.failures);
  // Items leave the queue unless the outcome reports a failure for them: a and b go, c stays for
  // another try.
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector<std::string>{at("c")});
  const std::vector<CleanupHistoryEntry>& history = viewModel->lifetimeStats.get().entries;
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].module, "shredder");
  // Counts the files shredded, not the three items that were queued.
  EXPECT_EQ(history[0].itemCount, 2);
  EXPECT_EQ(history[0].reclaimedBytes, 2048);
  // By now the view model's mode is gutmann7Pass, yet the summary says 3-pass: the history takes
  // the mode of the run, not the current setting.
  EXPECT_EQ(history[0].summary, "Securely shredded 2 file(s) (3-pass)");
  // Some of the queue survived: a warning with the count, not a clean success.
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Shredded 2 file(s) (2.0 KB), but 1 item(s) could not be shredded; 1 item(s) stay in "
                               "the queue.",
                               true));
}

TEST_F(WorkspaceShredderTest, AFolderWhoseFilesPartlySurvivedStaysQueuedAndInTheResults) {
  // "secretsbeside" begins with the same letters as "secrets" but lies next to it. It guards
  // against matching a folder by bare text prefix, which would wrongly keep this item queued.
  viewModel->addURLsToShredQueue({at("secrets"), at("notes.txt"), at("secretsbeside")});
  bed.finishWork();
  // The selection holds one file inside the folder that survives and two items that are shredded,
  // so both directions of the clean-up are checked.
  viewModel->selectedDuplicateURLs.set({at("secrets/kept.txt"), at("notes.txt"), at("secretsbeside")});
  // As the shredder reports it: the file, then each folder it kept.
  bed.features->shredOutcome = ShredOutcome{5,
                                            5000,
                                            {{at("secrets/deep/locked.bin"), "Operation not permitted", false},
                                             {at("secrets/deep"), "Directory not empty", false},
                                             {at("secrets"), "Directory not empty", false}},
                                            {},
                                            {},
                                            5000};

  viewModel->executeConfirmedShred();
  bed.finishWork();

  // The queued folder stays because failures are reported for it and below it; the two other items
  // have none and leave.
  EXPECT_EQ(viewModel->shredQueueURLs.get(), std::vector<std::string>{at("secrets")});
  // kept.txt is not named in any failure. It stays selected because its folder survived, while the
  // two shredded items lose their selection.
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), std::set<std::string>{at("secrets/kept.txt")});
  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_TRUE(viewModel->toast.get()->isError);
  EXPECT_FALSE(testing::toastShown(*viewModel)->first.starts_with("Permanently shredded"));
  // One item stayed for a reason of its own; its folders only hold it.
  EXPECT_NE(testing::toastShown(*viewModel)->first.find("but 1 item(s) could not be shredded; 1 item(s) stay in the "
                                                        "queue."),
            std::string::npos)
      << testing::toastShown(*viewModel)->first;
  // The files that did go are recorded even though the run ended with an error toast.
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.at(0).itemCount, 5);
}

// A chosen item that a chosen folder took with it is said to have gone
// with that folder: the run is a success, and nothing of it stays queued.
TEST_F(WorkspaceShredderTest, AnItemShreddedWithItsFolderIsSaidToHaveGoneWithIt) {
  viewModel->addURLsToShredQueue({at("secrets"), at("secrets/a.txt"), at("secrets/deep")});
  bed.finishWork();
  // The fifth value pairs each chosen item with the folder that took it along. Both pairs name
  // "secrets", and there are no failures.
  bed.features->shredOutcome = ShredOutcome{
      2, 2048, {}, {}, {{at("secrets/a.txt"), at("secrets")}, {at("secrets/deep"), at("secrets")}}, 2048};
  viewModel->executeConfirmedShred();
  bed.finishWork();
  EXPECT_TRUE(viewModel->shredQueueURLs.get().empty());
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Permanently shredded 2 file(s) (2.0 KB) with 3-pass overwrite. 2 chosen item(s) lay "
                               "inside a shredded folder and went with it.",
                               false));
  // No new run follows: the toast already on show reads in the new language, so its text is made
  // when it is read, not when the shred ends.
  viewModel->language.set(vorn::VornLanguage::tr);
  EXPECT_EQ(testing::toastShown(*viewModel)->first,
            "2 dosya (2,0 KB) 3 geçişli üzerine yazma ile kalıcı silindi. Seçilen 2 öğe öğütülen bir klasörün "
            "içindeydi ve onunla birlikte gitti.");
}

TEST_F(WorkspaceShredderTest, AFullShredReportsSuccessAndANothingShredRecordsNothing) {
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->shredPassMode.set(ShredPassMode::singleZero);
  viewModel->addURLsToShredQueue({at("a"), at("b")});
  bed.finishWork();
  bed.features->shredOutcome = ShredOutcome{2, 1500, {}, {}, {}, 1500};
  viewModel->executeConfirmedShred();
  bed.finishWork();
  EXPECT_TRUE(viewModel->shredQueueURLs.get().empty());
  // Sizes use units of 1000 and the language's decimal sign: 1500 bytes read "1,5 KB" in Turkish,
  // as 2048 read "2.0 KB" in English.
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("2 dosya (1,5 KB) 1 geçişli üzerine yazma ile kalıcı silindi.", false));
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.at(0).summary, "2 dosya kalıcı öğütüldü (1 geçiş)");

  viewModel->language.set(vorn::VornLanguage::en);
  viewModel->addURLsToShredQueue({at("gone1"), at("gone2")});
  bed.finishWork();
  bed.features->shredOutcome =
      ShredOutcome{0, 0, {{at("gone1"), "Item does not exist.", false}, {at("gone2"), "Item does not exist.", false}}, {}};
  viewModel->executeConfirmedShred();
  bed.finishWork();
  // Here the items were missing but reported as failures, so they stay queued. Items listed in
  // alreadyGone are treated differently, as the next test shows.
  EXPECT_EQ(viewModel->shredQueueURLs.get(), (std::vector<std::string>{at("gone1"), at("gone2")}));
  // With nothing shredded the toast is the bare reason. Two failures with the same reason give it
  // once and without a count.
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Item does not exist.", true));
  // The one entry is from the first run; a run that removed nothing adds none.
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.size(), 1u);
}

// Queued items another program removed before the run leave the queue and
// every result, are said plainly beside what the run did, and are no
// failure.
TEST_F(WorkspaceShredderTest, QueuedItemsAlreadyGoneLeaveTheQueueAndAreSaidPlainly) {
  // The same sentence is expected in each case, alone or after the run's own message.
  const std::string gone =
      "2 queued items were already gone from the disk; they were taken out of the queue.";
  struct Case {
    const char* name;
    ShredOutcome outcome;  // of "kept"; "gone1" and "gone2" were gone
    std::vector<std::string> queueAfter;
    testing::ShownToast toast;
    size_t newHistoryEntries;
  };
  // The sentence does not change the kind of toast: it is an error only where "kept" failed. 4096
  // bytes read "4.1 KB", and only the run that shredded a file adds to the history.
  const std::vector<Case> cases{
      {"beside nothing else", ShredOutcome{0, 0, {}}, {}, {gone, false}, 0},
      {"beside a shredded file", ShredOutcome{1, 4096, {}, {}, {}, 4096}, {},
       {"Permanently shredded 1 file(s) (4.1 KB) with 3-pass overwrite. " + gone, false}, 1},
      {"beside a failure", ShredOutcome{0, 0, {{at("kept"), "Operation not permitted", false}}}, {at("kept")},
       {"Operation not permitted " + gone, true}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->clearShredQueue();
    viewModel->addURLsToShredQueue({at("gone1"), at("gone2"), at("kept")});
    bed.finishWork();
    bed.features->shredOutcome = test.outcome;
    // Set by name after the copy, as both items are gone in each case and the table can leave them
    // out.
    bed.features->shredOutcome.alreadyGone = {at("gone1"), at("gone2")};
    // The history grows across the cases, so each one is judged by the difference and not by the
    // total.
    const size_t historyBefore = viewModel->lifetimeStats.get().entries.size();
    viewModel->executeConfirmedShred();
    bed.finishWork();
    EXPECT_EQ(viewModel->shredQueueURLs.get(), test.queueAfter);
    EXPECT_EQ(testing::toastShown(*viewModel), test.toast);
    EXPECT_EQ(viewModel->lifetimeStats.get().entries.size() - historyBefore, test.newHistoryEntries);
  }
}

// An unlinked file is no failure, so it leaves the queue and enters the history, but its data was
// not overwritten. The toast is therefore marked as an error even when nothing failed.
TEST_F(WorkspaceShredderTest, FilesOnlyUnlinkedBecauseOtherNamesHoldTheirDataAreToldApart) {
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    ShredOutcome outcome;
    testing::ShownToast toast;
    // Shredded and unlinked files together: one plain and two hard-linked files make 3, while the
    // summary names the two counts apart.
    int64_t historyItems;
    std::string historySummary;
  };
  const std::vector<Case> cases{
      {"only a hard-linked file", vorn::VornLanguage::en, ShredOutcome{0, 0, {}, {at("linked")}},
       testing::ShownToast(
           "1 file(s) were removed but not overwritten: other names (hard links) still hold their data.", true),
       1, "Securely shredded 0 file(s) (3-pass); 1 file(s) only unlinked, not overwritten (hard links)"},
      {"a folder of one plain and two hard-linked files", vorn::VornLanguage::en,
       ShredOutcome{1, 2048, {}, {at("linked"), at("linked2")}, {}, 2048},
       testing::ShownToast("Permanently shredded 1 file(s) (2.0 KB) with 3-pass overwrite. 2 file(s) were removed "
                           "but not overwritten: other names (hard links) still hold their data.",
                           true),
       3, "Securely shredded 1 file(s) (3-pass); 2 file(s) only unlinked, not overwritten (hard links)"},
      {"a hard-linked file beside one that failed", vorn::VornLanguage::en,
       ShredOutcome{0, 0, {{at("linked"), "Permission denied", false}}, {at("linked2")}},
       testing::ShownToast("1 file(s) were removed but not overwritten: other names (hard links) still hold their "
                           "data. 1 item(s) could not be shredded; 1 item(s) stay in the queue.",
                           true),
       1, "Securely shredded 0 file(s) (3-pass); 1 file(s) only unlinked, not overwritten (hard links)"},
      {"in Turkish", vorn::VornLanguage::tr, ShredOutcome{1, 2048, {}, {at("linked")}, {}, 2048},
       testing::ShownToast("1 dosya (2,0 KB) 3 geçişli üzerine yazma ile kalıcı silindi. 1 dosya silindi ama üzerine "
                           "yazılmadı: verileri başka adlar (sabit bağlantılar) altında duruyor.",
                           true),
       2, "1 dosya kalıcı öğütüldü (3 geçiş); 1 dosyanın yalnızca bağlantısı silindi, üzerine yazılmadı (sabit "
          "bağlantı)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(test.language);
    // The case with a failure leaves "linked" in the queue, so each case starts from an empty one.
    viewModel->shredQueueURLs.set({});
    viewModel->addURLsToShredQueue({at("linked")});
    bed.finishWork();
    bed.features->shredOutcome = test.outcome;
    const size_t entriesBefore = viewModel->lifetimeStats.get().entries.size();

    viewModel->executeConfirmedShred();
    bed.finishWork();

    EXPECT_EQ(testing::toastShown(*viewModel), test.toast);
    const std::vector<CleanupHistoryEntry>& history = viewModel->lifetimeStats.get().entries;
    ASSERT_EQ(history.size(), entriesBefore + 1);
    // The newest entry comes first: index 0 is this case's own, although earlier cases have
    // already added theirs.
    EXPECT_EQ(history[0].module, "shredder");
    EXPECT_EQ(history[0].itemCount, test.historyItems);
    // Takes the bytes the outcome reports as freed. Removing one of several names frees no data,
    // so the cases with unlinked files alone expect no bytes beyond that.
    EXPECT_EQ(history[0].reclaimedBytes, test.outcome.freedBytes);
    EXPECT_EQ(history[0].summary, test.historySummary);
  }
}

TEST_F(WorkspaceShredderTest, AnEmptyQueueShredsNothing) {
  viewModel->executeConfirmedShred();
  bed.finishWork();
  EXPECT_TRUE(bed.features->calls().empty());
  // The flag must not stay set when there is nothing to run, since a set flag makes later
  // confirmations do nothing.
  EXPECT_FALSE(viewModel->isShredding.get());
}

TEST_F(WorkspaceShredderTest, TheConfirmationSaysWhetherLocksAreClearedAndThatAdministratorLocksFail) {
  viewModel->shredPassMode.set(ShredPassMode::gutmann7Pass);
  // Read before the unlock setting is touched, so this also pins that clearing locks is on from
  // the start.
  const std::string unlocking = viewModel->shredConfirmationMessage();
  EXPECT_NE(unlocking.find("overwritten 7 time(s)"), std::string::npos);
  EXPECT_NE(unlocking.find("will have that lock cleared first"), std::string::npos);
  EXPECT_NE(unlocking.find("only an administrator may clear is left in place"), std::string::npos);

  // The message is built anew on each call from the current mode, unlock setting and language; the
  // earlier text is kept in its own string.
  viewModel->shredForceUnlock.set(false);
  viewModel->language.set(vorn::VornLanguage::tr);
  const std::string keeping = viewModel->shredConfirmationMessage();
  EXPECT_NE(keeping.find("olduğu gibi bırakılır"), std::string::npos);
  // Looks for the absence of the unlocking sentence, so that a message holding both statements
  // would not pass.
  EXPECT_EQ(keeping.find("kilidi önce kaldırılır"), std::string::npos);
}

}  // namespace
}  // namespace sorvik
