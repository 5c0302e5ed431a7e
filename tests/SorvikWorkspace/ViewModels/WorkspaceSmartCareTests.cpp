// The smart-care run on a fake engine held at its gate: pillars landing while
// it runs, the completion, a second start, cancellation by a folder scan,
// failure, and the safe clean's choice of junk.

#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace sorvik {
namespace {

using testing::FeatureFakes;
using testing::junkItem;
using testing::junkReport;
using testing::WorkspaceTestBed;
using Category = SystemJunkCategory;
using Safety = JunkSafetyLevel;
namespace fs = std::filesystem;

// Drives a smart-care run through the view model and checks what it publishes at each stage, then
// the safe clean that works from the finished report. The fixture joins a temporary home, fake
// engines and a view model. A test gives the fakes their answers first, because a scan reads them
// once it starts. To look at a run midway, it closes the engine's gate, starts the run, waits for
// the engine's call and delivers the queued calls. Opening the gate and finishing the work then
// brings the end of the run. One fixed date serves the reports built here, so no result depends on
// the clock.
const vorn::Date someDate = vorn::dateFromTimeInterval(1'800'000'000);

// A calm machine: 4 GB and 12 GB make up the 16 GB, and the pressure is nominal. The report helper
// uses it wherever the performance answer is not what the test is about.
PerformanceAuditReport performance() {
  return PerformanceAuditReport{MemoryTelemetrySnapshot(16LL << 30, 4LL << 30, 0, 0, 0, 12LL << 30, 0, 0,
                                                        MemoryPressureLevel::nominal, someDate),
                                {}, {}, someDate};
}

// The bundle identifier is the same for every orphan made here, so the path alone tells them
// apart. The selection checks rely on that, as they expect the path as the orphan's ID.
OrphanedLeftoverItem orphan(const std::string& path, int64_t bytes) {
  return OrphanedLeftoverItem("com.gone.app", AppLeftoverCategory::applicationSupport, path, bytes, std::nullopt);
}

DevArtifactItem artefact(const std::string& path) {
  return DevArtifactItem(DevArtifactKind::nodeModules, path, "p", 10, 1, std::nullopt, 0);
}

// Shared ground for the smart-care tests. Start-up work is finished before a test body begins, so
// what a test sees afterwards comes from its own calls. One ignored folder is set for all tests,
// and the junk and orphan helpers place items in it to show that they are left out.
class WorkspaceSmartCareTest : public ::testing::Test {
 protected:
  WorkspaceSmartCareTest() : viewModel(fakes.makeViewModel(bed)) {
    bed.finishWork();
    viewModel->ignoredPaths.set({home("Ignored")});
  }

  std::string home(const std::string& relative) const { return (bed.home() / relative).native(); }
  // The text is resolved in the language set at the time of the call, so a test must switch
  // language before asking. With no toast the answer is an empty string and false, which means a
  // false flag alone does not prove that a toast was shown.
  std::pair<std::string, bool> shownToast() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::pair(toast->textIn(viewModel->language.get()), toast->isError)
                 : std::pair(std::string(), false);
  }
  // Junk of every kind the safe rule tells apart: only the first is safe.
  SystemJunkScanReport junk() const {
    // The five items outside the ignored folder add up to 1,400,000,017 bytes, which the
    // completion toast shows as 1.40 GB. The tiny sizes keep the rejected items from changing that
    // figure, so the checks on IDs and paths are what tell them apart.
    return junkReport({
        junkItem(Category::userCaches, home(".cache/app"), 1'000'000'000),
        junkItem(Category::aiAndMLCaches, home(".cache/huggingface/hub"), 400'000'000, Safety::review),
        junkItem(Category::browserCaches, home(".cache/browser"), 5, Safety::caution),
        junkItem(Category::trashBins, home(".local/share/Trash/files/t"), 5),
        junkItem(Category::cloudLocalCaches, home("Cloud/doc"), 7, Safety::safe, true),
        junkItem(Category::userCaches, home("Ignored/cache"), 5),
        junkItem(Category::userCaches, home("Ignored"), 5),
    });
  }
  // The health figures are given by hand and add up to 35 + 30 + 19 + 0 = 84, the score the tests
  // look for. The orphan of 99,999,982 bytes is sized to show up if it were wrongly counted: with
  // the junk it would make 1,499,999,999 bytes, and the toast would read 1.50 GB. The report is
  // shared and constant, so tests can compare it by identity.
  Shared<SmartCareReport> report(double seconds) const {
    return std::make_shared<const SmartCareReport>(SmartCareReport{
        SmartCareHealthBreakdown(35, 30, 19, 0), junk(), {}, ProtectionScanReport({}, {}, {}, {}, 90, someDate, 0.1),
        performance(), {}, {orphan(home(".config/com.gone.app"), 99'999'982), orphan(home("Ignored/o"), 5)},
        std::nullopt, someDate, seconds});
  }

  // The order of these members matters: the fakes are built on the bed and the view model on both.
  // Destruction runs the other way, so the view model goes first, while the objects it was made
  // from still exist.
  WorkspaceTestBed bed;
  FeatureFakes fakes{bed};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceSmartCareTest, PillarsLandAsTheyEndAndTheCompletionPublishesTheReport) {
  testing::FakeSmartCareEngine& engine = *fakes.factory->smartCare;
  // The pillars are the partial answers handed over before the run ends. The second holds one
  // orphan in the ignored folder, which must not reach the published list, so one of the two
  // remains. There is no protection pillar, so the protection score checked at the end can only
  // come from the final report.
  engine.pillars = {SmartCarePillarUpdate{junk()},
                    SmartCarePillarUpdate{SmartCareApplications{{}, {orphan(home(".config/x"), 1), orphan(home("Ignored/y"), 1)}}},
                    SmartCarePillarUpdate{DevArtifactScanResult{}}};
  engine.report = report(12.34);
  // The gate is closed before the run starts. Otherwise the run could complete before the checks
  // on its halfway state.
  engine.gate.close();
  // An artefact left from another folder. It has to be there beforehand, or the empty developer
  // answer would leave nothing to observe.
  viewModel->devArtifacts.set({artefact(home("p/node_modules"))});
  viewModel->selectedFolderURL.set(home("Work"));

  viewModel->runSmartCareScan();
  viewModel->runSmartCareScan();  // one run at a time
  EXPECT_TRUE(viewModel->isRunningSmartCare.get());
  // The wait comes before the delivery: once the engine has reached its gate the pillars are
  // queued, and delivering them publishes them on this thread. In the other order there might be
  // nothing to deliver yet.
  engine.gate.waitForCalls(1);
  testing::deliverQueuedCalls();

  // Landed while the run goes on.
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  // A junk ID is the category, a colon and the path. Landing the pillar preselects one item out of
  // seven, by the same rule the safe clean follows later.
  EXPECT_EQ(viewModel->selectedJunkIDs.get(), std::set<std::string>{"userCaches:" + home(".cache/app")});
  ASSERT_EQ(viewModel->orphanedLeftovers.get().size(), 1u);
  EXPECT_EQ(viewModel->selectedOrphanIDs.get(), std::set<std::string>{home(".config/x")});
  // The run's answer for the home, empty too, replaces the other folder's.
  EXPECT_TRUE(viewModel->devArtifacts.get().empty());
  // All three pillars count, the empty developer answer included. The report itself stays unset
  // until the run completes.
  EXPECT_EQ(viewModel->smartCareMonitor.completedCount.get(), 3);
  EXPECT_TRUE(viewModel->smartCareMonitor.isRunning.get());
  EXPECT_FALSE(viewModel->smartCareReport.get());

  engine.gate.open();
  // Drained twice, so that work started by the completion's own callbacks has settled before the
  // checks.
  bed.finishWork();
  bed.finishWork();
  // The developer sweep of the home, whatever folder the map shows, with
  // the sweep's switches.
  EXPECT_EQ(engine.gate.calls(), std::vector<std::string>{"run " + bed.home().native()});
  EXPECT_FALSE(engine.caches().includePackageManagerCaches);
  EXPECT_FALSE(viewModel->isRunningSmartCare.get());
  // Compares the shared pointers: the view model publishes the engine's own report object, not a
  // rebuilt one.
  EXPECT_EQ(viewModel->smartCareReport.get(), engine.report);
  EXPECT_EQ(viewModel->smartCareMonitor.progressFraction.get(), 1.0);
  EXPECT_FALSE(viewModel->smartCareMonitor.isRunning.get());
  EXPECT_EQ(viewModel->protectionReport.get()->securityScore, 90);
  EXPECT_TRUE(viewModel->devArtifacts.get().empty());
  EXPECT_EQ(viewModel->orphanedLeftovers.get().size(), 1u);
  // 84 is 35 + 30 + 19 + 0. It must reach both the stored history and the figures held in memory.
  EXPECT_EQ(viewModel->historyStore.load().lastHealthScore, 84);
  EXPECT_EQ(viewModel->lifetimeStats.get().lastHealthScore, 84);
  // The junk and developer figures: 1.0 GB + 0.4 GB of junk that is not
  // ignored, and the artefact. The ghosts (0.1 GB) have a figure of their
  // own and are not in it.
  EXPECT_EQ(shownToast(),
            std::pair(std::string("Smart Care complete in 12.3s — Score 84/100 · 1.40 GB reclaimable."), false));
}

// A module's own new answer is Smart Care's too: the report behind the
// hero card takes it, and the score is that of the answers the cards show.
TEST_F(WorkspaceSmartCareTest, EachModulesNewAnswerReachesTheReportAndItsScore) {
  fakes.factory->smartCare->report = report(1);
  const auto performanceAt = [](MemoryPressureLevel pressure) {
    return std::make_shared<const PerformanceAuditReport>(
        PerformanceAuditReport{MemoryTelemetrySnapshot(16LL << 30, 15LL << 30, 0, 0, 0, 1LL << 30, 0, 0, pressure,
                                                       someDate),
                               {}, {}, someDate});
  };
  // Ten orphans under distinct paths, none in the ignored folder, so that all ten count against
  // the score.
  std::vector<Shared<OrphanedLeftoverItem>> ghosts;
  for (int index = 0; index < 10; ++index) {
    ghosts.push_back(std::make_shared<const OrphanedLeftoverItem>(
        orphan(home(".var/app/org.gone.App" + std::to_string(index)), 1'000)));
  }
  // One module's scan with its effect: scan swaps the fake's answer and starts the module, pillar
  // picks the part of the health breakdown it should move, and points is the value expected there.
  struct Case {
    const char* name;
    std::function<void()> scan;
    std::function<int(const SmartCareHealthBreakdown&)> pillar;
    int points;
  };
  const std::vector<Case> cases{
      {"a protection scan scoring 15",
       [&] {
         bed.features->protectionReport =
             std::make_shared<const ProtectionScanReport>(ProtectionScanReport({}, {}, {}, {}, 15, someDate, 0.1));
         viewModel->scanProtectionAndPrivacy();
       },
       [](const SmartCareHealthBreakdown& health) { return health.securityScore; }, 5},
      {"an audit under critical memory pressure",
       [&] {
         bed.features->auditReport = performanceAt(MemoryPressureLevel::critical);
         viewModel->scanPerformanceAudit();
       },
       [](const SmartCareHealthBreakdown& health) { return health.performanceScore; }, 11},
      {"a catalogue of ten ghosts",
       [&] {
         fakes.factory->catalog->catalog = {{}, ghosts, {}};
         viewModel->scanApplicationsCatalog();
       },
       [](const SmartCareHealthBreakdown& health) { return health.appHygieneScore; }, 15 - 6},
      {"a junk scan finding two broken settings files",
       [&] {
         fakes.factory->junk->report = junkReport({junkItem(Category::brokenPreferences, home(".config/a.conf"), 10),
                                                   junkItem(Category::brokenPreferences, home(".config/b.conf"), 10)});
         viewModel->scanSystemJunk();
       },
       [](const SmartCareHealthBreakdown& health) { return health.appHygieneScore; }, 15 - 4},
  };
  // The cases share one view model. Each starts with a full run that puts the engine's original
  // report back, and the identity check proves it, so a change made by the previous case cannot
  // leak into the next.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->runSmartCareScan();
    bed.finishWork();
    ASSERT_EQ(viewModel->smartCareReport.get(), fakes.factory->smartCare->report);
    test.scan();
    bed.finishWork();
    bed.finishWork();
    const SmartCareReport& now = *viewModel->smartCareReport.get();
    EXPECT_EQ(test.pillar(now.health), test.points);
    // Recomputes the breakdown from the parts the report now holds. This catches a report whose
    // score and contents were not updated together, which the single figure above could miss.
    EXPECT_EQ(now.health, SmartCareEngine::computeHealthBreakdown(now.primaryVolume, now.systemJunk,
                                                                  now.devArtifacts, now.protection, now.performance,
                                                                  now.orphanedLeftovers));
    // The report holds what the modules show.
    EXPECT_EQ(now.protection.securityScore, viewModel->protectionReport.get()->securityScore);
    EXPECT_EQ(now.performance.memory.pressure, viewModel->performanceReport.get()->memory.pressure);
    EXPECT_EQ(now.orphanedLeftovers.size(), viewModel->orphanedLeftovers.get().size());
    EXPECT_EQ(now.systemJunk.items, viewModel->systemJunkReport.get()->items);
  }
}

TEST_F(WorkspaceSmartCareTest, AFolderScanCancelsTheRunAfterAPillarLanded) {
  testing::FakeSmartCareEngine& engine = *fakes.factory->smartCare;
  engine.pillars = {SmartCarePillarUpdate{junk()}};
  engine.report = report(1);
  engine.gate.close();
  // Taken before the run, so the later comparison shows that a cancelled run records no score.
  const CleanupLifetimeStats before = viewModel->historyStore.load();

  viewModel->runSmartCareScan();
  engine.gate.waitForCalls(1);
  testing::deliverQueuedCalls();
  viewModel->scanDuplicates(home("Photos"));  // takes the shared handle
  // The engine is let go only after the folder scan has taken over. Its report therefore arrives
  // for a run that is already cancelled and must be dropped.
  engine.gate.open();
  bed.finishWork();
  bed.finishWork();

  EXPECT_FALSE(viewModel->isRunningSmartCare.get());
  EXPECT_FALSE(viewModel->smartCareMonitor.isRunning.get());
  EXPECT_EQ(viewModel->smartCareMonitor.progressFraction.get(), 0.0);
  EXPECT_FALSE(viewModel->smartCareReport.get());
  // The junk report keeps all seven items, the ignored ones too; ignoring affects selection and
  // totals, not the stored report.
  EXPECT_EQ(viewModel->systemJunkReport.get()->items.size(), 7u);  // the landed pillar stays
  EXPECT_EQ(viewModel->historyStore.load(), before);
  EXPECT_FALSE(shownToast().second);
  EXPECT_FALSE(viewModel->isScanning.get());  // the folder scan ended on its own
}

TEST_F(WorkspaceSmartCareTest, AFailedRunShowsTheEnginesErrorAndKeepsTheEarlierReport) {
  const Shared<SmartCareReport> earlier = report(3);
  viewModel->smartCareReport.set(earlier);
  // The failure carries an English and a Turkish text. Turkish is set before the run, so the toast
  // shows that the engine's message follows the interface language.
  fakes.factory->smartCare->failure = {{"The protection scan failed.", "Koruma taraması başarısız oldu."}};
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->runSmartCareScan();
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("Koruma taraması başarısız oldu."), true));
  EXPECT_FALSE(viewModel->isRunningSmartCare.get());
  EXPECT_EQ(viewModel->smartCareMonitor.progressFraction.get(), 0.0);
  EXPECT_EQ(viewModel->smartCareReport.get(), earlier);
}

TEST_F(WorkspaceSmartCareTest, TheSafeCleanOffersOnlySafeJunk) {
  // Without a report the request ends silently. That differs from a report with nothing safe left
  // in it, which is answered with a toast at the end of this test.
  viewModel->requestSmartCareSafeClean();  // no report: nothing
  EXPECT_FALSE(viewModel->toast.get());

  viewModel->smartCareReport.set(report(1));
  viewModel->selectedJunkIDs.set({});  // the selection plays no part
  // The confirmation shows what the cache frees on the disk, whatever the
  // report said of it.
  const std::filesystem::path blob = bed.folder.writeFile("home/.cache/app/blob", std::string(20'000, 'b'));
  viewModel->requestSmartCareSafeClean();
  // The request does not appear at once and has to be awaited before it can be read.
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  const TrashConfirmationRequest& request = *viewModel->pendingTrashRequest.get();
  // Not the model caches under review, the caution item, the Trash, the cloud
  // copy, nor anything ignored (below or equal to an ignored path).
  EXPECT_EQ(request.urls, std::vector<std::string>{home(".cache/app")});
  EXPECT_EQ(request.estimatedBytes,
            sorvik::testing::allocatedBytesOf(blob) + sorvik::testing::folderBlocksOf(home(".cache/app")));
  EXPECT_EQ(request.title, "Smart Care safe cleanup (1 item)");

  // The first request is cleared so that the later check for none speaks of the second call.
  // Ignoring the whole cache folder then removes the one safe item left.
  viewModel->pendingTrashRequest.set(std::nullopt);
  viewModel->ignoredPaths.set({home(".cache"), home("Ignored")});
  viewModel->requestSmartCareSafeClean();
  bed.awaitTrashRequest(*viewModel);
  EXPECT_FALSE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(shownToast(),
            std::pair(std::string("No safe auto-cleanable junk left — your system is already clean!"), false));
}

// The safe clean moves the report's safe junk to the Trash, and its undo
// brings the files back: the junk figures and the Smart Care report's
// "ready" total follow them there and back, without a rescan.
TEST_F(WorkspaceSmartCareTest, UndoingTheSafeCleanBringsItsFiguresBack) {
  // The items name the folders, not the files in them, so the parent path is kept. Real files are
  // needed because this test does move them and bring them back.
  const std::string app = fs::path(bed.folder.writeFile("home/.cache/app/blob", std::string(3000, 'a'))).parent_path();
  const std::string thumbs =
      fs::path(bed.folder.writeFile("home/.cache/thumbnails/t.png", std::string(2000, 't'))).parent_path();
  testing::FakeSmartCareEngine& engine = *fakes.factory->smartCare;
  engine.report = std::make_shared<const SmartCareReport>(SmartCareReport{
      SmartCareHealthBreakdown(35, 30, 19, 0),
      junkReport({junkItem(Category::userCaches, app, 3'000), junkItem(Category::userCaches, thumbs, 2'000),
                  junkItem(Category::aiAndMLCaches, home(".cache/huggingface/hub"), 400, Safety::review)}),
      {},
      ProtectionScanReport({}, {}, {}, {}, 90, someDate, 0.1),
      performance(),
      {},
      {},
      std::nullopt,
      someDate,
      1.0});
  // A full run, rather than setting the report directly, fills both the junk module's report and
  // the Smart Care one. The undo has to restore the two together.
  viewModel->runSmartCareScan();
  bed.finishWork();
  ASSERT_TRUE(viewModel->smartCareReport.get());
  const JunkTotals junkBefore = viewModel->shownJunkTotals();
  // Three items, 3,000 + 2,000 + 400 = 5,400 bytes in total, of which 5,000 are safe.
  ASSERT_EQ(junkBefore, (JunkTotals{3, 5'400, 5'000}));
  ASSERT_EQ(viewModel->smartCareReport.get()->safeAutoCleanBytes(), 5'000);

  viewModel->requestSmartCareSafeClean();
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  ASSERT_FALSE(fs::exists(app) || fs::exists(thumbs));
  // Only the item under review is left, with its 400 bytes and nothing safe.
  EXPECT_EQ(viewModel->shownJunkTotals(), (JunkTotals{1, 400, 0}));
  EXPECT_EQ(viewModel->smartCareReport.get()->safeAutoCleanBytes(), 0);

  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(fs::exists(app) && fs::exists(thumbs));
  // The totals return to the sizes the report gave, 5,000 bytes of them safe, and not to sizes
  // measured on the disk.
  EXPECT_EQ(viewModel->shownJunkTotals(), junkBefore);
  EXPECT_EQ(viewModel->systemJunkReport.get()->items, engine.report->systemJunk.items);
  EXPECT_EQ(viewModel->smartCareReport.get()->systemJunk.items, engine.report->systemJunk.items);
  EXPECT_EQ(viewModel->smartCareReport.get()->safeAutoCleanBytes(), 5'000);
}

}  // namespace
}  // namespace sorvik
