// Smart Care's developer card, its reclaimable total and its score against
// the developer sweep, with the real engines on a home of projects and tool
// caches: the card is the sweep's own answer for the home with the sweep's
// switches, and a scan of another folder (or of some folders, or one that
// looks for no artefacts) leaves it, the total and the score as they were.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/PathText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

class WorkspaceSmartCareCardsTest : public ::testing::Test {
 protected:
  WorkspaceSmartCareCardsTest() {
    // Projects with their artefacts, the tool caches of three package
    // managers and Gradle's global cache, a folder without any artefact,
    // and some junk.
    for (const char* file : {"Projects/web/package.json", "Projects/web/node_modules/left-pad/index.js",
                             "Projects/rust/Cargo.toml", "Projects/rust/target/debug/app",
                             ".npm/_cacache/index-v5/aa/entry", ".cache/pip/http/b/c/wheel",
                             ".cargo/registry/cache/index/crate.crate", ".gradle/caches/modules-2/lib.jar",
                             "Documents/international/letter.txt"}) {
      bed.folder.writeFile(std::filesystem::path("home") / file, std::string(6000, 'x'));
    }
    bed.folder.writeFile("home/.cache/someapp/blob", std::string(40'000, 'c'));
    WorkspaceServices services = bed.services();
    services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
  }

  std::string home(const std::string& relative = {}) const {
    return relative.empty() ? bed.home().native() : (bed.home() / relative).native();
  }

  // The sweep's package caches' switch, as its panel sets it.
  void includePackageCaches(bool on) {
    viewModel->includePackageManagerCaches.set(on);
    viewModel->includeHomebrewCache.set(on);
  }

  void runSmartCare() {
    viewModel->runSmartCareScan();
    finish();
    ASSERT_TRUE(viewModel->smartCareReport.get());
  }
  void finish() {
    for (int round = 0; round < 6 && (round == 0 || viewModel->isScanning.get() ||
                                      viewModel->isRunningSmartCare.get() ||
                                      viewModel->isAnalyzingDuplicatesInBackground.get());
         ++round) {
      bed.finishWork();
    }
  }

  static std::vector<std::string> idsOf(const std::vector<DevArtifactItem>& items) {
    std::vector<std::string> ids;
    for (const DevArtifactItem& item : items) {
      ids.push_back(item.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // What the dashboard shows of Smart Care: the developer card, the
  // reclaimable total and the score.
  struct Shown {
    size_t devCount = 0;
    int64_t devBytes = 0;
    int64_t reclaimable = 0;
    SmartCareHealthBreakdown health{0, 0, 0, 0};
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const {
    const CleanWorkspaceViewModel::DevSweepFigure dev = viewModel->smartCareDevFigure();
    return {dev.count, dev.bytes, viewModel->smartCareReclaimableBytes(), viewModel->smartCareReport.get()->health};
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// The card says what the sweep's own scan of the home says, with the same
// switch; without the package caches' switch neither lists a package cache,
// also one the walk meets (npm's, and Gradle's global cache in ~/.gradle).
TEST_F(WorkspaceSmartCareCardsTest, TheDeveloperCardIsTheSweepsOwnAnswerForTheHome) {
  struct Case {
    const char* name;
    bool packageCaches;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases{
      {"package caches unticked", false, {home("Projects/rust/target"), home("Projects/web/node_modules")}},
      {"package caches ticked",
       true,
       {home(".cache/pip"), home(".cargo/registry/cache"), home(".gradle"), home(".npm/_cacache"),
        home("Projects/rust/target"), home("Projects/web/node_modules")}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    includePackageCaches(test.packageCaches);
    runSmartCare();
    const std::vector<std::string> ofSmartCare = idsOf(viewModel->smartCareReport.get()->devArtifacts);
    EXPECT_EQ(ofSmartCare, test.found);
    const Shown card = shown();

    // The sweep's own scan of the home: its folder walk, then the pass of a
    // scan of the home over the map's tree.
    viewModel->selectedFolderURL.set(home());
    viewModel->scanDevArtifacts();
    finish();
    EXPECT_EQ(idsOf(viewModel->devArtifacts.get()), ofSmartCare);
    EXPECT_EQ(viewModel->devSweepOfAll().count, card.devCount);
    EXPECT_EQ(viewModel->devSweepOfAll().bytes, card.devBytes);
    viewModel->scanUnifiedWorkspace(home());
    finish();
    EXPECT_EQ(idsOf(viewModel->devArtifacts.get()), ofSmartCare);
    EXPECT_EQ(viewModel->devSweepOfAll().bytes, card.devBytes);
    EXPECT_EQ(shown(), card);
    viewModel->selectedFolderURL.set(std::nullopt);
  }
}

// Opening another folder, scanning some folders of the home, or scanning
// the home without the artefact pass lists other artefacts (or none) in the
// sweep; Smart Care's card, its total and its score stay the home's. A new
// sweep of the home is the card's again, and the score's.
TEST_F(WorkspaceSmartCareCardsTest, AScanOfAnotherFolderLeavesSmartCaresFiguresOfTheHome) {
  runSmartCare();  // the sweep's switches as they start: no tool caches
  const Shown before = shown();
  ASSERT_EQ(before.devCount, 2u);
  ASSERT_GT(before.devBytes, 0);
  ASSERT_GT(before.reclaimable, before.devBytes);

  struct Road {
    const char* name;
    std::function<void()> scan;
    std::vector<std::string> listed;
    std::optional<std::string> named;
  };
  const std::vector<Road> roads{
      {"Ctrl+O into a folder without artefacts",
       [&] { viewModel->selectFolderAndScan(home("Documents/international")); },
       {},
       "~/Documents/international"},
      {"Ctrl+O into a project", [&] { viewModel->selectFolderAndScan(home("Projects/web")); },
       {home("Projects/web/node_modules")}, "~/Projects/web"},
      {"a scan of some folders of the home",
       [&] {
         viewModel->scanClusters({ScanCluster{"smart:documents", "Documents", "", {home("Documents")}, "", 0, true}},
                                 home(), false);
       },
       {},
       std::nullopt},
      {"a scan of the home without the artefact pass",
       [&] {
         ScanModuleOptions options = viewModel->scanOptions.get();
         options.includeVadUdara = false;
         viewModel->scanOptions.set(options);
         viewModel->scanUnifiedWorkspace(home());
       },
       {},
       std::nullopt},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.scan();
    finish();
    EXPECT_EQ(idsOf(viewModel->devArtifacts.get()), road.listed);
    EXPECT_EQ(viewModel->devArtifactsFolderShown(), road.named);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(viewModel->smartCareDevFolder(), std::nullopt);
  }

  // The sweep of the home with the package caches: the card, the total and
  // the score follow it.
  includePackageCaches(true);
  viewModel->selectedFolderURL.set(home());
  viewModel->scanDevArtifacts();
  finish();
  const Shown after = shown();
  EXPECT_EQ(after.devCount, 6u);
  EXPECT_EQ(after.devBytes, viewModel->devSweepOfAll().bytes);
  EXPECT_GT(after.reclaimable, before.reclaimable);
  const SmartCareReport& report = *viewModel->smartCareReport.get();
  EXPECT_EQ(idsOf(report.devArtifacts), idsOf(viewModel->devArtifacts.get()));
  EXPECT_EQ(report.health, SmartCareEngine::computeHealthBreakdown(report.primaryVolume, report.systemJunk,
                                                                   report.devArtifacts, report.protection,
                                                                   report.performance, report.orphanedLeftovers));
}

}  // namespace
}  // namespace sorvik
