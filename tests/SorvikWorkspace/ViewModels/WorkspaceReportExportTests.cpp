// Report export into a temporary folder: the proposed file names, which rows
// each tab exports and its fallbacks, the nothing-to-export errors (only
// after a destination was chosen, with no file written), a cancelled dialog,
// a failed write, and the saved file shown in the file manager.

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

const std::string junkHeader = "Category,Safety,Name,SizeBytes,FormattedSize,FileCount,Path";
const std::string devHeader =
    "Ecosystem,Category,Project,ReclaimableBytes,ReclaimableFormatted,FileCount,DaysSinceModified,Path";
const std::string diskHeader = "Name,Type,AllocatedBytes,LogicalBytes,FormattedSize,FileCount,Path";
const std::string duplicatesHeader = "SHA256,FileSizeBytes,Copies,ReclaimableBytes,Path";
const std::string largeFilesHeader = "Name,AllocatedBytes,LogicalBytes,FormattedSize,DaysSinceModified,Path";

// /r { a/ { a/x 5 }, z 1 }
DiskScanResult diskResult() {
  DiskNode x(std::nullopt, "x", "/r/a/x", false, 5, 5, 1);
  DiskNode a(std::nullopt, "a", "/r/a", true, 5, 5, 1, {x});
  DiskNode z(std::nullopt, "z", "/r/z", false, 1, 1, 1);
  return DiskScanResult{DiskNode(std::nullopt, "r", "/r", true, 6, 6, 2, {a, z}), {}, {}, 0, 1.0};
}

SystemJunkScanReport junkReport() {
  return SystemJunkScanReport({SystemJunkItem(SystemJunkCategory::userCaches, "cache", "", "/r/cache", 4, 1,
                                              std::nullopt, JunkSafetyLevel::safe)},
                              0, vorn::dateFromTimeInterval(0), 1);
}

std::vector<DevArtifactItem> artifacts() {
  return {DevArtifactItem(DevArtifactKind::nodeModules, "/r/p/node_modules", "p", 10, 1, std::nullopt, 0)};
}

class WorkspaceReportExportTest : public ::testing::Test {
 protected:
  WorkspaceReportExportTest() : viewModel(bed.makeViewModel()) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_isdst = -1;
    bed.clock->set(std::chrono::system_clock::from_time_t(std::mktime(&local)));
    destination = bed.folder.path() / "exports" / "report.out";
    bed.filePicker->saveLocation = destination.native();
  }

  std::optional<std::string> written() const {
    std::error_code error;
    return vorn::readWholeFile(destination, error);
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::filesystem::path destination;
};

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

  ASSERT_EQ(bed.filePicker->saveRequests.size(), 3u);
  EXPECT_EQ(bed.filePicker->saveRequests[0].proposedFileName, "sorvik-diskMap-20260302-0905.csv");
  EXPECT_EQ(bed.filePicker->saveRequests[1].proposedFileName, "sorvik-vadUdara-20260302-0905.csv");
  EXPECT_EQ(bed.filePicker->saveRequests[2].proposedFileName, "sorvik-audit-20260302-0905.json");
  EXPECT_TRUE(bed.filePicker->saveRequests[0].canCreateDirectories);
  EXPECT_EQ(testing::toastShown(*viewModel), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_TRUE(bed.fileManager->shownItems.empty());
}

TEST_F(WorkspaceReportExportTest, EachTabExportsItsRowsOrFallsBackInOrder) {
  enum class Rows { none, drillNode, junk, allArtifacts, noArtifacts, noDuplicates, largeFiles };
  struct Case {
    const char* name;
    CleanModuleTab tab;
    bool disk;
    bool junk;
    bool dev;
    Rows rows;
    std::string error;
  };
  const std::string otherTabsError = "Scan a folder first before exporting.";
  const std::string junkTabsError = "Run a Smart Care or System Junk scan first before exporting.";
  const std::vector<Case> cases{
      {"disk map: the drill node's children", CleanModuleTab::diskMap, true, true, true, Rows::drillNode, ""},
      {"disk map without a disk scan: never another tab's rows", CleanModuleTab::diskMap, false, true, true,
       Rows::none, otherTabsError},
      {"large files: the listed files", CleanModuleTab::largeFiles, true, true, true, Rows::largeFiles, ""},
      {"large files without a disk scan: never the junk", CleanModuleTab::largeFiles, false, true, true, Rows::none,
       otherTabsError},
      {"system junk ignores the disk scan", CleanModuleTab::systemJunk, true, false, false, Rows::none,
       junkTabsError},
      {"system junk: the junk first", CleanModuleTab::systemJunk, true, true, true, Rows::junk, ""},
      {"smart care falls back to the artefacts", CleanModuleTab::smartCare, true, false, true, Rows::allArtifacts,
       ""},
      {"developer sweep with every artefact filtered out", CleanModuleTab::vadUdara, true, true, true,
       Rows::noArtifacts, ""},
      {"duplicates without groups", CleanModuleTab::duplicates, true, true, true, Rows::noDuplicates, ""},
  };
  DiskScanResult disk = diskResult();
  disk.largeFiles = {LargeFileItem("/r/a/x", "x", 5, 5, std::nullopt)};
  viewModel->largeFileMinSizeMB.set(0);
  const std::map<Rows, std::string> expected{
      {Rows::drillNode, CleanupReportExporter::exportDiskBreakdownCSV(disk.root.children()[0])},
      {Rows::junk, CleanupReportExporter::exportSystemJunkCSV(junkReport().items)},
      {Rows::allArtifacts, CleanupReportExporter::exportVadUdaraCSV(artifacts())},
      {Rows::noArtifacts, CleanupReportExporter::exportVadUdaraCSV({})},
      {Rows::noDuplicates, CleanupReportExporter::exportDuplicatesCSV({})},
      {Rows::largeFiles, CleanupReportExporter::exportLargeFilesCSV(disk.largeFiles, bed.clock->now())},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove(destination);
    viewModel->toast.set(std::nullopt);
    viewModel->selectedTab.set(test.tab);
    viewModel->diskScanResult.set(test.disk ? std::optional(disk) : std::nullopt);
    viewModel->activeDrillNodePath.set(test.disk ? std::optional<std::string>("/r/a") : std::nullopt);
    viewModel->systemJunkReport.set(test.junk ? std::optional(junkReport()) : std::nullopt);
    viewModel->devArtifacts.set(test.dev ? artifacts() : std::vector<DevArtifactItem>{});
    viewModel->cachedFilteredDevArtifacts.set({});

    viewModel->exportCurrentReport(CleanupReportFormat::csv);
    bed.finishWork();

    if (test.error.empty()) {
      ASSERT_TRUE(written());
      EXPECT_EQ(*written(), expected.at(test.rows));
      EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Saved audit report to report.out.", false));
    } else {
      EXPECT_FALSE(std::filesystem::exists(destination));
      EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast(test.error, true));
    }
  }
  // The header lines tell the five tables apart.
  EXPECT_TRUE(expected.at(Rows::junk).starts_with(junkHeader));
  EXPECT_TRUE(expected.at(Rows::largeFiles).starts_with(largeFilesHeader + "\nx,"));
  EXPECT_TRUE(expected.at(Rows::drillNode).starts_with(diskHeader));
  EXPECT_EQ(expected.at(Rows::noArtifacts), devHeader + "\n");
  EXPECT_EQ(expected.at(Rows::noDuplicates), duplicatesHeader + "\n");
}

// What the junk and duplicate scans could not read goes into their tables
// and into the summary; a junk scan that found nothing else still exports
// the places it could not read.
TEST_F(WorkspaceReportExportTest, WhatTheScansCouldNotReadGoesIntoTheirExports) {
  const std::vector<UnreadablePlace> junkPlaces{{"/r/.cache/locked", "Permission denied"}};
  const std::vector<UnreadablePlace> duplicatePlaces{{"/r/Photos/private", "Permission denied"}};
  const std::vector<DuplicateGroup> groups{DuplicateGroup("h", 4, {"/r/1", "/r/2"})};
  const SystemJunkScanReport withItems(junkReport().items, 0, vorn::dateFromTimeInterval(0), 1, junkPlaces);
  const SystemJunkScanReport placesOnly({}, 0, vorn::dateFromTimeInterval(0), 1, junkPlaces);
  viewModel->duplicateGroups.set(groups);
  viewModel->duplicateUnreadablePlaces.set(duplicatePlaces);
  struct Case {
    const char* name;
    CleanModuleTab tab;
    SystemJunkScanReport report;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"system junk", CleanModuleTab::systemJunk, withItems,
       CleanupReportExporter::exportSystemJunkCSV(withItems.items, junkPlaces)},
      {"system junk that found only what it could not read", CleanModuleTab::systemJunk, placesOnly,
       CleanupReportExporter::exportSystemJunkCSV({}, junkPlaces)},
      {"smart care", CleanModuleTab::smartCare, withItems,
       CleanupReportExporter::exportSystemJunkCSV(withItems.items, junkPlaces)},
      {"duplicates", CleanModuleTab::duplicates, withItems,
       CleanupReportExporter::exportDuplicatesCSV(groups, duplicatePlaces)},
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
    EXPECT_NE(written()->find(",Permission denied\n"), std::string::npos);
  }

  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();
  ASSERT_TRUE(written());
  const nlohmann::json summary = nlohmann::json::parse(*written());
  EXPECT_EQ(summary["systemJunkUnreadablePlaces"][0]["path"], "/r/.cache/locked");
  EXPECT_EQ(summary["duplicateUnreadablePlaces"][0]["path"], "/r/Photos/private");
  EXPECT_EQ(summary["duplicateUnreadablePlaces"][0]["reason"], "Permission denied");
}

TEST_F(WorkspaceReportExportTest, TheSummaryDescribesTheScannedRootWhereverTheMapIsAndTheSavedFileIsShown) {
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->diskScanResult.set(diskResult());
  // The map drilled into a folder: the audit still names what was scanned.
  viewModel->activeDrillNodePath.set("/r/a");
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();

  ASSERT_TRUE(written());
  const nlohmann::json summary = nlohmann::json::parse(*written());
  EXPECT_EQ(summary["scannedRoot"]["path"], "/r");
  EXPECT_EQ(summary["scannedRoot"]["allocatedBytes"], 6);
  ASSERT_EQ(summary["scannedRoot"]["topChildren"].size(), 2u);
  EXPECT_EQ(summary["scannedRoot"]["topChildren"][0]["path"], "/r/a");
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Denetim raporu kaydedildi: report.out.", false));
  EXPECT_EQ(bed.fileManager->shownItems, std::vector<std::filesystem::path>{destination});
}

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

TEST_F(WorkspaceReportExportTest, ATabWithoutATableOfItsOwnSaysSoBeforeAskingWhereToSave) {
  // Results of other tabs stand by; none of them is written under these names.
  viewModel->diskScanResult.set(diskResult());
  viewModel->systemJunkReport.set(junkReport());
  viewModel->devArtifacts.set(artifacts());
  struct Case {
    CleanModuleTab tab;
    vorn::VornLanguage language;
    std::string toast;
  };
  const std::vector<Case> cases{
      {CleanModuleTab::uninstaller, vorn::VornLanguage::en,
       "The Applications tab has no table to export as CSV; export the JSON audit summary instead."},
      {CleanModuleTab::protection, vorn::VornLanguage::en, ""},
      {CleanModuleTab::performance, vorn::VornLanguage::en, ""},
      {CleanModuleTab::shredder, vorn::VornLanguage::tr, ""},
  };
  for (const Case& test : cases) {
    const std::string name = title(test.tab, test.language);
    SCOPED_TRACE(name);
    viewModel->language.set(test.language);
    viewModel->selectedTab.set(test.tab);
    viewModel->exportCurrentReport(CleanupReportFormat::csv);
    bed.finishWork();
    const std::string expected =
        !test.toast.empty() ? test.toast
        : test.language == vorn::VornLanguage::tr
            ? name + " sekmesinin CSV olarak dışa aktarılacak bir tablosu yok; bunun yerine JSON denetim özetini dışa "
                     "aktarın."
            : "The " + name + " tab has no table to export as CSV; export the JSON audit summary instead.";
    EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast(expected, true));
  }
  EXPECT_TRUE(bed.filePicker->saveRequests.empty());
  EXPECT_FALSE(std::filesystem::exists(destination));

  // The JSON summary belongs to no tab and is saved from any.
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();
  ASSERT_EQ(bed.filePicker->saveRequests.size(), 1u);
  EXPECT_TRUE(written());
}

// The report is built from what the tab showed when it was asked for, and
// built and written on a worker: the caller returns before the file is
// there, and the toast and the file manager follow it.
TEST_F(WorkspaceReportExportTest, TheReportIsBuiltAndWrittenOnAWorkerFromWhatWasShown) {
  viewModel->selectedTab.set(CleanModuleTab::vadUdara);
  viewModel->devArtifacts.set(artifacts());
  viewModel->holdWork();
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  EXPECT_FALSE(written());
  EXPECT_FALSE(viewModel->toast.get());
  viewModel->devArtifacts.set({});
  viewModel->releaseWork();
  bed.finishWork();

  ASSERT_TRUE(written());
  EXPECT_EQ(*written(), CleanupReportExporter::exportVadUdaraCSV(artifacts()));
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Saved audit report to report.out.", false));
  EXPECT_EQ(bed.fileManager->shownItems, std::vector<std::filesystem::path>{destination});
}

TEST_F(WorkspaceReportExportTest, AFailedWriteIsAnErrorAndShowsNothing) {
  std::filesystem::create_directories(destination.parent_path());
  std::ofstream(destination.parent_path() / "plain") << "a file, not a folder";
  bed.filePicker->saveLocation = (destination.parent_path() / "plain" / "report.csv").native();
  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();

  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_TRUE(viewModel->toast.get()->isError);
  EXPECT_TRUE(testing::toastShown(*viewModel)->first.starts_with("Could not save the report: "));
  EXPECT_TRUE(bed.fileManager->shownItems.empty());
}

}  // namespace
}  // namespace sorvik
