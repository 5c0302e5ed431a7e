// Every figure of the duplicates module against what removing the copies
// frees, read with lstat: the blocks of a copy, nothing for a name of a file
// that keeps another one. Through the view model with the real engines, on
// small fixtures of sparse files, small files and hard links; and the passes
// that end beside a move to the Trash.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Platform/DirectorySystemCalls.h"
#include "SorvikCore/support/RefusingSystemCalls.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using testing::WorkspaceTestBed;

// What removing the name `path` alone frees: its blocks while it is the
// file's only name, nothing while another name keeps the file.
int64_t freedAlone(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_nlink > 1 ? 0 : static_cast<int64_t>(info.st_blocks) * 512;
}

// What keeping the oldest copy of the group (by lstat's time, ties by path:
// what Keep Oldest keeps) and removing the others frees: every other copy's
// figure.
int64_t savedKeepingTheOldest(const DuplicateGroup& group) {
  std::vector<std::string> files(group.files.begin(), group.files.end());
  const auto modified = [](const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  };
  const auto oldest = std::min_element(files.begin(), files.end(), [&](const std::string& left, const std::string& right) {
    return std::pair(modified(left), left) < std::pair(modified(right), right);
  });
  int64_t total = 0;
  for (const std::string& file : files) {
    total += file == *oldest ? 0 : freedAlone(file);
  }
  return total;
}

std::string bytes(int64_t count) { return vorn::VornByteFormatter::format(count); }

std::set<std::set<std::string>> groupFiles(const CleanWorkspaceViewModel& viewModel) {
  std::set<std::set<std::string>> groups;
  for (const DuplicateGroup& group : viewModel.duplicateGroups.get()) {
    groups.insert(std::set<std::string>(group.files.begin(), group.files.end()));
  }
  return groups;
}

class WorkspaceDuplicateFiguresTest : public ::testing::Test {
 protected:
  WorkspaceDuplicateFiguresTest() {
    WorkspaceServices services = bed.services();
    services.engines = std::make_shared<LinuxWorkspaceEngineFactory>();
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
    bed.filePicker->saveLocation = (bed.folder / "exports/report.json").native();
  }

  // A turbo scan of `root` and the duplicate pass that follows it.
  void scanWithBackgroundPass(const std::string& root) {
    viewModel->scanUnifiedWorkspace(root);
    bed.finishWork();
    ASSERT_TRUE(viewModel->isAnalyzingDuplicatesInBackground.get());
    bed.finishWork();
    ASSERT_FALSE(viewModel->isAnalyzingDuplicatesInBackground.get());
  }

  nlohmann::json exportedSummary() {
    viewModel->exportCurrentReport(CleanupReportFormat::json);
    bed.finishWork();
    std::error_code error;
    const std::optional<std::string> text = vorn::readWholeFile(bed.folder / "exports/report.json", error);
    EXPECT_TRUE(text) << error.message();
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }

  void moveToTrash(const std::set<std::string>& paths, int64_t estimate) {
    viewModel->requestTrash(std::vector<std::string>(paths.begin(), paths.end()), estimate, "Duplicates");
    bed.awaitTrashRequest(*viewModel);
    ASSERT_TRUE(viewModel->pendingTrashRequest.get());
    viewModel->confirmPendingTrash();
    bed.finishWork();
  }

  std::string toast() const {
    const auto shown = testing::toastShown(*viewModel);
    return shown ? shown->first : std::string();
  }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// Sparse copies that take no block (they free nothing, so they are no
// copies at all and are never read), small copies that take a whole block
// each, copies of one content of which one takes no block (left out), and a
// copy beside a file of two names: the reclaimable bytes of each group and
// of all, both passes' toasts, the exports, the tree, the automatic
// selection and the move that takes it all count what removing the copies
// frees. The undo brings the groups back with the same figures.
TEST_F(WorkspaceDuplicateFiguresTest, EveryFigureCountsWhatRemovingTheCopiesFrees) {
  const std::string root = bed.folder.makeFolder("work/Files").native();
  for (const char* name : {"sparse/a.img", "sparse/b.img"}) {
    fs::create_directories((bed.folder / "work/Files" / name).parent_path());
    testing::makeSparseFile(bed.folder / "work/Files" / name, 64 << 20);
  }
  for (int copy = 0; copy < 5; ++copy) {
    bed.folder.writeFile("work/Files/small/s" + std::to_string(copy) + ".txt", testing::randomBytes(4'500, 7));
  }
  fs::create_directories(bed.folder / "work/Files/mixed");
  testing::makeSparseFile(bed.folder / "work/Files/mixed/sparse.bin", 1 << 20);
  bed.folder.writeFile("work/Files/mixed/written-1.bin", std::string(1 << 20, '\0'));
  bed.folder.writeFile("work/Files/mixed/written-2.bin", std::string(1 << 20, '\0'));
  const fs::path original = bed.folder.writeFile("work/Files/linked/original.bin", testing::randomBytes(6'000, 8));
  bed.folder.writeFile("work/Files/linked/copy.bin", testing::randomBytes(6'000, 8));
  fs::create_directories(bed.folder / "work/Files/elsewhere");
  ASSERT_EQ(::link(original.c_str(), (bed.folder / "work/Files/elsewhere/original.bin").c_str()), 0);

  scanWithBackgroundPass(root);
  const std::vector<DuplicateGroup> found = viewModel->duplicateGroups.get();
  ASSERT_EQ(found.size(), 3u);
  int64_t total = 0;
  int64_t everyCopy = 0;
  for (const DuplicateGroup& group : found) {
    EXPECT_EQ(group.reclaimableBytes(), savedKeepingTheOldest(group)) << group.files.front();
    total += savedKeepingTheOldest(group);
    for (const std::string& file : group.files) {
      everyCopy += freedAlone(file);
    }
  }
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), total);
  EXPECT_EQ(toast(), "Background SHA-256 ready: 3 duplicate groups (" + bytes(total) + " reclaimable).");
  viewModel->requestDuplicateTree();  // the Duplicates module shows the tree
  bed.finishWork();
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->totalBytes(), everyCopy);
  EXPECT_EQ(exportedSummary()["duplicateReclaimableBytes"], total);

  viewModel->autoSelectDuplicates(true);
  bed.finishWork();
  const std::set<std::string> selected = viewModel->selectedDuplicateURLs.get();
  ASSERT_EQ(selected.size(), 4u + 1u + 1u);
  int64_t selectedBytes = 0;
  for (const std::string& file : selected) {
    selectedBytes += freedAlone(file);
  }
  EXPECT_EQ(viewModel->selectedDuplicateBytes(), selectedBytes);
  // The saving the groups offer is what their default keep, Keep Oldest's, frees.
  EXPECT_EQ(selectedBytes, total);

  // Scan Duplicates on the same folder says the same.
  viewModel->scanDuplicates(root);
  bed.finishWork();
  EXPECT_EQ(toast(), "Verified 3 SHA-256 duplicate groups (" + bytes(total) + " reclaimable).");
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), total);

  // What the move frees is what was offered; every group is gone with it,
  // and the undo brings each back with the figures it had.
  viewModel->autoSelectDuplicates(true);
  bed.finishWork();
  moveToTrash(selected, viewModel->selectedDuplicateBytes());
  EXPECT_EQ(toast(), "Moved 6 items (" + bytes(selectedBytes) + ") to the Trash.");
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), 0);
  viewModel->undoLastCleanup();
  bed.finishWork();
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 3u);
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), total);
  for (const DuplicateGroup& group : viewModel->duplicateGroups.get()) {
    for (size_t index = 0; index < group.files.size(); ++index) {
      EXPECT_EQ(group.freedBytes(index), freedAlone(group.files[index])) << group.files[index];
    }
  }
}

// The pass after a disk scan reads the scan's candidates: the folders the
// scan could not read are missing from them, and the pass says so, naming
// the same places Scan Duplicates names, on the screen and in the export.
TEST_F(WorkspaceDuplicateFiguresTest, TheBackgroundPassNamesWhatItCouldNotReadAsScanDuplicatesDoes) {
  const std::string root = bed.folder.makeFolder("work/Home").native();
  const std::string content = testing::randomBytes(5'000, 9);
  bed.folder.writeFile("work/Home/open/a.bin", content);
  bed.folder.writeFile("work/Home/open/b.bin", content);
  bed.folder.writeFile("work/Home/locked/c.bin", content);
  const testing::RefusingSystemCalls refusing({"locked"});
  const DirectorySystemCalls::Override override(refusing);

  scanWithBackgroundPass(root);
  const std::vector<UnreadablePlace> expected{{root + "/locked", std::strerror(EACCES)}};
  EXPECT_EQ(viewModel->duplicateUnreadablePlaces.get(), expected);
  EXPECT_EQ(groupFiles(*viewModel), (std::set<std::set<std::string>>{{root + "/open/a.bin", root + "/open/b.bin"}}));
  const nlohmann::json places = exportedSummary()["duplicateUnreadablePlaces"];
  ASSERT_TRUE(places.is_array()) << places;
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0]["path"], root + "/locked");

  viewModel->scanDuplicates(root);
  bed.finishWork();
  EXPECT_EQ(viewModel->duplicateUnreadablePlaces.get(), expected);
}

// A copy made by reference shares its blocks with its original (btrfs,
// XFS): its group offers nothing, the move's confirmation says nothing is
// freed, and the disk's free space agrees after the move.
TEST_F(WorkspaceDuplicateFiguresTest, ACopyThatSharesItsBlocksIsOfferedAtWhatItFrees) {
  const testing::MountedBtrfsImage volume(bed.folder.makeFolder("btrfs"));
  if (!volume.mounted()) {
    GTEST_SKIP() << "cannot mount a btrfs image here (" << volume.error() << ")";
  }
  const fs::path top = volume.mountPoint();
  fs::create_directories(top / "photos");
  const std::string original = (top / "photos/film.bin").native();
  const std::string copy = (top / "copy.bin").native();
  std::ofstream(original, std::ios::binary) << testing::randomBytes(4 << 20, 33);
  const int from = ::open(original.c_str(), O_RDONLY | O_CLOEXEC);
  const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const bool cloned = from >= 0 && to >= 0 && ::ioctl(to, FICLONE, from) == 0;
  ::close(from);
  ::close(to);
  if (!cloned) {
    GTEST_SKIP() << "this file system makes no copy by reference";
  }
  ::sync();
  viewModel->scanDuplicates(top.native());
  bed.finishWork();
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  EXPECT_EQ(viewModel->duplicateGroups.get()[0].reclaimableBytes(), 0);
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), 0);

  struct statvfs before {};
  ASSERT_EQ(::statvfs(top.c_str(), &before), 0);
  viewModel->requestTrash({copy}, 1, "copy");
  bed.awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, 0);
  viewModel->pendingTrashRequest.set(std::nullopt);
  ASSERT_EQ(::unlink(copy.c_str()), 0);  // what any removal of it does to the disk
  ::sync();
  struct statvfs after {};
  ASSERT_EQ(::statvfs(top.c_str(), &after), 0);
  // Removing it gave back less than one megabyte of its four (btrfs frees
  // a little metadata).
  EXPECT_LT((static_cast<int64_t>(after.f_bfree) - static_cast<int64_t>(before.f_bfree)) *
                static_cast<int64_t>(after.f_frsize),
            1 << 20);
}

// A copy moved to the Trash is no copy of the original it left behind: a
// scan of the home afterwards (the Trash inside it) pairs nothing with it.
TEST_F(WorkspaceDuplicateFiguresTest, AfterAMoveARescanPairsNothingWithItsCopyInTheTrash) {
  const std::string home = bed.home().native();
  const std::string content = testing::randomBytes(6'000, 10);
  bed.folder.writeFile(fs::path(home) / "Documents/report.bin", content);
  bed.folder.writeFile(fs::path(home) / "Downloads/report.bin", content);

  scanWithBackgroundPass(home);
  ASSERT_EQ(viewModel->duplicateGroups.get().size(), 1u);
  moveToTrash({home + "/Downloads/report.bin"}, 0);
  ASSERT_TRUE(testing::isPresent(fs::path(home) / ".local/share/Trash/files/report.bin"));
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());

  scanWithBackgroundPass(home);
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
  viewModel->scanDuplicates(home);
  bed.finishWork();
  EXPECT_TRUE(viewModel->duplicateGroups.get().empty());
}

// ---------------------------------------------------------------------------
// A pass that read a copy before a move to the Trash took it away publishes
// its groups without it, whether it ends while the move runs or after it
// ended; the move's undo puts the copy back into its group.

struct PassBesideMoveCase {
  std::string name;
  bool background;         // the pass after a disk scan, else Scan Duplicates
  bool endsWhileMoveRuns;  // else after the move ended
};

class WorkspacePassBesideMoveTest : public ::testing::TestWithParam<PassBesideMoveCase> {};

TEST_P(WorkspacePassBesideMoveTest, ThePassPublishesNoCopyTheMoveTookAway) {
  const PassBesideMoveCase& test = GetParam();
  WorkspaceTestBed bed;
  auto viewModel = bed.makeViewModel();
  bed.finishWork();
  const std::string root = bed.folder.makeFolder("data").native();
  const std::string a = bed.folder.writeFile("data/a.bin", "copy").native();
  const std::string b = bed.folder.writeFile("data/b.bin", "copy").native();
  const std::string c = bed.folder.writeFile("data/c.bin", "copy").native();
  testing::FakeScanEngines& scans = *bed.engines->scans;
  scans.duplicates.groups = {DuplicateGroup("h", 4096, {a, b, c})};
  bed.engines->disk->resultFor = [](const std::string&, const std::string& rootPath, const std::vector<std::string>&) {
    std::vector<IndexedDuplicateCandidate> candidates{{rootPath + "/a.bin", 4096, std::nullopt},
                                                      {rootPath + "/b.bin", 4096, std::nullopt}};
    return DiskScanResult{DiskNode(std::nullopt, "data", rootPath, true, 12'288, 12, 3), {}, candidates, 0, 1.0};
  };

  scans.closeGate();
  scans.letThrough("dev.fromDiskTree " + root);
  viewModel->requestDuplicateTree();  // the Duplicates module shows the tree: every pass makes it
  if (test.background) {
    viewModel->scanUnifiedWorkspace(root);
  } else {
    viewModel->scanDuplicates(root);
  }
  const std::string road = test.background ? "duplicates.fromCandidates " + root : "duplicates.inFolder " + root;
  WorkspaceTestBed::deliverUntil([&] {
    const std::vector<std::string> calls = scans.calls();
    return std::find(calls.begin(), calls.end(), road) != calls.end();
  });

  if (test.endsWhileMoveRuns) {
    bed.engines->trash->closeMoveGate();
  }
  viewModel->requestTrash({b}, 4096, "One copy");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  if (test.endsWhileMoveRuns) {
    scans.openGate();
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->duplicateGroups.get().empty(); });
    EXPECT_TRUE(viewModel->isTrashing.get());
    bed.engines->trash->openMoveGate();
  } else {
    WorkspaceTestBed::deliverUntil([&] { return !viewModel->isTrashing.get(); });
    scans.openGate();
  }
  bed.finishWork();
  ASSERT_FALSE(testing::isPresent(b));

  EXPECT_EQ(groupFiles(*viewModel), (std::set<std::set<std::string>>{{a, c}}));
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), 4096);
  ASSERT_TRUE(viewModel->duplicateTreeRoot.get());
  EXPECT_EQ(viewModel->duplicateTreeRoot.get()->duplicateFileCount(), 2);

  viewModel->undoLastCleanup();
  bed.finishWork();
  ASSERT_TRUE(testing::isPresent(b));
  EXPECT_EQ(groupFiles(*viewModel), (std::set<std::set<std::string>>{{a, b, c}}));
  EXPECT_EQ(viewModel->totalDuplicateReclaimableBytes(), 8192);
}

INSTANTIATE_TEST_SUITE_P(Orders, WorkspacePassBesideMoveTest,
                         ::testing::Values(PassBesideMoveCase{"ScanEndsAfterTheMove", false, false},
                                           PassBesideMoveCase{"ScanEndsWhileTheMoveRuns", false, true},
                                           PassBesideMoveCase{"BackgroundPassEndsAfterTheMove", true, false},
                                           PassBesideMoveCase{"BackgroundPassEndsWhileTheMoveRuns", true, true}),
                         [](const ::testing::TestParamInfo<PassBesideMoveCase>& info) { return info.param.name; });

// The same for a search for similar photos: a photo it read before the move
// took it away is not in the groups it publishes.
TEST(WorkspacePhotoPassBesideMoveTest, ASearchThatEndsAfterAMovePublishesNoPhotoTheMoveTookAway) {
  WorkspaceTestBed bed;
  auto viewModel = bed.makeViewModel();
  bed.finishWork();
  const std::string root = bed.folder.makeFolder("photos").native();
  std::vector<std::string> photos;
  std::map<std::string, int64_t> sizes;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    photos.push_back(bed.folder.writeFile(fs::path("photos") / name, "picture").native());
    sizes[photos.back()] = 4096;
  }
  testing::FakeScanEngines& scans = *bed.engines->scans;
  scans.photos = {SimilarPhotoGroup(std::nullopt, photos, sizes, 0.1F)};
  scans.closeGate();
  viewModel->scanSimilarPhotos(root);
  WorkspaceTestBed::deliverUntil([&] {
    const std::vector<std::string> calls = scans.calls();
    return std::find(calls.begin(), calls.end(), "photos.inFolder " + root) != calls.end();
  });
  viewModel->requestTrash({photos[1]}, 4096, "One photo");
  bed.awaitTrashRequest(*viewModel);
  viewModel->confirmPendingTrash();
  WorkspaceTestBed::deliverUntil([&] { return !viewModel->isTrashing.get(); });
  scans.openGate();
  bed.finishWork();

  ASSERT_EQ(viewModel->similarPhotoGroups.get().size(), 1u);
  EXPECT_EQ(viewModel->similarPhotoGroups.get()[0].files, (std::vector<std::string>{photos[0], photos[2]}));
}

}  // namespace
}  // namespace sorvik
