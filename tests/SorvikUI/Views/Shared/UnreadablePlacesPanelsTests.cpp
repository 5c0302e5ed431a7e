// Every panel whose scan could not read some places says so with the one
// shared line, above its results, in the interface language; a panel whose
// scan read everything shows no such line.

#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"
#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Duplicates/SimilarPhotosView.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"
#include "SorvikApp/Views/Protection/ProtectionAndPrivacyView.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace sorvik {
namespace {

using testing::PanelViewTest;

class UnreadablePlacesPanelsTest : public PanelViewTest {
 protected:
  UnreadablePlacesPanelsTest() {
    viewModel = fakes.makeViewModel(bed);
    bed.finishWork();
  }

  testing::FeatureFakes fakes{bed};
};

// A panel with its notice and the results it speaks of.
struct Panel {
  std::unique_ptr<QWidget> widget;
  UnreadablePlacesNotice* notice = nullptr;
  QWidget* results = nullptr;
};

struct PanelCase {
  const char* name;
  std::function<Panel(CleanWorkspaceViewModel&)> make;
  // Has the view model publish these places as its scan's.
  std::function<void(CleanWorkspaceViewModel&, const std::vector<UnreadablePlace>&)> publish;
};

std::vector<PanelCase> panelCases() {
  return {
      {"developer sweep",
       [](CleanWorkspaceViewModel& viewModel) {
         viewModel.devArtifacts.set(
             {DevArtifactItem(DevArtifactKind::nodeModules, "/w/a/node_modules", "a", 2'000, 1, {}, 0)});
         auto view = std::make_unique<VadUdaraView>(viewModel);
         Panel panel{nullptr, view->unreadableNotice(), view->list()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         viewModel.devArtifactUnreadablePlaces.set(places);
       }},
      {"similar photos",
       [](CleanWorkspaceViewModel& viewModel) {
         viewModel.duplicateSubMode.set(DuplicateSubMode::similarPhotos);
         viewModel.similarPhotoGroups.set({SimilarPhotoGroup("g", {"/p/1.jpg", "/p/2.jpg"}, {}, 0.1f)});
         auto view = std::make_unique<DuplicatesWorkspaceView>(viewModel);
         SimilarPhotosView& photos = *view->similarPhotos();
         Panel panel{nullptr, photos.unreadableNotice(), photos.groupList()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         viewModel.similarPhotoUnreadablePlaces.set(places);
       }},
      {"leftovers of an application",
       [](CleanWorkspaceViewModel& viewModel) {
         AppBundleReport report;
         report.appURL = "/opt/tool";
         report.appName = "Tool";
         report.bundleIdentifier = "org.example.Tool";
         report.leftovers = {AppLeftoverItem("/h/.config/tool", AppLeftoverCategory::preferences, 100, std::nullopt)};
         viewModel.appReport.set(report);
         auto view = std::make_unique<AppLeftoverUninstallerView>(viewModel);
         Panel panel{nullptr, view->unreadableNotice(), view->leftoverList()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         AppBundleReport report = *viewModel.appReport.get();
         report.unreadablePlaces = places;
         viewModel.appReport.set(report);
       }},
      // The catalogue is there already: showing the panel scans nothing.
      {"ghost leftovers",
       [](CleanWorkspaceViewModel& viewModel) {
         viewModel.applicationsSubMode.set(ApplicationsSubMode::ghostLeftovers);
         viewModel.installedApps.set({std::make_shared<const InstalledAppInfo>(
             "/opt/tool", "Tool", "org.example.Tool", "1", AppBinaryArchitecture::appleSilicon, 0, 1000, std::nullopt,
             false, false)});
         viewModel.orphanedLeftovers.set({std::make_shared<const OrphanedLeftoverItem>(
             "org.example.Gone", AppLeftoverCategory::containers, "/h/.var/app/org.example.Gone", 100'000,
             std::nullopt)});
         auto view = std::make_unique<ApplicationsCenterView>(viewModel);
         Panel panel{nullptr, view->ghostUnreadableNotice(), view->ghostList()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         viewModel.orphanUnreadablePlaces.set(places);
       }},
      {"Large & Old",
       [](CleanWorkspaceViewModel& viewModel) {
         viewModel.diskScanResult.set(DiskScanResult{
             DiskNode(std::nullopt, "h", "/h", true, 0, 0, 0, {}),
             {LargeFileItem("/h/film.mkv", "film.mkv", 200'000'000, 200'000'000, std::nullopt)}, {}, 0, 1});
         auto view = std::make_unique<LargeFilesView>(viewModel);
         Panel panel{nullptr, view->unreadableNotice(), view->list()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         DiskScanResult result = *viewModel.diskScanResult.get();
         result.unreadablePlaces = places;
         viewModel.diskScanResult.set(std::move(result));
       }},
      // An application measured only in part is named by its place.
      {"applications catalogue",
       [](CleanWorkspaceViewModel& viewModel) {
         viewModel.applicationsSubMode.set(ApplicationsSubMode::installedApps);
         viewModel.installedApps.set({std::make_shared<const InstalledAppInfo>(
             "/h/locked", "Tool", "org.example.Tool", "1", AppBinaryArchitecture::appleSilicon, 0, 1000,
             std::nullopt, false, true)});
         auto view = std::make_unique<ApplicationsCenterView>(viewModel);
         Panel panel{nullptr, view->appsUnreadableNotice(), view->appList()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         std::vector<Shared<InstalledAppInfo>> apps;
         for (const std::string url : {"/h/locked", "/h/part"}) {
           InstalledAppInfo app(url, "Tool", "org.example.Tool" + url.substr(2), "1",
                                AppBinaryArchitecture::appleSilicon, 0, 1000, std::nullopt, false, true);
           for (const UnreadablePlace& place : places) {
             if (place.path == url) {
               app.unreadable = place;
             }
           }
           apps.push_back(std::make_shared<const InstalledAppInfo>(std::move(app)));
         }
         viewModel.installedApps.set(std::move(apps));
       }},
      {"protection",
       [](CleanWorkspaceViewModel& viewModel) {
         viewModel.protectionReport.set(std::make_shared<const ProtectionScanReport>(
             std::vector<SecurityPostureItem>{}, std::vector<ThreatFinding>{}, std::vector<BrowserExtensionFinding>{},
             std::vector<PrivacyTraceItem>{}, 100, vorn::Date{}, 1));
         auto view = std::make_unique<ProtectionAndPrivacyView>(viewModel);
         Panel panel{nullptr, view->unreadableNotice(), view->threatsPage()};
         panel.widget = std::move(view);
         return panel;
       },
       [](CleanWorkspaceViewModel& viewModel, const std::vector<UnreadablePlace>& places) {
         const ProtectionScanReport& report = *viewModel.protectionReport.get();
         viewModel.protectionReport.set(std::make_shared<const ProtectionScanReport>(
             report.posture, report.threats, report.browserExtensions, report.privacyTraces, report.securityScore,
             report.scannedAt, report.durationSeconds, places));
       }},
  };
}

TEST_F(UnreadablePlacesPanelsTest, EveryPanelNamesWhatItsScanCouldNotReadAboveItsResults) {
  const std::vector<UnreadablePlace> places{{"/h/locked", "Permission denied"},
                                            {"/h/part", "Part of what it holds could not be read (2 entries)"}};
  for (const PanelCase& test : panelCases()) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(vorn::VornLanguage::en);
    Panel panel = test.make(*viewModel);
    panel.widget->resize(1200, 800);
    panel.widget->show();
    settle();
    ASSERT_NE(panel.notice, nullptr);
    EXPECT_FALSE(panel.notice->isVisible());

    test.publish(*viewModel, places);
    settle();
    ASSERT_TRUE(panel.notice->isVisible());
    EXPECT_EQ(panel.notice->summaryLabel()->text(),
              "2 places could not be read — what they hold is missing from these results.");
    EXPECT_EQ(panel.notice->summaryLabel()->toolTip(),
              "/h/locked — Permission denied\n/h/part — Part of what it holds could not be read (2 entries)");
    ASSERT_TRUE(panel.results->isVisible());
    EXPECT_LT(panel.notice->mapTo(panel.widget.get(), QPoint()).y(),
              panel.results->mapTo(panel.widget.get(), QPoint()).y());
    QTest::mouseClick(panel.notice->disclosureButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(panel.notice->placesLabel()->isVisible());
    expectAccessibleNames(*panel.widget);

    viewModel->language.set(vorn::VornLanguage::tr);
    settle();
    EXPECT_EQ(panel.notice->summaryLabel()->text(), "2 yer okunamadı — içindekiler bu sonuçlarda yok.");
    EXPECT_EQ(panel.notice->disclosureButton()->label(), "Gizle");

    test.publish(*viewModel, {});
    settle();
    EXPECT_FALSE(panel.notice->isVisible());
  }
}

}  // namespace
}  // namespace sorvik
