// The quit: every piece of work the workspace started is stopped at once
// (the window is gone and no one waits for a result), and what a cleanup
// did before the quit stopped it is in the history, with its undo, after a
// restart. Names are bytes in every record and figure, however they are
// spelt.

#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"

#include "VornKit/Localization/VornNumberText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::EngineGate;
using testing::FeatureFakes;
using testing::WorkspaceTestBed;

class WorkspaceQuitTest : public ::testing::Test {
 protected:
  WorkspaceQuitTest() : viewModel(fakes.makeViewModel(bed)) { bed.finishWork(); }

  // The view model of the next launch, on the same home.
  std::unique_ptr<CleanWorkspaceViewModel> restart() {
    viewModel.reset();
    bed.finishWork();
    auto next = fakes.makeViewModel(bed);
    bed.finishWork();
    return next;
  }
  void moveToTrash(const std::vector<std::string>& paths, const std::string& title) {
    viewModel->requestTrash(paths, 1, title);
    bed.awaitTrashRequest(*viewModel);
    viewModel->confirmPendingTrash();
  }

  WorkspaceTestBed bed;
  FeatureFakes fakes{bed};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// An application the catalogue lists.
Shared<InstalledAppInfo> listedApp() {
  return std::make_shared<const InstalledAppInfo>("/opt/Alpha", "Alpha", "com.example.alpha", "1",
                                                  AppBinaryArchitecture::unknown, 0, 100, std::nullopt, false, false);
}

// Each long job that a quit meets is stopped by it: the job's engine finds
// its token cancelled and its result is never published (the junk scan and
// the catalogue had no token that anything cancelled, and ran on for as
// long as they took).
struct QuitCase {
  std::string name;
  std::function<EngineGate&(FeatureFakes&)> gate;
  std::function<void(CleanWorkspaceViewModel&)> start;
  std::function<bool(const CleanWorkspaceViewModel&)> published;
};

class WorkspaceQuitStopsTest : public WorkspaceQuitTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(WorkspaceQuitStopsTest, TheJobEndsCancelledAndPublishesNothing) {
  EngineGate& gate = GetParam().gate(fakes);
  gate.close();
  GetParam().start(*viewModel);
  gate.waitForCalls(1);
  viewModel->stopAllWork();
  gate.open();
  bed.finishWork();
  EXPECT_FALSE(GetParam().published(*viewModel));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WorkspaceQuitStopsTest,
    ::testing::Values(
        QuitCase{"SystemJunkScan", [](FeatureFakes& fakes) -> EngineGate& { return fakes.factory->junk->gate; },
                 [](CleanWorkspaceViewModel& viewModel) { viewModel.scanSystemJunk(); },
                 [](const CleanWorkspaceViewModel& viewModel) { return viewModel.systemJunkReport.get().has_value(); }},
        QuitCase{"ApplicationsCatalog",
                 [](FeatureFakes& fakes) -> EngineGate& {
                   fakes.factory->catalog->catalog.installedApps = {listedApp()};
                   return fakes.factory->catalog->gate;
                 },
                 [](CleanWorkspaceViewModel& viewModel) { viewModel.scanApplicationsCatalog(); },
                 [](const CleanWorkspaceViewModel& viewModel) { return !viewModel.installedApps.get().empty(); }},
        QuitCase{"ApplicationLeftovers",
                 [](FeatureFakes& fakes) -> EngineGate& { return fakes.factory->leftovers->gate; },
                 [](CleanWorkspaceViewModel& viewModel) { viewModel.scanAppLeftovers("/opt/Sketch.AppImage"); },
                 [](const CleanWorkspaceViewModel& viewModel) { return viewModel.appReport.get().has_value(); }}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

// Work started after the quit is stopped before it begins.
TEST_F(WorkspaceQuitTest, WorkAskedForAfterTheQuitIsStoppedAtOnce) {
  fakes.factory->catalog->catalog.installedApps = {listedApp()};
  viewModel->stopAllWork();
  viewModel->scanApplicationsCatalog();
  bed.finishWork();
  EXPECT_TRUE(viewModel->installedApps.get().empty());
}

// A move of many items that a quit stops after its first batch: every item
// that reached the Trash is in the history after a restart (one entry, the
// totals, its summary telling the items it took), and Undo of the next
// launch brings each of them back and takes
// its move off the totals. The move recorded nothing before, on its way back
// to a view model that was gone.
TEST_F(WorkspaceQuitTest, AMoveAQuitCutShortIsRecordedAndCanBeUndoneAfterARestart) {
  std::vector<std::string> files;
  for (int index = 0; index < 2'100; ++index) {
    files.push_back(bed.folder.writeFile("home/Copies/copy-" + std::to_string(index) + ".bin", "copy").native());
  }
  bed.engines->trash->closeBatchGate();
  moveToTrash(files, "2100 duplicate file(s)");
  bed.engines->trash->waitForBatches(1);
  // The quit: the work is stopped, the window and the view model go.
  viewModel->stopAllWork();
  viewModel.reset();
  bed.engines->trash->openBatchGate();
  bed.finishWork();

  std::vector<std::string> moved;
  for (const std::string& file : files) {
    if (!fs::exists(fs::symlink_status(file))) {
      moved.push_back(file);
    }
  }
  ASSERT_FALSE(moved.empty());
  ASSERT_LT(moved.size(), files.size()) << "the quit did not stop the move";
  const fs::path trashFiles = bed.home() / ".local/share/Trash/files";
  ASSERT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(trashFiles), fs::directory_iterator())),
            moved.size());
  int64_t movedBytes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(trashFiles)) {
    movedBytes += testing::allocatedBytesOf(entry.path());
  }

  auto next = restart();
  const CleanupLifetimeStats& stats = next->lifetimeStats.get();
  ASSERT_EQ(stats.entries.size(), 1u);
  EXPECT_EQ(stats.entries[0].itemCount, static_cast<int64_t>(moved.size()));
  // The count it took, grouped as the window writes counts ("1,024").
  EXPECT_EQ(stats.entries[0].summary,
            vorn::vornGroupedCount(static_cast<int64_t>(moved.size()), vorn::VornLanguage::en) + " duplicate file(s)");
  EXPECT_EQ(stats.entries[0].reclaimedBytes, movedBytes);
  EXPECT_EQ(stats.totalItemsCleaned, static_cast<int64_t>(moved.size()));
  EXPECT_EQ(stats.totalReclaimedBytes, movedBytes);
  ASSERT_TRUE(next->canUndoLastCleanup()) << "Undo has nothing to do after the restart";

  next->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  for (const std::string& file : moved) {
    EXPECT_TRUE(fs::exists(file)) << "not back: " << file;
  }
  EXPECT_FALSE(next->canUndoLastCleanup());
  const CleanupLifetimeStats after = next->historyStore.load();
  EXPECT_EQ(next->lifetimeStats.get(), after);
  EXPECT_EQ(after.entries[0].module, "undo");
  EXPECT_EQ(after.entries[0].itemCount, -static_cast<int64_t>(moved.size()));
  EXPECT_EQ(after.entries[0].reclaimedBytes, -movedBytes);
  EXPECT_EQ(after.totalItemsCleaned, 0);
  EXPECT_EQ(after.totalReclaimedBytes, 0);
}

// A file whose name is not UTF-8 is moved and undone by its bytes, as a
// Hebrew or a plain name is: the undo's entry takes its move off, the
// totals do not grow with each move and undo, and all of it reads the same
// after a restart, when Undo still finds the moved file.
struct NameCase {
  std::string name;
  std::string fileName;
};

class WorkspaceQuitNameTest : public WorkspaceQuitTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(WorkspaceQuitNameTest, MoveAndUndoCountTheFileByItsBytesAcrossARestart) {
  const std::string contents = testing::randomBytes(3'100'000, 5);
  const std::string file = bed.folder.writeFile("home/Work/" + GetParam().fileName, contents).native();
  const int64_t blocks = testing::allocatedBytesOf(file);
  const auto moveAndUndo = [&](CleanWorkspaceViewModel& workspace) {
    workspace.requestTrash({file}, 1, "one");
    bed.awaitTrashRequest(workspace);
    workspace.confirmPendingTrash();
    bed.finishWork();
    EXPECT_EQ(workspace.lifetimeStats.get().totalReclaimedBytes, blocks);
    EXPECT_EQ(workspace.lifetimeStats.get().totalItemsCleaned, 1);
    workspace.undoLastCleanup();
    bed.finishWork();
    bed.finishWork();
    ASSERT_EQ(testing::contentsOf(file), contents) << "the file did not come back byte for byte";
    const CleanupLifetimeStats& stats = workspace.lifetimeStats.get();
    ASSERT_FALSE(stats.entries.empty());
    EXPECT_EQ(stats.entries[0].module, "undo");
    EXPECT_EQ(stats.entries[0].itemCount, -1);
    EXPECT_EQ(stats.entries[0].reclaimedBytes, -blocks);
    EXPECT_EQ(stats.totalReclaimedBytes, 0);
    EXPECT_EQ(stats.totalItemsCleaned, 0);
  };
  moveAndUndo(*viewModel);
  moveAndUndo(*viewModel);
  EXPECT_EQ(viewModel->lifetimeStats.get().entries.size(), 4u);

  // Moved, then undone by the next launch.
  viewModel->requestTrash({file}, 1, "one");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  auto next = restart();
  EXPECT_EQ(next->lifetimeStats.get(), next->historyStore.load());
  EXPECT_EQ(next->lifetimeStats.get().totalReclaimedBytes, blocks);
  ASSERT_TRUE(next->canUndoLastCleanup());
  ASSERT_EQ(next->lastRestorableCleanup.get()->trashedItems.size(), 1u);
  EXPECT_EQ(next->lastRestorableCleanup.get()->trashedItems[0].originalURL, file);
  next->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(testing::contentsOf(file), contents);
  EXPECT_EQ(next->lifetimeStats.get().entries[0].reclaimedBytes, -blocks);
  EXPECT_EQ(next->lifetimeStats.get().totalReclaimedBytes, 0);
  EXPECT_EQ(next->lifetimeStats.get().totalItemsCleaned, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WorkspaceQuitNameTest,
    ::testing::Values(NameCase{"Plain", "report.bin"},
                      NameCase{"Hebrew", "\xD7\x93\xD7\x95\xD7\x97.bin"},
                      NameCase{"Latin1", "r\xE9sum\xE9.bin"},
                      NameCase{"BrokenSequence", "data-\xC3\x28-\xFF.bin"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sorvik
