// Report export into a temporary folder: the proposed file names and the
// type the dialog offers, which rows each tab exports and its fallbacks, the
// nothing-to-export errors (only after a destination was chosen, with no
// file written), a cancelled dialog, a failed write, and the saved file
// shown in the file manager.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Reports/CleanupReportExporter.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/FileText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>
#include <map>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

// Runs the view model's exportCurrentReport against a test bed whose save dialog, file manager and
// clock the tests set and read back. A test puts scan results into the view model's properties,
// picks a tab, asks for an export, and lets bed.finishWork() run the work through before it looks
// at the file, the toast and the recorded requests. Expected tables come from calling
// CleanupReportExporter directly with the rows the tab should choose, so the tests pin the choice
// of rows rather than their formatting. The few literal headers below keep that comparison from
// passing on the wrong kind of table.
const std::string junkHeader = "Category,Safety,Name,SizeBytes,FormattedSize,FileCount,Path";
// An empty export is compared with this header plus a newline, as is the duplicates one, so both
// must match the exporter's whole line. The junk and disk headers are only matched as beginnings.
const std::string devHeader =
    "Ecosystem,Category,Project,ReclaimableBytes,ReclaimableFormatted,FileCount,DaysSinceModified,Path";
const std::string diskHeader = "Name,Type,AllocatedBytes,LogicalBytes,FormattedSize,FileCount,Path";
const std::string duplicatesHeader = "SHA256,FileSizeBytes,Copies,ReclaimableBytes,Path";

// /r { a/ { a/x 5 }, z 1 }
DiskScanResult diskResult() {
  // Children are built before the folders that hold them. The figures are written by hand and have
  // to add up: a carries x's 5 bytes and 1 file, the root 5 + 1 = 6 bytes and 2 files.
  DiskNode x(std::nullopt, "x", "/r/a/x", false, 5, 5, 1);
  DiskNode a(std::nullopt, "a", "/r/a", true, 5, 5, 1, {x});
  DiskNode z(std::nullopt, "z", "/r/z", false, 1, 1, 1);
  // The folder a has to stay the root's first child: the fallback test takes children()[0] as the
  // node at /r/a.
  return DiskScanResult{DiskNode(std::nullopt, "r", "/r", true, 6, 6, 2, {a, z}), {}, {}, 0, 1.0};
}

// Tests call this once for the view model and again for the expected text, so it must give equal
// rows each time; hence the fixed date.
SystemJunkScanReport junkReport() {
  return SystemJunkScanReport({SystemJunkItem(SystemJunkCategory::userCaches, "cache", "", "/r/cache", 4, 1,
                                              std::nullopt, JunkSafetyLevel::safe)},
                              0, vorn::dateFromTimeInterval(0), 1);
}

std::vector<DevArtifactItem> artifacts() {
  return {DevArtifactItem(DevArtifactKind::nodeModules, "/r/p/node_modules", "p", 10, 1, std::nullopt, 0)};
}

// Gives each test a view model of its own, a clock stopped at a known local minute and a save
// dialog that already has an answer. A test that wants a cancelled dialog or another destination
// changes bed.filePicker->saveLocation before it exports.
class WorkspaceReportExportTest : public ::testing::Test {
 protected:
  WorkspaceReportExportTest() : viewModel(bed.makeViewModel()) {
    // 2 March 2026, 09:05: tm_year counts from 1900 and tm_mon from 0, so 2 is March. The braces
    // zero the remaining fields, the seconds among them.
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = 9;
    local.tm_min = 5;
    // A negative value leaves it to mktime to work out whether daylight saving time applies on
    // that date.
    local.tm_isdst = -1;
    // mktime reads the fields as local time, so the proposed names hold 20260302-0905 in whatever
    // time zone the tests run.
    bed.clock->set(std::chrono::system_clock::from_time_t(std::mktime(&local)));
    // The exports folder is not created here. A successful save therefore also shows that the
    // export makes the folder, and a test that needs it beforehand creates it itself.
    destination = bed.folder.path() / "exports" / "report.out";
    // The answer stays in place from one export to the next, so a test that exports several times
    // writes the same file again. Resetting it stands for a cancelled dialog.
    bed.filePicker->saveLocation = destination.native();
  }

  // Reads the file anew on each call and gives nullopt when it cannot be read, so
  // ASSERT_TRUE(written()) also checks that there is a file. The error itself is dropped.
  std::optional<std::string> written() const {
    std::error_code error;
    return vorn::readWholeFile(destination, error);
  }

  // Has to be declared before viewModel: members are built in this order and the constructor makes
  // the view model from the bed. On the way out the view model is destroyed first, while the bed
  // still exists.
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::filesystem::path destination;
};

// The save dialog has a title of its own in the interface language (none:
// the desktop titles it "sorvik").
TEST_F(WorkspaceReportExportTest, TheSaveDialogIsTitledInTheInterfaceLanguage) {
  // The title is already in the recorded request, so a cancelled dialog is enough and no scan
  // results are needed.
  bed.filePicker->saveLocation.reset();
  struct Case {
    vorn::VornLanguage language;
    CleanupReportFormat format;
    const char* title;
  };
  const Case cases[] = {
      {vorn::VornLanguage::en, CleanupReportFormat::json, "Export Audit Report as JSON"},
      {vorn::VornLanguage::en, CleanupReportFormat::csv, "Export Report as CSV"},
      {vorn::VornLanguage::tr, CleanupReportFormat::json, "Denetim Raporunu JSON Olarak Dışa Aktar"},
      {vorn::VornLanguage::tr, CleanupReportFormat::csv, "Raporu CSV Olarak Dışa Aktar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    viewModel->language.set(c.language);
    viewModel->exportCurrentReport(c.format);
    bed.finishWork();
    // Stops the test here if no request was recorded, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(bed.filePicker->saveRequests.empty());
    EXPECT_EQ(bed.filePicker->saveRequests.back().message, c.title);
  }
  viewModel->language.set(vorn::VornLanguage::en);
}

// Only the CSV name carries the tab. The JSON export is made with the vadUdara tab still selected
// and is nevertheless proposed as sorvik-audit, because the summary is not a tab's table.
TEST_F(WorkspaceReportExportTest, TheProposedNameCarriesTheFormatTheTabAndTheLocalMinute) {
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  bed.filePicker->saveLocation.reset();  // cancelled: nothing else happens
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  viewModel->selectedTab.set(CleanModuleTab::vadUdara);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();

  viewModel->selectedTab.set(CleanModuleTab::uninstaller);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();

  // The dialog offers the one type of file it saves.
  struct Expected {
    std::string fileName;
    std::string nameFilter;
    std::string suffix;
  };
  // In the order of the exports above; the loop below pairs request and expectation by index.
  const std::vector<Expected> expected{
      {"sorvik-diskMap-20260302-0905.csv", "CSV (*.csv)", "csv"},
      {"sorvik-vadUdara-20260302-0905.csv", "CSV (*.csv)", "csv"},
      {"sorvik-audit-20260302-0905.json", "JSON (*.json)", "json"},
      {"sorvik-uninstaller-20260302-0905.csv", "CSV (*.csv)", "csv"},
  };
  // Asserted rather than expected, because the loop indexes saveRequests up to expected.size().
  ASSERT_EQ(bed.filePicker->saveRequests.size(), expected.size());
  for (size_t index = 0; index < expected.size(); ++index) {
    const SavePanelRequest& request = bed.filePicker->saveRequests[index];
    SCOPED_TRACE(request.proposedFileName);
    EXPECT_EQ(request.proposedFileName, expected[index].fileName);
    EXPECT_EQ(request.nameFilter, expected[index].nameFilter);
    EXPECT_EQ(request.defaultSuffix, expected[index].suffix);
    EXPECT_TRUE(request.canCreateDirectories);
  }
  EXPECT_EQ(testing::toastShown(*viewModel), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_TRUE(bed.fileManager->shownItems.empty());
}

// Which rows a tab's CSV holds, by what the workspace has: the junk tabs
// their junk, else the artefacts; the developer sweep its filtered
// artefacts and the duplicates their groups, even when empty; every other
// tab the disk map's drill node, else the junk, else the artefacts. With
// nothing, an error, only after the dialog was answered, and no file.
TEST_F(WorkspaceReportExportTest, EachTabExportsItsRowsOrFallsBackInOrder) {
  // Keys of the expected map below. There is no entry for none, so a case with it must name an
  // error: the lookup uses at(), which throws for a missing key.
  enum class Rows { none, drillNode, junk, allArtifacts, noArtifacts, noDuplicates };
  // The three flags say which results the workspace holds. An empty error means that a file is
  // expected with the table of rows; otherwise the error is the toast's text and no file may
  // appear.
  struct Case {
    std::string name;
    CleanModuleTab tab;
    bool disk;
    bool junk;
    bool dev;
    Rows rows;
    std::string error;
  };
  const std::string otherTabsError = "Scan a folder first before exporting.";
  const std::string junkTabsError = "Run a Smart Care or System Junk scan first before exporting.";
  // Duplicate groups are never set in this test, so the duplicates case yields a bare header
  // although a disk scan, junk and artefacts are all there to fall back to.
  std::vector<Case> cases{
      {"system junk ignores the disk scan", CleanModuleTab::systemJunk, true, false, false, Rows::none,
       junkTabsError},
      {"system junk: the junk first", CleanModuleTab::systemJunk, true, true, true, Rows::junk, ""},
      {"system junk falls back to the artefacts", CleanModuleTab::systemJunk, true, false, true, Rows::allArtifacts,
       ""},
      {"smart care: the junk first", CleanModuleTab::smartCare, false, true, true, Rows::junk, ""},
      {"smart care falls back to the artefacts", CleanModuleTab::smartCare, true, false, true, Rows::allArtifacts,
       ""},
      {"smart care with nothing", CleanModuleTab::smartCare, false, false, false, Rows::none, junkTabsError},
      {"developer sweep with every artefact filtered out", CleanModuleTab::vadUdara, true, true, true,
       Rows::noArtifacts, ""},
      {"duplicates without groups", CleanModuleTab::duplicates, true, true, true, Rows::noDuplicates, ""},
  };
  // Every other tab, the disk map and the large files among them, with each
  // of what it can fall back to.
  for (const CleanModuleTab tab : {CleanModuleTab::diskMap, CleanModuleTab::largeFiles, CleanModuleTab::protection,
                                   CleanModuleTab::performance, CleanModuleTab::uninstaller,
                                   CleanModuleTab::shredder}) {
    const std::string name(rawValue(tab));
    // The four cases take away one source at a time, from the drill node down to nothing, so each
    // step of the fallback order is seen for each of the six tabs. With the 8 cases above that
    // makes 32.
    cases.push_back({name + ": the drill node's children", tab, true, true, true, Rows::drillNode, ""});
    cases.push_back({name + " without a disk scan: the junk", tab, false, true, true, Rows::junk, ""});
    cases.push_back({name + " with only artefacts", tab, false, false, true, Rows::allArtifacts, ""});
    cases.push_back({name + " with nothing", tab, false, false, false, Rows::none, otherTabsError});
  }
  DiskScanResult disk = diskResult();
  // Gives the large files tab something of its own, with the minimum size at 0 so that 5 bytes are
  // not filtered out. The tab must still export the drill node's children, like the others in its
  // group.
  disk.largeFiles = {LargeFileItem("/r/a/x", "x", 5, 5, std::nullopt)};
  viewModel->largeFileMinSizeMB.set(0);
  // children()[0] is /r/a, the same folder that activeDrillNodePath names in the loop.
  const std::map<Rows, std::string> expected{
      {Rows::drillNode, CleanupReportExporter::exportDiskBreakdownCSV(disk.root.children()[0])},
      {Rows::junk, CleanupReportExporter::exportSystemJunkCSV(junkReport().items)},
      {Rows::allArtifacts, CleanupReportExporter::exportVadUdaraCSV(artifacts())},
      {Rows::noArtifacts, CleanupReportExporter::exportVadUdaraCSV({})},
      {Rows::noDuplicates, CleanupReportExporter::exportDuplicatesCSV({})},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one destination and one view model. A file or toast left over from the case
    // before could pass for this one's result, or make an error case fail.
    std::filesystem::remove(destination);
    viewModel->toast.set(std::nullopt);
    viewModel->selectedTab.set(test.tab);
    // Each source is set or cleared explicitly in every round, so nothing carries over from the
    // previous case.
    viewModel->diskScanResult.set(test.disk ? std::optional(disk) : std::nullopt);
    viewModel->activeDrillNodePath.set(test.disk ? std::optional<std::string>("/r/a") : std::nullopt);
    viewModel->systemJunkReport.set(test.junk ? std::optional(junkReport()) : std::nullopt);
    viewModel->devArtifacts.set(test.dev ? artifacts() : std::vector<DevArtifactItem>{});
    // Has to come after devArtifacts: in other tests setting that property alone is enough for the
    // developer sweep to export the artefacts. Emptying the filtered list last leaves the sweep
    // with no rows, while the fallbacks still find the unfiltered artefact.
    viewModel->cachedFilteredDevArtifacts.set({});
    // The requests pile up over the loop, so each case checks for one more than before rather than
    // for a fixed number.
    const size_t asked = bed.filePicker->saveRequests.size();

    viewModel->exportCurrentReport(CleanupReportFormat::csv);
    bed.finishWork();

    EXPECT_EQ(bed.filePicker->saveRequests.size(), asked + 1) << "the destination is asked for first";
    if (test.error.empty()) {
      ASSERT_TRUE(written());
      EXPECT_EQ(*written(), expected.at(test.rows));
      EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Saved audit report to report.out.", false));
    } else {
      EXPECT_FALSE(std::filesystem::exists(destination));
      EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast(test.error, true));
    }
  }
  // The header lines tell the four tables apart.
  EXPECT_TRUE(expected.at(Rows::junk).starts_with(junkHeader));
  // The first row after the header is x, the child of /r/a, and not a itself: the table lists what
  // the drill node holds.
  EXPECT_TRUE(expected.at(Rows::drillNode).starts_with(diskHeader + "\nx,"));
  EXPECT_EQ(expected.at(Rows::noArtifacts), devHeader + "\n");
  EXPECT_EQ(expected.at(Rows::noDuplicates), duplicatesHeader + "\n");
}

// What the junk and duplicate scans could not read goes into their tables
// and into the summary; a junk scan that found nothing else still exports
// the places it could not read.
TEST_F(WorkspaceReportExportTest, WhatTheScansCouldNotReadGoesIntoTheirExports) {
  // Every scan in this test gets a path of its own, so an export that took another scan's places
  // would not match.
  const std::vector<UnreadablePlace> junkPlaces{{"/r/.cache/locked", "Permission denied"}};
  const std::vector<UnreadablePlace> duplicatePlaces{{"/r/Photos/private", "Permission denied"}};
  const std::vector<DuplicateGroup> groups{DuplicateGroup("h", 4, {"/r/1", "/r/2"})};
  const SystemJunkScanReport withItems(junkReport().items, 0, vorn::dateFromTimeInterval(0), 1, junkPlaces);
  // No items at all, only a place that could not be read. The cases with this report show that
  // such a report counts as something to export rather than leading to the error toast.
  const SystemJunkScanReport placesOnly({}, 0, vorn::dateFromTimeInterval(0), 1, junkPlaces);
  const std::vector<UnreadablePlace> devPlaces{{"/r/work/locked", "Permission denied"}};
  viewModel->duplicateGroups.set(groups);
  viewModel->duplicateUnreadablePlaces.set(duplicatePlaces);
  viewModel->devArtifacts.set(artifacts());
  viewModel->devArtifactUnreadablePlaces.set(devPlaces);
  viewModel->similarPhotoUnreadablePlaces.set({{"/r/Photos/locked", "Permission denied"}});
  viewModel->orphanUnreadablePlaces.set({{"/r/.var/app", "Permission denied"}});
  AppBundleReport app;
  app.appURL = "/opt/tool";
  app.unreadablePlaces = {{"/r/.config/tool", "Part of what it holds could not be read (1 entry)"}};
  viewModel->appReport.set(app);
  viewModel->protectionReport.set(std::make_shared<const ProtectionScanReport>(
      std::vector<SecurityPostureItem>{}, std::vector<ThreatFinding>{}, std::vector<BrowserExtensionFinding>{},
      std::vector<PrivacyTraceItem>{}, 100, vorn::dateFromTimeInterval(0), 1,
      std::vector<UnreadablePlace>{{"/r/.config/autostart", "Permission denied"}}));
  struct Case {
    const char* name;
    CleanModuleTab tab;
    SystemJunkScanReport report;
    std::string expected;
  };
  // In the performance case the artefacts are set as well, yet the junk table is expected: a junk
  // report that holds only unreadable places still comes before them in the fallback order.
  const std::vector<Case> cases{
      {"system junk", CleanModuleTab::systemJunk, withItems,
       CleanupReportExporter::exportSystemJunkCSV(withItems.items, junkPlaces)},
      {"system junk that found only what it could not read", CleanModuleTab::systemJunk, placesOnly,
       CleanupReportExporter::exportSystemJunkCSV({}, junkPlaces)},
      {"smart care", CleanModuleTab::smartCare, withItems,
       CleanupReportExporter::exportSystemJunkCSV(withItems.items, junkPlaces)},
      {"duplicates", CleanModuleTab::duplicates, withItems,
       CleanupReportExporter::exportDuplicatesCSV(groups, duplicatePlaces)},
      {"developer sweep", CleanModuleTab::vadUdara, withItems,
       CleanupReportExporter::exportVadUdaraCSV(artifacts(), devPlaces)},
      {"performance without a disk scan, by the junk that found only what it could not read",
       CleanModuleTab::performance, placesOnly, CleanupReportExporter::exportSystemJunkCSV({}, junkPlaces)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove(destination);
    viewModel->selectedTab.set(test.tab);
    viewModel->systemJunkReport.set(test.report);
    viewModel->exportCurrentReport(CleanupReportFormat::csv);
    bed.finishWork();
    ASSERT_TRUE(written());
    EXPECT_EQ(*written(), test.expected);
    // The comparison above would also pass if the exporter ignored the places it is given, as both
    // sides would then lack them. This looks for a row that really ends in the reason.
    EXPECT_NE(written()->find(",Permission denied\n"), std::string::npos);
  }

  // Runs with what the last case left behind: the performance tab and the junk report without
  // items. The summary still has to name the places of every scan set above.
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();
  ASSERT_TRUE(written());
  const nlohmann::json summary = nlohmann::json::parse(*written());
  EXPECT_EQ(summary["systemJunkUnreadablePlaces"][0]["path"], "/r/.cache/locked");
  EXPECT_EQ(summary["duplicateUnreadablePlaces"][0]["path"], "/r/Photos/private");
  EXPECT_EQ(summary["duplicateUnreadablePlaces"][0]["reason"], "Permission denied");
  // A missing key gives null here, which then fails the comparison as an ordinary mismatch.
  const auto places = [&summary](const char* key) { return summary.value(key, nlohmann::json()); };
  // An array of exactly one object with these two fields, so an extra place or an extra field
  // fails as well. The call to array() makes sure the braces are not taken for an object.
  const auto one = [](const std::string& path, const std::string& reason) {
    return nlohmann::json::array({{{"path", path}, {"reason", reason}}});
  };
  // The keys do not all follow the view model's names: the places of appReport appear under
  // appLeftoverUnreadablePlaces and those of orphanUnreadablePlaces under
  // orphanedLeftoverUnreadablePlaces.
  EXPECT_EQ(places("vadUdaraUnreadablePlaces"), one("/r/work/locked", "Permission denied"));
  EXPECT_EQ(places("similarPhotoUnreadablePlaces"), one("/r/Photos/locked", "Permission denied"));
  EXPECT_EQ(places("appLeftoverUnreadablePlaces"),
            one("/r/.config/tool", "Part of what it holds could not be read (1 entry)"));
  EXPECT_EQ(places("orphanedLeftoverUnreadablePlaces"), one("/r/.var/app", "Permission denied"));
  EXPECT_EQ(places("protectionUnreadablePlaces"), one("/r/.config/autostart", "Permission denied"));
}

// A developer sweep that found no artefact but could not read some places
// still has that to say where its table stands in for a tab's own.
TEST_F(WorkspaceReportExportTest, ASweepThatFoundOnlyWhatItCouldNotReadIsExportedInTheFallback) {
  const std::vector<UnreadablePlace> devPlaces{{"/r/work/locked", "Permission denied"}};
  viewModel->devArtifactUnreadablePlaces.set(devPlaces);
  // With no disk scan and no junk report, this tab gets as far as the artefacts, its last
  // fallback. Without the places set above, the same state gives the "Scan a folder first" error.
  viewModel->selectedTab.set(CleanModuleTab::performance);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  ASSERT_TRUE(written());
  EXPECT_EQ(*written(), CleanupReportExporter::exportVadUdaraCSV({}, devPlaces));
}

// The summary describes the folder the map shows: the drill node, or the
// scan's root when the map is not drilled; without a disk scan no folder.
TEST_F(WorkspaceReportExportTest, TheSummaryDescribesTheDrillNodeAndTheSavedFileIsShown) {
  viewModel->language.set(vorn::VornLanguage::tr);
  // Not the disk map tab, so the summary is seen to describe the scanned folder whichever tab is
  // open.
  viewModel->selectedTab.set(CleanModuleTab::protection);
  viewModel->diskScanResult.set(diskResult());
  viewModel->activeDrillNodePath.set("/r/a");
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();

  ASSERT_TRUE(written());
  nlohmann::json summary = nlohmann::json::parse(*written());
  EXPECT_EQ(summary["scannedRoot"]["path"], "/r/a");
  // 5 is the size of a; the root would give 6.
  EXPECT_EQ(summary["scannedRoot"]["allocatedBytes"], 5);
  ASSERT_EQ(summary["scannedRoot"]["topChildren"].size(), 1u);
  EXPECT_EQ(summary["scannedRoot"]["topChildren"][0]["path"], "/r/a/x");
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Denetim raporu kaydedildi: report.out.", false));
  EXPECT_EQ(bed.fileManager->shownItems, std::vector<std::filesystem::path>{destination});

  viewModel->activeDrillNodePath.set(std::nullopt);
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();
  // The same file is written again, so finding /r here also shows that the earlier summary for
  // /r/a was replaced.
  summary = nlohmann::json::parse(*written());
  EXPECT_EQ(summary["scannedRoot"]["path"], "/r");

  viewModel->diskScanResult.set(std::nullopt);
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();
  summary = nlohmann::json::parse(*written());
  EXPECT_FALSE(summary.contains("scannedRoot"));
}

// Two tabs are enough, one for each of the two messages. The first toast is not cleared in
// between; as the texts differ, the second check cannot pass on the first one's toast.
TEST_F(WorkspaceReportExportTest, TheNothingToExportErrorsInTurkish) {
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->selectedTab.set(CleanModuleTab::largeFiles);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Dışa aktarmadan önce bir klasör tarayın.", true));
  viewModel->selectedTab.set(CleanModuleTab::smartCare);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Dışa aktarmadan önce Akıllı Bakım veya Sistem Çöpü taraması çalıştırın.", true));
}

// Nothing to export is said only once the user has chosen where to save; a
// cancelled dialog says nothing at all.
TEST_F(WorkspaceReportExportTest, NothingToExportIsSaidOnlyAfterTheDestinationIsChosen) {
  viewModel->selectedTab.set(CleanModuleTab::shredder);
  // The first export is cancelled and the second answered, with the workspace equally empty both
  // times, so the dialog's answer alone makes the difference.
  bed.filePicker->saveLocation.reset();
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  EXPECT_EQ(bed.filePicker->saveRequests.size(), 1u);
  EXPECT_EQ(testing::toastShown(*viewModel), std::nullopt);

  bed.filePicker->saveLocation = destination.native();
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  EXPECT_EQ(bed.filePicker->saveRequests.size(), 2u);
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Scan a folder first before exporting.", true));
  EXPECT_FALSE(std::filesystem::exists(destination));
  // Not even the folder for the report is made when there is nothing to put in it.
  EXPECT_FALSE(std::filesystem::exists(destination.parent_path()));
  EXPECT_TRUE(bed.fileManager->shownItems.empty());
}

// The report is built from what the tab showed when it was asked for, and
// built and written on a worker: the caller returns before the file is
// there, and the toast and the file manager follow it.
TEST_F(WorkspaceReportExportTest, TheReportIsBuiltAndWrittenOnAWorkerFromWhatWasShown) {
  viewModel->selectedTab.set(CleanModuleTab::vadUdara);
  viewModel->devArtifacts.set(artifacts());
  // Keeps the export's work from running, so the two checks after the call see the state the
  // caller returns to.
  viewModel->holdWork();
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  EXPECT_FALSE(written());
  EXPECT_FALSE(viewModel->toast.get());
  // Emptied while the work is held: if the worker read the view model instead of the rows taken at
  // the call, the file would hold only the header.
  viewModel->devArtifacts.set({});
  viewModel->releaseWork();
  bed.finishWork();

  ASSERT_TRUE(written());
  EXPECT_EQ(*written(), CleanupReportExporter::exportVadUdaraCSV(artifacts()));
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Saved audit report to report.out.", false));
  EXPECT_EQ(bed.fileManager->shownItems, std::vector<std::filesystem::path>{destination});
}

// The chosen name may be a link (to another program's file, say): the
// report takes the link's place, and what it led to stays as it was.
TEST_F(WorkspaceReportExportTest, AReportSavedOverALinkReplacesTheLinkNotWhatItLedTo) {
  const std::filesystem::path settings = bed.folder.writeFile("other/settings.conf", "key=value\n");
  // The link needs its folder to exist, and the fixture does not create it.
  std::filesystem::create_directories(destination.parent_path());
  std::filesystem::create_symlink(settings, destination);
  viewModel->selectedTab.set(CleanModuleTab::vadUdara);
  viewModel->devArtifacts.set(artifacts());
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();

  // Writing through the link would have put the report into this file.
  EXPECT_EQ(vorn::readWholeFile(settings), "key=value\n");
  EXPECT_FALSE(std::filesystem::is_symlink(destination));
  // Compares the optional directly: an unreadable file gives nullopt, which is unequal to any
  // text, so no separate check is needed.
  EXPECT_EQ(written(), CleanupReportExporter::exportVadUdaraCSV(artifacts()));
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Saved audit report to report.out.", false));
}

// Where nothing can show the saved report (no file manager, no xdg-open),
// the toast says where it was saved, in full.
TEST_F(WorkspaceReportExportTest, AReportNothingCouldShowIsNamedWithItsFolder) {
  bed.fileManager->shows = false;
  viewModel->selectedTab.set(CleanModuleTab::vadUdara);
  viewModel->devArtifacts.set(artifacts());
  // The second round overwrites the first round's file; only the toast's language differs.
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    viewModel->language.set(language);
    viewModel->exportCurrentReport(CleanupReportFormat::csv);
    bed.finishWork();
    // The file manager's answer comes back after the saved report's.
    bed.finishWork();
    ASSERT_TRUE(written());
    // The full path, where the usual toast gives just report.out. It is still not an error toast,
    // since the report itself was saved.
    const std::string place = destination.string();
    EXPECT_EQ(testing::toastShown(*viewModel),
              testing::ShownToast(language == vorn::VornLanguage::en
                                      ? "Saved audit report to " + place + " (no file manager was found to show it)."
                                      : "Denetim raporu kaydedildi: " + place +
                                            " (gösterecek bir dosya yöneticisi bulunamadı).",
                                  false));
  }
}

TEST_F(WorkspaceReportExportTest, AFailedWriteIsAnErrorAndShowsNothing) {
  std::filesystem::create_directories(destination.parent_path());
  // A regular file where the destination below needs a folder. Neither a folder nor a file can be
  // made beneath it, whatever rights the tests run with, which would not be true of a folder made
  // read-only.
  std::ofstream(destination.parent_path() / "plain") << "a file, not a folder";
  bed.filePicker->saveLocation = (destination.parent_path() / "plain" / "report.csv").native();
  // This tab exports its header even without any groups, so no results need setting and the error
  // can only come from the write.
  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();

  // The next two checks look inside the toast, so the test has to stop if there is none.
  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_TRUE(viewModel->toast.get()->isError);
  // Only the beginning is compared; what follows it is left open.
  EXPECT_TRUE(testing::toastShown(*viewModel)->first.starts_with("Could not save the report: "));
  EXPECT_TRUE(bed.fileManager->shownItems.empty());
}

}  // namespace
}  // namespace sorvik
