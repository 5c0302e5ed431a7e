// The cluster planner (smart and subfolder clusters, their selections, the
// folder to split) and the cluster scan on its two roads, on fake engines
// held at gates. These also run under ThreadSanitizer.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/PathText.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

namespace sorvik {
namespace {

using testing::FakeDiskScanner;
using testing::FakeScanEngines;
using testing::WorkspaceTestBed;

// Only id, title and urls are set. The remaining fields, isSelected among them, keep the defaults
// of ScanCluster, so a test that depends on the selection has to set it itself.
ScanCluster cluster(std::string id, std::string title, std::vector<std::string> urls) {
  ScanCluster made;
  made.id = std::move(id);
  made.title = std::move(title);
  made.urls = std::move(urls);
  return made;
}

// Answers one pick with the paths given, and records the request.
class ScriptedFilePicker final : public FilePicker {
 public:
  // The request is stored before the answer goes back, so a test can check a panel that was
  // cancelled as well as one that gave a folder.
  std::vector<std::string> chooseItems(const OpenPanelRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  std::optional<std::string> chooseSaveLocation(const SavePanelRequest&) override { return std::nullopt; }

  // An empty list, the starting value, plays the part of a cancelled panel.
  std::vector<std::string> answer;
  std::vector<OpenPanelRequest> requests;
};

// What the fake scanner measures in each folder.
struct FolderContents {
  // A folder that a test does not describe still measures 1000 bytes, so three such folders add up
  // to 3'000 in a merged tree.
  int64_t bytes = 1000;
  std::vector<LargeFileItem> largeFiles;
  std::vector<IndexedDuplicateCandidate> candidates;
};

// Joins a real view model to the test bed's fakes. A test describes its folders in contents,
// starts a scan on the view model, and the resultFor callback turns those descriptions into the
// scanner's result. Calls on the view model return before the work is done, so a test checks the
// immediate state first, then calls bed.finishWork() and checks the outcome.
class WorkspaceClusterTest : public ::testing::Test {
 protected:
  WorkspaceClusterTest() {
    WorkspaceServices services = bed.services();
    // The picker has to be in the services before the view model is built from them.
    services.filePicker = picker;
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    // Whatever the constructor started ends here, so a test begins with nothing pending.
    bed.finishWork();
    // The callback reads contents when a scan runs, not when it is installed. Tests can therefore
    // fill contents after the fixture is built, but must do so before they start the scan.
    disk.resultFor = [this](const std::string& title, const std::string& rootPath,
                            const std::vector<std::string>& folders) {
      // Each scan reports one skipped entry and a duration of 0.5 seconds. The toasts are checked
      // against both: one scan gives "1 entry skipped", three merged scans give 3.
      DiskScanResult result{DiskNode(std::nullopt, "", rootPath, true, 0, 0, 0), {}, {}, 1, 0.5};
      std::vector<DiskNode> nodes;
      int64_t total = 0;
      for (const std::string& folder : folders) {
        // Indexing the map adds a default entry for an unknown folder, which is how undescribed
        // folders get their 1000 bytes.
        const FolderContents& contents = this->contents[folder];
        nodes.emplace_back(std::nullopt, std::string(vorn::lastPathComponent(folder)), folder, true, contents.bytes,
                           contents.bytes, 1);
        total += contents.bytes;
        result.largeFiles.insert(result.largeFiles.end(), contents.largeFiles.begin(), contents.largeFiles.end());
        result.duplicateCandidates.mutate([&](std::vector<IndexedDuplicateCandidate>& candidates) {
          candidates.insert(candidates.end(), contents.candidates.begin(), contents.candidates.end());
        });
      }
      // One folder becomes the root itself, so the root's path is that folder and not rootPath.
      // Several folders hang below a made-up "cluster:" root that carries their summed size and
      // counts one file per folder. The view model's merge has to cope with both shapes.
      result.root = nodes.size() == 1 ? nodes.front()
                                      : DiskNode("cluster:" + rootPath, title, rootPath, true, total, total,
                                                 static_cast<int64_t>(nodes.size()), nodes);
      return result;
    };
  }

  // Without a toast the text is empty, so a comparison fails with a readable message instead of
  // reading a missing value.
  std::string toastText() const { return viewModel->toast.get() ? testing::toastShown(*viewModel)->first : ""; }
  // Gives the paths in the order the tree holds them, so tests can check sorting too. A scan
  // result must already be published.
  std::vector<std::string> childPaths() const {
    std::vector<std::string> paths;
    for (const DiskNode& child : viewModel->diskScanResult.get()->root.children()) {
      paths.push_back(child.path());
    }
    return paths;
  }

  // The bed comes first because engines and disk below are bound to objects inside it. Members are
  // destroyed in reverse order, so the view model also goes before the bed it works on.
  WorkspaceTestBed bed;
  // Shared with the view model's services, so a test can change the answer and read the requests
  // while the view model uses the same picker.
  std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  FakeScanEngines& engines = *bed.engines->scans;
  FakeDiskScanner& disk = *bed.engines->disk;
  std::map<std::string, FolderContents> contents;
};

// ---- The cluster scan ----

TEST_F(WorkspaceClusterTest, TheAnchorTitleAndTabFollowTheClustersGiven) {
  struct Case {
    const char* name;
    std::vector<ScanCluster> clusters;
    std::optional<std::string> rootOverride;
    std::optional<std::string> parent;
    bool sequential;
    CleanModuleTab tab;
    // The scanner's record of the call: the title, the root path, then the folders joined by
    // commas.
    const char* call;
    CleanModuleTab tabAfter;
  };
  const ScanCluster a = cluster("a", "Alpha", {"/h/A1", "/h/A2"});
  const ScanCluster b = cluster("b", "Beta", {"/h/B"});
  // A cluster without folders is dropped before anything is counted: {a, empty, b} is still titled
  // "2 clusters · 3 folders".
  const ScanCluster empty = cluster("e", "Empty", {});
  // The override "/x/../Root/" is normalised to "/Root", and its last part gives the title. The
  // performance tab gives way to the disk map, while largeFiles and vadUdara stay selected. In the
  // last case the sequential road is asked for, but a single cluster is left once the empty one is
  // dropped, so there is one call, titled "Beta" and rooted at its folder /h/B.
  const std::vector<Case> cases{
      {"an override wins", {a, b}, "/x/../Root/", "/parent", false, CleanModuleTab::performance,
       "clusters Root (2 clusters · 3 folders) /Root /h/A1,/h/A2,/h/B", CleanModuleTab::diskMap},
      {"then the planner's parent", {a, empty, b}, std::nullopt, "/parent", false, CleanModuleTab::largeFiles,
       "clusters parent (2 clusters · 3 folders) /parent /h/A1,/h/A2,/h/B", CleanModuleTab::largeFiles},
      {"then the first folder; one cluster is scanned in one pass and gives its title", {empty, b}, std::nullopt,
       std::nullopt, true, CleanModuleTab::vadUdara, "clusters Beta /h/B /h/B", CleanModuleTab::vadUdara},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // One view model serves all the cases, so the parent, the tab and the sheet are set anew to
    // keep one case from leaking into the next.
    viewModel->clusterParentURL.set(test.parent);
    viewModel->selectedTab.set(test.tab);
    viewModel->showClusterPlannerSheet.set(true);
    viewModel->scanClusters(test.clusters, test.rootOverride, test.sequential);
    // The sheet and the tab are checked before finishWork because scanClusters changes them at
    // once, not when the result arrives.
    EXPECT_FALSE(viewModel->showClusterPlannerSheet.get());
    EXPECT_EQ(viewModel->selectedTab.get(), test.tabAfter);
    bed.finishWork();
    // The record grows over the cases, so the last entry belongs to this one.
    EXPECT_EQ(disk.calls().back(), test.call);
    // The selected folder follows the root of the result. In the single-cluster case that is /h/B,
    // the folder itself.
    EXPECT_EQ(viewModel->selectedFolderURL.get(), viewModel->diskScanResult.get()->root.path());
    EXPECT_EQ(viewModel->activeClusterLabel.get(), viewModel->progressMonitor.targetName.get());
  }
  viewModel->language.set(vorn::VornLanguage::tr);
  // The labels are built in the current language when the scan starts, so they can be read before
  // any work is finished. The folder's own name, "Kök", is kept as it is.
  viewModel->scanClusters({a, b}, "/Kök", false);
  EXPECT_EQ(viewModel->activeClusterLabel.get(), "Kök (2 küme · 3 klasör)");
  EXPECT_EQ(viewModel->progressMonitor.clusterStatusText.get(), "2 küme · 3 klasör");
  bed.finishWork();
}

TEST_F(WorkspaceClusterTest, NothingToScanOnlyTellsTheUser) {
  viewModel->showClusterPlannerSheet.set(true);
  viewModel->smartClusters.set({});
  viewModel->scanClusters({cluster("e", "Empty", {})}, std::nullopt, false);
  EXPECT_EQ(toastText(), "Select at least one cluster to scan.");
  EXPECT_TRUE(viewModel->toast.get()->isError);
  // A refused scan leaves the sheet open and starts no task, so the user can still choose a
  // cluster there.
  EXPECT_TRUE(viewModel->showClusterPlannerSheet.get());
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_FALSE(viewModel->activeTask());

  // A single smart cluster without folders: the sheet is already hidden.
  viewModel->scanSingleSmartCluster(cluster("smart:x", "X", {}));
  EXPECT_FALSE(viewModel->showClusterPlannerSheet.get());
  EXPECT_EQ(toastText(), "Select at least one cluster to scan.");
}

TEST_F(WorkspaceClusterTest, TheParallelRoadRunsBothPassesOverTheMergedTree) {
  engines.artifacts = {DevArtifactItem(DevArtifactKind::nodeModules, "/h/B/nm", "b", 3'000, 1, {}, 0)};
  // /h/B keeps its default, so the total is 2'000'000 + 1'000 = 2'001'000 bytes, which the toast
  // rounds to 2.0 MB. The artefact above adds the 3.0 KB.
  contents["/h/A"].bytes = 2'000'000;
  contents["/h/B"].candidates = {{"/h/B/copy", 8192, std::nullopt}};
  // Closed before the scan starts, so the artefact pass cannot end before the stages in between
  // are checked.
  engines.closeGate();
  viewModel->scanClusters({cluster("a", "Alpha", {"/h/A"}), cluster("b", "Beta", {"/h/B"})}, "/h", false);
  EXPECT_EQ(viewModel->progressMonitor.stageText.get(), "1/2 Turbo scanning selected clusters…");
  EXPECT_EQ(viewModel->progressMonitor.clusterStatusText.get(), "2 cluster(s) · 2 folders");
  EXPECT_EQ(viewModel->progressMonitor.backgroundNoteText.get(), "Auto-runs in background");
  engines.waitForCalls(1);
  // The disk result is published while the engines are still held at their gate, so the map can be
  // shown before the second pass ends.
  WorkspaceTestBed::deliverUntil([&] { return viewModel->diskScanResult.get().has_value(); });
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/h");
  EXPECT_EQ(viewModel->progressMonitor.activeStageIndex.get(), 2);
  engines.openGate();
  bed.finishWork();
  // The fake scanner skips one entry a pass: the toast says so.
  EXPECT_EQ(toastText(),
            "Cluster scan ready in 0.5s: 2.0 MB · 3.0 KB VadUdara. Some folders could not be read (1 entry skipped); "
            "the map marks them.");
  EXPECT_TRUE(viewModel->toast.get()->isError);
  // The first finishWork ends the scan but leaves the duplicate pass marked as running. The second
  // one below lets it finish.
  EXPECT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());
  EXPECT_EQ(viewModel->progressMonitor.targetName.get(), "h (2 clusters · 2 folders)");
  bed.finishWork();
  EXPECT_EQ(engines.calls().back(), "duplicates.fromCandidates /h");
}

TEST_F(WorkspaceClusterTest, TheProgressiveRoadMergesClusterByCluster) {
  contents["/h/A"].bytes = 1'000;
  contents["/h/B1"].bytes = 5'000;
  contents["/h/B2"].bytes = 3'000;
  contents["/h/C"].bytes = 4'000;
  // /h/shared/f is reported by two clusters, so the merged candidates have to drop the second
  // mention.
  contents["/h/A"].candidates = {{"/h/shared/f", 8192, std::nullopt}};
  contents["/h/C"].candidates = {{"/h/shared/f", 8192, std::nullopt}, {"/h/C/g", 8192, std::nullopt}};
  // Every detection reports the same artefact: it is listed once.
  engines.artifacts = {DevArtifactItem(DevArtifactKind::nodeModules, "/h/C/nm", "c", 3'000, 1, {}, 0)};
  viewModel->includeHomebrewCache.set(true);
  // Holds the first cluster's scan, so the status of cluster 1 and its partial progress can be
  // seen before anything is merged.
  disk.closeGate();
  viewModel->scanClusters({cluster("a", "Alpha", {"/h/A"}), cluster("b", "Beta", {"/h/B1", "/h/B2"}),
                           cluster("c", "Gamma", {"/h/C"})},
                          "/h", true);
  EXPECT_EQ(viewModel->progressMonitor.stageText.get(), "Progressive cluster-by-cluster scan…");
  EXPECT_EQ(viewModel->progressMonitor.clusterStatusText.get(), "Cluster 1 / 3: Alpha");
  disk.waitForCalls(1);
  WorkspaceTestBed::deliverUntil([&] { return viewModel->progressMonitor.scanProgress.get().has_value(); });
  EXPECT_DOUBLE_EQ(viewModel->progressMonitor.overallFraction.get(), 0.17);  // 0.02 + 0.3 × 0.5
  disk.openGate();
  bed.finishWork();

  const DiskScanResult& merged = *viewModel->diskScanResult.get();
  EXPECT_EQ(merged.root.id(), "cluster:/h");
  EXPECT_EQ(merged.root.name(), "h (3 clusters · 4 folders)");
  // 1'000 + 5'000 + 3'000 + 4'000 bytes, and one file for each of the four folders.
  EXPECT_EQ(merged.root.allocatedSize(), 13'000);
  EXPECT_EQ(merged.root.fileCount(), 4);
  // A one-folder cluster gives its folder; a larger one the folders below its root.
  EXPECT_EQ(childPaths(), (std::vector<std::string>{"/h/B1", "/h/C", "/h/B2", "/h/A"}));
  EXPECT_EQ(merged.skippedEntries, 3);
  EXPECT_TRUE(merged.duplicateCandidates.empty());  // they go to the background pass
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/h");
  EXPECT_EQ(viewModel->devArtifacts.get().size(), 1u);
  const std::vector<DevArtifactCacheSelection> caches = engines.treeCacheSelections();
  ASSERT_EQ(caches.size(), 3u);  // tool caches only with the last cluster
  EXPECT_FALSE(caches[0].includeHomebrewCache);
  EXPECT_FALSE(caches[1].includeHomebrewCache);
  EXPECT_TRUE(caches[2].includeHomebrewCache);
  EXPECT_FALSE(caches[2].includeXcodeDerivedData);
  EXPECT_FALSE(viewModel->isScanning.get());
  // The measured time differs from run to run, so the toast is checked in two parts, before and
  // after it.
  EXPECT_EQ(toastText().rfind("All 3 clusters ready in ", 0), 0u) << toastText();
  EXPECT_NE(toastText().find(": 13.0 KB. Some folders could not be read (3 entries skipped); the map marks them."),
            std::string::npos)
      << toastText();
  EXPECT_TRUE(viewModel->toast.get()->isError) << "what could not be read is no plain success";
  EXPECT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());
  bed.finishWork();
  // The same file is never its own duplicate.
  EXPECT_EQ(engines.candidatePathsAtEnd(),
            (std::vector<std::vector<std::string>>{{"/h/shared/f", "/h/C/g"}}));
}

TEST_F(WorkspaceClusterTest, TheProgressiveRoadScansEveryFolderOnce) {
  // Nothing is left of Y: /h/A was scanned with X, /h/A/inner lies inside it, and /h/C/../B is
  // /h/B once normalised. The scanner gets no call for Y at all.
  const std::vector<ScanCluster> clusters{cluster("x", "X", {"/h/A", "/h/B"}),
                                          cluster("y", "Y", {"/h/A", "/h/A/inner", "/h/C/../B"}),
                                          cluster("z", "Z", {"/h/D"})};
  contents["/h/A"].largeFiles = {LargeFileItem("/h/A/big.iso", "big.iso", 90'000'000, 90'000'000, std::nullopt)};
  // The scan of /h/D reports the same path as the scan of /h/A, and the merged list must hold it
  // once.
  contents["/h/D"].largeFiles = {LargeFileItem("/h/A/big.iso", "big.iso", 90'000'000, 90'000'000, std::nullopt)};
  viewModel->scanClusters(clusters, "/h", true);
  bed.finishWork();
  EXPECT_EQ(disk.calls(), (std::vector<std::string>{"clusters X /h /h/A,/h/B", "clusters Z /h /h/D"}));
  EXPECT_EQ(childPaths(), (std::vector<std::string>{"/h/A", "/h/B", "/h/D"}));
  EXPECT_EQ(viewModel->diskScanResult.get()->largeFiles.size(), 1u);
  EXPECT_EQ(viewModel->diskScanResult.get()->root.allocatedSize(), 3'000);
}

TEST_F(WorkspaceClusterTest, MergedLargeFilesKeepTheLargestFiveHundredEarlierClustersFirst) {
  constexpr int64_t size = 60'000'000;
  for (int index = 0; index < 300; ++index) {
    const std::string a = "/h/A/f" + std::to_string(index);
    const std::string b = "/h/B/f" + std::to_string(index);
    contents["/h/A"].largeFiles.emplace_back(a, "f", size, size, std::nullopt);
    contents["/h/B"].largeFiles.emplace_back(b, "f", size, size, std::nullopt);
  }
  // This makes 601 files for a list of 500. The largest comes last from the later cluster, so it
  // reaches the front only if the merge sorts by size.
  contents["/h/B"].largeFiles.emplace_back("/h/B/largest", "largest", 2 * size, 2 * size, std::nullopt);
  viewModel->scanClusters({cluster("a", "A", {"/h/A"}), cluster("b", "B", {"/h/B"})}, "/h", true);
  bed.finishWork();
  const std::vector<LargeFileItem>& files = viewModel->diskScanResult.get()->largeFiles;
  ASSERT_EQ(files.size(), 500u);
  EXPECT_EQ(files[0].url, "/h/B/largest");
  EXPECT_EQ(files[1].url, "/h/A/f0");
  // With equal sizes the order of arrival decides: one largest file, then the 300 of A at 1 to
  // 300, which leaves 199 places for B, f0 to f198.
  EXPECT_EQ(files[300].url, "/h/A/f299");
  EXPECT_EQ(files[301].url, "/h/B/f0");
  EXPECT_EQ(files[499].url, "/h/B/f198");
}

TEST_F(WorkspaceClusterTest, CancellingTheProgressiveRoadKeepsTheClustersPublishedSoFar) {
  // The third cluster's scan is held until the test lets it return.
  std::promise<void> release;
  // A shared future can be copied into the callback, which a plain future could not, since
  // std::function needs a copyable callable.
  const std::shared_future<void> released = release.get_future().share();
  // Keeps the fixture's own callback, so the replacement only adds the wait and still measures in
  // the same way.
  const FakeDiskScanner::ResultFor measure = disk.resultFor;
  disk.resultFor = [measure, released](const std::string& title, const std::string& rootPath,
                                       const std::vector<std::string>& folders) {
    if (folders == std::vector<std::string>{"/h/C"}) {
      released.wait();
    }
    return measure(title, rootPath, folders);
  };
  viewModel->scanClusters({cluster("a", "A", {"/h/A"}), cluster("b", "B", {"/h/B"}), cluster("c", "C", {"/h/C"}),
                           cluster("d", "D", {"/h/D"})},
                          "/h", true);
  // Two children mean that A and B have both been merged and published.
  WorkspaceTestBed::deliverUntil([&] {
    return viewModel->diskScanResult.get() && viewModel->diskScanResult.get()->root.childCount() == 2;
  });
  // Once the third call is recorded, the cancel falls in the middle of a running scan and not
  // between two clusters.
  disk.waitForCalls(3);
  // The cancel has to come before the release. Otherwise the third scan could return to a task
  // that is still active and be merged.
  viewModel->cancelActiveScan();
  release.set_value();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(toastText(), "Scan cancelled.");
  EXPECT_EQ(viewModel->diskScanResult.get()->root.childCount(), 2u);
  // The cluster held at the cancel is counted, and the fourth is never started.
  EXPECT_EQ(disk.calls().size(), 3u);
}

// ---- The planner ----

TEST_F(WorkspaceClusterTest, ALanguageChangeRelabelsTheClustersAndKeepsTheSelectedIds) {
  for (const char* folder : {"Downloads", "Documents", "Projects", "parent/alpha", "parent/beta", "parent/gamma"}) {
    bed.folder.makeFolder(bed.home() / folder);
  }
  const std::string parent = (bed.home() / "parent").native();
  // With one folder per batch, the three folders below parent give three subfolder clusters.
  viewModel->clusterFoldersPerBatch.set(1);
  viewModel->openClusterPlanner(parent);
  bed.finishWork();
  EXPECT_TRUE(viewModel->showClusterPlannerSheet.get());
  ASSERT_EQ(viewModel->smartClusters.get().size(), 3u);
  ASSERT_EQ(viewModel->subfolderClusters.get().size(), 3u);
  // The planner first selects the first cluster of each list. This toggle turns that one off and
  // the next turns the third on, giving {false, false, true}. An unknown id changes nothing.
  viewModel->toggleSmartClusterSelection("smart:downloads_desktop");
  viewModel->toggleSmartClusterSelection("smart:developer");
  viewModel->toggleSmartClusterSelection("no such id");
  // Only the third is toggled here, so the default first one stays selected: {true, false, true}.
  viewModel->toggleSubfolderClusterSelection(viewModel->subfolderClusters.get()[2].id);

  const auto selected = [](const std::vector<ScanCluster>& clusters) {
    std::vector<bool> flags;
    for (const ScanCluster& each : clusters) {
      flags.push_back(each.isSelected);
    }
    return flags;
  };
  // The change of language rebuilds both lists. The titles are new, and the selection is carried
  // over by id.
  viewModel->language.set(vorn::VornLanguage::tr);
  bed.finishWork();
  EXPECT_EQ(viewModel->smartClusters.get()[0].title, "İndirilenler ve Masaüstü");
  EXPECT_EQ(selected(viewModel->smartClusters.get()), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(selected(viewModel->subfolderClusters.get()), (std::vector<bool>{true, false, true}));

  // With nothing selected the planner's own choice comes back.
  viewModel->setAllSmartClustersSelected(false);
  viewModel->setAllSubfolderClustersSelected(false);
  viewModel->language.set(vorn::VornLanguage::en);
  bed.finishWork();
  EXPECT_EQ(selected(viewModel->smartClusters.get()), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(selected(viewModel->subfolderClusters.get()), (std::vector<bool>{true, false, false}));

  // A new batch size brings the default selection back whatever was chosen.
  viewModel->setAllSubfolderClustersSelected(true);
  // A batch size of 0 is raised to 1, the size already in use. The list still goes back to its
  // default selection.
  viewModel->updateClusterBatchSize(0);
  EXPECT_EQ(viewModel->clusterFoldersPerBatch.get(), 1);
  bed.finishWork();
  EXPECT_EQ(selected(viewModel->subfolderClusters.get()), (std::vector<bool>{true, false, false}));
}

TEST_F(WorkspaceClusterTest, TheLastRequestedParentWins) {
  for (const char* folder : {"one/a", "two/a", "two/b"}) {
    bed.folder.makeFolder(bed.home() / folder);
  }
  viewModel->clusterFoldersPerBatch.set(1);
  // The load for "one" has ended and its result waits on the way back, ahead
  // of the load for "two", when "two" is asked for: it arrives first.
  viewModel->loadSubfolderClusters((bed.home() / "one").native(), false);
  // Waits for the worker without delivering its result, which finishWork would also do. That is
  // what leaves the result for "one" waiting.
  bed.workQueues->waitForDone();
  viewModel->loadSubfolderClusters((bed.home() / "two/").native(), false);
  // The parent is set at once, without its trailing slash, before the load has ended.
  EXPECT_EQ(viewModel->clusterParentURL.get(), (bed.home() / "two").native());

  // What a view finds each time it is told of a change.
  std::vector<std::vector<ScanCluster>> seen;
  const QMetaObject::Connection watch = QObject::connect(
      viewModel.get(), &ObservableObject::objectWillChange, [&] { seen.push_back(viewModel->subfolderClusters.get()); });
  bed.finishWork();
  // The callback refers to the local list seen, while the view model outlives this test body, so
  // the connection must end here.
  QObject::disconnect(watch);
  // Adds the final state, so the checks below cover it whether or not a notification came after
  // the last change.
  seen.push_back(viewModel->subfolderClusters.get());

  ASSERT_EQ(seen.back().size(), 2u);
  EXPECT_EQ(seen.back()[0].urls, std::vector<std::string>{(bed.home() / "two/a").native()});
  // The load for "one" is no longer wanted and never shows.
  for (const std::vector<ScanCluster>& clusters : seen) {
    for (const ScanCluster& shown : clusters) {
      // Comparing with a list of one path is enough because each batch holds one folder.
      EXPECT_NE(shown.urls, std::vector<std::string>{(bed.home() / "one/a").native()});
    }
  }
}

// A load begun before a change of language ends after it: its titles, in
// the language before, never show, whichever load ends last.
TEST_F(WorkspaceClusterTest, ALoadBegunInTheLanguageBeforeNeverShows) {
  for (const char* folder : {"parent/alpha", "parent/beta"}) {
    bed.folder.makeFolder(bed.home() / folder);
  }
  viewModel->clusterFoldersPerBatch.set(1);
  viewModel->loadSubfolderClusters((bed.home() / "parent").native(), false);
  bed.workQueues->waitForDone();  // the English titles wait on the way back
  // Held before the language changes, so the new load cannot finish first and hide a stale list
  // behind its own.
  bed.workQueues->hold();
  viewModel->language.set(vorn::VornLanguage::tr);  // the Turkish load waits on its queue
  // Delivers the English result while the Turkish load is still held. The list may be empty at
  // this point, but it must not show English titles.
  testing::deliverQueuedCalls();
  for (const ScanCluster& shown : viewModel->subfolderClusters.get()) {
    EXPECT_FALSE(shown.title.starts_with("Cluster ")) << shown.title;
  }

  bed.workQueues->release();
  bed.finishWork();
  // The count is checked first, since the loop below would also pass on an empty list.
  ASSERT_EQ(viewModel->subfolderClusters.get().size(), 2u);
  for (const ScanCluster& shown : viewModel->subfolderClusters.get()) {
    EXPECT_TRUE(shown.title.starts_with("Küme ")) << shown.title;
  }
}

TEST_F(WorkspaceClusterTest, TheFolderToSplitIsChosenInTheOpenPanel) {
  bed.folder.makeFolder(bed.home() / "big/a");
  // The picker has no answer yet. The request is recorded, but neither the parent nor the sheet
  // changes.
  viewModel->pickFolderForClusterSplit();  // cancelled
  EXPECT_EQ(viewModel->clusterParentURL.get(), std::nullopt);
  EXPECT_FALSE(viewModel->showClusterPlannerSheet.get());
  ASSERT_EQ(picker->requests.size(), 1u);
  EXPECT_EQ(picker->requests[0].prompt, "Partition into Clusters");
  EXPECT_EQ(picker->requests[0].message, "Choose a large folder to automatically split into selectable clusters.");
  EXPECT_TRUE(picker->requests[0].canChooseDirectories);
  EXPECT_FALSE(picker->requests[0].canChooseFiles);
  EXPECT_FALSE(picker->requests[0].allowsMultipleSelection);
  EXPECT_FALSE(picker->requests[0].canCreateDirectories);

  // The path goes through ".." on purpose: the parent must be stored in its normalised form,
  // ending in "big".
  picker->answer = {(bed.home() / "big/../big").native()};
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->pickFolderForClusterSplit();
  EXPECT_EQ(picker->requests[1].prompt, "Kümelere Böl");
  // The parent and the sheet are set before the subfolders are loaded, so both are checked ahead
  // of finishWork.
  EXPECT_EQ(viewModel->clusterParentURL.get(), (bed.home() / "big").native());
  EXPECT_TRUE(viewModel->showClusterPlannerSheet.get());
  bed.finishWork();
  EXPECT_EQ(viewModel->subfolderClusters.get().size(), 1u);
}

TEST_F(WorkspaceClusterTest, OpeningThePlannerWithoutAFolderOnlyRebuildsTheSmartList) {
  viewModel->openClusterPlanner(std::nullopt);
  bed.finishWork();
  EXPECT_TRUE(viewModel->showClusterPlannerSheet.get());
  EXPECT_EQ(viewModel->clusterParentURL.get(), std::nullopt);
  EXPECT_TRUE(viewModel->subfolderClusters.get().empty());
  viewModel->setAllSubfolderClustersSelected(true);  // an empty list stays as it is
  EXPECT_TRUE(viewModel->subfolderClusters.get().empty());
}

}  // namespace
}  // namespace sorvik
