// The tree after items moved, held against the tree a new scan gives: a
// file of several names leaving while its other name stays, a file a
// crowded folder does not list, items moving into a Trash inside the
// scanned folder (through folders that were not there), and each coming
// back from there or from outside.

#include "SorvikCore/Models/DiskTreeFollow.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Utilities/PathText.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using testing::TemporaryFolder;

// 16 files listed a folder; no large files; no candidates.
FastBulkDiskScanner scanner() { return FastBulkDiskScanner(int64_t{1} << 40, 500, 4, true, 16, false, 4096); }

// Every folder's figures by path.
std::map<std::string, std::tuple<int64_t, int64_t, int64_t>> folderFigures(const DiskNode& root) {
  std::map<std::string, std::tuple<int64_t, int64_t, int64_t>> figures;
  root.walk([&](const DiskNode& node) {
    if (node.isDirectory()) {
      figures[node.path()] = {node.allocatedSize(), node.logicalSize(), node.fileCount()};
    }
    return true;
  });
  return figures;
}

MovedItem::File measuredFile(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {static_cast<int64_t>(info.st_blocks) * 512, info.st_size, info.st_dev, info.st_ino};
}

TEST(DiskTreeFollowTest, TheTreeAfterMovesIsTheTreeANewScanGives) {
  TemporaryFolder folder;
  const std::string root = folder.makeFolder("root").native();
  const auto at = [&](const std::string& relative) { return root + "/" + relative; };
  folder.writeFile("root/A/linked.bin", sorvik::testing::randomBytes(70'000, 1));
  std::filesystem::create_directories(at("B"));
  std::filesystem::create_hard_link(at("A/linked.bin"), at("B/twin.bin"));
  folder.writeFile("root/A/plain.txt", sorvik::testing::randomBytes(9'000, 2));
  for (int index = 0; index < 20; ++index) {
    folder.writeFile("root/Crowd/f" + std::to_string(100 + index), sorvik::testing::randomBytes(1'000 * (index + 1), 3));
  }
  folder.makeFolder("root/Trash");
  const std::string outside = folder.makeFolder("outside").native();

  const DiskScanResult scanned = scanner().scan(root);
  ASSERT_TRUE(scanned.linkedFiles);
  const LinkedFile* linked = scanned.linkedFiles->fileNamed(at("A/linked.bin"));
  ASSERT_NE(linked, nullptr);
  ASSERT_FALSE(scanned.root.node(at("Crowd/f100")));
  // The name the tree counts the file with leaves the folder, so that the
  // other must take its blocks.
  const std::string leaving = *linked->countedName();
  const std::string staying = leaving == at("A/linked.bin") ? at("B/twin.bin") : at("A/linked.bin");

  const std::vector<MovedItem> out{
      {leaving, std::nullopt, std::nullopt, nullptr, std::nullopt},
      {at("Crowd/f100"), at("Trash/f100"), std::nullopt, nullptr, measuredFile(at("Crowd/f100"))},
      {at("A/plain.txt"), at("Trash/new/plain.txt"), std::nullopt, nullptr, std::nullopt},
  };
  std::filesystem::rename(leaving, outside + "/away.bin");
  std::filesystem::rename(at("Crowd/f100"), at("Trash/f100"));
  std::filesystem::create_directories(at("Trash/new"));
  std::filesystem::rename(at("A/plain.txt"), at("Trash/new/plain.txt"));
  // The folder the move made counts its own blocks.
  const std::vector<AppearedFile> made{{at("Trash/new"), measuredFile(at("Trash/new")).allocatedSize, 0, true}};
  const std::optional<FollowedTree> followed = followingMoves(scanned.root, scanned.linkedFiles, out, made);
  ASSERT_TRUE(followed);
  const DiskScanResult rescanned = scanner().scan(root);
  EXPECT_EQ(folderFigures(followed->root), folderFigures(rescanned.root));
  ASSERT_TRUE(followed->linkedFiles);
  ASSERT_NE(followed->linkedFiles->fileNamed(staying), nullptr);
  EXPECT_EQ(*followed->linkedFiles->fileNamed(staying)->countedName(), staying);

  // Back again: the file from outside measured where it lands, the others
  // within the tree.
  std::filesystem::rename(outside + "/away.bin", leaving);
  std::filesystem::rename(at("Trash/f100"), at("Crowd/f100"));
  std::filesystem::rename(at("Trash/new/plain.txt"), at("A/plain.txt"));
  struct stat info {};
  ASSERT_EQ(::lstat(leaving.c_str(), &info), 0);
  const DiskNode arrived(std::nullopt, std::string(vorn::lastPathComponent(leaving)), leaving, false,
                         static_cast<int64_t>(info.st_blocks) * 512, info.st_size, 1);
  const auto arrivedLinks = std::make_shared<const LinkedFileNames>(std::vector<MetLinkedName>{
      {info.st_dev, info.st_ino, info.st_nlink, static_cast<int64_t>(info.st_blocks) * 512, info.st_size, leaving,
       true}});
  const std::vector<MovedItem> back{
      {outside + "/away.bin", leaving, arrived, arrivedLinks, std::nullopt},
      {at("Trash/f100"), at("Crowd/f100"), std::nullopt, nullptr, std::nullopt},
      {at("Trash/new/plain.txt"), at("A/plain.txt"), std::nullopt, nullptr, std::nullopt},
  };
  const std::optional<FollowedTree> returned = followingMoves(followed->root, followed->linkedFiles, back);
  ASSERT_TRUE(returned);
  std::map<std::string, std::tuple<int64_t, int64_t, int64_t>> expected = folderFigures(scanner().scan(root).root);
  std::map<std::string, std::tuple<int64_t, int64_t, int64_t>> figures = folderFigures(returned->root);
  // The file of two names counts once, with either name: the scan counts
  // it with the first it meets, the tree with the one that stayed.
  for (auto* both : {&expected, &figures}) {
    std::get<0>((*both)[at("A")]) += std::get<0>((*both)[at("B")]);
    std::get<0>((*both)[at("B")]) = 0;
  }
  // The folder the move made stays, empty, as it does on the disk.
  EXPECT_EQ(figures, expected);
  ASSERT_NE(returned->linkedFiles->fileNamed(leaving), nullptr);
  EXPECT_EQ(returned->linkedFiles->fileNamed(leaving)->names.size(), 2u);
}

}  // namespace
}  // namespace sorvik
