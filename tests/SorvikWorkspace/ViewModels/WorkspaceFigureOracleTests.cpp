// Every figure the workspace shows of a hostile home, held against one
// oracle (an independent walk that counts each file's blocks once by
// device and inode): before a move to the Trash, after it and after its
// Undo, with the real engines.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/HostileHome.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "support/ActingAsNobody.h"
#include "support/DiskOracle.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"

#include <nlohmann/json.hpp>

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::DiskOracle;
using testing::HostileHome;
using testing::WorkspaceTestBed;

// The rows of a CSV table (quoted fields with their doubled quotes, no line
// break inside a field), the header first.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    if (quoted) {
      if (character == '"' && index + 1 < text.size() && text[index + 1] == '"') {
        field.push_back('"');
        ++index;
      } else if (character == '"') {
        quoted = false;
      } else {
        field.push_back(character);
      }
    } else if (character == '"') {
      quoted = true;
    } else if (character == ',') {
      row.push_back(std::exchange(field, {}));
    } else if (character == '\n') {
      row.push_back(std::exchange(field, {}));
      rows.push_back(std::exchange(row, {}));
    } else if (character != '\r') {
      field.push_back(character);
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Hands every entry of `folder` to the unprivileged user a test acts as.
[[maybe_unused]] void giveToNobody(const std::filesystem::path& folder) {
  ::lchown(folder.c_str(), testing::nobodyUser, testing::nobodyUser);
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    ::lchown(entry->path().c_str(), testing::nobodyUser, testing::nobodyUser);
  }
}

class WorkspaceFigureOracleTest : public ::testing::Test {
 protected:
  void startViewModel() {
    WorkspaceServices services = bed.services();
    services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
    ScanModuleOptions options = viewModel->scanOptions.get();
    options.maxDirectFilesPerFolder = HostileHome::keptPerFolder;
    viewModel->scanOptions.set(options);
  }

  void scanHome() { scanFolder(home.home.native()); }

  void scanFolder(const std::string& folder) {
    viewModel->scanUnifiedWorkspace(folder);
    for (int round = 0; round < 6 && (viewModel->isScanning.get() ||
                                      viewModel->isAnalyzingDuplicatesInBackground.get() || round == 0);
         ++round) {
      bed.finishWork();
    }
    ASSERT_TRUE(viewModel->diskScanResult.get());
  }

  DiskOracle oracle() const { return DiskOracle(home.home, home.ownFolders()); }

  // What the map shows of the home, less the application's own folders.
  int64_t mapBytes() const {
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    int64_t bytes = root.effectiveSize();
    for (const std::filesystem::path& own : home.ownFolders()) {
      if (const std::optional<DiskNode> node = root.node(own.native())) {
        bytes -= node->effectiveSize();
      }
    }
    return bytes;
  }

  // Asks to move `urls` to the Trash and confirms it; the figure the
  // confirmation showed, and the outcome's.
  struct Moved {
    int64_t confirmed = -1;
    int64_t reclaimed = -1;
  };
  Moved moveToTrash(const std::vector<std::string>& urls, int64_t estimate) {
    Moved moved;
    viewModel->requestTrash(urls, estimate, "figures");
    WorkspaceTestBed::awaitTrashRequest(*viewModel);
    if (!viewModel->pendingTrashRequest.get()) {
      ADD_FAILURE() << "no confirmation";
      return moved;
    }
    moved.confirmed = viewModel->pendingTrashRequest.get()->estimatedBytes;
    viewModel->confirmPendingTrash();
    bed.finishWork();
    bed.finishWork();
    if (const std::optional<CleanupOutcome>& outcome = viewModel->lastRestorableCleanup.get()) {
      moved.reclaimed = outcome->reclaimedBytes;
    }
    if (const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel); toast && toast->second) {
      ADD_FAILURE() << toast->first;
    }
    return moved;
  }

  void undo() {
    viewModel->undoLastCleanup();
    bed.finishWork();
    bed.finishWork();
  }

  WorkspaceTestBed bed;
  HostileHome home{bed.home()};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// The disk map, Large & Old and the Trash road: a name of a file of two
// names, a file the crowded folder's tree does not list, a plain file and
// both names of a large file leave; then the Undo brings them back. The
// Trash lies inside the scanned home, so the map of the home keeps what
// moves into it.
TEST_F(WorkspaceFigureOracleTest, TheDiskMapLargeAndOldAndTheTrashRoadFollowTheFiles) {
  startViewModel();
  scanHome();
  const std::vector<std::string> gone{home.trashFiles};

  {
    SCOPED_TRACE("after the scan");
    const DiskOracle before = oracle();
    EXPECT_EQ(mapBytes(), before.bytes());
    // One row for the one large file, whichever name it shows.
    const std::vector<LargeFileItem>& large = viewModel->diskScanResult.get()->largeFiles;
    EXPECT_EQ(std::count_if(large.begin(), large.end(),
                            [&](const LargeFileItem& item) { return item.url == home.film || item.url == home.filmTwin; }),
              1);
  }

  const std::string crowdFile = home.path("Crowd/f100.dat");  // the smallest: not a node
  ASSERT_FALSE(viewModel->diskScanResult.get()->root.node(crowdFile));
  const std::string plain = home.path("Documents/report.pdf");
  const std::vector<std::string> firstMove{home.clip, crowdFile, plain};
  int64_t lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  {
    SCOPED_TRACE("a name of a file of two names, a file of the crowd and a plain file");
    const int64_t expected = oracle().freedByRemoving(firstMove, gone);
    const Moved moved = moveToTrash(firstMove, 12345);
    EXPECT_EQ(moved.confirmed, expected);
    EXPECT_EQ(moved.reclaimed, expected);
    lifetime += expected;
    EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes, lifetime);
    EXPECT_EQ(mapBytes(), oracle().bytes());
  }
  {
    SCOPED_TRACE("its Undo");
    undo();
    lifetime -= oracle().freedByRemoving(firstMove, gone);
    EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes, lifetime);
    EXPECT_EQ(mapBytes(), oracle().bytes());
  }
  {
    SCOPED_TRACE("both names of the large file, as its row of Large & Old asks");
    const std::vector<LargeFileItem>& large = viewModel->diskScanResult.get()->largeFiles;
    const auto row = std::find_if(large.begin(), large.end(), [&](const LargeFileItem& item) {
      return item.url == home.film || item.url == home.filmTwin;
    });
    ASSERT_NE(row, large.end());
    std::vector<std::string> names{row->url};
    names.insert(names.end(), row->otherNames.begin(), row->otherNames.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{home.filmTwin, home.film}));
    const int64_t expected = oracle().freedByRemoving(names, gone);
    EXPECT_EQ(row->effectiveSize(), expected);
    const Moved moved = moveToTrash(names, row->effectiveSize());
    EXPECT_EQ(moved.confirmed, expected);
    EXPECT_EQ(moved.reclaimed, expected);
    EXPECT_EQ(mapBytes(), oracle().bytes());
    undo();
    EXPECT_EQ(mapBytes(), oracle().bytes());
  }
}

// The map of a folder that does not hold the Trash: each name of a file of
// two names leaves it and comes back (the file is counted with the name
// that stays, then once when the other returns), and a file whose other
// name lies outside the folder leaves it whole though the move frees
// nothing.
TEST_F(WorkspaceFigureOracleTest, TheMapOfAFolderWithoutTheTrashFollowsEachNameOfAFile) {
  startViewModel();
  const std::vector<std::string> gone{home.trashFiles};
  const auto mapBytesOf = [&] { return viewModel->diskScanResult.get()->root.effectiveSize(); };
  const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> cases{
      {home.path("Media"), {{home.clip}, {home.clipTwin}, {home.clip, home.clipTwin}}},
      {home.path("Films"), {{home.film}}},
  };
  for (const auto& [folder, moves] : cases) {
    SCOPED_TRACE(folder);
    scanFolder(folder);
    ASSERT_EQ(viewModel->diskScanResult.get()->root.path(), folder);
    EXPECT_EQ(mapBytesOf(), DiskOracle(folder).bytes());
    for (const std::vector<std::string>& names : moves) {
      SCOPED_TRACE(names.front() + (names.size() > 1 ? " and its other name" : ""));
      const int64_t expected = oracle().freedByRemoving(names, gone);
      const Moved moved = moveToTrash(names, 1);
      EXPECT_EQ(moved.confirmed, expected);
      EXPECT_EQ(moved.reclaimed, expected);
      EXPECT_EQ(mapBytesOf(), DiskOracle(folder).bytes());
      undo();
      EXPECT_EQ(mapBytesOf(), DiskOracle(folder).bytes());
    }
  }
}

// What the engines offer of the hostile home, each held against the oracle:
// every junk row of the home (a cache whose file has another name elsewhere
// offers only what is its own), every developer artefact (a sparse file, a
// file its sources name too), the unpacked application measured whole, the
// data of a Flatpak that is gone, every duplicate group, and the JSON
// summary's figures; after the scans, after a move to the Trash of some of
// them and after its Undo.
TEST_F(WorkspaceFigureOracleTest, EveryEnginesFigureFollowsTheFilesThroughAMoveAndItsUndo) {
  startViewModel();
  scanHome();
  viewModel->scanSystemJunk();
  bed.finishWork();
  viewModel->scanApplicationsCatalog();
  bed.finishWork();
  viewModel->scanSimilarPhotos(home.home.native());
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  ASSERT_FALSE(viewModel->similarPhotoGroups.get().empty());
  const std::vector<std::string> gone{home.trashFiles};
  const std::filesystem::path summaryFile = bed.folder.path() / "exports/summary.json";
  bed.filePicker->saveLocation = summaryFile.native();

  const auto check = [&](const char* phase, bool itemsAway) {
    SCOPED_TRACE(phase);
    const DiskOracle now = oracle();
    EXPECT_EQ(mapBytes(), now.bytes());
    // What a row offers: what removing its item frees.
    const auto offers = [&](const std::string& path) { return now.freedByRemoving({path}, gone); };
    bool cacheListed = false;
    ByteCountTotal junkInHome;
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      if (!vorn::pathLiesUnder(item.url, home.home.native()) || item.category == SystemJunkCategory::trashBins) {
        continue;
      }
      cacheListed = cacheListed || item.url == home.cache;
      EXPECT_EQ(item.sizeBytes, offers(item.url)) << item.url;
    }
    EXPECT_EQ(cacheListed, !itemsAway);
    bool packagesListed = false;
    ByteCountTotal artefacts;
    for (const DevArtifactItem& item : viewModel->devArtifacts.get()) {
      packagesListed = packagesListed || item.url == home.packages;
      EXPECT_EQ(item.reclaimableBytes, offers(item.url)) << item.url;
      artefacts.add(item.reclaimableBytes);
    }
    EXPECT_EQ(packagesListed, !itemsAway);
    bool programListed = false;
    for (const Shared<InstalledAppInfo>& app : viewModel->installedApps.get()) {
      if (app->url == home.program) {
        programListed = true;
        // What uninstalling it frees: a file it shares with Downloads stays.
        EXPECT_EQ(app->appSizeBytes, offers(app->url));
      }
    }
    EXPECT_TRUE(programListed);
    bool ghostListed = false;
    for (const Shared<OrphanedLeftoverItem>& item : viewModel->orphanedLeftovers.get()) {
      ghostListed = ghostListed || item->url == home.ghostData;
      EXPECT_EQ(item->sizeBytes, offers(item->url)) << item->url;
    }
    EXPECT_TRUE(ghostListed);
    // A group offers what keeping its copy that frees most costs: the
    // others' blocks.
    ByteCountTotal duplicates;
    for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
      int64_t sum = 0;
      int64_t largest = 0;
      for (const std::string& copy : group.files) {
        EXPECT_FALSE(vorn::pathLiesUnder(copy, home.trashFiles)) << copy;
        sum += offers(copy);
        largest = std::max(largest, offers(copy));
      }
      EXPECT_EQ(group.reclaimableBytes(), sum - largest) << group.hash;
      duplicates.add(group.reclaimableBytes());
    }
    for (const SimilarPhotoGroup& group : viewModel->similarPhotoGroups.get()) {
      int64_t sum = 0;
      int64_t largest = 0;
      for (const std::string& photo : group.files) {
        EXPECT_FALSE(vorn::pathLiesUnder(photo, home.trashFiles)) << photo;
        const auto size = group.fileSizes.find(photo);
        EXPECT_EQ(size == group.fileSizes.end() ? -1 : size->second, offers(photo)) << photo;
        sum += offers(photo);
        largest = std::max(largest, offers(photo));
      }
      EXPECT_EQ(group.reclaimableBytes(), sum - largest) << group.id;
    }
    // The summary a user saves says the same.
    viewModel->selectedTab.set(CleanModuleTab::diskMap);
    viewModel->activeDrillNodePath.set(std::nullopt);
    viewModel->exportCurrentReport(CleanupReportFormat::json);
    bed.finishWork();
    std::error_code error;
    const std::optional<std::string> written = vorn::readWholeFile(summaryFile, error);
    ASSERT_TRUE(written);
    const nlohmann::json summary = nlohmann::json::parse(*written);
    EXPECT_EQ(summary["scannedRoot"]["allocatedBytes"].get<int64_t>(), viewModel->diskScanResult.get()->root.allocatedSize());
    EXPECT_EQ(summary["vadUdaraTotalBytes"].get<int64_t>(), artefacts.value());
    EXPECT_EQ(summary["duplicateReclaimableBytes"].get<int64_t>(), duplicates.value());
    // So do the tables of the junk and of the developer sweep: each row's
    // bytes are what removing its path frees.
    for (const auto& [tab, bytesColumn] : {std::pair(CleanModuleTab::systemJunk, std::string("SizeBytes")),
                                           std::pair(CleanModuleTab::vadUdara, std::string("ReclaimableBytes"))}) {
      viewModel->selectedTab.set(tab);
      viewModel->exportCurrentReport(CleanupReportFormat::csv);
      bed.finishWork();
      const std::optional<std::string> table = vorn::readWholeFile(summaryFile, error);
      ASSERT_TRUE(table);
      const std::vector<std::vector<std::string>> rows = csvRows(*table);
      ASSERT_FALSE(rows.empty());
      const auto column = [&](const std::string& name) {
        return static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
      };
      const size_t bytes = column(bytesColumn);
      const size_t path = column("Path");
      ASSERT_LT(bytes, rows[0].size());
      ASSERT_LT(path, rows[0].size());
      int checked = 0;
      for (size_t index = 1; index < rows.size(); ++index) {
        const std::vector<std::string>& row = rows[index];
        if (row.size() <= std::max(bytes, path) || row[bytes].empty() ||
            !vorn::pathLiesUnder(row[path], home.home.native()) || vorn::pathLiesUnder(row[path], home.trashFiles)) {
          continue;
        }
        EXPECT_EQ(std::stoll(row[bytes]), offers(row[path])) << row[path];
        ++checked;
      }
      EXPECT_TRUE(itemsAway || checked > 0) << bytesColumn;
    }
  };

  check("after the scans", false);
  // Smart Care runs every engine of its own over the same home.
  viewModel->selectedFolderURL.set(home.home.native());
  viewModel->runSmartCareScan();
  bed.finishWork();
  ASSERT_TRUE(viewModel->smartCareReport.get());
  {
    SCOPED_TRACE("Smart Care");
    const SmartCareReport& care = *viewModel->smartCareReport.get();
    const DiskOracle now = oracle();
    const auto offers = [&](const std::string& path) { return now.freedByRemoving({path}, gone); };
    for (const SystemJunkItem& item : care.systemJunk.items) {
      if (vorn::pathLiesUnder(item.url, home.home.native()) && item.category != SystemJunkCategory::trashBins) {
        EXPECT_EQ(item.sizeBytes, offers(item.url)) << item.url;
      }
    }
    for (const DevArtifactItem& item : care.devArtifacts) {
      EXPECT_EQ(item.reclaimableBytes, offers(item.url)) << item.url;
    }
    for (const InstalledAppInfo& app : care.installedApps) {
      if (app.url == home.program) {
        EXPECT_EQ(app.appSizeBytes, offers(app.url));
      }
    }
    for (const OrphanedLeftoverItem& item : care.orphanedLeftovers) {
      EXPECT_EQ(item.sizeBytes, offers(item.url)) << item.url;
    }
    EXPECT_EQ(care.orphanedLeftoversBytes(), offers(home.ghostData));
  }
  ASSERT_TRUE(viewModel->devArtifacts.get().size() >= 1u);
  const std::vector<std::string> moved{home.cache, home.packages, home.reportCopy};
  const int64_t expected = oracle().freedByRemoving(moved, gone);
  const Moved done = moveToTrash(moved, 1);
  EXPECT_EQ(done.confirmed, expected);
  EXPECT_EQ(done.reclaimed, expected);
  check("after a move to the Trash", true);
  undo();
  check("after its Undo", false);
}

// The places a scan could not read, as a user who cannot read the locked
// folder meets them: the oracle's walk could not read that folder, and
// neither could the map, the background duplicate pass, Scan Duplicates,
// the developer sweep nor the photo search; each names it, the pair inside
// it is in no group, and the map's figure is what could be read.
TEST_F(WorkspaceFigureOracleTest, WhatCouldNotBeReadIsNamedByEveryScan) {
  giveToNobody(bed.home());
  ::chmod(home.lockedFolder.c_str(), 0);
  const testing::ActingAsNobody nobody(bed.folder.path());
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every folder, and this process cannot act as another user: " << nobody.error();
  }
  startViewModel();
  scanHome();
  const DiskOracle now = oracle();
  ASSERT_EQ(now.unreadable(), std::vector<std::string>{home.lockedFolder});
  EXPECT_EQ(mapBytes(), now.bytes());
  const std::optional<DiskNode> locked = viewModel->diskScanResult.get()->root.node(home.lockedFolder);
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->isUnreadable());

  // The places each scan names inside the home.
  const auto named = [&](const std::vector<UnreadablePlace>& places) {
    std::vector<std::string> paths;
    for (const UnreadablePlace& place : places) {
      if (vorn::pathLiesUnder(place.path, home.home.native())) {
        paths.push_back(place.path);
      }
    }
    return paths;
  };
  const auto inNoGroup = [&] {
    for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
      for (const std::string& copy : group.files) {
        EXPECT_FALSE(vorn::pathLiesUnder(copy, home.lockedFolder)) << copy;
      }
    }
  };
  EXPECT_EQ(named(viewModel->duplicateUnreadablePlaces.get()), now.unreadable()) << "the background pass";
  inNoGroup();
  EXPECT_EQ(named(viewModel->devArtifactUnreadablePlaces.get()), now.unreadable()) << "the developer sweep";
  viewModel->scanDuplicates(home.home.native());
  bed.finishWork();
  EXPECT_EQ(named(viewModel->duplicateUnreadablePlaces.get()), now.unreadable()) << "Scan Duplicates";
  inNoGroup();
  viewModel->scanSimilarPhotos(home.home.native());
  bed.finishWork();
  EXPECT_EQ(named(viewModel->similarPhotoUnreadablePlaces.get()), now.unreadable()) << "the photo search";
}

}  // namespace
}  // namespace sorvik
