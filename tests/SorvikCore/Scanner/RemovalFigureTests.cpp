// The one rule of what removing places frees, on places as their walks
// measured them: a file of several names only once every name goes (or is
// gone already), once however many places hold its names, and a place that
// lies inside another counted with it.

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// One name of the file `inode` (of `links` names, `blocks` bytes), of which
// `gone` names lie in a Trash.
BulkDirectoryReader::LinkedFileName nameOf(ino_t inode, uint64_t links, int64_t blocks, uint64_t gone = 0) {
  return {1, inode, links, blocks, blocks, gone};
}

PlaceBlocks place(int64_t own, std::vector<BulkDirectoryReader::LinkedFileName> names = {}) {
  return {own, std::move(names)};
}

struct TogetherCase {
  const char* name;
  std::vector<std::pair<std::string, PlaceBlocks>> places;
  std::vector<int64_t> alone;  // each place's own figure
  int64_t together = 0;
};

TEST(RemovalFigureTest, APlaceFreesAFileOfSeveralNamesOnlyWithAllItsNames) {
  const std::vector<TogetherCase> cases{
      {"two places, one name each of a file",
       {{"/h/a", place(100, {nameOf(7, 2, 8192)})}, {"/h/b", place(200, {nameOf(7, 2, 8192)})}},
       {100, 200},
       300 + 8192},
      {"both names in one place",
       {{"/h/a", place(0, {nameOf(7, 2, 8192), nameOf(7, 2, 8192)})}},
       {8192},
       8192},
      {"the other name lies in a Trash",
       {{"/h/a", place(10, {nameOf(7, 2, 8192, 1)})}},
       {10 + 8192},
       10 + 8192},
      {"the other name lies elsewhere",
       {{"/h/a", place(10, {nameOf(7, 3, 8192)})}, {"/h/b", place(0, {nameOf(7, 3, 8192)})}},
       {10, 0},
       10},
      {"a place inside another counts with it",
       {{"/h/a", place(500, {nameOf(7, 2, 8192), nameOf(7, 2, 8192)})},
        {"/h/a/inner", place(400, {nameOf(7, 2, 8192)})},
        {"/h/a b", place(30)}},
       {500 + 8192, 400, 30},
       500 + 8192 + 30},
      {"one place named twice",
       {{"/h/a", place(100, {nameOf(7, 2, 8192)})}, {"/h/a", place(100, {nameOf(7, 2, 8192)})}},
       {100, 100},
       100},
  };
  for (const TogetherCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<int64_t> alone;
    std::vector<RemovalFigure::Place> places;
    for (const auto& [path, blocks] : test.places) {
      alone.push_back(RemovalFigure::freedAlone(blocks));
      places.push_back({path, &blocks});
    }
    EXPECT_EQ(alone, test.alone);
    EXPECT_EQ(RemovalFigure::freedTogether(places), test.together);
  }
}

// A selection ticked and unticked row by row keeps the figure of the rows
// it holds, and a row's share of the whole offer counts the file its names
// free together.
// A name a place in a Trash holds is one of the names in a Trash that the
// places outside count as gone: with both in one removal it counts once.
TEST(RemovalFigureTest, ANameInATrashCountsOnceWhenItsTrashEntryIsRemovedToo) {
  // A file of three names: a cache's, a Trash entry's and one elsewhere.
  const BulkDirectoryReader::LinkedFileName inCache = nameOf(9, 3, 300'000, 1);
  PlaceBlocks trashEntry = place(0, {nameOf(9, 3, 300'000)});
  RemovalFigure::markNamesInTrash(trashEntry);
  const PlaceBlocks cache = place(4'000, {inCache});
  RemovalTally tally;
  tally.add(cache);
  EXPECT_EQ(tally.bytes(), 4'000) << "the name elsewhere keeps it";
  tally.add(trashEntry);
  EXPECT_EQ(tally.bytes(), 4'000) << "the Trash's name is the one the cache counted as gone";
  // Two names in one place and the Trash's: freed.
  RemovalTally both;
  both.add(place(0, {inCache, nameOf(9, 3, 300'000, 1)}));
  both.add(trashEntry);
  EXPECT_EQ(both.bytes(), 300'000);
  both.remove(trashEntry);
  EXPECT_EQ(both.bytes(), 300'000) << "still gone to the Trash";
}

TEST(RemovalFigureTest, ATallyFollowsRowsAddedAndTakenAway) {
  const PlaceBlocks first = place(100, {nameOf(7, 2, 8192), nameOf(9, 3, 4096)});
  const PlaceBlocks second = place(200, {nameOf(7, 2, 8192)});
  RemovalTally tally;
  tally.add(first);
  EXPECT_EQ(tally.bytes(), 100);
  EXPECT_EQ(tally.filesKeptByOtherNames(), 2);
  EXPECT_EQ(tally.bytesKeptByOtherNames(), 8192 + 4096);
  tally.add(second);
  EXPECT_EQ(tally.bytes(), 300 + 8192);
  EXPECT_EQ(tally.freedWith(second), 200 + 8192);
  EXPECT_EQ(tally.freedWith(first), 100 + 8192);
  EXPECT_EQ(tally.filesKeptByOtherNames(), 1);
  tally.remove(first);
  EXPECT_EQ(tally.bytes(), 200);
  tally.remove(second);
  EXPECT_EQ(tally.bytes(), 0);
  EXPECT_EQ(tally.filesKeptByOtherNames(), 0);
}

// One holder of a shared extent: the file `inode` holds `length` bytes at
// `physical` on device 1.
SharedExtent extentOf(ino_t inode, uint64_t physical, uint64_t length) { return {1, inode, physical, length}; }

PlaceBlocks holding(int64_t own, std::vector<SharedExtent> shared, std::vector<SharedExtent> gone = {},
                    std::vector<BulkDirectoryReader::LinkedFileName> names = {}) {
  return {own, std::move(names), 0, std::move(shared), std::move(gone)};
}

// Data shared by reference (a copy made by reference, or two) is freed
// once, when the places removed together hold a second holder of it (or
// one lies in a Trash), and not at all while a file that stays holds it.
TEST(RemovalFigureTest, SharedDataIsFreedOnceWithItsHolders) {
  const std::vector<TogetherCase> cases{
      {"a copy and its original in two places",
       {{"/h/a", holding(10, {extentOf(1, 0, 65536)})}, {"/h/b", holding(20, {extentOf(2, 0, 65536)})}},
       {10, 20},
       30 + 65536},
      {"both in one place",
       {{"/h/a", holding(10, {extentOf(1, 0, 65536), extentOf(2, 0, 65536)})}},
       {10 + 65536},
       10 + 65536},
      {"three copies in one place, one more elsewhere",
       {{"/h/a", holding(0, {extentOf(1, 0, 4096), extentOf(2, 0, 4096), extentOf(3, 0, 4096)})}},
       {4096},
       4096},
      {"the other holder lies in a Trash",
       {{"/h/a", holding(0, {extentOf(1, 0, 65536)}, {extentOf(9, 0, 65536)})}},
       {65536},
       65536},
      {"holders that overlap in part: only what both hold",
       {{"/h/a", holding(0, {extentOf(1, 0, 100)})}, {"/h/b", holding(0, {extentOf(2, 50, 100)})}},
       {0, 0},
       50},
      {"two names of one file are one holder",
       {{"/h/a", holding(0, {extentOf(1, 0, 4096), extentOf(1, 0, 4096)}, {}, {nameOf(1, 2, 0), nameOf(1, 2, 0)})}},
       {0},
       0},
      {"a file of several names that stays keeps it",
       {{"/h/a", holding(0, {extentOf(1, 0, 4096), extentOf(2, 0, 4096)}, {}, {nameOf(2, 2, 0)})}},
       {0},
       0},
      {"a place inside another counts with it",
       {{"/h/a", holding(0, {extentOf(1, 0, 4096), extentOf(2, 0, 4096)})},
        {"/h/a/inner", holding(0, {extentOf(2, 0, 4096)})}},
       {4096, 0},
       4096},
  };
  for (const TogetherCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<int64_t> alone;
    std::vector<RemovalFigure::Place> places;
    for (const auto& [path, blocks] : test.places) {
      alone.push_back(RemovalFigure::freedAlone(blocks));
      places.push_back({path, &blocks});
    }
    EXPECT_EQ(alone, test.alone);
    EXPECT_EQ(RemovalFigure::freedTogether(places), test.together);
  }
}

// A selection of copies follows them row by row, says which files keep
// data elsewhere and which share theirs with another row, and a row's
// share of the whole is the data it holds of what the whole frees.
TEST(RemovalFigureTest, ATallyFollowsCopiesByReferenceAddedAndTakenAway) {
  const PlaceBlocks original = holding(100, {extentOf(1, 0, 8192)});
  const PlaceBlocks copy = holding(200, {extentOf(2, 0, 8192)});
  RemovalTally tally;
  tally.add(original);
  EXPECT_EQ(tally.bytes(), 100);
  EXPECT_EQ(tally.filesSharingDataKeptElsewhere(), 1);
  EXPECT_EQ(tally.filesSharingDataCountedOnce(), 0);
  tally.add(copy);
  EXPECT_EQ(tally.bytes(), 300 + 8192);
  EXPECT_EQ(tally.filesSharingDataKeptElsewhere(), 0);
  EXPECT_EQ(tally.filesSharingDataCountedOnce(), 2);
  EXPECT_EQ(tally.freedWith(copy), 200 + 8192);
  EXPECT_EQ(tally.freedWith(original), 100 + 8192);
  tally.remove(original);
  EXPECT_EQ(tally.bytes(), 200);
  tally.remove(copy);
  EXPECT_EQ(tally.bytes(), 0);
  EXPECT_EQ(tally.filesSharingDataKeptElsewhere(), 0);
}

// Where a Trash holds the other holder, a place measured outside notes it
// as gone; the Trash's own entry does not.
TEST(RemovalFigureTest, AHolderInATrashIsNotedAsGoneForAPlaceOutside) {
  RemovalFigure::TrashedHolders trashed;
  trashed.sharedExtents = {extentOf(9, 0, 4096), extentOf(8, 100'000, 4096)};
  PlaceBlocks outside = holding(0, {extentOf(1, 2048, 4096)});
  RemovalFigure::countNamesInTrash(outside, [&](dev_t) { return trashed; });
  EXPECT_EQ(outside.sharedExtentsGone, std::vector<SharedExtent>{extentOf(9, 0, 4096)});
  EXPECT_EQ(RemovalFigure::freedAlone(outside), 2048);
  PlaceBlocks entry = holding(0, {extentOf(9, 0, 4096)}, {extentOf(9, 0, 4096)});
  RemovalFigure::markNamesInTrash(entry);
  EXPECT_TRUE(entry.sharedExtentsGone.empty());
  EXPECT_EQ(RemovalFigure::freedAlone(entry), 0);
}

// The banner of an application moved to the Trash offers its leftovers
// with the figure its confirmation counts: two leftovers holding the names
// of one file free it when both go, though neither frees it alone.
TEST(RemovalFigureTest, ATrashedApplicationsLeftoversTotalIsWhatMovingThemAllFrees) {
  AppLeftoverItem caches("/h/.cache/app", AppLeftoverCategory::caches, 0, std::nullopt);
  caches.setBlocks(place(4096, {nameOf(9, 2, 65536)}));
  AppLeftoverItem settings("/h/.config/app", AppLeftoverCategory::preferences, 0, std::nullopt);
  settings.setBlocks(place(8192, {nameOf(9, 2, 65536)}));
  EXPECT_EQ(caches.sizeBytes + settings.sizeBytes, 4096 + 8192);
  const TrashedAppLeftoverAlert alert("App", "org.example.App", "/h/.local/share/Trash/files/app", {caches, settings},
                                      Date{});
  EXPECT_EQ(alert.totalLeftoverBytes(), 4096 + 8192 + 65536);
}

// A copy made by reference shares its extents with the file it was made
// from (btrfs, XFS): removing it frees none of them while the other stays,
// as a file of several names frees nothing while a name stays elsewhere,
// and removing both frees them once. What it holds of its own (a part
// rewritten since) it frees.
// What `du -s -B1 -x` says `path` takes: every block below it once, its
// folders' with its files' (the figure a user checks a removal against);
// nothing when du cannot be run.
std::optional<int64_t> diskUsageOf(const std::filesystem::path& path) {
  const std::string command = "du -s -B1 -x '" + path.native() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  long long bytes = -1;
  const int read = std::fscanf(pipe, "%lld", &bytes);
  return ::pclose(pipe) == 0 && read == 1 ? std::optional<int64_t>(bytes) : std::nullopt;
}

// A tree of many folders holding little: what removing it frees is mostly
// its folders' own blocks, and a figure of its files alone says half.
TEST(RemovalFigureTest, AFolderFreesItsFoldersBlocksWithItsFiles) {
  sorvik::testing::TemporaryFolder folder;
  const std::filesystem::path tree = folder.path() / "node_modules";
  for (int index = 0; index < 300; ++index) {
    const std::filesystem::path package = tree / ("pkg-" + std::to_string(index)) / "lib";
    std::filesystem::create_directories(package);
    std::ofstream(package / "index.js") << "module.exports = " << index << ";\n";
  }
  const std::optional<int64_t> used = diskUsageOf(tree);
  if (!used) {
    GTEST_SKIP() << "du cannot be run here";
  }
  const PlaceBlocks measured = RemovalFigure::measure(tree.native());
  EXPECT_EQ(RemovalFigure::freedAlone(measured), *used);
  EXPECT_EQ(measured.folderBytes, sorvik::testing::folderBlocksOf(tree));
  EXPECT_GT(measured.folderBytes, 0);
  // One folder of the tree, and a file of it, alone.
  const std::filesystem::path package = tree / "pkg-7";
  EXPECT_EQ(RemovalFigure::freedAlone(RemovalFigure::measure(package.native())), diskUsageOf(package));
  const std::filesystem::path file = package / "lib/index.js";
  EXPECT_EQ(RemovalFigure::freedAlone(RemovalFigure::measure(file.native())),
            sorvik::testing::allocatedBytesOf(file));
}

TEST(RemovalFigureTest, ACopyThatSharesItsExtentsFreesOnlyWhatIsItsOwn) {
  const sorvik::testing::TemporaryFolder folder;
  const sorvik::testing::MountedBtrfsImage volume(folder.path());
  if (!volume.mounted()) {
    GTEST_SKIP() << "cannot mount a btrfs image here (" << volume.error() << ")";
  }
  const std::filesystem::path top = volume.mountPoint();
  std::string bytes(1 << 20, '\0');
  std::mt19937 random(7);
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  std::ofstream(top / "original.bin", std::ios::binary) << bytes;
  const auto cloneOf = [&](const std::string& name) {
    const int from = ::open((top / "original.bin").c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open((top / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool cloned = from >= 0 && to >= 0 && ::ioctl(to, FICLONE, from) == 0;
    ::close(from);
    ::close(to);
    return cloned;
  };
  if (!cloneOf("copy.bin") || !cloneOf("edited.bin")) {
    GTEST_SKIP() << "this file system makes no copy by reference";
  }
  // A part of one copy rewritten: that part is its own now.
  {
    const int file = ::open((top / "edited.bin").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    const std::string part(64 * 1024, 'e');
    ASSERT_EQ(::pwrite(file, part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
    ::fsync(file);
    ::close(file);
  }
  ::sync();
  const int64_t copy = RemovalFigure::freedAlone(RemovalFigure::measure((top / "copy.bin").native()));
  const int64_t edited = RemovalFigure::freedAlone(RemovalFigure::measure((top / "edited.bin").native()));
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(edited, 64 * 1024);
  // A file of its own, beside them, frees its blocks.
  std::ofstream(top / "own.bin", std::ios::binary) << bytes.substr(0, 200'000);
  ::sync();
  EXPECT_EQ(RemovalFigure::freedAlone(RemovalFigure::measure((top / "own.bin").native())),
            sorvik::testing::allocatedBytesOf((top / "own.bin").native()));
  // The original and its copy together free their data once; with the
  // edited copy known to stay, what it shares of it stays.
  const PlaceBlocks originalPlace = RemovalFigure::measure((top / "original.bin").native());
  const PlaceBlocks copyPlace = RemovalFigure::measure((top / "copy.bin").native());
  EXPECT_EQ(RemovalFigure::freedAlone(originalPlace), 0);
  RemovalTally pair;
  pair.add(originalPlace);
  pair.add(copyPlace);
  EXPECT_EQ(pair.bytes(), sorvik::testing::allocatedBytesOf((top / "original.bin").native()));
  pair.keep(RemovalFigure::measure((top / "edited.bin").native()));
  EXPECT_EQ(pair.bytes(), 64 * 1024) << "the part only they hold";
  // The folder of them all holds every holder: all of it is freed, the
  // shared data once.
  EXPECT_EQ(RemovalFigure::freedAlone(RemovalFigure::measure(top.native())) -
                sorvik::testing::allocatedBytesOf((top / "own.bin").native()) -
                sorvik::testing::folderBlocksOf(top),
            sorvik::testing::allocatedBytesOf((top / "original.bin").native()) + 64 * 1024);
}

}  // namespace
}  // namespace sorvik
