// Every panel of the workspace window and every sheet at the smallest
// window, the default one and a wide one, in English and in Turkish, before
// any scan, with results and after the language changed under them: no text
// is cut (LayoutProbe.h), and the sidebar can be scrolled to its last row.
// The suite's siblings are installed, so that the performance panel shows
// every chip of the suite and the memory card's commands.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Support/SuiteLiveStatus.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/SuiteStatusChrome.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Models/CleanupLifetimeStats.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Protection/SecurityPostureAudit.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"
#include "SorvikUI/Views/Junk/JunkFixtures.h"
#include "SorvikUI/Views/Protection/ProtectionFixtures.h"
#include "SorvikUI/support/LayoutProbe.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornSuiteQuickActionsStrip.h"
#include "VornKit/Design/VornVersionBadge.h"
#include "VornKit/Design/VornVirtualMemoryGaugeCard.h"
#include "VornKit/Design/VornVirtualMemoryHeaderPill.h"
#include "VornKit/System/VornSuiteTelemetryBus.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScrollArea>
#include <QDialog>
#include <QScrollBar>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

struct WindowSize {
  const char* name;
  QSize size;
};

constexpr WindowSize windowSizes[] = {
    // The least window: an 800 x 600 screen with the frame, a desktop panel
    // and the menu bar.
    {"800 x 600 screen", {780, 490}},
    {"smallest", {1024, 700}},
    {"default", {1320, 840}},
    {"wide", {1920, 1000}},
};

// A tab, and how its panel is shown (a sub-mode, a style).
struct PanelView {
  const char* name;
  CleanModuleTab tab;
  std::function<void(CleanWorkspaceViewModel&)> choose;
};

std::vector<PanelView> panelViews() {
  std::vector<PanelView> views;
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    views.push_back({rawValue(tab).data(), tab, [](CleanWorkspaceViewModel&) {}});
  }
  views.push_back({"similar photos", CleanModuleTab::duplicates,
                   [](CleanWorkspaceViewModel& vm) { vm.duplicateSubMode.set(DuplicateSubMode::similarPhotos); }});
  views.push_back({"hash groups", CleanModuleTab::duplicates, [](CleanWorkspaceViewModel& vm) {
                     vm.duplicateDisplayStyle.set(DuplicateDisplayStyle::groups);
                   }});
  views.push_back({"treemap", CleanModuleTab::diskMap,
                   [](CleanWorkspaceViewModel& vm) { vm.diskMapStyle.set(DiskMapVisualStyle::treemap); }});
  for (const ProtectionSubMode mode : allProtectionSubModes()) {
    views.push_back({rawValue(mode).data(), CleanModuleTab::protection,
                     [mode](CleanWorkspaceViewModel& vm) { vm.protectionSubMode.set(mode); }});
  }
  for (const ApplicationsSubMode mode : allApplicationsSubModes()) {
    views.push_back({rawValue(mode).data(), CleanModuleTab::uninstaller,
                     [mode](CleanWorkspaceViewModel& vm) { vm.applicationsSubMode.set(mode); }});
  }
  return views;
}

// The memory sibling's status, published for the length of a test. Once
// it is gone the process's shared status reads again until it no longer
// holds it, so that no test after this one shows its pill.
class MemorySiblingStatus {
 public:
  explicit MemorySiblingStatus(const vorn::TindleLiveStatus& status) {
    vorn::VornSuiteTelemetryBus::shared().publishTindleStatus(status, false);
  }
  ~MemorySiblingStatus() {
    vorn::VornSuiteTelemetryBus::shared().clearStatus(vorn::VornSuiteApp::tindle);
    SuiteLiveStatus& shared = SuiteLiveStatus::shared();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          shared.readNow();
          return shared.hasRead() && !shared.snapshot().summary.isTindleRunning;
        },
        20000));
  }
  MemorySiblingStatus(const MemorySiblingStatus&) = delete;
  MemorySiblingStatus& operator=(const MemorySiblingStatus&) = delete;
};

class LayoutFitTest : public ::testing::Test {
 protected:
  LayoutFitTest() {
    // The three siblings of the suite's chips as this session sees them:
    // their desktop entries in the bed's data home (never started).
    std::filesystem::create_directories(applications());
    for (const char* sibling : siblings) {
      std::ofstream(applications() / (std::string("com.velmora.") + sibling + ".desktop"))
          << "[Desktop Entry]\nType=Application\nName=" << sibling << "\nExec=/bin/true\n";
    }
    // A home with the folders a user's holds: the disk map offers a smart
    // cluster of each kind (as wide as their names make them) before a scan,
    // and keeps them in the page a scan's map stands over.
    for (const char* folder : {"Downloads", "Desktop", "Documents", "Pictures", "Projects"}) {
      std::filesystem::create_directories(bed.home() / folder);
    }
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~LayoutFitTest() override {
    window.reset();
    bed.finishWork();
    viewModel->language.set(vorn::VornLanguage::en);
    vorn::VornLanguage::setFollowSystem();
    for (const char* sibling : siblings) {
      std::filesystem::remove(applications() / (std::string("com.velmora.") + sibling + ".desktop"));
    }
  }

  static constexpr const char* siblings[] = {"tindle", "wendrop", "vastrel"};
  static std::filesystem::path applications() {
    return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
  }

  // Long enough for the panels built in portions, one a frame, and for the
  // layouts that follow a change once a frame.
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::processEvents();
      }
      QTest::qWait(5);
    }
  }

  MainWorkspaceView& open(QSize size) {
    if (!window) {
      window = std::make_unique<MainWorkspaceView>(*viewModel);
      window->show();
    }
    window->resize(size);
    settle();
    // The suite's chips and the memory card's commands come once their
    // sibling has been looked for, off the GUI thread.
    if (auto* performance = qobject_cast<PerformanceMaintenanceView*>(window->panel())) {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return performance->isBuilt() && !performance->suiteStrip()->chips().empty() &&
                   !performance->virtualMemoryCard()->look().buttons.empty();
          },
          20000))
          << "the siblings were not found";
      settle();
    }
    return *window;
  }

  // The cuts of the window and of the sheet on show, if any.
  QStringList cutsShown() {
    QStringList cuts = sorvik::testing::cutTexts(*window);
    for (const WorkspaceSheet sheet : {WorkspaceSheet::clusterPlanner, WorkspaceSheet::versionLogs,
                                       WorkspaceSheet::settings}) {
      if (QDialog* shown = window->sheet(sheet); shown != nullptr && shown->isVisible()) {
        cuts << sorvik::testing::cutTexts(*shown);
      }
    }
    return cuts;
  }

  // Back to each panel's first view.
  void resetPanelViews() {
    viewModel->duplicateSubMode.set(DuplicateSubMode::exactSHA256);
    viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::tree);
    viewModel->diskMapStyle.set(DiskMapVisualStyle::sunburst);
    viewModel->protectionSubMode.set(ProtectionSubMode::threatsAndPosture);
    viewModel->applicationsSubMode.set(ApplicationsSubMode::installedApps);
  }

  std::string home(const std::string& relative) const { return (bed.home() / relative).native(); }

  // Two clusters of a split folder, both ticked.
  std::vector<ScanCluster> splitClusters() const {
    std::vector<ScanCluster> clusters;
    for (const char* part : {"1", "2"}) {
      ScanCluster cluster;
      cluster.id = std::string("sub:") + part;
      cluster.title = std::string("Projects · ") + part;
      cluster.subtitle = "3 folders";
      cluster.urls = {home(std::string("Projects/part") + part)};
      cluster.symbolName = "folder.fill";
      cluster.accentHex = 0x38BDF8;
      cluster.isSelected = true;
      clusters.push_back(std::move(cluster));
    }
    return clusters;
  }

  // What each module shows after its scans, with names as long as a real
  // home's.
  void publishResults() {
    using namespace sorvik::testing;
    CleanWorkspaceViewModel& vm = *viewModel;
    const auto item = [&](SystemJunkCategory category, const std::string& relative, int64_t size,
                          JunkSafetyLevel level = JunkSafetyLevel::safe) {
      return SystemJunkItem(category, relative.substr(relative.find_last_of('/') + 1), "~/" + relative,
                            home(relative), size, 1, std::nullopt, level, false, false);
    };
    const SystemJunkScanReport junk = junkPanel::junkReport({
        item(SystemJunkCategory::userCaches, ".cache/thumbnails", 49'200),
        item(SystemJunkCategory::userCaches, ".var/app/org.example.Sketch/cache", 41'000),
        item(SystemJunkCategory::systemAndAppLogs, ".npm/_logs", 4'100),
        item(SystemJunkCategory::installersAndArchives, "Downloads/installer-2020.iso", 1'000'000, JunkSafetyLevel::review),
        item(SystemJunkCategory::aiAndMLCaches, ".cache/huggingface/hub", 32'800, JunkSafetyLevel::review),
        item(SystemJunkCategory::trashBins, ".local/share/Trash/files/old-note.txt", 4'100),
        item(SystemJunkCategory::browserCaches, ".cache/chromium/Default/Cache", 72'000),
    });
    vm.systemJunkReport.set(junk);

    LinuxPostureFacts facts;
    facts.firewall = "nftables";
    const std::vector<SecurityPostureItem> posture =
        SecurityPostureAudit::itemsFromLinuxFacts(facts, bed.clock->now());
    vm.protectionReport.set(protectionReport(
        posture,
        {threat("Autostart entry runs a script from a temporary folder", ThreatSeverity::high,
                home(".config/autostart/updater-helper.desktop")),
         threat("Shell profile downloads and runs a script", ThreatSeverity::medium, home(".profile"), false, true)},
        {extension("Coupon Finder Deluxe", ThreatSeverity::high, {"<all_urls>", "webRequest", "cookies"})},
        {trace("Chromium", PrivacyTraceCategory::browserHistory, 2'000'000)}, 54));

    vm.smartCareReport.set(std::make_shared<const SmartCareReport>(SmartCareReport{
        SmartCareHealthBreakdown(35, 16, 20, 15), junk, {}, *vm.protectionReport.get(),
        PerformanceAuditReport{MemoryTelemetrySnapshot(16LL << 30, 4LL << 30, 0, 0, 0, 12LL << 30, 0, 0,
                                                       MemoryPressureLevel::nominal, bed.clock->now()),
                               {},
                               {},
                               bed.clock->now()},
        {},
        {},
        std::nullopt,
        bed.clock->now(),
        1.7}));

    MaintenanceResults results;
    const char* summaries[] = {
        "resolvectl was not found: this system resolves names without systemd-resolved.",
        "Not run as the administrator: fc-cache would rebuild the system's font caches too. Start Sorvik as your "
        "own user to clear your font cache.",
        "File manager thumbnail cache reset: 1284 file(s) deleted for good (96.4 MB).",
    };
    const MaintenanceTaskKind kinds[] = {MaintenanceTaskKind::flushDNSCache, MaintenanceTaskKind::clearUserFontCache,
                                         MaintenanceTaskKind::resetQuickLookCache};
    for (size_t index = 0; index < std::size(kinds); ++index) {
      results[kinds[index]] = std::make_shared<const MaintenanceTaskResult>(
          MaintenanceTaskResult{"id", kinds[index], index == 2, vorn::VornBilingualText::untranslated(summaries[index]),
                                "", bed.clock->now()});
    }
    vm.maintenanceResults.set(results);
    // Memory as a real machine's figures print, each as long as they come.
    vm.memoryTelemetry.set(std::make_shared<const MemoryTelemetrySnapshot>(
        25'270'000'000, 15'730'000'000, 9'000'000'000, 1'210'000'000, 2'340'000'000, 9'540'000'000, 1'230'000'000,
        4'000'000'000, MemoryPressureLevel::warning, bed.clock->now()));
    // The cleanup history: the longest summary there is, and an
    // application named in a right-to-left script.
    vm.lifetimeStats.set(CleanupLifetimeStats(
        5'000'000'000, 120, std::nullopt, 54,
        {CleanupHistoryEntry("00000000-0000-0000-0000-000000000001", bed.clock->now(), "undo", 1234, -1'234'000'000,
                             "Undo: 1234 items restored from the Trash"),
         CleanupHistoryEntry("00000000-0000-0000-0000-000000000002", bed.clock->now(), "uninstaller", 3, 96'400'000,
                             "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD leftovers (3 items)"),
         CleanupHistoryEntry("00000000-0000-0000-0000-000000000003", bed.clock->now(), "shredder", 2, 4'100'000,
                             "Securely shredded 2 file(s) (7-pass)")}));
    // The inspector on an application with a long identifier.
    vm.appReport.set(AppBundleReport{
        home(".local/share/flatpak/app/org.example.PhotoLibraryManagerProfessional"),
        "Photo Library Manager Professional Edition",
        "org.example.PhotoLibraryManagerProfessional",
        160'000'000,
        {AppLeftoverItem(home(".var/app/org.example.PhotoLibraryManagerProfessional"), AppLeftoverCategory::containers,
                         1'230'000'000, std::nullopt),
         AppLeftoverItem(home(".local/share/org.example.PhotoLibraryManagerProfessional"),
                         AppLeftoverCategory::applicationSupport, 45'600'000, std::nullopt),
         AppLeftoverItem(home(".cache/org.example.PhotoLibraryManagerProfessional"), AppLeftoverCategory::caches,
                         789'000'000, std::nullopt)},
        {}});

    vm.installedApps.set({
        std::make_shared<const InstalledAppInfo>(home("Applications/Sketch.AppImage"), "Sketch", "org.example.Sketch",
                                                 "2.4.1", AppBinaryArchitecture::intel, 0, 24'600, bed.clock->now(),
                                                 false, true, InstalledAppKind::appImage),
        std::make_shared<const InstalledAppInfo>(
            home(".local/share/flatpak/app/org.example.PhotoLibraryManagerProfessional"),
            "Photo Library Manager Professional Edition", "org.example.PhotoLibraryManagerProfessional", "12.0.3",
            AppBinaryArchitecture::arm64, 0, 160'000'000, std::nullopt, false, true, InstalledAppKind::flatpak),
    });

    const std::string root = home("");
    vm.diskScanResult.set(DiskScanResult{
        diskFolder(root.substr(0, root.size() - 1),
                   {diskFolderOfFiles(home("Holiday photos from the summer of 2026 in Lisbon"), 4, 300'000),
                    diskFolderOfFiles(home("Projects"), 3, 200'000), diskFile(home("Downloads.iso"), 100'000)}),
        {},
        {},
        0,
        0});
    vm.duplicateGroups.set(plantedGroups());
    vm.duplicateTreeRoot.set(treeOf(plantedGroups()));
    vm.duplicateStats.set(DuplicateScanStats{45, 21, 5, 2, 149'300});
    vm.similarPhotoGroups.set({SimilarPhotoGroup(std::nullopt, {home("Pictures/IMG_0001.jpg"), home("Desktop/IMG_0001 copy.jpg")},
                                                 {}, 0.1F)});
    vm.devArtifacts.set({DevArtifactItem(DevArtifactKind::nodeModules, home("Projects/atlas/node_modules"), "atlas",
                                         49'200, 60, std::nullopt, 0),
                         DevArtifactItem(DevArtifactKind::rustTarget, home("Projects/forge/target"), "forge", 49'200,
                                         12, std::nullopt, 3)});
    vm.shredQueueURLs.set({home("Documents/Tax return 2025 with every receipt scanned.pdf")});
    // The planner on a folder whose name is as long as a real one's.
    vm.clusterParentURL.set(home("Photo library exports from the cameras of the whole family"));
    // A cleanup that can be undone: the toolbar shows Undo Trash.
    vm.lastRestorableCleanup.set(CleanupOutcome{
        {TrashedItemRecord{home("Downloads/installer-2020.iso"), home(".local/share/Trash/files/installer-2020.iso"),
                           1'000'000}},
        1'000'000,
        {}});
    bed.finishWork();
  }

  // Each view of each panel at each size in `language`: the cuts found.
  void expectNothingCut(vorn::VornLanguage language) {
    {
      viewModel->language.set(language);
      for (const PanelView& panel : panelViews()) {
        viewModel->selectedTab.set(panel.tab);
        panel.choose(*viewModel);
        for (const WindowSize& size : windowSizes) {
          open(size.size);
          const QStringList cuts = cutsShown();
          EXPECT_TRUE(cuts.isEmpty()) << panel.name << ", " << size.name << ", "
                                      << (language == vorn::VornLanguage::tr ? "Turkish" : "English") << ":\n  "
                                      << cuts.join("\n  ").toStdString();
          // A panel taller than the window scrolls down; none is wider than
          // the least window leaves it.
          const auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("panelScroll"));
          ASSERT_NE(scroll, nullptr);
          EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
              << panel.name << ", " << size.name << ": " << window->panel()->minimumSizeHint().width()
              << " wide at least";
        }
        resetPanelViews();
      }
      // Each sheet over the window, as its flag opens it.
      const std::pair<const char*, std::function<void(bool)>> sheets[] = {
          {"cluster planner", [&](bool on) { viewModel->showClusterPlannerSheet.set(on); }},
          // A split folder with two clusters ticked: Cluster-by-Cluster shows
          // beside the footer's texts.
          {"cluster planner, a folder split",
           [&](bool on) {
             viewModel->clusterParentURL.set(on ? std::optional(home("Projects")) : std::nullopt);
             viewModel->subfolderClusters.set(on ? splitClusters() : std::vector<ScanCluster>{});
             viewModel->showClusterPlannerSheet.set(on);
           }},
          {"version history and logs", [&](bool on) { viewModel->showVersionLogsSheet.set(on); }},
          {"preferences", [&](bool on) { viewModel->showSettingsSheet.set(on); }},
      };
      for (const auto& [name, show] : sheets) {
        show(true);
        for (const WindowSize& size : windowSizes) {
          open(size.size);
          const QStringList cuts = cutsShown();
          EXPECT_TRUE(cuts.isEmpty()) << name << " sheet, " << size.name << ", "
                                      << (language == vorn::VornLanguage::tr ? "Turkish" : "English") << ":\n  "
                                      << cuts.join("\n  ").toStdString();
        }
        show(false);
        settle();
      }
    }
  }

  // Each view of each panel at each size, shown in one language and then
  // changed to the other under it: the cuts found after the change.
  void expectNothingCutAfterTheLanguageChanges(vorn::VornLanguage from, vorn::VornLanguage to) {
    for (const PanelView& panel : panelViews()) {
      for (const WindowSize& size : windowSizes) {
        viewModel->language.set(from);
        viewModel->selectedTab.set(panel.tab);
        panel.choose(*viewModel);
        open(size.size);
        viewModel->language.set(to);
        open(size.size);
        const QStringList cuts = cutsShown();
        EXPECT_TRUE(cuts.isEmpty()) << panel.name << ", " << size.name << ", changed to "
                                    << (to == vorn::VornLanguage::tr ? "Turkish" : "English") << ":\n  "
                                    << cuts.join("\n  ").toStdString();
      }
      resetPanelViews();
    }
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

// In each language on its own: a test of both would take too long for one.
class LanguageLayoutFitTest : public LayoutFitTest, public ::testing::WithParamInterface<vorn::VornLanguage> {};

TEST_P(LanguageLayoutFitTest, NoTextIsCutBeforeAnyScan) { expectNothingCut(GetParam()); }

TEST_P(LanguageLayoutFitTest, NoTextIsCutWithResults) {
  publishResults();
  expectNothingCut(GetParam());
}

// The language changed under the panels shown, to the other: each lays
// itself out again for its new texts.
TEST_P(LanguageLayoutFitTest, NoTextIsCutAfterTheLanguageChanges) {
  publishResults();
  const vorn::VornLanguage to = GetParam();
  expectNothingCutAfterTheLanguageChanges(to == vorn::VornLanguage::tr ? vorn::VornLanguage::en : vorn::VornLanguage::tr,
                                          to);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayoutFitTest,
                         ::testing::Values(vorn::VornLanguage::en, vorn::VornLanguage::tr),
                         [](const ::testing::TestParamInfo<vorn::VornLanguage>& info) {
                           return info.param == vorn::VornLanguage::tr ? std::string("Turkish")
                                                                       : std::string("English");
                         });

// The labels below `root` that shorten their text to their width.
std::vector<const shellWidgets::ElidedLabel*> shortenedTexts(const QWidget& root) {
  std::vector<const shellWidgets::ElidedLabel*> texts;
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (const auto* text = dynamic_cast<const shellWidgets::ElidedLabel*>(label)) {
      texts.push_back(text);
    }
  }
  return texts;
}

// The toolbar's title row in the smallest window once Undo Trash shows, in
// either language: the actions leave it less room than it asks for, and its
// tagline gives way before its version and its name, which stay whole; what
// is shortened ends in an ellipsis rather than being cut.
TEST_F(LayoutFitTest, TheTitleRowShortensItsTextsWhereTheActionsLeaveItNoRoom) {
  publishResults();
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(language == vorn::VornLanguage::tr ? "Turkish" : "English");
    viewModel->language.set(language);
    MainWorkspaceView& view = open({1024, 700});
    WorkspaceToolbar& toolbar = view.toolbar();
    ASSERT_TRUE(toolbar.control(ToolbarControl::undo)->isVisibleTo(&view));
    const QStringList cuts = sorvik::testing::cutTexts(toolbar);
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join("\n").toStdString();
    auto* badge = toolbar.versionButton()->findChild<vorn::VornVersionBadge*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_GE(badge->width(), badge->minimumSizeHint().width());
    const QString shown = badge->shownText();
    EXPECT_EQ(shown, badge->text());
    EXPECT_LE(QFontMetricsF(badge->font()).horizontalAdvance(shown),
              badge->width() - 2 * vorn::VornVersionBadge::horizontalPadding + 0.5);
    // The row is short of room here: what the test looks at is shortened.
    bool shortened = shown != badge->text();
    for (const shellWidgets::ElidedLabel* text : shortenedTexts(toolbar)) {
      shortened = shortened || (text->isVisibleTo(&view) && text->isElided());
    }
    EXPECT_TRUE(shortened) << "the title row had all the room it asked for";
    // The others gave way first: the product's name is whole.
    for (const shellWidgets::ElidedLabel* text : shortenedTexts(toolbar)) {
      if (text->fullText() == QString::fromUtf8(toolbarPresenter::productName.data(),
                                                static_cast<qsizetype>(toolbarPresenter::productName.size()))) {
        EXPECT_EQ(text->text(), text->fullText());
      }
    }
  }
  // A wide window shows them whole.
  MainWorkspaceView& view = open({1920, 1000});
  auto* badge = view.toolbar().versionButton()->findChild<vorn::VornVersionBadge*>();
  EXPECT_EQ(badge->shownText(), badge->text());
  for (const shellWidgets::ElidedLabel* text : shortenedTexts(view.toolbar())) {
    if (text->fullText() != view.toolbar().subtitleText()) {  // a path may be longer than its line
      EXPECT_FALSE(text->isElided()) << text->fullText().toStdString();
    }
  }
}

// In the default window, in Turkish, with the memory sibling's pill at its
// longest and the credits pill beside it: the tagline gives way, the
// product's name and version stay whole, and the pill's title is what is
// shortened, with an ellipsis.
TEST_F(LayoutFitTest, TheNameStaysWholeBesideTheLongestMemoryPill) {
  vorn::TindleLiveStatus tindle;
  tindle.timestamp = std::chrono::system_clock::now();
  tindle.senderPID = static_cast<int32_t>(::getpid());
  tindle.physicalTotalBytes = 16'000'000'000;
  tindle.swapTotalBytes = 4'000'000'000;
  tindle.swapUsedBytes = 1'500'000'000;
  tindle.activeDiskPoolCount = 1;
  tindle.diskPoolVirtualBytes = 8'000'000'000;
  tindle.mountedSparseDiskCount = 1;
  tindle.sparseDiskVirtualBytes = 500'000'000;
  tindle.mountedRAMDiskCount = 1;
  tindle.ramDiskTotalBytes = 2'000'000'000;
  const MemorySiblingStatus published(tindle);
  viewModel->language.set(vorn::VornLanguage::tr);
  MainWorkspaceView& view = open({1320, 840});
  WorkspaceToolbar& toolbar = view.toolbar();
  // The credits pill signed out, as wide as the application shows it.
  auto* account = new QWidget;
  account->setFixedSize(96, 30);
  toolbar.setAccountWidget(account);
  auto* slot = qobject_cast<SuiteMemoryPillSlot*>(toolbar.statusWidget());
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        view.suiteStatus().readNow();
        return slot->isVisibleTo(&view);
      },
      20000));
  settle();

  const vorn::VornVirtualMemoryHeaderPill& pill = *slot->pill();
  ASSERT_EQ(pill.text().toStdString(),
            "Sanal Bellek: Pool 8.00 GB + vDisk 500.0 MB + RAMDisk 2.00 GB + Swap 1.50 GB");
  EXPECT_NE(pill.shownText(), pill.text()) << "the row had room for all: the test shows nothing";
  EXPECT_TRUE(pill.shownText().endsWith(QChar(0x2026))) << pill.shownText().toStdString();
  const QString name = QString::fromUtf8(toolbarPresenter::productName.data(),
                                         static_cast<qsizetype>(toolbarPresenter::productName.size()));
  bool nameFound = false;
  for (const shellWidgets::ElidedLabel* text : shortenedTexts(toolbar)) {
    if (text->fullText() == name) {
      nameFound = true;
      EXPECT_EQ(text->text(), name);
      EXPECT_GE(text->width(), text->sizeHint().width());
    }
  }
  EXPECT_TRUE(nameFound);
  for (const shellWidgets::ElidedLabel* text : shortenedTexts(toolbar)) {
    if (text->fullText() == QString::fromUtf8(toolbarPresenter::editionTagline.data(),
                                              static_cast<qsizetype>(toolbarPresenter::editionTagline.size()))) {
      EXPECT_TRUE(!text->isVisibleTo(&view) || text->rect().isEmpty()) << "the tagline gives way first";
    }
  }
  auto* badge = toolbar.versionButton()->findChild<vorn::VornVersionBadge*>();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->shownText(), badge->text());
  const QStringList cuts = sorvik::testing::cutTexts(toolbar);
  EXPECT_TRUE(cuts.isEmpty()) << cuts.join("\n").toStdString();
  toolbar.setAccountWidget(nullptr);
}

// With the memory sibling's pill in the header, in windows from wide to
// narrow: while the tagline shows, no text of the header is shortened (the
// tagline gives way before any does), and in the narrower ones it is gone.
TEST_F(LayoutFitTest, TheTaglineGivesWayBeforeTheMemoryPillIsShortened) {
  vorn::TindleLiveStatus tindle;
  tindle.timestamp = std::chrono::system_clock::now();
  tindle.senderPID = static_cast<int32_t>(::getpid());
  tindle.physicalTotalBytes = 16'000'000'000;
  tindle.swapTotalBytes = 4'000'000'000;
  tindle.swapUsedBytes = 1'200'000'000;
  tindle.activeDiskPoolCount = 1;
  tindle.diskPoolVirtualBytes = 8'000'000'000;
  const MemorySiblingStatus published(tindle);
  MainWorkspaceView& view = open({1320, 840});
  WorkspaceToolbar& toolbar = view.toolbar();
  auto* account = new QWidget;
  account->setFixedSize(96, 30);
  toolbar.setAccountWidget(account);
  auto* slot = qobject_cast<SuiteMemoryPillSlot*>(toolbar.statusWidget());
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        view.suiteStatus().readNow();
        return slot->isVisibleTo(&view);
      },
      20000));
  settle();
  const QString tagline = QString::fromUtf8(toolbarPresenter::editionTagline.data(),
                                            static_cast<qsizetype>(toolbarPresenter::editionTagline.size()));
  const auto taglineShown = [&] {
    for (const shellWidgets::ElidedLabel* text : shortenedTexts(toolbar)) {
      if (text->fullText() == tagline) {
        return text->isVisibleTo(&view) && !text->rect().isEmpty();
      }
    }
    return false;
  };
  const vorn::VornVirtualMemoryHeaderPill& pill = *slot->pill();
  EXPECT_EQ(pill.text().toStdString(), "VM: Pool 8.00 GB + Swap 1.20 GB");
  int shown = 0;
  int gone = 0;
  for (const int width : {1920, 1320, 1200, 1100, 1024}) {
    SCOPED_TRACE(width);
    open({width, 840});
    if (!taglineShown()) {
      ++gone;
      continue;
    }
    ++shown;
    EXPECT_EQ(pill.shownText(), pill.text());
    for (const shellWidgets::ElidedLabel* text : shortenedTexts(toolbar)) {
      if (text->isVisibleTo(&view) && !text->rect().isEmpty()) {
        EXPECT_FALSE(text->isElided()) << text->fullText().toStdString();
      }
    }
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(gone, 0);
  toolbar.setAccountWidget(nullptr);
}

TEST_F(LayoutFitTest, TheSidebarScrollsToItsLastRowInTheSmallestWindow) {
  viewModel->bookmarkedFolders.set({home("Pictures"), home("Projects"), home("Music"), home("Documents"),
                                    home("Downloads")});
  viewModel->selectedTab.set(CleanModuleTab::shredder);
  MainWorkspaceView& view = open({1024, 700});
  ModuleSidebar& sidebar = view.sidebar();
  auto* scroll = sidebar.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  QScrollArea& area = *scroll;
  QScrollBar& bar = *area.verticalScrollBar();
  ASSERT_GT(bar.maximum(), 0) << "the sidebar fits: the test shows nothing";
  EXPECT_TRUE(bar.isVisible()) << "more rows than room, and nothing shows it";

  const auto shown = [&](QWidget* row) {
    const QRect inViewport(row->mapTo(area.viewport(), QPoint(0, 0)), row->size());
    return area.viewport()->rect().contains(inViewport);
  };
  // The tab chosen elsewhere is scrolled to.
  EXPECT_TRUE(shown(sidebar.tabButton(CleanModuleTab::shredder)));
  // The last folder's row is reached at the end of the scroll.
  bar.setValue(bar.maximum());
  settle();
  ASSERT_NE(sidebar.folderOpenButton(4), nullptr);
  EXPECT_TRUE(shown(sidebar.folderOpenButton(4)));
  EXPECT_TRUE(shown(sidebar.folderRemoveButton(4)));

  // The default window shows every row without scrolling.
  open({1320, 840});
  EXPECT_EQ(bar.maximum(), 0);
  EXPECT_FALSE(bar.isVisible());
}

// Beside the map, the largest items take the room they may (up to 460
// pixels): in a wide window a name of 30 letters is shown whole.
TEST_F(LayoutFitTest, TheLargestItemsShowLongNamesWholeInAWideWindow) {
  using namespace sorvik::testing;
  const std::string name = "Holiday photos from Lisbon 26";
  ASSERT_EQ(name.size(), 29u);
  viewModel->diskScanResult.set(DiskScanResult{
      diskFolder("/r", {diskFolderOfFiles("/r/" + name, 3, 300'000), diskFile("/r/notes.txt", 1'000)}), {}, {}, 0, 0});
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  MainWorkspaceView& view = open({1920, 1000});
  auto* panel = qobject_cast<SunburstDiskMapView*>(view.panel());
  ASSERT_NE(panel, nullptr);
  DiskBreakdownListView& list = *panel->breakdownList();
  ASSERT_GE(list.model()->rowCount(), 1);
  const QRect row = list.visualRect(list.model()->index(0, 0));
  const DiskBreakdownRowGeometry geometry = DiskBreakdownRowGeometry::forRow(row, 2);
  const double sizeWidth = QFontMetricsF(vorn::VornFonts::system(12, QFont::DemiBold)).horizontalAdvance("900.0 KB");
  const double nameRoom = geometry.nameLine.width() - sizeWidth - 10;
  EXPECT_GE(nameRoom, QFontMetricsF(vorn::VornFonts::system(12.5, QFont::Medium)).horizontalAdvance(QString::fromStdString(name)))
      << "the list is " << list.width() << " pixels wide";
}

// The chip of the sector under the pointer, in the smallest window, in
// either language: a long name gives way (shortened in its middle) so that
// the chip stays within the map, 8 pixels in from its sides.
TEST_F(LayoutFitTest, TheSunburstChipStaysWithinTheMapInTheSmallestWindow) {
  using namespace sorvik::testing;
  const std::string name = "Holiday photos from the summer of 2026 in Lisbon and Porto with the family";
  viewModel->diskScanResult.set(DiskScanResult{
      diskFolder("/r", {diskFolderOfFiles("/r/" + name, 3, 300'000), diskFile("/r/notes.txt", 1'000)}), {}, {}, 0, 0});
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(language == vorn::VornLanguage::tr ? "Turkish" : "English");
    viewModel->language.set(language);
    MainWorkspaceView& view = open({1024, 700});
    auto* panel = qobject_cast<SunburstDiskMapView*>(view.panel());
    ASSERT_NE(panel, nullptr);
    SunburstInteractiveCanvas& canvas = *panel->sunburst();
    const auto& segments = canvas.segments();
    const auto folder = std::find_if(segments.begin(), segments.end(),
                                     [&](const SunburstSegment& segment) { return segment.id == "/r/" + name; });
    ASSERT_NE(folder, segments.end());
    const SunburstGeometry geometry = canvas.drawingGeometry();
    const double angle = (folder->startRad + folder->endRad) / 2;
    const double radius = geometry.radius * (folder->innerRatio + folder->outerRatio) / 2;
    const QPointF at(geometry.centerX + radius * std::sin(angle), geometry.centerY - radius * std::cos(angle));
    QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    settle();
    ASSERT_NE(canvas.hoveredSegment(), nullptr);
    ASSERT_EQ(canvas.hoveredSegment()->id, folder->id);
    const std::optional<QRectF> chip = canvas.tooltipRect();
    ASSERT_TRUE(chip.has_value());
    EXPECT_GE(chip->left(), 8 - 0.5) << "the map is " << canvas.width() << " wide";
    EXPECT_LE(chip->right(), canvas.width() - 8 + 0.5) << "the map is " << canvas.width() << " wide";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
  }
}

}  // namespace
}  // namespace sorvik
