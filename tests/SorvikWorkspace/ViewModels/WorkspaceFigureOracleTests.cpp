// Every figure the workspace shows of a hostile home, held against one
// oracle (an independent walk that counts each file's blocks once by
// device and inode): each row and each total, before a move to the Trash,
// after it and after its Undo, a scan cluster by cluster, the shredder and
// emptying the Trash, and what each scan could not read, with the real
// engines.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikWorkspace/support/HostileHome.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "support/ActingAsNobody.h"
#include "support/DiskOracle.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"

#include <nlohmann/json.hpp>

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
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

// The oldest of `files` by lstat's time, ties by path: the copy a
// duplicate group's default keep (Keep Oldest) keeps.
std::string oldestOf(const std::vector<std::string>& files) {
  const auto modified = [](const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  };
  return *std::min_element(files.begin(), files.end(), [&](const std::string& left, const std::string& right) {
    return std::pair(modified(left), left) < std::pair(modified(right), right);
  });
}

// `files` but `kept`.
std::vector<std::string> allBut(const std::vector<std::string>& files, const std::string& kept) {
  std::vector<std::string> others;
  std::copy_if(files.begin(), files.end(), std::back_inserter(others),
               [&](const std::string& file) { return file != kept; });
  return others;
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

// The view model over a fixture home `Home` (HostileHome, ReflinkHome:
// `home`, `ownFolders()`, `path()`) with the real engines, and the steps the
// tests take with it. The home is made by the fixture that derives.
template <typename Home>
class FigureOracleBed : public ::testing::Test {
 protected:
  virtual const Home& fixtureHome() const = 0;

  void startViewModel() {
    WorkspaceServices services = bed.services();
    services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
    ScanModuleOptions options = viewModel->scanOptions.get();
    options.maxDirectFilesPerFolder = HostileHome::keptPerFolder;
    viewModel->scanOptions.set(options);
  }

  void scanHome() { scanFolder(fixtureHome().home.native()); }

  void scanFolder(const std::string& folder) {
    viewModel->scanUnifiedWorkspace(folder);
    for (int round = 0; round < 6 && (viewModel->isScanning.get() ||
                                      viewModel->isAnalyzingDuplicatesInBackground.get() || round == 0);
         ++round) {
      bed.finishWork();
    }
    ASSERT_TRUE(viewModel->diskScanResult.get());
  }

  DiskOracle oracle() const { return DiskOracle(fixtureHome().home, fixtureHome().ownFolders()); }

  // What the map shows of the home, less the application's own folders.
  int64_t mapBytes() const {
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    int64_t bytes = root.effectiveSize();
    for (const std::filesystem::path& own : fixtureHome().ownFolders()) {
      if (const std::optional<DiskNode> node = root.node(own.native())) {
        bytes -= node->effectiveSize();
      }
    }
    return bytes;
  }

  // Every folder's figure in the map, the application's own folders (which
  // it writes meanwhile) left out of it and of the folders above them.
  std::map<std::string, int64_t> folderFigures() const {
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    const std::vector<std::filesystem::path> ownFolders = fixtureHome().ownFolders();
    const auto isOwn = [&](const std::string& path) {
      return std::any_of(ownFolders.begin(), ownFolders.end(), [&](const std::filesystem::path& folder) {
        return vorn::pathLiesUnder(path, folder.native());
      });
    };
    std::vector<DiskNode> own;
    for (const std::filesystem::path& folder : ownFolders) {
      if (std::optional<DiskNode> node = root.node(folder.native())) {
        own.push_back(std::move(*node));
      }
    }
    std::map<std::string, int64_t> figures;
    root.walk([&](const DiskNode& node) {
      if (!node.isDirectory() || isOwn(node.path())) {
        return false;
      }
      int64_t figure = node.allocatedSize();
      for (const DiskNode& folder : own) {
        if (vorn::pathLiesUnder(folder.path(), node.path())) {
          figure -= folder.allocatedSize();
        }
      }
      figures[node.path()] = figure;
      return true;
    });
    return figures;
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
    const CleanupLifetimeStats before = viewModel->lifetimeStats.get();
    viewModel->confirmPendingTrash();
    bed.finishWork();
    bed.finishWork();
    if (const std::optional<CleanupOutcome>& outcome = viewModel->lastRestorableCleanup.get()) {
      moved.reclaimed = outcome->reclaimedBytes;
    }
    // The history's new entry and the lifetime total say what the move did.
    const CleanupLifetimeStats& after = viewModel->lifetimeStats.get();
    EXPECT_EQ(after.totalReclaimedBytes - before.totalReclaimedBytes, moved.reclaimed) << "the lifetime total";
    std::vector<const CleanupHistoryEntry*> added;
    for (const CleanupHistoryEntry& entry : after.entries) {
      if (std::none_of(before.entries.begin(), before.entries.end(),
                       [&](const CleanupHistoryEntry& old) { return old.id == entry.id; })) {
        added.push_back(&entry);
      }
    }
    if (added.size() == 1) {
      EXPECT_EQ(added.front()->reclaimedBytes, moved.reclaimed) << "the history's entry";
    } else {
      ADD_FAILURE() << added.size() << " history entries for one move";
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

  // The record of a Trash entry, which emptying the Trash removes with it.
  std::string infoFileOf(const std::string& entry) const {
    return fixtureHome().path(".local/share/Trash/info/" + std::string(vorn::lastPathComponent(entry)) +
                              ".trashinfo");
  }

  // The figure the confirmation of a move of `urls` shows; the request is
  // withdrawn again.
  int64_t confirmationOf(const std::vector<std::string>& urls, int64_t estimate) {
    viewModel->requestTrash(urls, estimate, "figures");
    return takeConfirmation();
  }
  int64_t takeConfirmation() {
    WorkspaceTestBed::awaitTrashRequest(*viewModel);
    if (!viewModel->pendingTrashRequest.get()) {
      ADD_FAILURE() << "no confirmation";
      return -1;
    }
    const int64_t shown = viewModel->pendingTrashRequest.get()->estimatedBytes;
    viewModel->pendingTrashRequest.set(std::nullopt);
    return shown;
  }

  // Waits out a scan of clusters, as scanFolder waits out a scan.
  void finishScan() {
    for (int round = 0; round < 6 && (viewModel->isScanning.get() ||
                                      viewModel->isAnalyzingDuplicatesInBackground.get() || round == 0);
         ++round) {
      bed.finishWork();
    }
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

class WorkspaceFigureOracleTest : public FigureOracleBed<HostileHome> {
 protected:
  const HostileHome& fixtureHome() const override { return home; }

  HostileHome home{bed.home()};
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

// Large & Old's selection button and each row's move ask the rule, and the
// confirmation says the same: a large file whose other name lies outside
// the scanned folder frees nothing; a file whose name lies in a Trash is not
// listed (it is out of the user's view), and a name of a listed file that
// lies in one is gone already.
TEST_F(WorkspaceFigureOracleTest, LargeAndOldsButtonAndConfirmationAskTheRule) {
  startViewModel();
  const std::vector<std::string> gone{home.trashFiles};
  // A third large file: its one name in the Trash.
  const std::string trashed = home.path(".local/share/Trash/files/old-film.mkv");
  ASSERT_GE(sorvik::testing::makeAllocatedFile(trashed, 60'000'000), 60'000'000);
  for (const std::string& folder : {home.path("Films"), home.home.native()}) {
    SCOPED_TRACE(folder);
    scanFolder(folder);
    const ItemRefs<LargeFileItem> listed = viewModel->filteredLargeFiles();
    ASSERT_FALSE(listed.empty());
    std::vector<const LargeFileItem*> rows;
    std::vector<std::string> names;
    for (const LargeFileItem& row : listed) {
      EXPECT_FALSE(vorn::pathLiesUnder(row.id, home.trashFiles)) << row.id;
      rows.push_back(&row);
      const std::vector<std::string> asked = CleanWorkspaceViewModel::namesToTrash(row);
      names.insert(names.end(), asked.begin(), asked.end());
      // Each row alone.
      EXPECT_EQ(CleanWorkspaceViewModel::freedByTrashingLargeFiles({&row}), oracle().freedByRemoving(asked, gone))
          << row.id;
    }
    for (const std::string& name : names) {
      EXPECT_FALSE(vorn::pathLiesUnder(name, home.trashFiles)) << name;
    }
    const int64_t button = CleanWorkspaceViewModel::freedByTrashingLargeFiles(rows);
    EXPECT_EQ(button, oracle().freedByRemoving(names, gone));
    EXPECT_EQ(confirmationOf(names, button), button);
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
    std::set<std::string> listedRows;
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      if (!vorn::pathLiesUnder(item.url, home.home.native())) {
        continue;
      }
      listedRows.insert(item.url);
      if (item.category == SystemJunkCategory::trashBins) {
        // Emptied for good, with its record: nothing is gone already.
        EXPECT_EQ(item.sizeBytes, now.freedByRemoving({item.url, infoFileOf(item.url)})) << item.url;
        continue;
      }
      cacheListed = cacheListed || item.url == home.cache;
      EXPECT_EQ(item.sizeBytes, offers(item.url)) << item.url;
    }
    EXPECT_EQ(cacheListed, !itemsAway);
    // Two rows holding the names of one file: each offers what removing it
    // alone frees, and both are offered.
    for (const std::string& row : {home.sharedCacheA, home.sharedCacheB, home.trashTwinA, home.trashTwinB}) {
      EXPECT_TRUE(listedRows.contains(row)) << row;
    }
    bool packagesListed = false;
    std::vector<std::string> artefacts;
    for (const DevArtifactItem& item : viewModel->devArtifacts.get()) {
      packagesListed = packagesListed || item.url == home.packages;
      EXPECT_EQ(item.reclaimableBytes, offers(item.url)) << item.url;
      artefacts.push_back(item.url);
    }
    EXPECT_EQ(packagesListed, !itemsAway);
    for (const std::string& row : {home.sharedPackagesA, home.sharedPackagesB}) {
      EXPECT_TRUE(std::find(artefacts.begin(), artefacts.end(), row) != artefacts.end()) << row;
    }
    bool programListed = false;
    for (const Shared<InstalledAppInfo>& app : viewModel->installedApps.get()) {
      if (app->url == home.program) {
        programListed = true;
        // What uninstalling it frees: a file it shares with Downloads stays.
        EXPECT_EQ(app->appSizeBytes, offers(app->url));
      }
    }
    EXPECT_TRUE(programListed);
    std::set<std::string> ghosts;
    for (const Shared<OrphanedLeftoverItem>& item : viewModel->orphanedLeftovers.get()) {
      ghosts.insert(item->url);
      EXPECT_EQ(item->sizeBytes, offers(item->url)) << item->url;
    }
    for (const std::string& ghost : {home.ghostData, home.ghostA, home.ghostB}) {
      EXPECT_TRUE(ghosts.contains(ghost)) << ghost;
    }
    // A group offers what its default keep frees, by the walk: removing
    // every copy but the oldest (what Keep Oldest keeps).
    ByteCountTotal duplicates;
    for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
      const std::vector<std::string> copies(group.files.begin(), group.files.end());
      for (const std::string& copy : copies) {
        EXPECT_FALSE(vorn::pathLiesUnder(copy, home.trashFiles)) << copy;
      }
      EXPECT_EQ(group.reclaimableBytes(), now.freedByRemoving(allBut(copies, oldestOf(copies)), gone)) << group.hash;
      duplicates.add(group.reclaimableBytes());
    }
    // A group of photos offers what keeping its largest frees (the first
    // of the largest by path, as Keep Largest keeps), by the walk.
    for (const SimilarPhotoGroup& group : viewModel->similarPhotoGroups.get()) {
      std::vector<std::string> photos = group.files;
      std::sort(photos.begin(), photos.end());
      const std::string largest = *std::max_element(photos.begin(), photos.end(),
                                                    [&](const std::string& left, const std::string& right) {
                                                      return offers(left) < offers(right);
                                                    });
      EXPECT_EQ(group.reclaimableBytes(), now.freedByRemoving(allBut(photos, largest), gone)) << group.id;
      for (const std::string& photo : group.files) {
        EXPECT_FALSE(vorn::pathLiesUnder(photo, home.trashFiles)) << photo;
        // The names of one file are one photo, never "similar" to itself.
        for (const std::string& name : now.namesOf(photo)) {
          EXPECT_TRUE(name == photo || std::find(group.files.begin(), group.files.end(), name) == group.files.end())
              << photo << " and " << name;
        }
        const auto size = group.fileSizes.find(photo);
        EXPECT_EQ(size == group.fileSizes.end() ? -1 : size->second, offers(photo)) << photo;
      }
    }
    // The sidebar's and the pill's total add the groups' figures up.
    EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), duplicates.value());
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
    // What removing every artefact together frees: a file two of them
    // share counts once.
    EXPECT_EQ(summary["vadUdaraTotalBytes"].get<int64_t>(), now.freedByRemoving(artefacts, gone));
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
    // The duplicates' table: each group's figure is what its default keep
    // frees, by the oracle.
    viewModel->selectedTab.set(CleanModuleTab::duplicates);
    viewModel->exportCurrentReport(CleanupReportFormat::csv);
    bed.finishWork();
    const std::optional<std::string> table = vorn::readWholeFile(summaryFile, error);
    ASSERT_TRUE(table);
    const std::vector<std::vector<std::string>> rows = csvRows(*table);
    ASSERT_FALSE(rows.empty());
    const auto column = [&](const std::string& name) {
      return static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    };
    const size_t hash = column("SHA256");
    const size_t reclaimable = column("ReclaimableBytes");
    const size_t path = column("Path");
    ASSERT_LT(std::max({hash, reclaimable, path}), rows[0].size());
    std::map<std::string, std::pair<int64_t, std::vector<std::string>>> groups;
    for (size_t index = 1; index < rows.size(); ++index) {
      const std::vector<std::string>& row = rows[index];
      if (row.size() > std::max({hash, reclaimable, path}) && !row[hash].empty()) {
        groups[row[hash]].first = std::stoll(row[reclaimable]);
        groups[row[hash]].second.push_back(row[path]);
      }
    }
    EXPECT_EQ(groups.size(), viewModel->duplicateGroups.get().size());
    for (const auto& [group, figures] : groups) {
      EXPECT_EQ(figures.first, now.freedByRemoving(allBut(figures.second, oldestOf(figures.second)), gone)) << group;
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
    std::vector<std::string> orphans;
    for (const OrphanedLeftoverItem& item : care.orphanedLeftovers) {
      EXPECT_EQ(item.sizeBytes, offers(item.url)) << item.url;
      orphans.push_back(item.url);
    }
    EXPECT_EQ(care.orphanedLeftoversBytes(), now.freedByRemoving(orphans, gone));
    // The shell histories are one file: each trace alone frees nothing of
    // it, both together free it.
    std::vector<std::string> traces;
    for (const PrivacyTraceItem& trace : care.protection.privacyTraces) {
      if (vorn::pathLiesUnder(trace.url, home.home.native())) {
        EXPECT_EQ(trace.sizeBytes, offers(trace.url)) << trace.url;
        traces.push_back(trace.url);
      }
    }
    EXPECT_TRUE(std::find(traces.begin(), traces.end(), home.historyA) != traces.end());
    if (traces.size() == care.protection.privacyTraces.size()) {
      EXPECT_EQ(care.protection.totalPrivacyBytes(), now.freedByRemoving(traces, gone));
    }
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
// folders meets them: the oracle's walk could not read them, and neither
// could the map, Large & Old, the background duplicate pass, Scan
// Duplicates, the developer sweep, the photo search, the junk scan nor the
// applications catalogue; each names those under its roots, the pair
// inside one is in no group, the map's figure is what could be read, and
// the map's table and the JSON summary name them too.
TEST_F(WorkspaceFigureOracleTest, WhatCouldNotBeReadIsNamedByEveryScan) {
  giveToNobody(bed.home());
  for (const std::string& folder : home.lockedFolders()) {
    ::chmod(folder.c_str(), 0);
  }
  const testing::ActingAsNobody nobody(bed.folder.path());
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every folder, and this process cannot act as another user: " << nobody.error();
  }
  startViewModel();
  scanHome();
  const DiskOracle now = oracle();
  ASSERT_EQ(now.unreadable(), home.lockedFolders());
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

  // Large & Old misses the large file of the locked folder, and says why.
  EXPECT_EQ(named(viewModel->largeFileUnreadablePlaces()), now.unreadable()) << "Large & Old";
  viewModel->scanSystemJunk();
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  EXPECT_EQ(named(viewModel->systemJunkReport.get()->unreadablePlaces), std::vector<std::string>{home.lockedCache})
      << "the junk scan";
  // The catalogue measured the unpacked application only in part: it says
  // so of the application.
  viewModel->scanApplicationsCatalog();
  bed.finishWork();
  EXPECT_EQ(named(viewModel->installedAppUnreadablePlaces()), std::vector<std::string>{home.program})
      << "the applications catalogue";

  // What the map's exports leave out is named in them.
  // Saved where this user may write: in its home.
  const std::filesystem::path saved = home.home / "unreadable-export";
  bed.filePicker->saveLocation = saved.native();
  viewModel->selectedTab.set(CleanModuleTab::diskMap);
  viewModel->activeDrillNodePath.set(std::nullopt);
  viewModel->exportCurrentReport(CleanupReportFormat::json);
  bed.finishWork();
  std::error_code error;
  const std::optional<std::string> json = vorn::readWholeFile(saved, error);
  ASSERT_TRUE(json);
  std::vector<std::string> inSummary;
  for (const nlohmann::json& place : nlohmann::json::parse(*json)["scannedRoot"].value("unreadablePlaces",
                                                                                       nlohmann::json::array())) {
    inSummary.push_back(place["path"].get<std::string>());
  }
  EXPECT_EQ(inSummary, now.unreadable()) << "the JSON summary";
  viewModel->exportCurrentReport(CleanupReportFormat::csv);
  bed.finishWork();
  const std::optional<std::string> table = vorn::readWholeFile(saved, error);
  ASSERT_TRUE(table);
  const std::vector<std::vector<std::string>> rows = csvRows(*table);
  ASSERT_FALSE(rows.empty());
  const size_t type = static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), "Type") - rows[0].begin());
  const size_t path = static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), "Path") - rows[0].begin());
  ASSERT_LT(std::max(type, path), rows[0].size());
  std::vector<std::string> inTable;
  for (size_t index = 1; index < rows.size(); ++index) {
    if (rows[index].size() > std::max(type, path) && rows[index][type] == "unreadable") {
      inTable.push_back(rows[index][path]);
    }
  }
  EXPECT_EQ(inTable, now.unreadable()) << "the map's table";

  // A move of the locked folder: its confirmation's figure is what could be
  // read, and it names what could not.
  viewModel->requestTrash({home.lockedFolder}, 1, "Locked");
  WorkspaceTestBed::awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  std::vector<std::string> unread;
  for (const UnreadablePlace& place : viewModel->pendingTrashRequest.get()->unreadable) {
    unread.push_back(place.path);
  }
  EXPECT_EQ(unread, std::vector<std::string>{home.lockedFolder}) << "the confirmation";
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, now.freedByRemoving({home.lockedFolder}));
  viewModel->pendingTrashRequest.set(std::nullopt);
  // A folder read in part: its confirmation names the place inside that
  // could not be read, not the folder.
  viewModel->requestTrash({home.program}, 1, "Program");
  WorkspaceTestBed::awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  unread.clear();
  for (const UnreadablePlace& place : viewModel->pendingTrashRequest.get()->unreadable) {
    unread.push_back(place.path);
  }
  EXPECT_EQ(unread, std::vector<std::string>{home.lockedProgramFolder}) << "the confirmation of a folder read in part";
  viewModel->pendingTrashRequest.set(std::nullopt);
}

// Every total asks what removing its rows together frees, and a header
// equals the confirmation it leads to: the junk's selection, the developer
// sweep's, the orphans', the privacy traces', Smart Care's safe clean and
// its reclaimable figure. Two rows that hold the names of one file offer
// nothing of it each, and free it once together.
TEST_F(WorkspaceFigureOracleTest, EveryTotalIsWhatRemovingItsRowsTogetherFrees) {
  startViewModel();
  scanHome();
  viewModel->scanSystemJunk();
  bed.finishWork();
  viewModel->scanApplicationsCatalog();
  bed.finishWork();
  viewModel->selectedFolderURL.set(home.home.native());
  viewModel->runSmartCareScan();
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  ASSERT_TRUE(viewModel->smartCareReport.get());
  const std::vector<std::string> gone{home.trashFiles};
  const DiskOracle now = oracle();
  const auto inHome = [&](const std::string& path) { return vorn::pathLiesUnder(path, home.home.native()); };

  {
    SCOPED_TRACE("the junk's safe selection");
    std::vector<std::string> selected;
    viewModel->visitSelectedSystemJunkItems([&](const SystemJunkItem& item) { selected.push_back(item.url); });
    for (const std::string& row : {home.sharedCacheA, home.sharedCacheB}) {
      EXPECT_TRUE(std::find(selected.begin(), selected.end(), row) != selected.end()) << row;
    }
    if (std::all_of(selected.begin(), selected.end(), inHome)) {
      EXPECT_EQ(viewModel->selectedSystemJunkBytes(), now.freedByRemoving(selected, gone));
    }
    EXPECT_EQ(confirmationOf(selected, viewModel->selectedSystemJunkBytes()), viewModel->selectedSystemJunkBytes());
  }
  {
    SCOPED_TRACE("every row of the junk");
    // What the header names as found: the rows of the home Trash emptied
    // with their records, the others moved to the Trash.
    std::vector<std::string> paths;
    bool allInHome = true;
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      allInHome = allInHome && inHome(item.url);
      paths.push_back(item.url);
      if (item.category == SystemJunkCategory::trashBins) {
        paths.push_back(infoFileOf(item.url));
      }
    }
    if (allInHome) {
      EXPECT_EQ(viewModel->shownJunkTotals().bytes, now.freedByRemoving(paths));
    }
  }
  {
    // Asked as one removal: the item deleted for good is measured with the
    // others, whatever sizes the caller gave (here none).
    SCOPED_TRACE("caches with an item of a Trash deleted for good");
    const std::vector<std::string> urls{home.cache, home.trashFiles + "/junk-a.bin", home.threefoldCache,
                                        home.trashFiles + "/threefold.bin"};
    viewModel->requestTrash(urls, 1, {}, "figures", {urls[1], urls[3]});
    EXPECT_EQ(takeConfirmation(), now.freedByRemoving(urls, gone));
  }
  {
    SCOPED_TRACE("the developer sweep");
    std::vector<std::string> urls;
    std::set<std::string> ids;
    for (const DevArtifactItem& item : viewModel->devArtifacts.get()) {
      urls.push_back(item.url);
      ids.insert(item.id);
    }
    viewModel->selectedDevArtifactIDs.set(ids);
    EXPECT_EQ(viewModel->selectedDevReclaimableBytes(), now.freedByRemoving(urls, gone));
    EXPECT_EQ(viewModel->totalDevReclaimableBytes(), now.freedByRemoving(urls, gone));
    EXPECT_EQ(confirmationOf(urls, 1), viewModel->selectedDevReclaimableBytes());
  }
  {
    SCOPED_TRACE("the orphans");
    std::vector<std::string> urls;
    std::set<std::string> ids;
    for (const Shared<OrphanedLeftoverItem>& item : viewModel->orphanedLeftovers.get()) {
      urls.push_back(item->url);
      ids.insert(item->id);
    }
    viewModel->selectedOrphanIDs.set(ids);
    EXPECT_EQ(viewModel->selectedOrphanBytes(), now.freedByRemoving(urls, gone));
    // Smart Care's card of them asks the same.
    EXPECT_EQ(viewModel->orphansOfAllBytes(), now.freedByRemoving(urls, gone));
    EXPECT_EQ(confirmationOf(urls, 1), viewModel->selectedOrphanBytes());
  }
  {
    SCOPED_TRACE("the privacy traces");
    const SmartCareReport& care = *viewModel->smartCareReport.get();
    std::vector<std::string> urls;
    std::set<std::string> ids;
    for (const PrivacyTraceItem& trace : care.protection.privacyTraces) {
      urls.push_back(trace.url);
      ids.insert(trace.id);
    }
    ASSERT_TRUE(std::find(urls.begin(), urls.end(), home.historyB) != urls.end());
    viewModel->protectionReport.set(std::make_shared<const ProtectionScanReport>(care.protection));
    viewModel->selectedPrivacyTraceIDs.set(ids);
    if (std::all_of(urls.begin(), urls.end(), inHome)) {
      EXPECT_EQ(viewModel->selectedPrivacyTraceBytes(), now.freedByRemoving(urls, gone));
      EXPECT_EQ(care.protection.totalPrivacyBytes(), now.freedByRemoving(urls, gone));
    }
  }
  {
    SCOPED_TRACE("Smart Care");
    const SmartCareReport& care = *viewModel->smartCareReport.get();
    const std::vector<std::string> safe = care.safeAutoCleanURLs();
    if (std::all_of(safe.begin(), safe.end(), inHome)) {
      EXPECT_EQ(viewModel->smartCareSafeCleanBytes(), now.freedByRemoving(safe, gone));
    }
    const int64_t header = viewModel->smartCareSafeCleanBytes();
    viewModel->requestSmartCareSafeClean();
    EXPECT_EQ(takeConfirmation(), header);
  }
  {
    // The headline's "total reclaimable": every junk row not ignored (the
    // home Trash's emptied with their records) and every artefact, removed
    // together; the sidebar's and the card's developer figure, whatever the
    // panel's filter lists.
    SCOPED_TRACE("Smart Care's headline and the developer sweep of all");
    std::vector<std::string> paths;
    std::vector<std::string> artefacts;
    bool allInHome = true;
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      allInHome = allInHome && inHome(item.url);
      paths.push_back(item.url);
      if (item.category == SystemJunkCategory::trashBins) {
        paths.push_back(infoFileOf(item.url));
      }
    }
    for (const DevArtifactItem& item : viewModel->devArtifacts.get()) {
      artefacts.push_back(item.url);
      paths.push_back(item.url);
    }
    if (allInHome) {
      EXPECT_EQ(viewModel->smartCareReclaimableBytes(), now.freedByRemoving(paths, gone));
    }
    ASSERT_GE(artefacts.size(), 2u);
    viewModel->devKindFilter.set(viewModel->devArtifacts.get().front().kind);
    viewModel->devMinAgeDays.set(100'000);  // the panel lists none
    EXPECT_TRUE(viewModel->filteredDevArtifacts().empty());
    EXPECT_EQ(viewModel->devSweepOfAll().bytes, now.freedByRemoving(artefacts, gone));
    EXPECT_EQ(viewModel->devSweepOfAll().count, artefacts.size());
    viewModel->devKindFilter.set(std::nullopt);
    viewModel->devMinAgeDays.set(0);
  }
  {
    SCOPED_TRACE("Smart Care's developer card and the health score's reclaimable figure");
    const SmartCareReport& care = *viewModel->smartCareReport.get();
    std::vector<std::string> artefacts;
    for (const DevArtifactItem& item : care.devArtifacts) {
      artefacts.push_back(item.url);
    }
    ASSERT_FALSE(artefacts.empty());
    EXPECT_EQ(care.devArtifactsBytes(), now.freedByRemoving(artefacts, gone));
    // The safe junk of the home (the Trash's rows are emptied, not moved)
    // and the artefacts, two of which hold the names of one file: the
    // score's storage pillar counts it once.
    std::vector<SystemJunkItem> homeRows;
    std::vector<std::string> reclaimable = artefacts;
    for (const SystemJunkItem& item : care.systemJunk.items) {
      if (inHome(item.url) && !vorn::pathLiesUnder(item.url, home.trashFiles)) {
        homeRows.push_back(item);
        if (item.safetyLevel == JunkSafetyLevel::safe) {
          reclaimable.push_back(item.url);
        }
      }
    }
    const SystemJunkScanReport junk(std::move(homeRows), 0, vorn::Date{}, 0, {});
    ASSERT_GT(reclaimable.size(), artefacts.size());
    EXPECT_EQ(SmartCareEngine::healthReclaimableBytes(junk, care.devArtifacts), now.freedByRemoving(reclaimable, gone));
  }
}

// Smart Care's developer figure is of the home; after a scan of one project
// the list the cards read is that project's, and they say so, while the
// report behind the score keeps the home's.
TEST_F(WorkspaceFigureOracleTest, SmartCaresDeveloperFigureSaysWhichFolderItMeasures) {
  startViewModel();
  viewModel->selectedFolderURL.set(home.home.native());
  viewModel->runSmartCareScan();
  bed.finishWork();
  ASSERT_TRUE(viewModel->smartCareReport.get());
  ASSERT_FALSE(viewModel->devArtifacts.get().empty());
  EXPECT_EQ(viewModel->devArtifactsFolderShown(), std::nullopt);

  const auto urlsOf = [](const std::vector<DevArtifactItem>& items) {
    std::vector<std::string> urls;
    for (const DevArtifactItem& item : items) {
      urls.push_back(item.url);
    }
    return urls;
  };
  const std::vector<std::string> ofTheHome = urlsOf(viewModel->smartCareReport.get()->devArtifacts);

  scanFolder(home.path("Projects/web"));
  ASSERT_FALSE(viewModel->devArtifacts.get().empty());
  EXPECT_EQ(viewModel->devArtifactsFolderShown(), std::optional<std::string>("~/Projects/web"));
  // A move while the project's list is shown: the report (and its score)
  // keeps the home's artefacts, less what the move took.
  ASSERT_NE(std::find(ofTheHome.begin(), ofTheHome.end(), home.packages), ofTheHome.end());
  moveToTrash({home.cache, home.packages}, 1);
  std::vector<std::string> left = ofTheHome;
  std::erase(left, home.packages);
  EXPECT_EQ(urlsOf(viewModel->smartCareReport.get()->devArtifacts), left);
  // Its Undo, with the project's list still shown, puts the artefact back
  // where it stood in the report, and the score follows it.
  undo();
  EXPECT_EQ(viewModel->devArtifactsFolderShown(), std::optional<std::string>("~/Projects/web"));
  EXPECT_EQ(urlsOf(viewModel->smartCareReport.get()->devArtifacts), ofTheHome);
  const SmartCareReport& back = *viewModel->smartCareReport.get();
  EXPECT_EQ(back.health, SmartCareEngine::computeHealthBreakdown(back.primaryVolume, back.systemJunk, back.devArtifacts,
                                                                 back.protection, back.performance,
                                                                 back.orphanedLeftovers));
  scanHome();
  EXPECT_EQ(viewModel->devArtifactsFolderShown(), std::nullopt);
}

// A scan cluster by cluster counts a file of two names found in two
// clusters once, as one scan of the same folders does, and Large & Old
// lists it once with both its names.
TEST_F(WorkspaceFigureOracleTest, AClusterByClusterScanCountsAFileOfTwoNamesOnce) {
  startViewModel();
  const std::vector<std::vector<std::string>> folders{{home.path("Films"), home.path("Media")},
                                                      {home.path("Archive"), home.path("Documents")},
                                                      {home.path("Pictures"), home.path("Notes")}};
  std::vector<ScanCluster> clusters;
  std::vector<std::string> all;
  for (size_t index = 0; index < folders.size(); ++index) {
    clusters.push_back({"smart:" + std::to_string(index), "Cluster " + std::to_string(index), "", folders[index], "",
                        0, true});
    all.insert(all.end(), folders[index].begin(), folders[index].end());
  }
  viewModel->scanClusters(clusters, home.home.native(), true);
  finishScan();
  ASSERT_TRUE(viewModel->diskScanResult.get());
  const DiskOracle now = oracle();
  EXPECT_EQ(viewModel->diskScanResult.get()->root.effectiveSize(), now.bytesUnder(all));
  for (const std::vector<std::string>& cluster : folders) {
    for (const std::string& folder : cluster) {
      const std::optional<DiskNode> node = viewModel->diskScanResult.get()->root.node(folder);
      ASSERT_TRUE(node) << folder;
      EXPECT_LE(node->effectiveSize(), now.bytesUnder(folder)) << folder;
    }
  }
  const std::vector<LargeFileItem>& large = viewModel->diskScanResult.get()->largeFiles;
  std::vector<const LargeFileItem*> rows;
  for (const LargeFileItem& item : large) {
    if (item.url == home.film || item.url == home.filmTwin) {
      rows.push_back(&item);
    }
  }
  ASSERT_EQ(rows.size(), 1u);
  std::vector<std::string> names{rows.front()->url};
  names.insert(names.end(), rows.front()->otherNames.begin(), rows.front()->otherNames.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{home.filmTwin, home.film}));
  EXPECT_EQ(rows.front()->effectiveSize(), now.freedByRemoving(names, {home.trashFiles}));
  // Each folder shows what one scan of all of them shows: the file goes
  // with the same name, whichever cluster met it first.
  const std::map<std::string, int64_t> oneByOne = folderFigures();
  viewModel->scanClusters(clusters, home.home.native(), false);
  finishScan();
  ASSERT_TRUE(viewModel->diskScanResult.get());
  EXPECT_EQ(oneByOne, folderFigures());
}

// The map of the home after the name it counts a file of two names with
// moves into the Trash: the folder that keeps the other name shows the
// file, the Trash does not (its names are out of the user's view), and a
// new scan shows the same.
TEST_F(WorkspaceFigureOracleTest, TheMapCountsAFileWithTheNameThatStaysOutsideTheTrash) {
  startViewModel();
  scanHome();
  const std::optional<DiskNode> film = viewModel->diskScanResult.get()->root.node(home.film);
  ASSERT_TRUE(film);
  const bool filmCounted = film->allocatedSize() > 0;
  const std::string counted = filmCounted ? home.film : home.filmTwin;
  const std::string kept = filmCounted ? home.filmTwin : home.film;
  const std::string keptFolder(vorn::deletingLastPathComponent(kept));
  const Moved moved = moveToTrash({counted}, 1);
  EXPECT_EQ(moved.reclaimed, 0);

  const auto check = [&](const char* phase) {
    SCOPED_TRACE(phase);
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    const DiskOracle now = oracle();
    EXPECT_EQ(mapBytes(), now.bytes());
    const std::optional<DiskNode> folder = root.node(keptFolder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->effectiveSize(), DiskOracle(keptFolder).bytes());
    const std::optional<DiskNode> trash = root.node(home.trashFiles);
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->effectiveSize(),
              now.bytesOnlyUnder(home.trashFiles) + sorvik::testing::allocatedBytesOf(home.trashFiles));
  };
  check("after the move");
  scanHome();
  check("scanned again");
}

// The shredder counts what the disk gets back: a sparse file's blocks, not
// its length, in its toast, the history and the lifetime total.
TEST_F(WorkspaceFigureOracleTest, TheShredderCountsWhatTheDiskGetsBack) {
  startViewModel();
  const std::string sparse = home.path("Shred/disk.img");
  const std::string small = home.path("Shred/small.txt");
  std::filesystem::create_directories(home.path("Shred"));
  testing::makeSparseFile(sparse, int64_t{1} << 30);
  {
    std::ofstream(small, std::ios::binary) << std::string(5'000, 's');
  }
  const DiskOracle before = oracle();
  const int64_t expected = before.freedByRemoving({sparse, small});
  const int64_t lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  viewModel->shredPassMode.set(ShredPassMode::singleZero);
  viewModel->addURLsToShredQueue({sparse, small});
  bed.finishWork();
  viewModel->executeConfirmedShred();
  bed.finishWork();
  bed.finishWork();
  ASSERT_FALSE(std::filesystem::exists(small));
  EXPECT_EQ(before.bytes() - oracle().bytes(), expected);
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, expected);
  ASSERT_FALSE(viewModel->lifetimeStats.get().entries.empty());
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.front().reclaimedBytes, expected);
  const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  EXPECT_NE(toast->first.find("(" + vorn::VornByteFormatter::formatBilingual(expected).english + ")"),
            std::string::npos)
      << toast->first;
}

// Emptying the Trash: the figure offered, the toast, the history and the
// lifetime total are what the disk got back, each entry's record counted
// with it, and two entries of one file once.
TEST_F(WorkspaceFigureOracleTest, EmptyingTheTrashCountsEveryFileItRemoves) {
  startViewModel();
  viewModel->scanSystemJunk();
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  const DiskOracle before = oracle();
  const int64_t offered = viewModel->trashBinBytes();
  const int64_t lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(std::filesystem::is_empty(home.trashFiles));
  const int64_t freed = before.bytes() - oracle().bytes();
  EXPECT_GT(freed, 0);
  EXPECT_EQ(offered, freed);
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, freed);
  ASSERT_FALSE(viewModel->lifetimeStats.get().entries.empty());
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.front().reclaimedBytes, freed);
  const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  EXPECT_NE(toast->first.find(vorn::VornByteFormatter::formatBilingual(freed).english + " freed"), std::string::npos)
      << toast->first;
}

// A row's figure follows the other names of its files: once the row that
// shared a file with it moved to the Trash, the row frees the file alone,
// and after the Undo it no longer does; its confirmation says the same.
TEST_F(WorkspaceFigureOracleTest, ARowFollowsTheOtherNamesOfItsFilesIntoTheTrashAndBack) {
  startViewModel();
  scanHome();
  viewModel->scanSystemJunk();
  bed.finishWork();
  viewModel->scanApplicationsCatalog();
  bed.finishWork();
  const std::vector<std::string> gone{home.trashFiles};
  // The figure a row of any list shows for `url`; -1 when no row shows it.
  const auto figureOf = [&](const std::string& url) -> int64_t {
    for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
      if (item.url == url) {
        return item.sizeBytes;
      }
    }
    for (const DevArtifactItem& item : viewModel->devArtifacts.get()) {
      if (item.url == url) {
        return item.reclaimableBytes;
      }
    }
    for (const Shared<OrphanedLeftoverItem>& item : viewModel->orphanedLeftovers.get()) {
      if (item->url == url) {
        return item->sizeBytes;
      }
    }
    return -1;
  };
  const std::vector<std::string> staying{home.sharedCacheB, home.sharedPackagesB, home.ghostB};
  const auto check = [&](const char* phase) {
    SCOPED_TRACE(phase);
    bed.finishWork();
    const DiskOracle now = oracle();
    for (const std::string& row : staying) {
      const int64_t shown = figureOf(row);
      EXPECT_EQ(shown, now.freedByRemoving({row}, gone)) << row;
      EXPECT_EQ(confirmationOf({row}, shown), shown) << row;
    }
  };
  check("after the scans");
  const Moved moved = moveToTrash({home.sharedCacheA, home.sharedPackagesA, home.ghostA}, 1);
  EXPECT_GT(moved.reclaimed, 0);
  check("after the rows sharing their files moved to the Trash");
  undo();
  check("after the Undo");
}


// A duplicate group offers what its default keep frees, and the pill and
// the sidebar add up those figures: three copies whose oldest is a name of
// a file with another name elsewhere (keeping it frees the other two), by
// the walk. Keep Oldest's selection frees what the groups offered, Keep
// Newest's what the walk says, and both confirmations say the same.
TEST_F(WorkspaceFigureOracleTest, AGroupOffersWhatItsDefaultKeepFreesAndKeepOldestOrNewestFreesIt) {
  startViewModel();
  scanHome();
  const std::vector<std::string> gone{home.trashFiles};
  const DiskOracle now = oracle();
  const DuplicateGroup* trio = nullptr;
  ByteCountTotal offered;
  for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
    const std::vector<std::string> copies(group.files.begin(), group.files.end());
    EXPECT_EQ(group.reclaimableBytes(), now.freedByRemoving(allBut(copies, oldestOf(copies)), gone)) << group.hash;
    offered.add(now.freedByRemoving(allBut(copies, oldestOf(copies)), gone));
    if (std::find(copies.begin(), copies.end(), home.trio[1]) != copies.end()) {
      trio = &group;
    }
  }
  ASSERT_NE(trio, nullptr);
  ASSERT_EQ(trio->files.size(), 3u);
  // Keeping the oldest (a file that keeps another name) frees both others.
  EXPECT_EQ(trio->reclaimableBytes(), now.freedByRemoving({home.trio[1], home.trio[2]}, gone));
  EXPECT_GT(trio->reclaimableBytes(), now.freedByRemoving({home.trio[1]}, gone));
  // The sidebar's total and the pill's are the groups' figures added up.
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), offered.value());

  for (const bool keepOldest : {true, false}) {
    SCOPED_TRACE(keepOldest ? "Keep Oldest" : "Keep Newest");
    viewModel->autoSelectDuplicates(keepOldest);
    bed.finishWork();
    const std::set<std::string>& selected = viewModel->selectedDuplicateURLs.get();
    const std::vector<std::string> chosen(selected.begin(), selected.end());
    const int64_t expected = now.freedByRemoving(chosen, gone);
    EXPECT_EQ(viewModel->duplicateTrashFigure().bytes, expected);
    EXPECT_EQ(viewModel->selectedDuplicateBytes(), expected);
    if (keepOldest) {
      EXPECT_EQ(expected, offered.value()) << "what the groups offered";
    }
    EXPECT_EQ(confirmationOf(chosen, 1), expected);
  }
}

// An undo that brings back only part of a move: the item left in the Trash
// frees less once another name of its file is back outside, the lifetime
// total follows, and emptying the Trash afterwards adds what the disk got
// back, not what the move counted before.
TEST_F(WorkspaceFigureOracleTest, AnUndoInPartLeavesTheFiguresOfWhatStayed) {
  startViewModel();
  const std::vector<std::string> gone{home.trashFiles};
  const int64_t lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  const std::string plain = home.path("Documents/report.pdf");
  const int64_t freedByTheMove = oracle().freedByRemoving({home.clip, home.clipTwin, plain}, gone);
  const Moved moved = moveToTrash({home.clip, home.clipTwin, plain}, 1);
  EXPECT_EQ(moved.reclaimed, freedByTheMove);
  ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
  const std::vector<TrashedItemRecord> records = viewModel->lastRestorableCleanup.get()->trashedItems;
  // The place of the name that took the file's blocks is taken again: that
  // name stays in the Trash, the other two come back.
  const auto counting = std::max_element(records.begin(), records.end(), [&](const auto& left, const auto& right) {
    return (left.originalURL != plain ? left.reclaimedBytes : -1) < (right.originalURL != plain ? right.reclaimedBytes : -1);
  });
  ASSERT_NE(counting, records.end());
  ASSERT_GT(counting->reclaimedBytes, 0);
  ASSERT_TRUE(counting->resultingTrashURL);
  const std::string stays = *counting->resultingTrashURL;
  {
    std::ofstream(counting->originalURL) << "made again";
  }
  undo();
  ASSERT_TRUE(std::filesystem::exists(stays));
  {
    SCOPED_TRACE("after the undo in part");
    // What the item left in the Trash frees from the user's view now.
    const int64_t expected = oracle().freedByRemoving({stays}, gone);
    EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, expected);
    ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
    EXPECT_EQ(viewModel->lastRestorableCleanup.get()->reclaimedBytes, expected);
  }
  {
    SCOPED_TRACE("after emptying the Trash");
    const DiskOracle before = oracle();
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(home.trashFiles)) {
      entries.push_back(entry.path().native());
      entries.push_back(infoFileOf(entry.path().native()));
    }
    const int64_t freed = before.freedByRemoving(entries);
    viewModel->confirmEmptyTrashNow();
    bed.finishWork();
    bed.finishWork();
    ASSERT_TRUE(std::filesystem::is_empty(home.trashFiles));
    // Since before the move, the lifetime grew by what the disk got back.
    EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, freed);
  }
}

// After Empty Trash the map of the home (which holds the Trash) has lost
// every entry and the record the Trash kept of it.
TEST_F(WorkspaceFigureOracleTest, TheMapAfterEmptyingTheTrashKeepsNoneOfItsRecords) {
  startViewModel();
  scanHome();
  viewModel->scanSystemJunk();
  bed.finishWork();
  ASSERT_EQ(mapBytes(), oracle().bytes());
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(std::filesystem::is_empty(home.trashFiles));
  EXPECT_EQ(mapBytes(), oracle().bytes());
  const std::optional<DiskNode> info = viewModel->diskScanResult.get()->root.node(home.path(".local/share/Trash/info"));
  if (info) {
    EXPECT_EQ(info->effectiveSize(), DiskOracle(home.path(".local/share/Trash/info")).bytes());
  }
}

// The map that followed a cleanup gives every folder the figure a new scan
// of the same disk gives: after the name a file of two names is counted
// with goes to the Trash and comes back (a new scan counts it there again,
// not with the name that stayed), and after the Trash is emptied.
TEST_F(WorkspaceFigureOracleTest, TheMapAfterAnUndoOrEmptyingGivesEachFolderTheFigureOfANewScan) {
  startViewModel();
  scanHome();
  viewModel->scanSystemJunk();
  bed.finishWork();
  const auto expectANewScansFigures = [&] {
    EXPECT_EQ(mapBytes(), oracle().bytes());
    const std::map<std::string, int64_t> followed = folderFigures();
    scanHome();
    EXPECT_EQ(followed, folderFigures());
  };
  {
    SCOPED_TRACE("the counted name of a file of two names, moved and brought back");
    // The name first in byte order carries the file.
    ASSERT_LT(home.filmTwin, home.film);
    moveToTrash({home.filmTwin}, 1);
    EXPECT_EQ(mapBytes(), oracle().bytes());
    undo();
    ASSERT_TRUE(testing::isPresent(home.filmTwin));
    expectANewScansFigures();
  }
  {
    SCOPED_TRACE("a name of a file of two names and a plain file, moved, then the Trash emptied");
    moveToTrash({home.clip, home.path("Documents/report.pdf")}, 1);
    viewModel->confirmEmptyTrashNow();
    bed.finishWork();
    bed.finishWork();
    ASSERT_TRUE(std::filesystem::is_empty(home.trashFiles));
    expectANewScansFigures();
  }
}

// The Trash of another volume (a tmpfs mounted in the test's folder): each
// row offers what deleting it with its record frees, two rows holding the
// names of one file free it together, and deleting them says what the disk
// got back, in the confirmation, the toast, the history and the lifetime.
TEST_F(WorkspaceFigureOracleTest, AVolumesTrashIsOfferedAndDeletedAtWhatItFrees) {
  const std::filesystem::path top = bed.folder.path() / "usb";
  const testing::MountedTmpfs volume(top, "8m");
  if (!volume.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << volume.error() << ")";
  }
  const std::filesystem::path trash = top / (".Trash-" + std::to_string(::getuid()));
  std::filesystem::create_directories(trash / "files");
  std::filesystem::create_directories(trash / "info");
  ::chmod(trash.c_str(), 0700);
  const auto entry = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(trash / "files" / name, std::ios::binary) << bytes;
    std::ofstream(trash / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=" << (top / name).native() << "\nDeletionDate=2026-01-02T03:04:05\n";
  };
  entry("disk.img", testing::randomBytes(300'000, 50));
  entry("twin-a.bin", testing::randomBytes(120'000, 51));
  std::filesystem::create_hard_link(trash / "files/twin-a.bin", trash / "files/twin-b.bin");
  std::ofstream(trash / "info/twin-b.bin.trashinfo")
      << "[Trash Info]\nPath=" << (top / "twin-b.bin").native() << "\nDeletionDate=2026-01-02T03:04:05\n";
  startViewModel();
  viewModel->scanSystemJunk();
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  const DiskOracle now(top);
  const auto recordOf = [&](const std::string& item) {
    return (trash / "info" / (std::string(vorn::lastPathComponent(item)) + ".trashinfo")).native();
  };
  std::vector<std::string> rows;
  std::vector<std::string> removed;
  for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
    if (vorn::pathLiesUnder(item.url, top.native())) {
      EXPECT_EQ(item.sizeBytes, now.freedByRemoving({item.url, recordOf(item.url)})) << item.url;
      rows.push_back(item.url);
      removed.insert(removed.end(), {item.url, recordOf(item.url)});
    }
  }
  ASSERT_EQ(rows.size(), 3u);
  const int64_t expected = now.freedByRemoving(removed);
  viewModel->selectedTab.set(CleanModuleTab::systemJunk);
  viewModel->requestTrash(rows, 1, {}, "volume", rows);
  EXPECT_EQ(takeConfirmation(), expected);
  const int64_t lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  viewModel->requestTrash(rows, 1, {}, "volume", rows);
  WorkspaceTestBed::awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  EXPECT_FALSE(std::filesystem::exists(trash / "files/disk.img"));
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, expected);
  ASSERT_FALSE(viewModel->lifetimeStats.get().entries.empty());
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.front().reclaimedBytes, expected);
  const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  EXPECT_NE(toast->first.find("freed " + vorn::VornByteFormatter::formatBilingual(expected).english), std::string::npos)
      << toast->first;
}

// ---------------------------------------------------------------------------
// A home on a file system that makes copies by reference (a btrfs image):
// data two files share is freed once, with its last holder, and not at
// all while a copy outside the removal keeps it, in every view.

class WorkspaceReflinkFigureTest : public FigureOracleBed<testing::ReflinkHome> {
 protected:
  const testing::ReflinkHome& fixtureHome() const override { return *home; }

  void SetUp() override {
    volume.emplace(bed.folder.path(), bed.home(), int64_t{320} << 20);
    if (!volume->mounted()) {
      GTEST_SKIP() << "cannot mount a btrfs image here (" << volume->error() << ")";
    }
    home.emplace(bed.home());
    if (!home->made) {
      GTEST_SKIP() << "this file system makes no copy by reference: " << home->error;
    }
  }
  void TearDown() override {
    viewModel.reset();
    bed.finishWork();
    home.reset();
    volume.reset();
  }

  std::optional<testing::MountedBtrfsImage> volume;
  std::optional<testing::ReflinkHome> home;
};

// Large & Old: a file and its copy by reference in one folder free their
// data once together and nothing alone; two copies of a file that lies in
// another folder free nothing while that file stays, together or alone;
// the map's folder of them says what moving it frees, and why that is less
// than it takes.
TEST_F(WorkspaceReflinkFigureTest, LargeAndOldAndAFolderFreeSharedDataOnce) {
  startViewModel();
  scanHome();
  const std::vector<std::string> gone{home->trashFiles};
  const DiskOracle now = oracle();
  ASSERT_GT(now.sharedBytes(), 0);
  const std::vector<LargeFileItem>& scanned = viewModel->diskScanResult.get()->largeFiles;
  std::map<std::string, const LargeFileItem*> rows;
  for (const LargeFileItem& row : viewModel->filteredLargeFiles()) {
    rows[row.url] = &row;
    EXPECT_EQ(CleanWorkspaceViewModel::freedByTrashingLargeFiles({&row}, &scanned),
              now.freedByRemoving(CleanWorkspaceViewModel::namesToTrash(row), gone))
        << row.url;
  }
  for (const std::string& file : {home->pair, home->pairCopy, home->lone, home->loneCopy, home->loneSecondCopy}) {
    ASSERT_TRUE(rows.contains(file)) << file;
  }
  for (const std::vector<std::string>& chosen : std::vector<std::vector<std::string>>{
           {home->pair, home->pairCopy},
           {home->lone, home->loneCopy},
           {home->pairCopy, home->loneCopy},
           {home->loneCopy, home->loneSecondCopy}}) {
    SCOPED_TRACE(chosen.front() + " and " + chosen.back());
    const int64_t expected = now.freedByRemoving(chosen, gone);
    EXPECT_EQ(CleanWorkspaceViewModel::freedByTrashingLargeFiles({rows[chosen[0]], rows[chosen[1]]}, &scanned),
              expected);
    EXPECT_EQ(confirmationOf(chosen, 1), expected);
  }
  EXPECT_EQ(now.freedByRemoving({home->pair, home->pairCopy}, gone), testing::allocatedBytesOf(home->pair));
  EXPECT_EQ(now.freedByRemoving({home->pair}, gone), 0);
  EXPECT_EQ(now.freedByRemoving({home->loneCopy, home->loneSecondCopy}, gone), 0);

  // The folder holding the pair and the copy of a file elsewhere.
  const std::string films = home->path("Films");
  viewModel->requestTrash({films}, viewModel->diskScanResult.get()->root.node(films)->effectiveSize(), "Films");
  WorkspaceTestBed::awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, now.freedByRemoving({films}, gone));
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->filesKeptElsewhere, 2) << "the copies of the file elsewhere";
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->filesSharingDataCountedOnce, 2) << "the pair";
  viewModel->pendingTrashRequest.set(std::nullopt);

  // The move of the pair counts what it frees, in the toast, the history
  // and the lifetime total (moveToTrash checks those against the outcome).
  const Moved moved = moveToTrash({home->pair, home->pairCopy}, 1);
  EXPECT_EQ(moved.confirmed, now.freedByRemoving({home->pair, home->pairCopy}, gone));
  EXPECT_EQ(moved.reclaimed, moved.confirmed);
}

// The Trash's copy of a document offers what is its own, and so does
// emptying the Trash; shredding a copy of the document frees nothing.
TEST_F(WorkspaceReflinkFigureTest, TheTrashAndTheShredderCountOnlyWhatACopyHoldsOfItsOwn) {
  startViewModel();
  viewModel->scanSystemJunk();
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  const DiskOracle before = oracle();
  bool listed = false;
  for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
    if (item.url == home->trashedPaper) {
      listed = true;
      EXPECT_EQ(item.sizeBytes, before.freedByRemoving({item.url, infoFileOf(item.url)}));
    }
  }
  EXPECT_TRUE(listed);
  const int64_t offered = before.freedByRemoving({home->trashedPaper, infoFileOf(home->trashedPaper)});
  EXPECT_LT(offered, testing::allocatedBytesOf(home->trashedPaper));
  EXPECT_EQ(viewModel->trashBinBytes(), offered);
  int64_t lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(std::filesystem::is_empty(home->trashFiles));
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, offered);
  ASSERT_FALSE(viewModel->lifetimeStats.get().entries.empty());
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.front().reclaimedBytes, offered);
  std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  EXPECT_NE(toast->first.find(vorn::VornByteFormatter::formatBilingual(offered).english + " freed"), std::string::npos)
      << toast->first;

  const int64_t shredded = oracle().freedByRemoving({home->shredCopy});
  EXPECT_EQ(shredded, 0);
  lifetime = viewModel->lifetimeStats.get().totalReclaimedBytes;
  viewModel->shredPassMode.set(ShredPassMode::singleZero);
  viewModel->addURLsToShredQueue({home->shredCopy});
  bed.finishWork();
  viewModel->executeConfirmedShred();
  bed.finishWork();
  bed.finishWork();
  ASSERT_FALSE(std::filesystem::exists(home->shredCopy));
  EXPECT_EQ(viewModel->lifetimeStats.get().totalReclaimedBytes - lifetime, shredded);
  toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  EXPECT_NE(toast->first.find("(" + vorn::VornByteFormatter::formatBilingual(shredded).english + ")"),
            std::string::npos)
      << toast->first;
}

// Duplicates of which two share their data: the group offers what keeping
// the oldest frees, Keep Newest's selection (a file and its own copy by
// reference) frees the data once, and its move says so; similar photos of
// which two share their data likewise; a project's packages holding a file
// and its copy offer their data once.
TEST_F(WorkspaceReflinkFigureTest, CopiesPhotosAndArtefactsCountSharedDataOnce) {
  startViewModel();
  scanHome();
  viewModel->scanSimilarPhotos(home->photos);
  bed.finishWork();
  const std::vector<std::string> gone{home->trashFiles};
  const DiskOracle now = oracle();
  const DuplicateGroup* raws = nullptr;
  for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
    const std::vector<std::string> copies(group.files.begin(), group.files.end());
    EXPECT_EQ(group.reclaimableBytes(), now.freedByRemoving(allBut(copies, oldestOf(copies)), gone)) << group.hash;
    if (std::find(copies.begin(), copies.end(), home->raws[1]) != copies.end()) {
      raws = &group;
    }
  }
  ASSERT_NE(raws, nullptr);
  EXPECT_EQ(std::vector<std::string>(raws->files.begin(), raws->files.end()), home->raws);
  for (const SimilarPhotoGroup& group : viewModel->similarPhotoGroups.get()) {
    std::vector<std::string> photos = group.files;
    std::sort(photos.begin(), photos.end());
    const std::string largest =
        *std::max_element(photos.begin(), photos.end(), [&](const std::string& left, const std::string& right) {
          return now.freedByRemoving({left}, gone) < now.freedByRemoving({right}, gone);
        });
    EXPECT_EQ(group.reclaimableBytes(), now.freedByRemoving(allBut(photos, largest), gone)) << group.id;
  }
  ASSERT_FALSE(viewModel->similarPhotoGroups.get().empty());
  viewModel->autoSelectSimilarPhotosKeepLargest();
  const std::set<std::string>& photos = viewModel->selectedSimilarPhotoURLs.get();
  EXPECT_EQ(viewModel->selectedSimilarPhotoBytes(),
            now.freedByRemoving(std::vector<std::string>(photos.begin(), photos.end()), gone));
  bool packagesListed = false;
  for (const DevArtifactItem& item : viewModel->devArtifacts.get()) {
    if (item.url == home->packages) {
      packagesListed = true;
      EXPECT_EQ(item.reclaimableBytes, now.freedByRemoving({item.url}, gone));
      RemovalTally alone;
      alone.add(item.blocks);
      EXPECT_EQ(alone.filesSharingDataCountedOnce(), 2);
    }
  }
  EXPECT_TRUE(packagesListed);

  // Keep Newest keeps the copy of its own: the file and its copy by
  // reference go, and free their data once.
  viewModel->autoSelectDuplicates(false);
  bed.finishWork();
  const std::set<std::string>& selected = viewModel->selectedDuplicateURLs.get();
  EXPECT_TRUE(selected.contains(home->raws[0]) && selected.contains(home->raws[1]));
  const std::vector<std::string> chosen(selected.begin(), selected.end());
  const int64_t expected = now.freedByRemoving(chosen, gone);
  EXPECT_GT(expected, 0);
  EXPECT_EQ(viewModel->duplicateTrashFigure().bytes, expected);
  const Moved moved = moveToTrash(chosen, viewModel->duplicateTrashFigure().bytes);
  EXPECT_EQ(moved.confirmed, expected);
  EXPECT_EQ(moved.reclaimed, expected);
}
}  // namespace
}  // namespace sorvik
