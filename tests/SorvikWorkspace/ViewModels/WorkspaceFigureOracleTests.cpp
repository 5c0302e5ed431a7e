// Every figure the workspace shows of a hostile home, held against one
// oracle (an independent walk that counts each file's blocks once by
// device and inode): before a move to the Trash, after it and after its
// Undo, with the real engines.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/HostileHome.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "support/ActingAsNobody.h"
#include "support/DiskOracle.h"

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

  void scanHome() {
    viewModel->scanUnifiedWorkspace(home.home.native());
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

}  // namespace
}  // namespace sorvik
