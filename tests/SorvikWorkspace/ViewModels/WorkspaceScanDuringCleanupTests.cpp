// A cleanup made while a scan of the home reads the disk: the map the scan
// publishes holds what the cleanup did, as a new scan and an independent
// walk of the disk (DiskOracle) count it, wherever the walk stood when the
// cleanup moved its items into the home's own Trash or back. The walk is
// held at a chosen folder, once chosen others are read, through the
// scanner's system-call table, with the real engines.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikWorkspace/support/HostileHome.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/PathText.h"
#include "support/DiskOracle.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::DiskOracle;
using testing::HostileHome;
using testing::WorkspaceTestBed;

constexpr std::chrono::seconds patience{30};

// Holds a scan's walk at one folder: the first time `held` is opened, the
// opening waits until every folder of `walkedFirst` was walked (its
// descriptor closed again), says that it holds, and waits until the test
// lets it go. Every other call goes through as it is.
class HoldingSystemCalls final : public DirectorySystemCalls {
 public:
  HoldingSystemCalls(std::string held, std::vector<std::string> walkedFirst)
      : held_(std::move(held)), waiting_(walkedFirst.begin(), walkedFirst.end()) {
    names_.insert(std::string(vorn::lastPathComponent(held_)));
    for (const std::string& folder : waiting_) {
      names_.insert(std::string(vorn::lastPathComponent(folder)));
    }
  }

  int openDirectory(int parent, const char* path) const override {
    if (!names_.contains(std::string(vorn::lastPathComponent(path)))) {
      return DirectorySystemCalls::openDirectory(parent, path);
    }
    const std::string opened = pathOf(parent, path);
    if (opened == held_) {
      std::unique_lock lock(mutex_);
      if (!taken_) {
        taken_ = true;
        changed_.wait_for(lock, patience, [&] { return waiting_.empty(); });
        holding_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, patience, [&] { return released_; });
      }
    }
    const int descriptor = DirectorySystemCalls::openDirectory(parent, path);
    if (descriptor >= 0) {
      const std::lock_guard lock(mutex_);
      if (waiting_.contains(opened)) {
        open_[descriptor] = opened;
      }
    }
    return descriptor;
  }

  int closeDescriptor(int descriptor) const override {
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = open_.find(descriptor); found != open_.end()) {
        waiting_.erase(found->second);
        open_.erase(found);
        changed_.notify_all();
      }
    }
    return DirectorySystemCalls::closeDescriptor(descriptor);
  }

  bool awaitHeld() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return holding_; });
  }

  void letGo() const {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  static std::string pathOf(int parent, const char* path) {
    if (path[0] == '/') {
      return path;
    }
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(parent), error);
    return (folder / path).native();
  }

  std::string held_;
  std::set<std::string> names_;  // the last components worth a look
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::set<std::string> waiting_;
  mutable std::map<int, std::string> open_;
  mutable bool taken_ = false;
  mutable bool holding_ = false;
  mutable bool released_ = false;
};

class WorkspaceScanDuringCleanupTest : public ::testing::Test {
 protected:
  WorkspaceScanDuringCleanupTest() {
    // A Trash too crowded for the tree to keep a node of every entry, a
    // folder among the items, and an item of two names across folders.
    for (int index = 0; index < 24; ++index) {
      const std::string name = "old-" + std::to_string(index) + ".txt";
      std::ofstream(home.path(".local/share/Trash/files/" + name)) << std::string(3000 + 100 * index, 'o');
      std::ofstream(home.path(".local/share/Trash/info/" + name + ".trashinfo"))
          << "[Trash Info]\nPath=" << home.path("Old/" + name) << "\nDeletionDate=2026-01-02T03:04:05\n";
    }
    std::filesystem::create_directories(home.path("Crowd/sub"));
    std::ofstream(home.path("Crowd/sub/inner.bin")) << testing::randomBytes(70'000, 51);
    std::ofstream(home.path("Crowd/twin.bin")) << testing::randomBytes(45'000, 52);
    std::filesystem::create_hard_link(home.path("Crowd/twin.bin"), home.path("Notes/twin-elsewhere.bin"));
  }

  void startViewModel() {
    WorkspaceServices services = bed.services();
    services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
    ScanModuleOptions options = viewModel->scanOptions.get();
    options.maxDirectFilesPerFolder = HostileHome::keptPerFolder;
    viewModel->scanOptions.set(options);
  }

  void finishScan() {
    for (int round = 0; round < 8 && (viewModel->isScanning.get() ||
                                      viewModel->isAnalyzingDuplicatesInBackground.get() || round == 0);
         ++round) {
      bed.finishWork();
    }
  }

  void scanHome() {
    viewModel->scanUnifiedWorkspace(home.home.native());
    finishScan();
    ASSERT_TRUE(viewModel->diskScanResult.get());
  }

  void moveToTrash(const std::vector<std::string>& items) {
    viewModel->requestTrash(items, 1, "during");
    WorkspaceTestBed::awaitTrashRequest(*viewModel);
    ASSERT_TRUE(viewModel->pendingTrashRequest.get());
    viewModel->confirmPendingTrash();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isTrashing.get(); });
    ASSERT_TRUE(viewModel->lastRestorableCleanup.get());
    for (const std::string& item : items) {
      ASSERT_FALSE(testing::isPresent(item)) << item;
    }
  }

  void undo() {
    viewModel->undoLastCleanup();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isRestoringTrash.get(); });
  }

  void emptyTrash() {
    viewModel->confirmEmptyTrashNow();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isEmptyingTrash.get(); });
    ASSERT_TRUE(std::filesystem::is_empty(home.trashFiles));
  }

  DiskOracle oracle() const { return DiskOracle(home.home, home.ownFolders()); }

  bool isOwn(const std::string& path) const {
    const std::vector<std::filesystem::path> own = home.ownFolders();
    return std::any_of(own.begin(), own.end(),
                       [&](const std::filesystem::path& folder) { return vorn::pathLiesUnder(path, folder.native()); });
  }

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

  // Every folder's figure in the map, the application's own folders (which
  // it writes meanwhile) left out of it and of the folders above them.
  std::map<std::string, int64_t> folderFigures() const {
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    std::vector<DiskNode> own;
    for (const std::filesystem::path& folder : home.ownFolders()) {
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

  // The name the map counts each file of several names met with, by the
  // file's first name.
  std::map<std::string, std::string> countedNames() const {
    std::map<std::string, std::string> counted;
    if (const auto& linked = viewModel->diskScanResult.get()->linkedFiles) {
      for (const LinkedFile& file : linked->files()) {
        if (const std::string* name = file.countedName(); name != nullptr && file.names.size() > 1 && !isOwn(*name)) {
          counted[*std::min_element(file.names.begin(), file.names.end())] = *name;
        }
      }
    }
    return counted;
  }

  WorkspaceTestBed bed;
  HostileHome home{bed.home()};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// A move to the Trash, its Undo, or emptying the Trash, made while a scan of
// the home holds at a folder: with the Trash read before and the items'
// folder after (the walk meets the items nowhere, or at both places on the
// way back), both read before (the result published after), and the items'
// folder read before and the Trash after. The map then equals the disk and
// a new scan, folder by folder.
TEST_F(WorkspaceScanDuringCleanupTest, AMapScannedDuringACleanupHoldsWhatTheCleanupDid) {
  const std::string trashFiles = home.trashFiles;
  const std::string trashInfo = home.path(".local/share/Trash/info");
  const std::string crowd = home.crowdedFolder;
  const std::vector<std::string> items{home.path("Crowd/f100.dat"), home.path("Crowd/f139.dat"),
                                       home.path("Crowd/sub"), home.path("Crowd/twin.bin")};
  enum class Cleanup { move, undo, emptying };  // an undo or an emptying follows a move made before the scan
  struct Case {
    const char* name;
    Cleanup cleanup;
    std::string held;
    std::vector<std::string> walkedFirst;
  };
  const std::vector<Case> cases{
      {"the Trash read before the move, the items' folder after", Cleanup::move, crowd, {trashFiles, trashInfo}},
      {"both read before the move, the result published after it", Cleanup::move, home.path("Pictures"),
       {crowd, trashFiles, trashInfo}},
      {"the items' folder read before the move, the Trash after", Cleanup::move, trashFiles, {crowd}},
      {"the Trash read before the Undo, the items' folder after", Cleanup::undo, crowd, {trashFiles, trashInfo}},
      {"the Trash read before it is emptied", Cleanup::emptying, home.path("Pictures"), {trashFiles, trashInfo}},
  };
  for (const Case& scenario : cases) {
    SCOPED_TRACE(scenario.name);
    startViewModel();
    scanHome();
    if (scenario.cleanup != Cleanup::move) {
      moveToTrash(items);
    }
    {
      const HoldingSystemCalls calls(scenario.held, scenario.walkedFirst);
      const DirectorySystemCalls::Override installed(calls);
      viewModel->scanUnifiedWorkspace(home.home.native());
      const bool held = calls.awaitHeld();
      EXPECT_TRUE(held) << "the walk never reached " << scenario.held;
      switch (scenario.cleanup) {
        case Cleanup::move:
          moveToTrash(items);
          break;
        case Cleanup::undo:
          undo();
          break;
        case Cleanup::emptying:
          emptyTrash();
          break;
      }
      calls.letGo();
      finishScan();
    }
    ASSERT_TRUE(viewModel->diskScanResult.get());
    const DiskOracle now = oracle();
    EXPECT_EQ(mapBytes(), now.bytes());
    const DiskNode& root = viewModel->diskScanResult.get()->root;
    ASSERT_TRUE(root.node(crowd));
    EXPECT_EQ(root.node(crowd)->effectiveSize(), now.bytesUnder(crowd));
    ASSERT_TRUE(root.node(trashFiles));
    EXPECT_EQ(root.node(trashFiles)->effectiveSize(),
              now.bytesOnlyUnder(trashFiles) + testing::allocatedBytesOf(trashFiles));
    const std::map<std::string, int64_t> settled = folderFigures();
    const std::map<std::string, std::string> settledNames = countedNames();
    scanHome();
    EXPECT_EQ(settled, folderFigures());
    EXPECT_EQ(settledNames, countedNames());
    // Back as the next case finds it (emptying comes last).
    if (scenario.cleanup == Cleanup::move) {
      undo();
    }
    for (const std::string& item : items) {
      ASSERT_TRUE(scenario.cleanup == Cleanup::emptying || testing::isPresent(item)) << item;
    }
    viewModel.reset();
    bed.finishWork();
  }
}

}  // namespace
}  // namespace sorvik
