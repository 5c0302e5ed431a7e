// What each scan could not read is published with its findings, and goes
// with them: the next scan's places replace it, a scan that read everything
// leaves none, and a removed place leaves the lists as its findings do.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "SorvikCore/support/UnreadablePlacePrinting.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::FeatureFakes;
using testing::WorkspaceTestBed;

// Runs a view model on fake engines and compares the lists of unreadable places it publishes with
// those the fakes were given. The scan test is driven by a table: each case prepares a fake,
// starts a scan, lets the bed finish its work and reads the published list. The removal test
// starts no scan; it sets the lists and reports directly and then reconciles a removed path. Both
// use the fixture's one view model, so a list keeps its value until something replaces it.
class WorkspaceUnreadablePlacesTest : public ::testing::Test {
 public:
  WorkspaceUnreadablePlacesTest() : viewModel(fakes.makeViewModel(bed)) { bed.finishWork(); }

  // Members are initialised in this order: the fakes are built from the bed, and the view model
  // from both. Destruction runs the other way, so the view model goes before the bed.
  WorkspaceTestBed bed;
  FeatureFakes fakes{bed};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  // The developer and photo engines come from the bed's own factory, so their places are prepared
  // here, while the catalogue and leftover fakes are reached through `fakes.factory`.
  testing::FakeScanEngines& engines = *bed.engines->scans;
};

struct ScanCase {
  const char* name;
  // Makes the engine say it could not read these places.
  std::function<void(WorkspaceUnreadablePlacesTest&, std::vector<UnreadablePlace>)> prepare;
  std::function<void(CleanWorkspaceViewModel&)> scan;
  std::function<std::vector<UnreadablePlace>(const CleanWorkspaceViewModel&)> published;
};

// Runs three rounds per case: two places, then one other, then none. The first two cases read the
// same list, and the empty last round clears it, so the second case cannot pass on what the first
// one left.
TEST_F(WorkspaceUnreadablePlacesTest, EachScanPublishesWhatItCouldNotReadAndTheNextReplacesIt) {
  const std::vector<ScanCase> cases{
      {"developer sweep",
       [](WorkspaceUnreadablePlacesTest& test, std::vector<UnreadablePlace> places) {
         test.engines.artifactPlaces = std::move(places);
       },
       [](CleanWorkspaceViewModel& viewModel) {
         // scanDevArtifacts takes no path, so the folder has to be selected before the call.
         viewModel.selectedFolderURL.set("/w");
         viewModel.scanDevArtifacts();
       },
       [](const CleanWorkspaceViewModel& viewModel) { return viewModel.devArtifactUnreadablePlaces.get(); }},
      {"developer sweep of a disk scan's tree",
       [](WorkspaceUnreadablePlacesTest& test, std::vector<UnreadablePlace> places) {
         test.engines.artifactPlaces = std::move(places);
       },
       [](CleanWorkspaceViewModel& viewModel) { viewModel.scanUnifiedWorkspace("/w"); },
       [](const CleanWorkspaceViewModel& viewModel) { return viewModel.devArtifactUnreadablePlaces.get(); }},
      {"similar photos",
       [](WorkspaceUnreadablePlacesTest& test, std::vector<UnreadablePlace> places) {
         test.engines.photoPlaces = std::move(places);
       },
       [](CleanWorkspaceViewModel& viewModel) { viewModel.scanSimilarPhotos("/w"); },
       [](const CleanWorkspaceViewModel& viewModel) { return viewModel.similarPhotoUnreadablePlaces.get(); }},
      {"ghost leftovers of the catalogue",
       [](WorkspaceUnreadablePlacesTest& test, std::vector<UnreadablePlace> places) {
         // The places travel inside the catalogue that the fake returns whole from scanCatalog.
         test.fakes.factory->catalog->catalog.orphanUnreadablePlaces = std::move(places);
       },
       [](CleanWorkspaceViewModel& viewModel) { viewModel.scanApplicationsCatalog(); },
       [](const CleanWorkspaceViewModel& viewModel) { return viewModel.orphanUnreadablePlaces.get(); }},
      {"leftovers of an application",
       [](WorkspaceUnreadablePlacesTest& test, std::vector<UnreadablePlace> places) {
         test.fakes.factory->leftovers->report.unreadablePlaces = std::move(places);
       },
       [](CleanWorkspaceViewModel& viewModel) { viewModel.scanAppLeftovers("/opt/tool"); },
       [](const CleanWorkspaceViewModel& viewModel) {
         // A missing report yields a marker place instead of an empty list, which would otherwise
         // match the last round and let it pass without a report.
         return viewModel.appReport.get() ? viewModel.appReport.get()->unreadablePlaces
                                          : std::vector<UnreadablePlace>{{"no report", ""}};
       }},
  };
  // The two lists share no place, so appending instead of replacing would show three places in the
  // second round, not one.
  const std::vector<UnreadablePlace> first{{"/w/locked", "Permission denied"}, {"/w/part", "Part of it"}};
  const std::vector<UnreadablePlace> second{{"/w/other", "Permission denied"}};
  for (const ScanCase& test : cases) {
    SCOPED_TRACE(test.name);
    for (const std::vector<UnreadablePlace>& places : {first, second, std::vector<UnreadablePlace>{}}) {
      test.prepare(*this, places);
      test.scan(*viewModel);
      bed.finishWork();
      bed.finishWork();
      EXPECT_EQ(test.published(*viewModel), places);
    }
  }
}

// What the scans could not read leaves with what was removed, as their
// findings do: a place moved to the Trash is no longer unreadable there.
TEST_F(WorkspaceUnreadablePlacesTest, RemovedPlacesLeaveEveryList) {
  // The two places differ only in their parent folder, so just the one below /r/a may go.
  const std::vector<UnreadablePlace> places{{"/r/a/locked", "Permission denied"}, {"/r/q/locked", "Permission denied"}};
  const std::vector<UnreadablePlace> kept{{"/r/q/locked", "Permission denied"}};
  viewModel->devArtifactUnreadablePlaces.set(places);
  viewModel->similarPhotoUnreadablePlaces.set(places);
  viewModel->orphanUnreadablePlaces.set(places);
  AppBundleReport app;
  app.appURL = "/opt/tool";
  // The icon has nothing to do with places; it shows later that the report was trimmed and not
  // rebuilt empty.
  app.icon = "tool";
  app.unreadablePlaces = places;
  viewModel->appReport.set(app);
  // The report is shared as const, so its places cannot be edited in place; the check further down
  // reads whatever report is published after the removal.
  viewModel->protectionReport.set(
      std::make_shared<const ProtectionScanReport>(std::vector<SecurityPostureItem>{}, std::vector<ThreatFinding>{},
                                                   std::vector<BrowserExtensionFinding>{},
                                                   std::vector<PrivacyTraceItem>{}, 100, vorn::Date{}, 1, places));

  // The set names the folder, not the unreadable place itself, so /r/a/locked has to be matched as
  // lying below /r/a.
  viewModel->reconcileRemovedPaths(std::unordered_set<std::string>{"/r/a"});

  EXPECT_EQ(viewModel->devArtifactUnreadablePlaces.get(), kept);
  EXPECT_EQ(viewModel->similarPhotoUnreadablePlaces.get(), kept);
  EXPECT_EQ(viewModel->orphanUnreadablePlaces.get(), kept);
  // Stops the test here when there is no report, since the next lines dereference it.
  ASSERT_TRUE(viewModel->appReport.get());
  EXPECT_EQ(viewModel->appReport.get()->unreadablePlaces, kept);
  EXPECT_EQ(viewModel->appReport.get()->icon, "tool");  // the rest of the report stays
  ASSERT_TRUE(viewModel->protectionReport.get());
  EXPECT_EQ(viewModel->protectionReport.get()->unreadablePlaces, kept);
}

}  // namespace
}  // namespace sorvik
