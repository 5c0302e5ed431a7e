// The real system-junk engine and the real Trash road through the view
// model: fixture caches in a temporary home are found, moved into that
// home's own Trash (XDG_DATA_HOME points into the test bed) and put back by
// undo.

#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace sorvik {
namespace {

namespace fs = std::filesystem;

TEST(WorkspaceJunkIntegrationTest, FixtureJunkGoesToTheTrashAndUndoBringsItBack) {
  testing::WorkspaceTestBed bed;
  const fs::path alpha = bed.folder.writeFile("home/.cache/sorvik-fixture-alpha/blob.bin", std::string(64 * 1024, 'a'));
  const fs::path beta =
      bed.folder.writeFile("home/.cache/sorvik-fixture-beta/data/part.bin", std::string(48 * 1024, 'b'));
  bed.folder.writeFile("home/.cache/sorvik-fixture-small/x", "below every minimum");
  WorkspaceServices services = bed.services();
  services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
  const auto viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  bed.finishWork();

  viewModel->scanSystemJunk();
  bed.finishWork();
  bed.finishWork();
  ASSERT_TRUE(viewModel->systemJunkReport.get());
  const std::string alphaFolder = alpha.parent_path().native();
  const std::string betaFolder = (bed.home() / ".cache/sorvik-fixture-beta").native();
  std::vector<std::string> fixtures;
  for (const SystemJunkItem& item : viewModel->selectedSystemJunkItems()) {
    EXPECT_NE(item.url, (bed.home() / ".cache/sorvik-fixture-small").native());
    if (item.url == alphaFolder || item.url == betaFolder) {
      fixtures.push_back(item.url);
    }
  }
  ASSERT_EQ(fixtures.size(), 2u) << "both fixture caches are safe junk, pre-selected";

  const int64_t trashBefore = viewModel->trashBinBytes();
  viewModel->selectedTab.set(CleanModuleTab::systemJunk);
  viewModel->requestTrash(fixtures, 1, "System junk");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  bed.finishWork();
  bed.finishWork();
  EXPECT_FALSE(fs::exists(alpha));
  EXPECT_FALSE(fs::exists(beta));
  EXPECT_TRUE(fs::exists(bed.home() / ".local/share/Trash/files/sorvik-fixture-alpha/blob.bin"));
  EXPECT_TRUE(testing::toastShown(*viewModel)->first.starts_with("Moved 2 items (")) << testing::toastShown(*viewModel)->first;
  for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
    EXPECT_NE(item.url, alphaFolder);
    EXPECT_NE(item.url, betaFolder);
  }
  EXPECT_EQ(viewModel->historyStore.load().entries.at(0).module, "systemJunk");
  ASSERT_TRUE(viewModel->canUndoLastCleanup());
  // The Trash was measured again: it holds the two caches now.
  bed.finishWork();
  EXPECT_GE(viewModel->trashBinBytes(), trashBefore + (64 + 48) * 1024);
  int trashRows = 0;
  for (const SystemJunkItem& item : viewModel->systemJunkReport.get()->items) {
    trashRows += item.category == SystemJunkCategory::trashBins &&
                 item.url == (bed.home() / ".local/share/Trash/files/sorvik-fixture-alpha").native();
  }
  EXPECT_EQ(trashRows, 1);

  viewModel->undoLastCleanup();
  bed.finishWork();
  bed.finishWork();
  EXPECT_EQ(fs::file_size(alpha), 64u * 1024);
  EXPECT_EQ(fs::file_size(beta), 48u * 1024);
  EXPECT_FALSE(fs::exists(bed.home() / ".local/share/Trash/files/sorvik-fixture-alpha"));
  EXPECT_TRUE(testing::toastShown(*viewModel)->first.starts_with("Restored 2 item(s)")) << testing::toastShown(*viewModel)->first;
  EXPECT_FALSE(viewModel->toast.get()->isError);
  EXPECT_FALSE(viewModel->canUndoLastCleanup());
  bed.finishWork();
  EXPECT_EQ(viewModel->trashBinBytes(), trashBefore);
}

// Making the engine reads nothing (an action makes it on the GUI thread):
// where the user keeps Downloads is read when it first works, on the worker
// that runs it, so a user-dirs.dirs written after it was made is followed.
TEST(WorkspaceJunkIntegrationTest, TheEngineReadsTheUsersFoldersWhenItFirstWorksNotWhenMade) {
  testing::WorkspaceTestBed bed;
  const std::shared_ptr<const SystemJunkEngine> engine =
      LinuxWorkspaceEngineFactory().makeSystemJunkEngine(bed.home().native(), 2);
  ASSERT_TRUE(engine);
  bed.folder.writeFile("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
  const fs::path installer = bed.folder.writeFile("home/Incoming/tool.deb", std::string(4096, 'd'));

  const SystemJunkScanReport report = engine->scan(vorn::CancellationToken{});
  EXPECT_TRUE(std::any_of(report.items.begin(), report.items.end(), [&](const SystemJunkItem& item) {
    return item.url == installer.native() && item.category == SystemJunkCategory::installersAndArchives;
  })) << "the installer in the Downloads folder user-dirs.dirs names was not found";
}

}  // namespace
}  // namespace sorvik
