// The turbo scan and its background duplicate pass on fake engines held at
// gates: the stages, bands and texts each option gives, the publication
// between the passes, the scanner's settings, failures, silent and stale
// cancellations, late results, and one run of the real engines over a
// fixture tree. These also run under ThreadSanitizer.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <sched.h>

namespace sorvik {
namespace {

using testing::FakeDiskScanner;
using testing::FakeScanEngines;
using testing::WorkspaceTestBed;

// A scan of `root` measuring 1.5 MB over 1234 files in 2.345 seconds, with
// one duplicate candidate when asked.
FakeDiskScanner::ResultFor scanOf(bool withCandidate) {
  return [withCandidate](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
    std::vector<IndexedDuplicateCandidate> candidates;
    if (withCandidate) {
      candidates.push_back({rootPath + "/copy", 8192, std::nullopt});
    }
    DiskNode root(std::nullopt, "Projects", rootPath, true, 1'500'000, 1'400'000, 1234);
    return DiskScanResult{root, {}, candidates, 0, 2.345};
  };
}

ScanModuleOptions options(bool artifactPass, bool background) {
  return ScanModuleOptions(true, artifactPass, false, background, 64);
}

class WorkspaceTurboScanTest : public ::testing::Test {
 protected:
  WorkspaceTurboScanTest() : viewModel(bed.makeViewModel()) {
    bed.finishWork();
    disk.resultFor = scanOf(true);
    engines.artifacts = {DevArtifactItem(DevArtifactKind::nodeModules, "/data/Projects/a/node_modules", "a", 2'000,
                                         1, {}, 0)};
  }

  std::string toastText() const { return viewModel->toast.get() ? testing::toastShown(*viewModel)->first : ""; }
  const ScanProgressMonitor& monitor() const { return viewModel->progressMonitor; }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  FakeScanEngines& engines = *bed.engines->scans;
  FakeDiskScanner& disk = *bed.engines->disk;
};

// A scan that could not read everything says so, and how much it skipped,
// in a toast that is not a plain success: the map is not the whole folder.
TEST_F(WorkspaceTurboScanTest, AScanThatSkippedEntriesSaysSoInItsToast) {
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    int64_t skipped;
    const char* toast;
    bool isError;
  };
  const std::vector<Case> cases{
      {"nothing skipped", vorn::VornLanguage::en, 0, "Turbo scan ready in 2.3s: 1.5 MB disk · 0 B VadUdara.", false},
      {"one entry", vorn::VornLanguage::en, 1,
       "Turbo scan ready in 2.3s: 1.5 MB disk · 0 B VadUdara. Some folders could not be read (1 entry skipped); "
       "the map marks them.",
       true},
      {"several", vorn::VornLanguage::en, 3,
       "Turbo scan ready in 2.3s: 1.5 MB disk · 0 B VadUdara. Some folders could not be read (3 entries skipped); "
       "the map marks them.",
       true},
      {"Turkish", vorn::VornLanguage::tr, 3,
       "Turbo tarama 2,3s içinde hazır: 1,5 MB disk · 0 B VadUdara. Bazı klasörler okunamadı (3 öğe atlandı); "
       "haritada işaretli.",
       true},
  };
  viewModel->scanOptions.set(options(false, false));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(test.language);
    disk.resultFor = [&test](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
      DiskNode root(std::nullopt, "Projects", rootPath, true, 1'500'000, 1'400'000, 1234, {}, std::nullopt,
                    test.skipped > 0);
      return DiskScanResult{root, {}, {}, test.skipped, 2.345};
    };
    viewModel->scanUnifiedWorkspace("/data/Projects");
    bed.finishWork();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isScanning.get(); });
    ASSERT_TRUE(viewModel->toast.get());
    EXPECT_EQ(toastText(), test.toast);
    EXPECT_EQ(viewModel->toast.get()->isError, test.isError);
    EXPECT_EQ(viewModel->diskScanResult.get()->skippedEntries, test.skipped);
  }
}

TEST_F(WorkspaceTurboScanTest, StagesBandsAndTextsFollowTheOptionsAndTheLanguage) {
  // The file count is grouped as the interface language groups counts,
  // whatever the process's locale: here that locale is English.
  const QLocale userLocale;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    bool artifactPass;
    bool background;
    bool withCandidate;
    const char* stage1;
    std::optional<std::string> note;
    double diskFractionAtHalf;  // 0.02 + (band end − 0.02) × 0.5
    const char* toast;
  };
  const std::vector<Case> cases{
      {"both passes and the background pass", vorn::VornLanguage::en, true, true, true,
       "1/2 Turbo scanning disk tree & large files…", "Auto-runs in background", 0.45,
       "Turbo scan ready in 2.3s: 1.5 MB disk · 2.0 KB VadUdara · SHA-256 running in background."},
      {"no candidate: no tail", vorn::VornLanguage::en, true, true, false,
       "1/2 Turbo scanning disk tree & large files…", "Auto-runs in background", 0.45,
       "Turbo scan ready in 2.3s: 1.5 MB disk · 2.0 KB VadUdara."},
      {"no artefact pass, no background", vorn::VornLanguage::en, false, false, true,
       "1/1 Turbo scanning disk tree & large files…", std::nullopt, 0.5,
       "Turbo scan ready in 2.3s: 1.5 MB disk · 0 B VadUdara."},
      {"Turkish", vorn::VornLanguage::tr, true, true, true, "1/2 Disk ağacı ve büyük dosyalar turbo taranıyor…",
       "Arka planda otomatik çalışır", 0.45,
       "Turbo tarama 2,3s içinde hazır: 1,5 MB disk · 2,0 KB VadUdara · SHA-256 arka planda devam ediyor."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(test.language);
    viewModel->scanOptions.set(options(test.artifactPass, test.background));
    viewModel->devArtifacts.set({});
    disk.resultFor = scanOf(test.withCandidate);
    const size_t diskCalls = disk.calls().size();
    const size_t engineCalls = engines.calls().size();
    disk.closeGate();
    engines.closeGate();

    viewModel->scanUnifiedWorkspace("/data/Projects");
    EXPECT_TRUE(viewModel->isScanning.get());
    EXPECT_EQ(monitor().stageText.get(), test.stage1);
    EXPECT_EQ(monitor().totalStages.get(), test.artifactPass ? 2 : 1);
    EXPECT_EQ(monitor().backgroundNoteText.get(), test.note);
    EXPECT_EQ(monitor().targetName.get(), "Projects");
    EXPECT_TRUE(monitor().showFullScreenOverlay.get());
    disk.waitForCalls(diskCalls + 1);
    testing::deliverQueuedCalls();
    EXPECT_DOUBLE_EQ(monitor().overallFraction.get(), test.diskFractionAtHalf);

    disk.openGate();
    if (test.artifactPass) {
      engines.waitForCalls(engineCalls + 1);
      WorkspaceTestBed::deliverUntil([&] { return monitor().activeStageIndex.get() == 2; });
      EXPECT_TRUE(viewModel->diskScanResult.get());  // the disk map is usable meanwhile
      EXPECT_TRUE(viewModel->isScanning.get());
      EXPECT_EQ(monitor().stageText.get(), test.language == vorn::VornLanguage::tr
                                               ? "2/2 VadUdara önbellekleri çıkarılıyor…"
                                               : "2/2 Extracting VadUdara caches…");
      EXPECT_EQ(monitor().stageSummaries.get().at(1),
                test.language == vorn::VornLanguage::tr ? "1,5 MB · 1.234" : "1.5 MB · 1,234");
      EXPECT_DOUBLE_EQ(monitor().overallFraction.get(), 0.935);  // 0.88 + 0.11 × 0.5
    }
    engines.openGate();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isScanning.get(); });
    EXPECT_EQ(toastText(), test.toast);
    EXPECT_EQ(viewModel->devArtifacts.get().size(), test.artifactPass ? 1u : 0u);
    EXPECT_EQ(viewModel->isAnalyzingDuplicatesInBackground.get(), test.background && test.withCandidate);
    bed.finishWork();
  }
  QLocale::setDefault(userLocale);
}

TEST_F(WorkspaceTurboScanTest, TheDiskPassReplacesTheTreeAndClearsWhatBelongedToTheOldOne) {
  viewModel->scanOptions.set(options(true, false));
  viewModel->selectedDiskNodeID.set("/old/a");
  viewModel->selectedLargeFileIDs.set({"/old/big"});
  viewModel->duplicateGroups.set({DuplicateGroup("h", 10, {"/old/1", "/old/2"})});
  viewModel->duplicateStats.set(DuplicateScanStats{});
  viewModel->duplicateUnreadablePlaces.set({{"/old/locked", "Permission denied"}});
  viewModel->selectedDuplicateURLs.set({"/old/1"});
  viewModel->hoverMonitor.hoveredNodeID.set("/old/a");
  viewModel->activeClusterLabel.set("Earlier clusters");
  const std::vector<DevArtifactItem> before{DevArtifactItem(DevArtifactKind::nodeModules, "/old/nm", "o", 5, 1, {}, 0)};
  viewModel->devArtifacts.set(before);
  engines.closeGate();

  viewModel->scanUnifiedWorkspace("/data/Projects");
  EXPECT_EQ(viewModel->activeClusterLabel.get(), std::nullopt);
  EXPECT_EQ(viewModel->duplicateGroups.get().size(), 1u);  // nothing else is reset at the start
  engines.waitForCalls(1);
  WorkspaceTestBed::deliverUntil([&] { return viewModel->diskScanResult.get().has_value(); });
  EXPECT_EQ(viewModel->activeDrillNodePath.get(), "/data/Projects");
  EXPECT_EQ(viewModel->selectedDiskNodeID.get(), std::nullopt);
  EXPECT_EQ(viewModel->hoverMonitor.hoveredNodeID.get(), std::nullopt);
  EXPECT_TRUE(viewModel->selectedLargeFileIDs.get().empty());
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  EXPECT_EQ(viewModel->duplicateStats.get(), std::nullopt);
  EXPECT_TRUE(viewModel->duplicateUnreadablePlaces.get().empty());
  EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
  EXPECT_EQ(viewModel->devArtifacts.get(), before);  // until the artefact pass ends
  EXPECT_EQ(engines.calls(), std::vector<std::string>{"dev.fromDiskTree /data/Projects"});  // the same tree

  viewModel->selectedDevArtifactIDs.set({"/old/nm"});
  engines.openGate();
  bed.finishWork();
  EXPECT_EQ(viewModel->cachedFilteredDevArtifacts.get().size(), 1u);
  EXPECT_TRUE(viewModel->selectedDevArtifactIDs.get().empty());
  EXPECT_EQ(monitor().overallFraction.get(), 1.0);
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), 2);  // start-up and the end of the scan
}

TEST_F(WorkspaceTurboScanTest, TheScannerAndTheArtefactPassAreConfiguredFromTheOptionsReadAtStart) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  const int processors = CPU_COUNT(&set);

  viewModel->includeHomebrewCache.set(true);
  viewModel->scanOptions.set(ScanModuleOptions(false, true, false, false, 8));
  disk.closeGate();
  viewModel->scanUnifiedWorkspace("/w");
  viewModel->scanOptions.set(ScanModuleOptions(true, true, true, true, 64));  // too late for this scan
  disk.openGate();
  bed.finishWork();
  DiskScanSettings expected;
  expected.largeFileThresholdBytes = 52'428'800;
  expected.maxLargeFiles = 500;
  expected.maxConcurrency = std::clamp(2 * processors, 4, 16);
  expected.compactBuildFolders = false;
  expected.maxDirectFilesPerFolder = 16;
  expected.collectDuplicateCandidates = false;
  expected.duplicateMinimumBytes = 4096;
  EXPECT_EQ(disk.lastSettings(), expected);
  EXPECT_EQ(engines.lastWorkers.load(), std::clamp(processors, 2, 8));

  viewModel->scanUnifiedWorkspace("/w");  // now every tool cache, switches or not
  bed.finishWork();
  bed.finishWork();
  const std::vector<DevArtifactCacheSelection> caches = engines.treeCacheSelections();
  ASSERT_GE(caches.size(), 2u);
  const auto flags = [](const DevArtifactCacheSelection& selection) {
    return std::vector<bool>{selection.includeXcodeDerivedData, selection.includeHomebrewCache,
                             selection.includeXcodeDeepCaches, selection.includePackageManagerCaches};
  };
  EXPECT_EQ(flags(caches[0]), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(flags(caches[1]), (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(disk.lastSettings().collectDuplicateCandidates);
}

TEST_F(WorkspaceTurboScanTest, AFolderWithoutALastComponentIsNamedByItsPath) {
  viewModel->scanUnifiedWorkspace("/");
  EXPECT_EQ(monitor().targetName.get(), "/");
  bed.finishWork();
}

TEST_F(WorkspaceTurboScanTest, TheBackgroundPassPublishesItsGroupsAndTellsOnlyWhenItFoundSome) {
  struct Case {
    const char* name;
    std::vector<DuplicateGroup> groups;
    const char* toast;
  };
  const std::vector<Case> cases{
      {"two groups", {DuplicateGroup("a", 8192, {"/data/Projects/1", "/data/Projects/2"}),
                      DuplicateGroup("b", 8192, {"/data/Projects/3", "/data/Projects/4"})},
       "Background SHA-256 ready: 2 duplicate groups (16.4 KB reclaimable)."},
      {"no group", {}, "Turbo scan ready in 2.3s: 1.5 MB disk · 2.0 KB VadUdara · SHA-256 running in background."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    engines.duplicates.groups = test.groups;
    engines.duplicates.stats.totalReclaimableBytes = 16'384;
    engines.duplicates.unreadablePlaces = {{"/data/Projects/locked", "Permission denied"}};
    viewModel->scanUnifiedWorkspace("/data/Projects");
    bed.finishWork();  // the turbo scan ends and starts the background pass
    EXPECT_FALSE(viewModel->isScanning.get());
    EXPECT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());
    EXPECT_TRUE(monitor().isBackgroundPhase.get());
    EXPECT_FALSE(monitor().showFullScreenOverlay.get());
    EXPECT_EQ(monitor().stageText.get(), "SHA-256 duplicates (background)…");
    EXPECT_EQ(monitor().targetName.get(), "Projects");
    viewModel->selectedDuplicateURLs.set({"/data/Projects/2"});
    bed.finishWork();
    EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
    EXPECT_FALSE(monitor().isBackgroundPhase.get());
    EXPECT_EQ(monitor().overallFraction.get(), 1.0);
    EXPECT_EQ(viewModel->duplicateGroups.get(), test.groups);
    // Their folder tree waits until the Duplicates module asks for it.
    EXPECT_FALSE(viewModel->duplicateTreeRoot.get().has_value());
    EXPECT_EQ(viewModel->isDuplicateTreeDeferred(), !test.groups.empty());
    EXPECT_EQ(viewModel->duplicateUnreadablePlaces.get(), engines.duplicates.unreadablePlaces);
    EXPECT_TRUE(viewModel->selectedDuplicateURLs.get().empty());
    EXPECT_EQ(toastText(), test.toast);
    EXPECT_EQ(engines.calls().back(), "duplicates.fromCandidates /data/Projects");
    // A processor is left to the window.
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(engines.lastWorkers.load(), std::clamp(CPU_COUNT(&set) - 1, 1, 8));
  }
}

// The background pass is wanted at the normal priority while the Duplicates
// module, which shows its progress, is shown, and at the background one
// while another is: from its start (a pass begun with the module shown
// starts at the normal one) and whenever the module shown changes until it
// ends. A duplicate search the user starts runs on a worker at the normal
// priority and is given none.
TEST_F(WorkspaceTurboScanTest, TheBackgroundPassIsWantedAtTheNormalPriorityWhileTheDuplicatesModuleIsShown) {
  using Level = vorn::WorkPriority::Level;
  const auto passPriority = [&] {
    const std::lock_guard lock(engines.lastPriorityLock);
    return engines.lastPriority;
  };
  struct Case {
    const char* name;
    CleanModuleTab shownAtStart;
    Level atStart;
    std::vector<std::pair<CleanModuleTab, Level>> shownThen;
  };
  const std::vector<Case> cases{
      {"another module shown", CleanModuleTab::diskMap, Level::background,
       {{CleanModuleTab::largeFiles, Level::background},
        {CleanModuleTab::duplicates, Level::normal},
        {CleanModuleTab::duplicates, Level::normal},
        {CleanModuleTab::diskMap, Level::background},
        {CleanModuleTab::duplicates, Level::normal}}},
      {"Duplicates shown", CleanModuleTab::duplicates, Level::normal,
       {{CleanModuleTab::vadUdara, Level::background}, {CleanModuleTab::duplicates, Level::normal}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->selectedTab.set(test.shownAtStart);
    const size_t calls = engines.calls().size();
    engines.closeGate();
    engines.letThrough("dev.fromDiskTree /data/Projects");
    viewModel->scanUnifiedWorkspace("/data/Projects");
    // The turbo scan ends and its pass waits at the gate.
    WorkspaceTestBed::deliverUntil([&] { return engines.calls().size() == calls + 2; });
    ASSERT_EQ(engines.calls().back(), "duplicates.fromCandidates /data/Projects");
    const std::shared_ptr<vorn::WorkPriority> priority = passPriority();
    ASSERT_TRUE(priority);
    EXPECT_EQ(priority->level(), test.atStart);
    for (const auto& [tab, level] : test.shownThen) {
      viewModel->selectedTab.set(tab);
      EXPECT_EQ(priority->level(), level) << rawValue(tab);
    }
    engines.openGate();
    bed.finishWork();
    EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
  }

  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  viewModel->selectedFolderURL.set("/data/Projects");
  viewModel->scanActiveTab();
  bed.finishWork();
  EXPECT_TRUE(engines.calls().back().starts_with("duplicates.")) << engines.calls().back();
  EXPECT_FALSE(passPriority());
}

// The folder tree of the groups is made when first asked for, on a worker,
// from the groups as they stand when it is published; once asked for, every
// pass makes its own again.
TEST_F(WorkspaceTurboScanTest, TheDuplicateFolderTreeIsMadeWhenFirstAskedForAndWithEveryPassAfter) {
  const std::vector<DuplicateGroup> groups{DuplicateGroup("a", 8192, {"/data/Projects/1", "/data/Projects/2"}),
                                           DuplicateGroup("b", 8192, {"/data/Projects/3", "/data/Projects/4"})};
  engines.duplicates.groups = groups;
  const auto scanWithItsPass = [&] {
    viewModel->scanUnifiedWorkspace("/data/Projects");
    bed.finishWork();  // the turbo scan ends and starts the background pass
    bed.finishWork();
  };
  scanWithItsPass();
  ASSERT_TRUE(viewModel->isDuplicateTreeDeferred());
  ASSERT_FALSE(viewModel->duplicateTreeRoot.get());

  // Asked for, and the groups change before it is published: the tree is
  // made again from them, never the tree of the groups before.
  viewModel->requestDuplicateTree();
  viewModel->requestDuplicateTree();  // one build at a time
  viewModel->reconcileRemovedPaths(std::unordered_set<std::string>{"/data/Projects/1"});
  EXPECT_FALSE(viewModel->duplicateTreeRoot.get());
  bed.finishWork();  // the first build comes back too late, and a second starts
  EXPECT_TRUE(viewModel->isDuplicateTreeDeferred());
  EXPECT_FALSE(viewModel->duplicateTreeRoot.get());
  bed.finishWork();
  EXPECT_FALSE(viewModel->isDuplicateTreeDeferred());
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(*viewModel->duplicateTreeRoot.get(),
            *DuplicateTreeBuilder::build(viewModel->duplicateGroups.get(), std::string("/data/Projects")));
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->duplicateFileCount(), 2);

  // The next pass brings its tree with its groups.
  scanWithItsPass();
  EXPECT_FALSE(viewModel->isDuplicateTreeDeferred());
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(*viewModel->duplicateTreeRoot.get(), *DuplicateTreeBuilder::build(groups, std::string("/data/Projects")));
}

// The toasts a scan raises while the interface is in Turkish are built from
// pieces (times, sizes, counts, a tail that depends on the options): each
// keeps its whole Turkish text and its whole English one, so it reads in
// Turkish now and in English after a switch, and is logged in English.
TEST_F(WorkspaceTurboScanTest, AScanToastRaisedInTurkishKeepsBothTextsWhole) {
  struct Case {
    const char* name;
    bool background;
    int64_t skipped;
    std::vector<DuplicateGroup> groups;
    const char* english;
    const char* turkish;
  };
  const std::vector<Case> cases{
      {"scan ready with its tail", true, 0, {},
       "Turbo scan ready in 2.3s: 1.5 MB disk · 2.0 KB VadUdara · SHA-256 running in background.",
       "Turbo tarama 2,3s içinde hazır: 1,5 MB disk · 2,0 KB VadUdara · SHA-256 arka planda devam ediyor."},
      {"scan ready with skipped entries", false, 3, {},
       "Turbo scan ready in 2.3s: 1.5 MB disk · 2.0 KB VadUdara. Some folders could not be read (3 entries "
       "skipped); the map marks them.",
       "Turbo tarama 2,3s içinde hazır: 1,5 MB disk · 2,0 KB VadUdara. Bazı klasörler okunamadı (3 öğe atlandı); "
       "haritada işaretli."},
      {"background pass, one group", true, 0,
       {DuplicateGroup("a", 8192, {"/data/Projects/1", "/data/Projects/2"})},
       "Background SHA-256 ready: 1 duplicate group (8.2 KB reclaimable).",
       "Arka plan SHA-256 hazır: 1 kopya grubu (8,2 KB kazanılabilir)."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(vorn::VornLanguage::tr);
    viewModel->scanOptions.set(options(true, test.background));
    engines.duplicates.groups = test.groups;
    engines.duplicates.stats.totalReclaimableBytes = 16'384;
    disk.resultFor = [&test](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
      std::vector<IndexedDuplicateCandidate> candidates{{rootPath + "/copy", 8192, std::nullopt}};
      DiskNode root(std::nullopt, "Projects", rootPath, true, 1'500'000, 1'400'000, 1234, {}, std::nullopt,
                    test.skipped > 0);
      return DiskScanResult{root, {}, candidates, test.skipped, 2.345};
    };
    viewModel->scanUnifiedWorkspace("/data/Projects");
    bed.finishWork();
    bed.finishWork();
    ASSERT_TRUE(viewModel->toast.get());
    const vorn::VornBilingualText& text = viewModel->toast.get()->text;
    EXPECT_EQ(text.turkish, test.turkish);
    EXPECT_EQ(text.english, test.english);
    EXPECT_EQ(toastText(), test.turkish);
    EXPECT_EQ(bed.logLines().back().message, test.english);
    viewModel->language.set(vorn::VornLanguage::en);
    EXPECT_EQ(toastText(), test.english);
  }
}

TEST_F(WorkspaceTurboScanTest, TheBackgroundPassTakesTheCandidatesAndALaterDuplicateScanWalksTheFolder) {
  disk.resultFor = [](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
    std::vector<IndexedDuplicateCandidate> candidates{
        {rootPath + "/a", 8192, std::nullopt}, {rootPath + "/b", 8192, 12.0}, {rootPath + "/c", 4096, std::nullopt}};
    DiskNode root(std::nullopt, "Projects", rootPath, true, 1'500'000, 1'400'000, 1234);
    return DiskScanResult{root, {}, std::move(candidates), 0, 2.345};
  };
  engines.closeGate();
  engines.letThrough("dev.fromDiskTree /data/Projects");
  viewModel->scanUnifiedWorkspace("/data/Projects");
  WorkspaceTestBed::deliverUntil([&] { return engines.calls().size() >= 2; });  // the pass waits at its gate
  ASSERT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());

  // The kept result does not hold the list the pass hashes from, and a file
  // removed meanwhile leaves the pass's list alone.
  EXPECT_TRUE(viewModel->diskScanResult.get()->duplicateCandidates.empty());
  viewModel->reconcileRemovedPaths({"/data/Projects/b"});
  engines.openGate();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
  ASSERT_EQ(engines.candidatePathsAtEnd().size(), 1u);
  EXPECT_EQ(engines.candidatePathsAtEnd()[0],
            (std::vector<std::string>{"/data/Projects/a", "/data/Projects/b", "/data/Projects/c"}));

  // A duplicate scan of the same folder afterwards walks it: the scan's tree
  // lists only part of a crowded folder's files.
  viewModel->scanDuplicates("/data/Projects");
  bed.finishWork();
  EXPECT_EQ(engines.calls().back(), "duplicates.inFolder /data/Projects");

  // Without the background pass nothing was handed on: the tree serves again.
  ScanModuleOptions options = viewModel->scanOptions.get();
  options.includeDuplicatesInBackground = false;
  viewModel->scanOptions.set(options);
  viewModel->scanUnifiedWorkspace("/data/Projects");
  bed.finishWork();
  viewModel->scanDuplicates("/data/Projects");
  bed.finishWork();
  EXPECT_EQ(engines.calls().back(), "duplicates.fromDiskTree /data/Projects");
}

TEST_F(WorkspaceTurboScanTest, FailuresShowTheirTextAndAFailedArtefactPassLeavesNoOldArtefacts) {
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->devArtifacts.set({DevArtifactItem(DevArtifactKind::nodeModules, "/old/nm", "o", 5, 1, {}, 0)});
  disk.failure = std::pair<std::string, std::string>("The folder could not be read.", "Klasör okunamadı.");
  viewModel->scanUnifiedWorkspace("/data/Projects");
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(monitor().overallFraction.get(), 1.0);
  EXPECT_EQ(toastText(), "Klasör okunamadı.");
  EXPECT_TRUE(viewModel->toast.get()->isError);
  EXPECT_EQ(viewModel->diskScanResult.get(), std::nullopt);
  EXPECT_EQ(viewModel->devArtifacts.get().size(), 1u);  // the disk pass failed: nothing changes

  disk.failure.reset();
  engines.failure = std::pair<std::string, std::string>("The tree could not be read.", "Ağaç okunamadı.");
  viewModel->scanUnifiedWorkspace("/data/Projects");
  bed.finishWork();
  EXPECT_EQ(toastText(), "Ağaç okunamadı.");
  EXPECT_TRUE(viewModel->diskScanResult.get());        // the new tree stays
  EXPECT_TRUE(viewModel->devArtifacts.get().empty());  // the old tree's artefacts do not
  EXPECT_TRUE(viewModel->cachedFilteredDevArtifacts.get().empty());
  EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
}

TEST_F(WorkspaceTurboScanTest, ACancelledScanEndsSilently) {
  disk.closeGate();
  viewModel->scanUnifiedWorkspace("/data/first");
  disk.waitForCalls(1);
  viewModel->cancelActiveScan();
  disk.openGate();
  bed.finishWork();
  EXPECT_EQ(toastText(), "Scan cancelled.");  // the cancel's own toast, nothing from the scan
  EXPECT_FALSE(viewModel->toast.get()->isError);
  EXPECT_EQ(viewModel->diskScanResult.get(), std::nullopt);
  EXPECT_EQ(engines.calls(), std::vector<std::string>{});
}

TEST_F(WorkspaceTurboScanTest, AStaleCancellationLeavesTheNewerRunAlone) {
  engines.closeGate();
  viewModel->scanUnifiedWorkspace("/data/first");
  engines.waitForCalls(1);  // the first run waits in its artefact pass
  testing::deliverQueuedCalls();
  disk.closeGate();
  viewModel->scanUnifiedWorkspace("/data/second");
  disk.waitForCalls(2);  // the second run waits in its disk pass
  engines.openGate();    // the first run now ends in its cancellation
  // The user-initiated pool has two threads and the second run holds one: a
  // job started now runs only after the first run's job has posted its end.
  std::atomic<bool> firstRunEnded{false};
  bed.workQueues->startUserInitiated([&] { firstRunEnded = true; });
  WorkspaceTestBed::deliverUntil([&] { return firstRunEnded.load(); });
  testing::deliverQueuedCalls();
  EXPECT_TRUE(viewModel->isScanning.get());
  EXPECT_TRUE(monitor().isScanning.get());
  EXPECT_TRUE(monitor().showFullScreenOverlay.get());
  EXPECT_LT(monitor().overallFraction.get(), 1.0);
  EXPECT_EQ(monitor().targetName.get(), "second");
  EXPECT_EQ(toastText(), "");

  disk.openGate();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), "/data/second");
}

TEST_F(WorkspaceTurboScanTest, ResultsThatArriveAfterTheirRunWasReplacedAreDropped) {
  // A background pass whose result is already on its way back when a new
  // scan starts publishes nothing, and does not end the new scan's progress.
  engines.duplicates.groups = {DuplicateGroup("late", 8192, {"/data/Projects/1", "/data/Projects/2"})};
  viewModel->scanUnifiedWorkspace("/data/Projects");
  bed.finishWork();
  ASSERT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());
  bed.workQueues->waitForDone();  // the finder has returned; its result waits for delivery
  disk.closeGate();
  viewModel->scanUnifiedWorkspace("/data/Other");
  EXPECT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
  testing::deliverQueuedCalls();
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  EXPECT_TRUE(monitor().isScanning.get());
  EXPECT_TRUE(monitor().showFullScreenOverlay.get());
  EXPECT_EQ(toastText(), "Turbo scan ready in 2.3s: 1.5 MB disk · 2.0 KB VadUdara · SHA-256 running in background.");

  // A disk pass already on its way back when its run is replaced.
  disk.openGate();
  bed.workQueues->waitForDone();
  disk.resultFor = [](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
    return DiskScanResult{DiskNode(std::nullopt, "n", rootPath, true, 1, 1, 1), {}, {}, 0, 0.5};
  };
  disk.closeGate();
  viewModel->scanUnifiedWorkspace("/data/Newest");
  testing::deliverQueuedCalls();
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), "/data/Projects");  // "/data/Other" never arrived
  disk.openGate();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), "/data/Newest");
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
}

TEST_F(WorkspaceTurboScanTest, AViewModelDestroyedMidScanIsNeverReached) {
  disk.closeGate();
  viewModel->scanUnifiedWorkspace("/data/Projects");
  disk.waitForCalls(1);
  viewModel.reset();
  disk.openGate();
  bed.finishWork();
  EXPECT_EQ(engines.calls(), std::vector<std::string>{"dev.fromDiskTree /data/Projects"});
}

// The real scanner, detector and duplicate finder over a small tree.
TEST(WorkspaceTurboScanRealEnginesTest, ScansAFixtureTreeThroughTheViewModel) {
  WorkspaceTestBed bed;
  const std::string root = bed.folder.makeFolder("work/Projects").native();
  const std::string copy(10'000, 'x');
  bed.folder.writeFile("work/Projects/a/report.bin", copy);
  bed.folder.writeFile("work/Projects/b/report-copy.bin", copy);
  bed.folder.writeFile("work/Projects/b/other.bin", std::string(10'000, 'y'));
  bed.folder.writeFile("work/Projects/web/package.json", "{}");
  bed.folder.writeFile("work/Projects/web/node_modules/left-pad/index.js", std::string(5'000, 'z'));
  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
  auto viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  bed.finishWork();

  viewModel->scanUnifiedWorkspace(root);
  bed.finishWork();
  ASSERT_TRUE(viewModel->diskScanResult.get());
  EXPECT_EQ(viewModel->diskScanResult.get()->root.path(), root);
  EXPECT_EQ(viewModel->diskScanResult.get()->root.fileCount(), 5);
  ASSERT_EQ(viewModel->devArtifacts.get().size(), 1u);
  EXPECT_EQ(viewModel->devArtifacts.get()[0].url, root + "/web/node_modules");
  ASSERT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());
  bed.finishWork();
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  std::vector<std::string> files = viewModel->duplicateGroups.get()[0].files.toVector();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{root + "/a/report.bin", root + "/b/report-copy.bin"}));
  // What removing one copy frees: its blocks, not its 10,000 bytes.
  const std::string saved =
      vorn::VornByteFormatter::format(testing::allocatedBytesOf(bed.folder / "work/Projects/b/report-copy.bin"));
  EXPECT_EQ(testing::toastShown(*viewModel)->first,
            "Background SHA-256 ready: 1 duplicate group (" + saved + " reclaimable).");

  // A duplicate scan of the folder afterwards, from the candidates the scan
  // kept (the background pass shared them), verifies the same group.
  const std::vector<DuplicateGroup> found = viewModel->duplicateGroups.get();
  viewModel->scanDuplicates(root);
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  files = viewModel->duplicateGroups.get()[0].files.toVector();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{root + "/a/report.bin", root + "/b/report-copy.bin"}));
  EXPECT_EQ(viewModel->duplicateGroups.get()[0].hash, found[0].hash);
}

// Without the background pass the duplicate scan of the scanned folder
// works from the scan's tree, which keeps 64 files of a crowded folder: the
// rest are read from disk, so every pair is verified.
TEST(WorkspaceTurboScanRealEnginesTest, ADuplicateScanFromTheTreeVerifiesEveryPairOfACrowdedFolder) {
  WorkspaceTestBed bed;
  const std::string root = bed.folder.makeFolder("work/Photos").native();
  for (int pair = 0; pair < 50; ++pair) {
    const std::string content(4096 + 16 * static_cast<size_t>(pair), static_cast<char>('a' + pair % 26));
    const std::string name = std::to_string(100 + pair);
    bed.folder.writeFile("work/Photos/" + name + "-a.bin", content + name);
    bed.folder.writeFile("work/Photos/" + name + "-b.bin", content + name);
  }
  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
  auto viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  bed.finishWork();
  ScanModuleOptions options = viewModel->scanOptions.get();
  options.includeDuplicatesInBackground = false;
  options.maxDirectFilesPerFolder = 64;
  viewModel->scanOptions.set(options);

  viewModel->scanUnifiedWorkspace(root);
  bed.finishWork();
  ASSERT_TRUE(viewModel->diskScanResult.get());
  EXPECT_EQ(viewModel->diskScanResult.get()->root.childCount(), 64u);
  viewModel->scanDuplicates(root);
  bed.finishWork();
  EXPECT_EQ(viewModel->duplicateGroups.get().size(), 50u);
  EXPECT_TRUE(viewModel->duplicateUnreadablePlaces.get().empty());
  int64_t saved = 0;
  for (int pair = 0; pair < 50; ++pair) {
    saved += testing::allocatedBytesOf(bed.folder / "work/Photos" / (std::to_string(100 + pair) + "-b.bin"));
  }
  EXPECT_EQ(testing::toastShown(*viewModel)->first,
            "Verified 50 SHA-256 duplicate groups (" + vorn::VornByteFormatter::format(saved) + " reclaimable).");
}

}  // namespace
}  // namespace sorvik
