#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/LargeFileItem.h"
#include "SorvikCore/Models/ScanProgress.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

namespace sorvik {
namespace {

DiskNode file(const std::string& path, int64_t allocated, int64_t logical) {
  return DiskNode(std::nullopt, path.substr(path.rfind('/') + 1), path, false, allocated, logical, 1);
}

DiskNode folder(const std::string& path, std::vector<DiskNode> children, int64_t extraAllocated = 0,
                int64_t extraLogical = 0, int64_t extraFiles = 0) {
  int64_t allocated = extraAllocated, logical = extraLogical, files = extraFiles;
  for (const auto& child : children) {
    allocated += child.allocatedSize;
    logical += child.logicalSize;
    files += child.fileCount;
  }
  std::stable_sort(children.begin(), children.end(), DiskNode::sortDescending);
  return DiskNode(std::nullopt, path.substr(path.rfind('/') + 1), path, true, allocated, logical, files,
                  std::move(children));
}

// /r
//   /r/a            (folder: x.bin, y.bin)
//   /r/ab.txt
//   /r/crowded      (100 files of 10 bytes / 4096 allocated, 64 listed)
//   /r/opaque       (a build folder measured whole: no children)
DiskNode sampleTree() {
  std::vector<DiskNode> listed;
  for (int index = 0; index < 64; ++index) {
    listed.push_back(file("/r/crowded/f" + std::to_string(index), 4096, 10));
  }
  DiskNode crowded = folder("/r/crowded", std::move(listed), 36 * 4096, 36 * 10, 36);
  DiskNode opaque(std::nullopt, "opaque", "/r/opaque", true, 1 << 20, 900'000, 250);
  return folder("/r", {folder("/r/a", {file("/r/a/x.bin", 8192, 8000), file("/r/a/y.bin", 4096, 100)}),
                       file("/r/ab.txt", 4096, 5), std::move(crowded), std::move(opaque)});
}

TEST(DiskNodeTest, IdDefaultsToPath) {
  EXPECT_EQ(file("/r/x", 1, 1).id(), "/r/x");
  const DiskNode synthetic("cluster:/r", "Cluster", "/r", true, 0, 0, 0);
  EXPECT_EQ(synthetic.id(), "cluster:/r");
  EXPECT_NE(synthetic, DiskNode(std::nullopt, "Cluster", "/r", true, 0, 0, 0));
  EXPECT_EQ(DiskNode(std::string(), "Unnamed", "/q", true, 0, 0, 0).id(), "");  // given, even when empty
}

TEST(DiskNodeTest, NodeAtPathDescendsOnlyByWholeComponents) {
  const DiskNode root = sampleTree();
  EXPECT_EQ(root.node("/r"), &root);
  ASSERT_NE(root.node("/r/a/y.bin"), nullptr);
  EXPECT_EQ(root.node("/r/a/y.bin")->logicalSize, 100);
  EXPECT_EQ(root.node("/r/ab.txt")->name, "ab.txt");
  EXPECT_EQ(root.node("/r/a/bc"), nullptr);
  EXPECT_EQ(root.node("/elsewhere"), nullptr);
  const DiskNode tree = folder("/a", {folder("/a/b", {file("/a/b/c", 1, 1)}), file("/a/bc", 1, 1)});
  EXPECT_EQ(tree.node("/a/bc")->path, "/a/bc");
  EXPECT_FALSE(liesStrictlyUnder("/a/bc", "/a/b"));
  EXPECT_TRUE(liesStrictlyUnder("/a/b/c", "/a/b"));
  EXPECT_TRUE(liesStrictlyUnder("/a", "/"));
  EXPECT_FALSE(liesStrictlyUnder("/", "/"));
}

TEST(DiskNodeTest, BreadcrumbStopsAtDeepestFolderOnTheWay) {
  const DiskNode root = sampleTree();
  const auto names = [](const std::vector<const DiskNode*>& chain) {
    std::vector<std::string> paths;
    for (const DiskNode* node : chain) {
      paths.push_back(node->path);
    }
    return paths;
  };
  EXPECT_EQ(names(root.breadcrumbPath("/r/a/x.bin")), (std::vector<std::string>{"/r", "/r/a", "/r/a/x.bin"}));
  EXPECT_EQ(names(root.breadcrumbPath("/r/a/missing")), (std::vector<std::string>{"/r", "/r/a"}));
  EXPECT_EQ(names(root.breadcrumbPath("/r/a/")), (std::vector<std::string>{"/r", "/r/a"}));
  EXPECT_EQ(names(root.breadcrumbPath("/unrelated")), (std::vector<std::string>{"/r"}));
  EXPECT_TRUE(root.node("/r/ab.txt")->breadcrumbPath("/r/other").empty());
}

TEST(DiskNodeTest, RemovingPathsLowersEveryAncestorExactly) {
  const DiskNode root = sampleTree();
  const auto pruned = root.removingPaths({"/r/crowded/f3", "/r/a/x.bin", "/not/in/tree"});
  ASSERT_TRUE(pruned);
  EXPECT_EQ(pruned->allocatedSize, root.allocatedSize - 4096 - 8192);
  EXPECT_EQ(pruned->logicalSize, root.logicalSize - 10 - 8000);
  EXPECT_EQ(pruned->fileCount, root.fileCount - 2);
  const DiskNode* crowded = pruned->node("/r/crowded");
  ASSERT_NE(crowded, nullptr);
  EXPECT_EQ(crowded->allocatedSize, 99 * 4096);  // the 36 unlisted files stay counted
  EXPECT_EQ(crowded->logicalSize, 990);
  EXPECT_EQ(crowded->fileCount, 99);
  EXPECT_EQ(crowded->children.size(), 63u);
  EXPECT_EQ(*pruned->node("/r/opaque"), *root.node("/r/opaque"));
  EXPECT_EQ(pruned->node("/r/a")->children.size(), 1u);
  EXPECT_TRUE(std::is_sorted(pruned->children.begin(), pruned->children.end(), DiskNode::sortDescending));
}

TEST(DiskNodeTest, RemovingRootOrNothing) {
  const DiskNode root = sampleTree();
  EXPECT_FALSE(root.removingPaths({"/r"}));
  EXPECT_EQ(root.removingPaths({}), root);
  const auto withoutFolder = root.removingPaths({"/r/a", "/r/a/x.bin"});
  EXPECT_EQ(withoutFolder->allocatedSize, root.allocatedSize - 8192 - 4096);
}

// Absurd figures (a folder smaller than its child) saturate instead of
// wrapping around.
TEST(DiskNodeTest, RemovingPathsSaturatesAbsurdTotals) {
  const int64_t most = std::numeric_limits<int64_t>::max();
  const DiskNode absurd(std::nullopt, "r", "/r", true, -10, -10, -1, {file("/r/huge", most, most)});
  const auto pruned = absurd.removingPaths({"/r/huge"});
  ASSERT_TRUE(pruned);
  EXPECT_EQ(pruned->allocatedSize, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(pruned->logicalSize, std::numeric_limits<int64_t>::min());
}

TEST(DiskNodeTest, SortDescending) {
  const DiskNode logicalOnly(std::nullopt, "z", "/z", false, 0, 5000, 1);
  const DiskNode allocated(std::nullopt, "a", "/a", false, 4096, 1, 1);
  EXPECT_TRUE(DiskNode::sortDescending(logicalOnly, allocated));
  const DiskNode file10(std::nullopt, "file10", "/file10", false, 4096, 10, 1);
  const DiskNode file9(std::nullopt, "file9", "/file9", false, 4096, 10, 1);
  EXPECT_TRUE(DiskNode::sortDescending(file9, file10));
  EXPECT_FALSE(DiskNode::sortDescending(file9, file9));
}

TEST(DiskNodeTest, EqualityAndHashWalkSubtree) {
  const DiskNode root = sampleTree();
  DiskNode changed = sampleTree();
  for (DiskNode& child : changed.children) {
    if (child.path == "/r/a") {
      child.children.front().modificationDate = Date{};
    }
  }
  EXPECT_EQ(root, sampleTree());
  EXPECT_EQ(std::hash<DiskNode>{}(root), std::hash<DiskNode>{}(sampleTree()));
  EXPECT_NE(root, changed);
  EXPECT_NE(std::hash<DiskNode>{}(root), std::hash<DiskNode>{}(changed));
}

TEST(LargeFileItemTest, IdIsStandardisedPath) {
  const LargeFileItem item("/tmp/a/../b.bin", "b.bin", 4096, 10, std::nullopt);
  EXPECT_EQ(item.id, "/tmp/b.bin");
  EXPECT_EQ(item.url, "/tmp/a/../b.bin");
  EXPECT_EQ(item.effectiveSize(), 4096);
}

TEST(LargeFileItemTest, DaysSinceModified) {
  using namespace std::chrono;
  const Date now = system_clock::now();
  EXPECT_EQ(LargeFileItem("/x", "x", 0, 0, std::nullopt).daysSinceModified(now), 0);
  EXPECT_EQ(LargeFileItem("/x", "x", 0, 0, now + hours(48)).daysSinceModified(now), 0);
  EXPECT_EQ(LargeFileItem("/x", "x", 0, 0, now - hours(24 * 10 + 1)).daysSinceModified(now), 10);
  EXPECT_EQ(LargeFileItem("/x", "x", 0, 0, now - hours(23)).daysSinceModified(now), 0);
}

TEST(ScanPhaseTest, RawValuesAreExact) {
  EXPECT_EQ(scanPhaseFromRawValue("hashingFull"), ScanPhase::hashingFull);
  EXPECT_EQ(scanPhaseFromRawValue("HashingFull"), std::nullopt);
  EXPECT_EQ(rawValue(ScanPhase::analyzingPhotos), "analyzingPhotos");
}

}  // namespace
}  // namespace sorvik
