// The scan entries and flows on fake engines held at a gate: routing, tree
// reuse, success, cancellation, failure, a replaced run and a view model
// that is gone before its run ends. These also run under ThreadSanitizer.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <utility>

namespace sorvik {
namespace {

using testing::FakeScanEngines;
using testing::WorkspaceTestBed;

// Each test drives a real view model over fake engines that log every call as text, such as
// "duplicates.inFolder /d", so routing can be read from the log and outcomes from the published
// fields. A scan marks itself as running on the calling thread, does its work elsewhere and
// delivers its results when the test calls finishWork. To catch a run in the middle, a test closes
// the gate, starts the scan, waits for its call to be logged, acts, and only then opens the gate.
// Without that wait the run might not have reached its engine yet.
DiskNode treeAt(const std::string& path) { return DiskNode(std::nullopt, "r", path, true, 1, 1, 0); }

class WorkspaceScanFlowTest : public ::testing::Test {
 protected:
  // The bed is declared before the view model, so it exists when makeViewModel runs and outlives
  // the view model at tear-down. Finishing the work here keeps anything queued by the construction
  // from mixing with what a test starts.
  WorkspaceScanFlowTest() : viewModel(bed.makeViewModel()) { bed.finishWork(); }

  // Gives an empty string when no toast is set, so a test can compare with "" to prove silence,
  // and toastShown is dereferenced only once a toast is known to be there.
  std::string toastText() const { return viewModel->toast.get() ? testing::toastShown(*viewModel)->first : ""; }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  // Refers to the bed's engines, not to anything the view model owns, so it stays valid after a
  // test resets the view model.
  FakeScanEngines& engines = *bed.engines->scans;
};

TEST_F(WorkspaceScanFlowTest, DuplicateScanReusesTheTreeOnlyForExactlyTheScannedRoot) {
  struct Case {
    const char* name;
    // The root of the disk result already held when the duplicate scan starts; no value means that
    // there is no disk result at all.
    std::optional<std::string> scannedRoot;
    bool withCandidates;
    bool includeBuildFolders;
    // The log entry also tells the routes apart by the slash: a reused tree is logged with its own
    // root "/data/r", while a fresh walk gets the folder as it was asked for, "/data/r/".
    const char* expectedCall;
  };
  // The scan always asks for "/data/r/", so the first two cases hold only if a trailing slash does
  // not count as a difference. "/data/r2" begins with the text "/data/r" and would pass a plain
  // prefix comparison, yet it is another folder. The build folder case has a matching root and
  // candidates and must still walk the folder again.
  const std::vector<Case> cases{
      {"same root, candidates", "/data/r", true, false, "duplicates.fromCandidates /data/r"},
      {"same root, no candidates", "/data/r", false, false, "duplicates.fromDiskTree /data/r"},
      {"a subfolder of the root", "/data", true, false, "duplicates.inFolder /data/r/"},
      {"a sibling with the root as prefix", "/data/r2", true, false, "duplicates.inFolder /data/r/"},
      {"build folders included", "/data/r", true, true, "duplicates.inFolder /data/r/"},
      {"no disk result", std::nullopt, false, false, "duplicates.inFolder /data/r/"},
  };
  // The log is never emptied between cases, so the expected length grows by one each time: a case
  // that started no engine, or two, fails here. The assertion is fatal because the next line reads
  // the last entry.
  size_t calls = 0;
  for (const Case& test : cases) {
    if (test.scannedRoot) {
      std::vector<IndexedDuplicateCandidate> candidates;
      // An empty candidate list is what separates reuse of the tree from reuse of the candidates.
      if (test.withCandidates) {
        candidates.push_back({*test.scannedRoot + "/f", 5000, std::nullopt});
      }
      // The result is set directly instead of being scanned, so the log holds nothing but the
      // duplicate calls.
      viewModel->diskScanResult.set(DiskScanResult{treeAt(*test.scannedRoot), {}, candidates, 0, 0});
    } else {
      viewModel->diskScanResult.set(std::nullopt);
    }
    viewModel->includeBuildArtifactsInDuplicates.set(test.includeBuildFolders);
    viewModel->scanDuplicates("/data/r/");
    bed.finishWork();
    ASSERT_EQ(engines.calls().size(), ++calls) << test.name;
    EXPECT_EQ(engines.calls().back(), test.expectedCall) << test.name;
    EXPECT_EQ(engines.lastSkipBuildArtifacts.load(), !test.includeBuildFolders) << test.name;
    // The number of workers must stay from 2 to 8 whatever machine runs the test, so a range is
    // checked and not one value.
    EXPECT_GE(engines.lastWorkers.load(), 2);
    EXPECT_LE(engines.lastWorkers.load(), 8);
  }
}

TEST_F(WorkspaceScanFlowTest, ASuccessfulDuplicateScanStoresItsResultAndReports) {
  // Three groups of two files at 500,000 bytes give 3 × 500,000 = 1,500,000 bytes if one file of
  // each pair goes. The fake does not work this out; the total is set by hand below, and the toast
  // shows it in decimal units as 1.5 MB.
  engines.duplicates.groups = {DuplicateGroup("a", 500'000, {"/d/1", "/d/2"}),
                               DuplicateGroup("b", 500'000, {"/d/3", "/d/4"}),
                               DuplicateGroup("c", 500'000, {"/d/5", "/d/6"})};
  engines.duplicates.stats.totalReclaimableBytes = 1'500'000;
  engines.duplicates.unreadablePlaces = {{"/d/locked", "Permission denied"}};
  // Leftovers of an earlier scan are planted first, so the checks below prove that the new scan
  // replaces them and does not merely fill empty fields.
  viewModel->selectedDuplicateURLs.set({"/old"});
  viewModel->duplicateUnreadablePlaces.set({{"/old/locked", "Permission denied"}});
  viewModel->scanDuplicates("/d");
  // Checked before any work is delivered: the running flag and the target name, the last part of
  // the path, are set by the call itself.
  EXPECT_TRUE(viewModel->isScanning.get());
  EXPECT_EQ(viewModel->progressMonitor.targetName.get(), "d");
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(viewModel->progressMonitor.overallFraction.get(), 1.0);
  EXPECT_EQ(viewModel->duplicateGroups.get().size(), 3u);
  EXPECT_EQ(viewModel->duplicateStats.get()->totalReclaimableBytes, 1'500'000);
  EXPECT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
  // What the scan could not read is published with its groups.
  EXPECT_EQ(viewModel->duplicateUnreadablePlaces.get(),
            (std::vector<UnreadablePlace>{{"/d/locked", "Permission denied"}}));
  EXPECT_EQ(toastText(), "Verified 3 SHA-256 duplicate groups (1.5 MB reclaimable).");
}

TEST_F(WorkspaceScanFlowTest, TheResultsAreStoredBeforeTheScanEnds) {
  // Each engine must return something, because the cases below take a non-empty list as the sign
  // that the results were stored.
  engines.artifacts = {DevArtifactItem(DevArtifactKind::nodeModules, "/r/p/node_modules", "p", 10, 1, std::nullopt, 0)};
  engines.duplicates.groups = {DuplicateGroup("a", 10, {"/r/1", "/r/2"})};
  engines.photos = {SimilarPhotoGroup("g", {"/r/1.jpg", "/r/2.jpg"}, {}, 0)};
  struct Case {
    const char* name;
    std::function<void()> start;
    std::function<bool()> stored;
  };
  const std::vector<Case> cases{
      {"developer artefacts", [&] { viewModel->scanDevArtifacts(); },
       [&] { return !viewModel->devArtifacts.get().empty(); }},
      {"exact duplicates", [&] { viewModel->scanDuplicates("/r"); },
       [&] { return !viewModel->duplicateGroups.get().empty(); }},
      {"similar photos", [&] { viewModel->scanSimilarPhotos("/r"); },
       [&] { return !viewModel->similarPhotoGroups.get().empty(); }},
  };
  // The developer scan takes no path and reads the selected folder; the other two are given the
  // same folder as an argument.
  viewModel->selectedFolderURL.set("/r");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.start();
    ASSERT_TRUE(viewModel->isScanning.get());
    // The list has to be empty at this point, or the check for stored results would pass without
    // the run having stored anything.
    ASSERT_FALSE(test.stored());
    // What a view finds each time it is told of a change: never a finished
    // scan without its results.
    std::vector<std::pair<bool, bool>> seen;
    // The lambda reads both states inside the signal, at the moment a view would. It holds
    // references to locals of this loop pass, so the connection must be cut before they go out of
    // scope.
    const QMetaObject::Connection watch =
        QObject::connect(viewModel.get(), &ObservableObject::objectWillChange,
                         [&] { seen.emplace_back(viewModel->isScanning.get(), test.stored()); });
    bed.finishWork();
    QObject::disconnect(watch);
    // The settled state is added by hand, so the last entry is what holds after all work is done,
    // whenever the last signal came.
    seen.emplace_back(viewModel->isScanning.get(), test.stored());
    EXPECT_EQ(seen.back(), std::pair(false, true));
    // Of the four possible pairs only (false, false), not scanning and nothing stored, is
    // forbidden. Still scanning with the results already stored is a valid step on the way.
    for (const auto& [scanning, stored] : seen) {
      EXPECT_TRUE(scanning || stored) << "the scan ended before its results were stored";
    }
  }
}

TEST_F(WorkspaceScanFlowTest, ACancelledRunChangesNoResultAndShowsOnlyTheCancelToast) {
  // A group is planted and the engine is told to find none, so a cancelled run that stored its
  // result after all would leave zero groups instead of one.
  viewModel->similarPhotoGroups.set({SimilarPhotoGroup("kept", {"/p/1", "/p/2"}, {}, 0)});
  engines.photos = {};
  engines.closeGate();
  viewModel->scanSimilarPhotos("/p");
  // The cancel must hit a run that is already inside its engine; without this wait it could come
  // before the engine was called.
  engines.waitForCalls(1);
  viewModel->cancelActiveScan();
  // These checks run while the engine is still held, which shows that cancelling updates the view
  // model at once and does not wait for the engine to return.
  EXPECT_EQ(toastText(), "Scan cancelled.");
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(viewModel->activeTask(), std::nullopt);
  // Now the cancelled run is allowed to end, and the same group and toast must still be there
  // afterwards.
  engines.openGate();
  bed.finishWork();
  EXPECT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);
  EXPECT_EQ(toastText(), "Scan cancelled.");
  EXPECT_EQ(viewModel->progressMonitor.overallFraction.get(), 1.0);
}

TEST_F(WorkspaceScanFlowTest, AFailedRunShowsTheEngineErrorInTheInterfaceLanguage) {
  // The pair holds the English message first and the Turkish one second; the language set below
  // decides which of them the toast shows.
  engines.failure = std::pair<std::string, std::string>("The folder could not be read.", "Klasör okunamadı.");
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->scanDuplicates("/d");
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(toastText(), "Klasör okunamadı.");
  EXPECT_TRUE(viewModel->toast.get()->isError);
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
}

// A search that compared only the first photos it found says so, in the
// toast and in the published counts; one that compared them all does not.
TEST_F(WorkspaceScanFlowTest, ASimilarPhotoScanThatLeftPhotosOutSaysHowManyItCompared) {
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    // The number of photos found comes first and the number compared second, so {2431, 600} means
    // that 1,831 photos were left out.
    SimilarPhotoCounts counts;
    const char* toast;
  };
  // Equal counts give the plain sentence and a smaller second count adds the note. The number is
  // grouped by language too: 2431 reads "2,431" in English and "2.431" in Turkish.
  const std::vector<Case> cases{
      {"every photo compared", vorn::VornLanguage::en, {12, 12},
       "Found 1 visually similar photo group by comparing their pictures."},
      {"capped", vorn::VornLanguage::en, {2431, 600},
       "Found 1 visually similar photo group by comparing their pictures. Only the first 600 of 2,431 photos found "
       "(by path) were compared; choose a folder inside to compare the others."},
      {"capped, in Turkish", vorn::VornLanguage::tr, {2431, 600},
       "Resimleri karşılaştırılarak 1 benzer fotoğraf grubu bulundu. Bulunan 2.431 fotoğraftan yalnızca yol sırasıyla "
       "ilk 600 tanesi karşılaştırıldı; diğerlerini karşılaştırmak için içindeki bir klasörü seçin."},
  };
  engines.photos = {SimilarPhotoGroup("g", {"/p/1.jpg", "/p/2.jpg"}, {}, 0)};
  for (const Case& test : cases) {
    viewModel->language.set(test.language);
    engines.photoCounts = test.counts;
    viewModel->scanSimilarPhotos("/p");
    bed.finishWork();
    EXPECT_EQ(viewModel->similarPhotoCounts.get(), test.counts) << test.name;
    EXPECT_EQ(toastText(), test.toast) << test.name;
  }
}

// The similar photos of one folder do not stay beside the results of
// another: a new scan of another folder (the whole workspace's, a cluster
// scan, the exact duplicates') takes them away, the selection, counts and
// unreadable places with them; a scan of the same folder keeps them. Their
// photos moved to the Trash before are not put back by an undo afterwards.
TEST_F(WorkspaceScanFlowTest, SimilarPhotosOfAnotherFolderGoWhenANewFolderIsScanned) {
  struct Case {
    const char* name;
    std::function<void()> scan;
    // True when the scan covers the folder the photos came from, "/p"; the expected sizes and
    // counts below all follow from it.
    bool kept;
  };
  // Each scan that appears with both folders must clear for "/m" and keep for "/p", so neither
  // clearing every time nor keeping every time can pass.
  const std::vector<Case> cases{
      {"the workspace scan of another folder", [&] { viewModel->scanUnifiedWorkspace("/m"); }, false},
      {"the workspace scan of the same folder", [&] { viewModel->scanUnifiedWorkspace("/p"); }, true},
      {"a cluster scan of another folder",
       [&] {
         // For a cluster scan the folder that counts is the root passed beside the clusters, "/m";
         // the cluster itself names only a folder inside it.
         ScanCluster cluster;
         cluster.id = "c";
         cluster.title = "Music";
         cluster.urls = {"/m/a"};
         viewModel->scanClusters({cluster}, std::string("/m"), false);
       },
       false},
      {"the exact duplicates of another folder", [&] { viewModel->scanDuplicates("/m"); }, false},
      {"the exact duplicates of the same folder", [&] { viewModel->scanDuplicates("/p"); }, true},
  };
  // Each pass scans "/p" afresh, so a case that cleared the photos does not leave the next one
  // without any to lose.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    engines.photos = {SimilarPhotoGroup("g", {"/p/1.jpg", "/p/2.jpg"}, {{"/p/1.jpg", 10}, {"/p/2.jpg", 10}}, 0)};
    engines.photoCounts = {2, 2};
    engines.photoPlaces = {{"/p/locked", "Permission denied"}};
    viewModel->scanSimilarPhotos("/p");
    bed.finishWork();
    ASSERT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);
    // Selected after the photo scan has finished, so that there is a selection for the second scan
    // to keep or drop.
    viewModel->selectedSimilarPhotoURLs.set({"/p/2.jpg"});

    test.scan();
    bed.finishWork();
    EXPECT_EQ(viewModel->similarPhotoGroups.get().size(), test.kept ? 1u : 0u);
    EXPECT_EQ(viewModel->selectedSimilarPhotoURLs.get().size(), test.kept ? 1u : 0u);
    EXPECT_EQ(viewModel->similarPhotoCounts.get().found, test.kept ? 2 : 0);
    EXPECT_EQ(viewModel->similarPhotoUnreadablePlaces.get().size(), test.kept ? 1u : 0u);
  }
}

TEST_F(WorkspaceScanFlowTest, AReplacedRunNeverTouchesTheRunThatReplacedIt) {
  // This group must survive both the start of the duplicate scan and the end of the replaced run;
  // its id is checked at the end.
  viewModel->duplicateGroups.set({DuplicateGroup("before", 1, {"/d/1", "/d/2"})});
  engines.photos = {SimilarPhotoGroup("new", {"/p/1", "/p/2"}, {}, 0)};
  engines.closeGate();
  viewModel->scanDuplicates("/d");
  engines.waitForCalls(1);
  // The handle is copied while the first run is the active one, because activeTask gives the newer
  // run's handle once a second scan starts. The copy still sees the cancellation.
  const TaskHandle first = *viewModel->activeTask();
  viewModel->scanSimilarPhotos("/p");
  EXPECT_TRUE(first.isCancelled());
  // Both runs now stand at the gate together, so both have had the chance to post progress before
  // the queue is delivered.
  engines.waitForCalls(2);
  testing::deliverQueuedCalls();  // both runs' progress: only the current run's counts
  // The fake reports its own log text as the current path, which shows whose progress was
  // accepted.
  EXPECT_EQ(viewModel->progressMonitor.scanProgress.get()->currentPath, "photos.inFolder /p");
  EXPECT_TRUE(viewModel->isScanning.get());

  engines.openGate();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(viewModel->duplicateGroups.get()[0].id(), "before");  // the replaced run stored nothing
  ASSERT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);
  EXPECT_EQ(toastText(), "Found 1 visually similar photo group by comparing their pictures.");

  // Progress that arrives after the run finished is ignored.
  const double fraction = viewModel->progressMonitor.overallFraction.get();
  viewModel->scanDevArtifacts();  // no folder and no tool cache: asks for a folder, starts nothing
  EXPECT_EQ(viewModel->progressMonitor.overallFraction.get(), fraction);
}

// Counts the way back's posts as the GUI thread delivers them, so a test can
// wait for a post that changes nothing it could observe.
class DeliveredPosts final : public QObject {
 public:
  // The filter sits on the one shared inbox, so create this object before starting the runs whose
  // posts are to be counted.
  DeliveredPosts() { WayBackInbox::instance().installEventFilter(this); }
  // The inbox is shared between tests, so the filter is taken off again while this object is still
  // complete.
  ~DeliveredPosts() override { WayBackInbox::instance().removeEventFilter(this); }

  // A plain integer is enough: Qt runs an event filter on the thread of the watched object, the
  // same one that reads the count here.
  int count() const { return count_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Seen before the inbox acquires it: acquired here as the inbox does.
    threadHandOff::acquired(event);
    // Other events sent to the inbox pass through without being counted.
    if (event->type() == WayBackParcel::eventType()) {
      ++count_;
    }
    // The base class answers false, which lets the event go on to the inbox. Returning true would
    // swallow the post, and the run's end would never arrive.
    return QObject::eventFilter(watched, event);
  }

 private:
  int count_ = 0;
};

TEST_F(WorkspaceScanFlowTest, AReplacedRunEndingBeforeItsReplacementLeavesTheOverlayRunning) {
  DeliveredPosts posts;
  engines.photos = {SimilarPhotoGroup("new", {"/p/1", "/p/2"}, {}, 0)};
  engines.closeGate();
  viewModel->scanDuplicates("/d");
  engines.waitForCalls(1);
  viewModel->scanSimilarPhotos("/p");
  engines.waitForCalls(2);
  testing::deliverQueuedCalls();
  // Taken after the queue has been delivered, so a higher count later means a new post and not one
  // left over from the start.
  const int delivered = posts.count();
  const double fraction = viewModel->progressMonitor.overallFraction.get();
  // If the fraction were already 1.0, the check below that it has not moved could not show a
  // wrongly finished overlay.
  ASSERT_LT(fraction, 1.0);

  // Only the replaced run ends; its end is delivered while the other run is
  // still held.
  engines.letThrough("duplicates.inFolder /d");
  // Waits for one more post and not for all work, because the photo run is still held at the gate
  // and cannot end yet.
  WorkspaceTestBed::deliverUntil([&] { return posts.count() > delivered; });
  EXPECT_TRUE(viewModel->isScanning.get());
  EXPECT_TRUE(viewModel->progressMonitor.isScanning.get());
  EXPECT_TRUE(viewModel->progressMonitor.showFullScreenOverlay.get());
  EXPECT_EQ(viewModel->progressMonitor.overallFraction.get(), fraction);
  // Target, fraction and overlay all belong to the photo run in "/p"; the end of the duplicate run
  // in "/d" must leave them alone.
  EXPECT_EQ(viewModel->progressMonitor.targetName.get(), "p");
  ASSERT_TRUE(viewModel->activeTask());
  EXPECT_FALSE(viewModel->activeTask()->isCancelled());  // "Cancel" still stops the running run
  // The replaced run ends in silence, without a result toast and without "Scan cancelled."
  EXPECT_EQ(toastText(), "");
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());

  engines.openGate();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(viewModel->progressMonitor.overallFraction.get(), 1.0);
  EXPECT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);
  EXPECT_EQ(toastText(), "Found 1 visually similar photo group by comparing their pictures.");
}

TEST_F(WorkspaceScanFlowTest, AViewModelDestroyedMidRunIsNeverReached) {
  engines.closeGate();
  viewModel->selectedFolderURL.set("/w");
  viewModel->scanDevArtifacts();
  engines.waitForCalls(1);
  // The view model goes while its run is still inside the engine. When the gate opens, the run's
  // end has nobody to report to, and the bed and engines are still alive to let it finish.
  viewModel.reset();
  engines.openGate();
  bed.finishWork();
  // Exactly one call proves that the orphaned run started nothing more.
  EXPECT_EQ(engines.calls(), std::vector<std::string>{"dev.detect /w"});
}

TEST_F(WorkspaceScanFlowTest, DeveloperScanRoots) {
  engines.artifacts = {DevArtifactItem(DevArtifactKind::nodeModules, "/w/a/node_modules", "a", 2'000, 1, {}, 0)};
  // No folder is selected yet, so this switch alone gives the developer scan something to do; the
  // call is then logged without a path.
  viewModel->includeHomebrewCache.set(true);
  viewModel->scanDevArtifacts();
  EXPECT_EQ(viewModel->progressMonitor.targetName.get(), "Library");
  bed.finishWork();
  viewModel->selectedFolderURL.set("/w");
  // The held tree has the selected folder as its root, so the second scan reads the tree instead
  // of walking "/w".
  viewModel->diskScanResult.set(DiskScanResult{treeAt("/w"), {}, {}, 0, 0});
  viewModel->scanDevArtifacts();
  bed.finishWork();
  EXPECT_EQ(engines.calls(), (std::vector<std::string>{"dev.detect", "dev.fromDiskTree /w"}));
  EXPECT_EQ(viewModel->cachedFilteredDevArtifacts.get().size(), 1u);
  EXPECT_EQ(toastText(), "Found 1 developer cache (2.0 KB reclaimable).");
}

TEST_F(WorkspaceScanFlowTest, DropRouting) {
  const std::string folder = bed.folder.makeFolder("home/Reports").native();
  const std::string file = bed.folder.writeFile("home/Reports/report.pdf", "x").native();

  // An empty drop and a path that does not exist are both ignored without a toast, and no folder
  // gets selected.
  viewModel->handleDroppedURLs({});
  viewModel->handleDroppedURLs({folder + "/missing.txt"});
  EXPECT_EQ(viewModel->selectedFolderURL.get(), std::nullopt);
  EXPECT_EQ(viewModel->toast.get(), std::nullopt);

  viewModel->selectedTab.set(CleanModuleTab::performance);
  // A dropped file stands for the folder it lies in, and the first entry decides; "/elsewhere" has
  // no effect.
  viewModel->handleDroppedURLs({file, "/elsewhere"});
  bed.finishWork();
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folder);
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::diskMap);
  EXPECT_EQ(viewModel->bookmarkedFolders.get(), std::vector<std::string>{folder});

  viewModel->selectedTab.set(CleanModuleTab::largeFiles);
  // The tab changes only where it has to: performance gave way to the disk map above, while large
  // files stays.
  viewModel->handleDroppedURLs({folder});
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::largeFiles);

  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  // The ending is matched without regard to case and the path need not exist, unlike the missing
  // text file above. The selected folder is left as it was.
  viewModel->handleDroppedURLs({"/nowhere/Notes.APP"});
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::uninstaller);
  EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::bundleInspector);

  // The path is normalised before it is compared, so this spelling removes the entry stored for
  // the plain folder. Forgetting it does not deselect it.
  viewModel->removeBookmark(folder + "/../Reports");
  bed.finishWork();
  EXPECT_TRUE(viewModel->bookmarkedFolders.get().empty());
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folder);
}

// Choosing a folder and forgetting one write the settings file (and fsync
// it) on a worker, never on the calling thread, and in the order asked: a
// folder chosen and forgotten at once stays forgotten.
TEST_F(WorkspaceScanFlowTest, RememberedFoldersAreWrittenOnAWorkerInTheOrderAsked) {
  const std::string folder = bed.folder.makeFolder("home/Reports").native();
  const std::string other = bed.folder.makeFolder("home/Other").native();
  // Reads the file from disk on each call. Parsing with exceptions turned off gives a value that
  // is not an object when the file is missing or broken, and so an empty list.
  const auto stored = [this] {
    std::ifstream file(bed.settingsFile());
    const nlohmann::json settings = nlohmann::json::parse(file, nullptr, false);
    std::vector<std::string> keys;
    if (settings.is_object() && settings.contains("com.velmora.sorvik.bookmarks")) {
      // The folders are the keys of a JSON object, not entries of an array.
      for (const auto& [key, value] : settings["com.velmora.sorvik.bookmarks"].items()) {
        keys.push_back(key);
      }
    }
    return keys;
  };

  // The list shows each change at once; the file follows on the worker.
  viewModel->holdWork();
  // Three changes pile up while the work is held: add Reports, remove Reports, add Other. Were the
  // first two written in the wrong order, Reports would be back in the file at the end.
  viewModel->selectFolderAndScan(folder);
  EXPECT_EQ(viewModel->selectedFolderURL.get(), folder);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(viewModel->bookmarkedFolders.get(), std::vector<std::string>{folder});
  viewModel->removeBookmark(folder);
  EXPECT_TRUE(viewModel->bookmarkedFolders.get().empty());
  viewModel->selectFolderAndScan(other);
  EXPECT_TRUE(stored().empty());
  viewModel->releaseWork();
  bed.finishWork();
  EXPECT_EQ(stored(), std::vector<std::string>{other});
  EXPECT_EQ(viewModel->bookmarkedFolders.get(), std::vector<std::string>{other});

  viewModel->holdWork();
  viewModel->removeBookmark(other);
  // The list has already dropped the folder while the file still names it, which shows that the
  // write is waiting for the worker.
  EXPECT_EQ(stored(), std::vector<std::string>{other});
  EXPECT_TRUE(viewModel->bookmarkedFolders.get().empty());
  viewModel->releaseWork();
  bed.finishWork();
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(viewModel->bookmarkedFolders.get().empty());
}

TEST_F(WorkspaceScanFlowTest, TheScanButtonFollowsTheTab) {
  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  viewModel->scanActiveTab();  // no folder: the picker (none here), nothing runs
  EXPECT_FALSE(viewModel->isScanning.get());
  viewModel->selectedFolderURL.set("/f");
  viewModel->scanActiveTab();
  bed.finishWork();
  viewModel->duplicateSubMode.set(DuplicateSubMode::similarPhotos);
  viewModel->scanActiveTab();
  bed.finishWork();
  // This tab starts the developer scan; no disk result is held, so the folder is walked and no
  // tree is reused.
  viewModel->selectedTab.set(CleanModuleTab::vadUdara);
  viewModel->scanActiveTab();
  bed.finishWork();
  // Three entries for four presses: the one without a folder reached no engine.
  EXPECT_EQ(engines.calls(), (std::vector<std::string>{"duplicates.inFolder /f", "photos.inFolder /f", "dev.detect /f"}));
}

TEST_F(WorkspaceScanFlowTest, CancelWithNothingRunningStillReports) {
  viewModel->cancelActiveScan();
  EXPECT_EQ(toastText(), "Scan cancelled.");
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_FALSE(viewModel->isRunningSmartCare.get());
  EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
}

}  // namespace
}  // namespace sorvik
