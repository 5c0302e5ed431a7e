#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DiskNodePruning.h"
#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "SorvikCore/Models/DiskTreeGaps.h"
#include "SorvikCore/Models/LargeFileItem.h"
#include "SorvikCore/Models/ScanProgress.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace sorvik {
namespace {

DiskNode file(const std::string& path, int64_t allocated, int64_t logical,
              std::optional<Date> date = std::nullopt) {
  return DiskNode(std::nullopt, path.substr(path.rfind('/') + 1), path, false, allocated, logical, 1, {}, date);
}

DiskNode folder(const std::string& path, std::vector<DiskNode> children, int64_t extraAllocated = 0,
                int64_t extraLogical = 0, int64_t extraFiles = 0) {
  int64_t allocated = extraAllocated, logical = extraLogical, files = extraFiles;
  for (const auto& child : children) {
    allocated += child.allocatedSize();
    logical += child.logicalSize();
    files += child.fileCount();
  }
  DiskNode::sortChildren(children);
  return DiskNode(std::nullopt, path.substr(path.rfind('/') + 1), path, true, allocated, logical, files,
                  std::move(children));
}

// /r
//   /r/a            (folder: x.bin, y.bin)
//   /r/ab.txt
//   /r/crowded      (100 files of 10 bytes / 4096 allocated, 64 listed)
//   /r/opaque       (a build folder measured whole: no children)
DiskNode sampleTree(std::optional<Date> xDate = std::nullopt) {
  std::vector<DiskNode> listed;
  for (int index = 0; index < 64; ++index) {
    listed.push_back(file("/r/crowded/f" + std::to_string(index), 4096, 10));
  }
  DiskNode crowded = folder("/r/crowded", std::move(listed), 36 * 4096, 36 * 10, 36);
  DiskNode opaque(std::nullopt, "opaque", "/r/opaque", true, 1 << 20, 900'000, 250);
  return folder("/r", {folder("/r/a", {file("/r/a/x.bin", 8192, 8000, xDate), file("/r/a/y.bin", 4096, 100)}),
                       file("/r/ab.txt", 4096, 5), std::move(crowded), std::move(opaque)});
}

std::vector<std::string> pathsOf(const std::vector<DiskNode>& chain) {
  std::vector<std::string> paths;
  for (const DiskNode& node : chain) {
    paths.push_back(node.path());
  }
  return paths;
}

// Every path of the tree, depth first, children in order.
std::vector<std::string> allPaths(const DiskNode& root) {
  std::vector<std::string> paths;
  root.walk([&](const DiskNode& node) {
    paths.push_back(node.path());
    return true;
  });
  return paths;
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
  ASSERT_TRUE(root.node("/r"));
  EXPECT_EQ(&root.node("/r")->record(), &root.record());
  ASSERT_TRUE(root.node("/r/a/y.bin"));
  EXPECT_EQ(root.node("/r/a/y.bin")->logicalSize(), 100);
  EXPECT_EQ(root.node("/r/ab.txt")->name(), "ab.txt");
  EXPECT_FALSE(root.node("/r/a/bc"));
  EXPECT_FALSE(root.node("/elsewhere"));
  const DiskNode tree = folder("/a", {folder("/a/b", {file("/a/b/c", 1, 1)}), file("/a/bc", 1, 1)});
  EXPECT_EQ(tree.node("/a/bc")->path(), "/a/bc");
  EXPECT_FALSE(liesStrictlyUnder("/a/bc", "/a/b"));
  EXPECT_TRUE(liesStrictlyUnder("/a/b/c", "/a/b"));
  EXPECT_TRUE(liesStrictlyUnder("/a", "/"));
  EXPECT_FALSE(liesStrictlyUnder("/", "/"));
}

TEST(DiskNodeTest, BreadcrumbStopsAtDeepestFolderOnTheWay) {
  const DiskNode root = sampleTree();
  EXPECT_EQ(pathsOf(root.breadcrumbPath("/r/a/x.bin")), (std::vector<std::string>{"/r", "/r/a", "/r/a/x.bin"}));
  EXPECT_EQ(pathsOf(root.breadcrumbPath("/r/a/missing")), (std::vector<std::string>{"/r", "/r/a"}));
  EXPECT_EQ(pathsOf(root.breadcrumbPath("/r/a/")), (std::vector<std::string>{"/r", "/r/a"}));
  EXPECT_EQ(pathsOf(root.breadcrumbPath("/unrelated")), (std::vector<std::string>{"/r"}));
  EXPECT_TRUE(root.node("/r/ab.txt")->breadcrumbPath("/r/other").empty());
}

TEST(DiskNodeTest, RemovingPathsLowersEveryAncestorExactly) {
  const DiskNode root = sampleTree();
  const auto pruned = root.removingPaths({"/r/crowded/f3", "/r/a/x.bin", "/not/in/tree"});
  ASSERT_TRUE(pruned);
  EXPECT_EQ(pruned->allocatedSize(), root.allocatedSize() - 4096 - 8192);
  EXPECT_EQ(pruned->logicalSize(), root.logicalSize() - 10 - 8000);
  EXPECT_EQ(pruned->fileCount(), root.fileCount() - 2);
  const std::optional<DiskNode> crowded = pruned->node("/r/crowded");
  ASSERT_TRUE(crowded);
  EXPECT_EQ(crowded->allocatedSize(), 99 * 4096);  // the 36 unlisted files stay counted
  EXPECT_EQ(crowded->logicalSize(), 990);
  EXPECT_EQ(crowded->fileCount(), 99);
  EXPECT_EQ(crowded->children().size(), 63u);
  EXPECT_EQ(*pruned->node("/r/opaque"), *root.node("/r/opaque"));
  EXPECT_EQ(pruned->node("/r/a")->children().size(), 1u);
  const DiskNodeChildren children = pruned->children();
  EXPECT_TRUE(std::is_sorted(children.begin(), children.end(), DiskNode::sortDescending));
}

TEST(DiskNodeTest, RemovingRootOrNothing) {
  const DiskNode root = sampleTree();
  EXPECT_FALSE(root.removingPaths({"/r"}));
  EXPECT_EQ(root.removingPaths({}), root);
  const auto withoutFolder = root.removingPaths({"/r/a", "/r/a/x.bin"});
  EXPECT_EQ(withoutFolder->allocatedSize(), root.allocatedSize() - 8192 - 4096);
}

// Absurd figures (a folder smaller than its child) saturate instead of
// wrapping around.
TEST(DiskNodeTest, RemovingPathsSaturatesAbsurdTotals) {
  const int64_t most = std::numeric_limits<int64_t>::max();
  const DiskNode absurd(std::nullopt, "r", "/r", true, -10, -10, -1, {file("/r/huge", most, most)});
  const auto pruned = absurd.removingPaths({"/r/huge"});
  ASSERT_TRUE(pruned);
  EXPECT_EQ(pruned->allocatedSize(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(pruned->logicalSize(), std::numeric_limits<int64_t>::min());
}

TEST(DiskNodeTest, SortDescending) {
  // The blocks decide, not the length: a long file of no blocks comes last.
  const DiskNode logicalOnly(std::nullopt, "a", "/a", false, 0, 5000, 1);
  const DiskNode allocated(std::nullopt, "z", "/z", false, 4096, 1, 1);
  EXPECT_TRUE(DiskNode::sortDescending(allocated, logicalOnly));
  EXPECT_FALSE(DiskNode::sortDescending(logicalOnly, allocated));
  const DiskNode file10(std::nullopt, "file10", "/file10", false, 4096, 10, 1);
  const DiskNode file9(std::nullopt, "file9", "/file9", false, 4096, 10, 1);
  EXPECT_TRUE(DiskNode::sortDescending(file9, file10));
  EXPECT_FALSE(DiskNode::sortDescending(file9, file9));
}

TEST(DiskNodeTest, EqualityAndHashWalkSubtree) {
  const DiskNode root = sampleTree();
  const DiskNode changed = sampleTree(Date{});  // /r/a/x.bin, the first child of /r/a, gains a date
  ASSERT_EQ(root.node("/r/a")->children().front().path(), "/r/a/x.bin");
  EXPECT_EQ(root, sampleTree());
  EXPECT_EQ(std::hash<DiskNode>{}(root), std::hash<DiskNode>{}(sampleTree()));
  EXPECT_NE(root, changed);
  EXPECT_NE(std::hash<DiskNode>{}(root), std::hash<DiskNode>{}(changed));
}

// The mark of a folder the scan could not read whole is part of the node:
// two trees that differ only in it differ, and pruning below such a folder,
// or beside it, keeps it.
TEST(DiskNodeTest, AnUnreadableFolderKeepsItsMark) {
  const auto tree = [](bool unreadable) {
    DiskNode partly(std::nullopt, "partly", "/r/partly", true, 8192, 8000, 2,
                    {file("/r/partly/x.bin", 4096, 4000), file("/r/partly/y.bin", 4096, 4000)}, std::nullopt,
                    unreadable);
    DiskNode closed(std::nullopt, "closed", "/r/closed", true, 0, 0, 0, {}, std::nullopt, true);
    return folder("/r", {std::move(partly), std::move(closed), file("/r/z.bin", 4096, 10)});
  };
  const DiskNode root = tree(true);
  EXPECT_TRUE(root.node("/r/partly")->isUnreadable());
  EXPECT_TRUE(root.node("/r/closed")->isUnreadable());
  EXPECT_FALSE(root.isUnreadable());
  EXPECT_FALSE(root.node("/r/z.bin")->isUnreadable());
  EXPECT_NE(root, tree(false));

  const std::optional<DiskNode> pruned = root.removingPaths({"/r/partly/x.bin", "/r/z.bin"});
  ASSERT_TRUE(pruned);
  EXPECT_TRUE(pruned->node("/r/partly")->isUnreadable());
  EXPECT_TRUE(pruned->node("/r/closed")->isUnreadable());
  EXPECT_FALSE(pruned->isUnreadable());
}

// What pruning leaves, case by case, on the sample tree (root totals:
// allocated 1,474,560, logical 909,105, files 353).
struct PruneCase {
  const char* name;
  std::unordered_set<std::string> removed;
  int64_t allocatedDrop, logicalDrop, filesDrop;
  std::vector<std::string> gone;
  std::vector<std::string> kept;
};

TEST(DiskNodeTest, PruningCases) {
  const PruneCase cases[] = {
      {"one file", {"/r/a/y.bin"}, 4096, 100, 1, {"/r/a/y.bin"}, {"/r/a", "/r/a/x.bin"}},
      {"a folder and all below it", {"/r/a"}, 12288, 8100, 2, {"/r/a", "/r/a/x.bin", "/r/a/y.bin"}, {"/r/ab.txt"}},
      {"a path below a removed folder changes nothing more",
       {"/r/a", "/r/a/y.bin"}, 12288, 8100, 2, {"/r/a"}, {"/r/ab.txt"}},
      {"a file whose name extends a folder's leaves the folder", {"/r/ab.txt"}, 4096, 5, 1, {"/r/ab.txt"},
       {"/r/a", "/r/a/x.bin"}},
      {"an opaque folder goes with all it counted", {"/r/opaque"}, 1 << 20, 900'000, 250, {"/r/opaque"}, {"/r/a"}},
      {"missing paths change nothing", {"/r/a/z.bin", "/r/ab", "/q", "r/a/x.bin", "/r/a/x.bin/"}, 0, 0, 0, {},
       {"/r/a/x.bin", "/r/ab.txt"}},
      {"files of several folders", {"/r/crowded/f0", "/r/crowded/f63", "/r/ab.txt", "/r/a/x.bin"},
       4096 * 3 + 8192, 10 * 2 + 5 + 8000, 4, {"/r/crowded/f0", "/r/crowded/f63", "/r/ab.txt"},
       {"/r/crowded/f1", "/r/a/y.bin"}},
  };
  const DiskNode root = sampleTree();
  for (const PruneCase& c : cases) {
    const std::optional<DiskNode> pruned = root.removingPaths(c.removed);
    ASSERT_TRUE(pruned) << c.name;
    EXPECT_EQ(pruned->allocatedSize(), root.allocatedSize() - c.allocatedDrop) << c.name;
    EXPECT_EQ(pruned->logicalSize(), root.logicalSize() - c.logicalDrop) << c.name;
    EXPECT_EQ(pruned->fileCount(), root.fileCount() - c.filesDrop) << c.name;
    for (const std::string& path : c.gone) {
      EXPECT_FALSE(pruned->node(path)) << c.name << ": " << path;
    }
    for (const std::string& path : c.kept) {
      EXPECT_TRUE(pruned->node(path)) << c.name << ": " << path;
    }
    if (c.allocatedDrop == 0) {
      EXPECT_EQ(*pruned, root) << c.name;
    }
  }
}

// /t/d1/d2/d3/leaf.bin: every folder on the way drops by the file's sizes,
// and the folders keep their own extra totals (unlisted files).
TEST(DiskNodeTest, PruningLowersEachAncestorOnTheWay) {
  const DiskNode root = folder(
      "/t", {folder("/t/d1", {folder("/t/d1/d2", {folder("/t/d1/d2/d3", {file("/t/d1/d2/d3/leaf.bin", 700, 600),
                                                                           file("/t/d1/d2/d3/other", 50, 40)},
                                                         1000, 1000, 3)}),
                              file("/t/d1/side", 9, 9)})});
  const auto pruned = root.removingPaths({"/t/d1/d2/d3/leaf.bin"});
  ASSERT_TRUE(pruned);
  for (const char* path : {"/t", "/t/d1", "/t/d1/d2", "/t/d1/d2/d3"}) {
    const DiskNode before = *root.node(path);
    const DiskNode after = *pruned->node(path);
    EXPECT_EQ(after.allocatedSize(), before.allocatedSize() - 700) << path;
    EXPECT_EQ(after.logicalSize(), before.logicalSize() - 600) << path;
    EXPECT_EQ(after.fileCount(), before.fileCount() - 1) << path;
  }
  EXPECT_EQ(pruned->node("/t/d1/d2/d3")->fileCount(), 4);  // three unlisted files and "other"
}

// A kept child that shrank moves to its new place in the size order.
TEST(DiskNodeTest, PruningReordersAShrunkenFolder) {
  const DiskNode root = folder("/o", {folder("/o/big", {file("/o/big/huge", 900, 900), file("/o/big/tiny", 1, 1)}),
                                      file("/o/middle", 500, 500)});
  ASSERT_EQ(root.children().front().path(), "/o/big");
  const auto pruned = root.removingPaths({"/o/big/huge"});
  EXPECT_EQ(pruned->children().front().path(), "/o/middle");
  EXPECT_EQ(pruned->children().back().path(), "/o/big");
}

// The tree before pruning stays exactly as it was and readable, also once
// the pruned tree is gone; the pruned tree shares every untouched folder's
// children with it instead of copying them.
TEST(DiskNodeTest, PruningSharesUntouchedSubtreesAndLeavesTheOldTreeAlone) {
  const DiskNode reference = sampleTree();
  const DiskNode root = sampleTree();
  const size_t storedBefore = root.storage()->usedBytes();
  std::optional<DiskNode> pruned = root.removingPaths({"/r/a/x.bin"});
  ASSERT_TRUE(pruned);
  EXPECT_EQ(root, reference);
  EXPECT_EQ(allPaths(root), allPaths(reference));
  EXPECT_TRUE(pruned->node("/r/crowded")->sharesChildrenWith(*root.node("/r/crowded")));
  EXPECT_FALSE(pruned->node("/r/a")->sharesChildrenWith(*root.node("/r/a")));
  // The new tree adds the records of the folders on the way, not a copy.
  EXPECT_LT(pruned->storage()->usedBytes() - storedBefore, 1024u);

  const DiskNode crowdedOfPruned = *pruned->node("/r/crowded");
  pruned.reset();
  EXPECT_EQ(root, reference);
  EXPECT_EQ(crowdedOfPruned.children().size(), 64u);  // a handle keeps its tree alive
  EXPECT_EQ(crowdedOfPruned, *reference.node("/r/crowded"));
}

// Putting back what a pruning took gives the tree it started from, node for
// node, in the same order, with every folder's totals as they were.
TEST(DiskNodeTest, InsertingWhatWasRemovedGivesTheTreeBack) {
  const DiskNode root = sampleTree(vorn::dateFromTimeInterval(1'700'000'000));
  const std::vector<std::vector<std::string>> removals{
      {"/r/a/y.bin"}, {"/r/a"}, {"/r/ab.txt"}, {"/r/opaque"}, {"/r/crowded/f0", "/r/crowded/f63", "/r/a/x.bin"}};
  for (const std::vector<std::string>& paths : removals) {
    SCOPED_TRACE(paths.front());
    std::vector<DiskNode> taken;
    for (const std::string& path : paths) {
      taken.push_back(*root.node(path));
    }
    const std::optional<DiskNode> pruned = root.removingPaths({paths.begin(), paths.end()});
    ASSERT_TRUE(pruned);
    const DiskNode back = pruned->insertingNodes(taken);
    EXPECT_EQ(back, root);
    EXPECT_EQ(allPaths(back), allPaths(root));
    EXPECT_EQ(back.fileCount(), root.fileCount());
  }
}

// A node is left out where no removal could have taken it: the tree holds
// its path, its folder is missing or was measured whole, or another node
// given holds it.
TEST(DiskNodeTest, InsertingLeavesOutWhatHasNoPlace) {
  const DiskNode root = sampleTree();
  const struct {
    const char* name;
    std::vector<DiskNode> nodes;
  } cases[] = {
      {"held already", {file("/r/a/x.bin", 1, 1), folder("/r/a", {})}},
      {"no folder at its parent's path", {file("/r/missing/new.bin", 100, 100), file("/q/new.bin", 100, 100)}},
      {"below a file", {file("/r/ab.txt/new.bin", 100, 100)}},
      {"in a folder measured whole", {file("/r/opaque/new.bin", 100, 100)}},
      {"the root itself", {folder("/r", {})}},
      {"nothing", {}},
  };
  for (const auto& test : cases) {
    const DiskNode inserted = root.insertingNodes(test.nodes);
    EXPECT_EQ(inserted, root) << test.name;
    EXPECT_EQ(inserted.storage(), root.storage()) << test.name;  // the very same tree
  }

  // Of a folder and a file below it, the folder comes with what it holds.
  const DiskNode outer = folder("/r/a/new", {file("/r/a/new/inner.bin", 4096, 10)});
  const DiskNode inserted = root.insertingNodes(std::vector<DiskNode>{file("/r/a/new/inner.bin", 9, 9), outer});
  EXPECT_EQ(inserted.node("/r/a")->fileCount(), 3);
  EXPECT_EQ(inserted.node("/r/a/new/inner.bin")->logicalSize(), 10);
  EXPECT_EQ(inserted.allocatedSize(), root.allocatedSize() + 4096);

  // An empty folder takes what comes; so does a folder that lists all it holds.
  const DiskNode emptied = folder("/e", {folder("/e/empty", {})});
  const DiskNode filled = emptied.insertingNodes(std::vector<DiskNode>{file("/e/empty/back.bin", 700, 600)});
  EXPECT_EQ(filled.node("/e/empty")->fileCount(), 1);
  EXPECT_EQ(filled.logicalSize(), 600);
}

// Every folder on the way grows by exactly the node's totals and moves to
// its place in the size order; untouched folders are shared, and the tree
// it was put in, like the one the node came from, stays as it was.
TEST(DiskNodeTest, InsertingGrowsEachAncestorAndSharesTheRest) {
  const DiskNode reference = sampleTree();
  const DiskNode root = sampleTree();
  const DiskNode arriving = folder("/r/a/deep", {folder("/r/a/deep/er", {file("/r/a/deep/er/big", 3'000'000, 2'900'000),
                                                                          file("/r/a/deep/er/small", 4096, 3)})});
  const DiskNode inserted = root.insertingNodes(std::vector<DiskNode>{arriving});
  for (const char* path : {"/r", "/r/a"}) {
    const DiskNode before = *root.node(path);
    const DiskNode after = *inserted.node(path);
    EXPECT_EQ(after.allocatedSize(), before.allocatedSize() + arriving.allocatedSize()) << path;
    EXPECT_EQ(after.logicalSize(), before.logicalSize() + arriving.logicalSize()) << path;
    EXPECT_EQ(after.fileCount(), before.fileCount() + 2) << path;
  }
  EXPECT_EQ(inserted.children().front().path(), "/r/a");  // now the largest
  EXPECT_EQ(inserted.node("/r/a")->children().front().path(), "/r/a/deep");
  EXPECT_EQ(*inserted.node("/r/a/deep"), arriving);
  EXPECT_TRUE(inserted.node("/r/a/deep")->sharesChildrenWith(arriving));
  EXPECT_TRUE(inserted.node("/r/crowded")->sharesChildrenWith(*root.node("/r/crowded")));
  EXPECT_EQ(root, reference);
  EXPECT_LT(inserted.storage()->usedBytes() - root.storage()->usedBytes() - arriving.storage()->usedBytes(), 1024u);

  // Under a synthetic root, through a child with a path of its own.
  const DiskNode picked("cluster:/picked", "Picked", "/picked", true, 500, 500, 2,
                        {folder("/srv/data", {file("/srv/data/a", 300, 300), file("/srv/data/b", 200, 200)})});
  const DiskNode grown = picked.insertingNodes(std::vector<DiskNode>{file("/srv/data/c", 900, 900)});
  EXPECT_EQ(allPaths(grown),
            (std::vector<std::string>{"/picked", "/srv/data", "/srv/data/c", "/srv/data/a", "/srv/data/b"}));
  EXPECT_EQ(grown.fileCount(), 3);
  EXPECT_EQ(grown.id(), "cluster:/picked");
}

// Many nodes into one wide folder: each lands by name, the folder's list
// in the one order.
TEST(DiskNodeTest, InsertingManyNodesIntoAWideFolder) {
  std::vector<DiskNode> listed;
  std::vector<DiskNode> arriving;
  for (int index = 0; index < 400; ++index) {
    const std::string name = "/w/f" + std::to_string(index);
    (index % 4 == 0 ? arriving : listed).push_back(file(name, 4096 * (index % 7 + 1), index));
  }
  std::vector<DiskNode> all = listed;
  all.insert(all.end(), arriving.begin(), arriving.end());
  const DiskNode full = folder("/w", all);
  const DiskNode inserted = folder("/w", listed).insertingNodes(arriving);
  EXPECT_EQ(inserted, full);
  EXPECT_EQ(allPaths(inserted), allPaths(full));
}

// One thread prunes again and again while others walk and compare the
// tree the pruning started from.
TEST(DiskNodeTest, TreesAreReadWhileOthersPruneThem) {
  const DiskNode root = sampleTree();
  const std::vector<std::string> paths = allPaths(root);
  std::vector<std::thread> readers;
  std::atomic<int> mismatches{0};
  for (int reader = 0; reader < 3; ++reader) {
    readers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        if (allPaths(root) != paths || root.fileCount() != 353) {
          ++mismatches;
        }
      }
    });
  }
  std::optional<DiskNode> current = root;
  for (int index = 0; index < 64 && current; ++index) {
    current = current->removingPaths({"/r/crowded/f" + std::to_string(index)});
  }
  for (std::thread& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(mismatches, 0);
  ASSERT_TRUE(current);
  EXPECT_TRUE(current->node("/r/crowded")->children().empty());
  EXPECT_EQ(current->node("/r/crowded")->fileCount(), 36);
}

// File names are raw bytes: names that are not UTF-8, that hold spaces,
// line breaks or decomposed accents come back byte for byte, at every road
// into the tree.
TEST(DiskNodeTest, NamesAndPathsRoundTripAsBytes) {
  const std::string names[] = {"plain.txt", "with space", "line\nbreak", "\xff\xfe", "half\xc3",
                               "e\xcc\x81", "\xe2\x82", "dot.", "-"};
  std::vector<DiskNode> children;
  int64_t size = 1;
  for (const std::string& name : names) {
    children.push_back(file("/raw/" + name, size, size));
    ++size;
  }
  children.push_back(folder("/raw/\x80" "dir", {file("/raw/\x80" "dir/\xfe", 100, 100)}));
  const DiskNode root = folder("/raw", std::move(children));
  std::vector<std::string> seen;
  for (const DiskNode& child : root.children()) {
    seen.emplace_back(child.name());
    EXPECT_EQ(child.path(), "/raw/" + std::string(child.name()));
    EXPECT_EQ(child.id(), child.path());
  }
  std::vector<std::string> expected(std::begin(names), std::end(names));
  expected.push_back("\x80" "dir");
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
  for (const std::string& name : names) {
    ASSERT_TRUE(root.node("/raw/" + name)) << name;
    EXPECT_EQ(root.node("/raw/" + name)->name(), name);
  }
  EXPECT_EQ(pathsOf(root.breadcrumbPath("/raw/\x80" "dir/\xfe")),
            (std::vector<std::string>{"/raw", "/raw/\x80" "dir", "/raw/\x80" "dir/\xfe"}));
  const auto pruned = root.removingPaths({"/raw/\xff\xfe", "/raw/\x80" "dir/\xfe"});
  ASSERT_TRUE(pruned);
  EXPECT_FALSE(pruned->node("/raw/\xff\xfe"));
  EXPECT_FALSE(pruned->node("/raw/\x80" "dir/\xfe"));
  EXPECT_TRUE(pruned->node("/raw/half\xc3"));
  EXPECT_EQ(pruned->fileCount(), root.fileCount() - 2);
}

// Below the file-system root a child's path is "/" and its name, never "//".
TEST(DiskNodeTest, ChildrenOfTheFileSystemRoot) {
  const DiskNode root = folder("/", {folder("/etc", {file("/etc/hosts", 4096, 200)}), file("/swap", 8192, 8192)});
  EXPECT_EQ(allPaths(root), (std::vector<std::string>{"/", "/swap", "/etc", "/etc/hosts"}));
  EXPECT_EQ(root.node("/etc/hosts")->logicalSize(), 200);
  const auto pruned = root.removingPaths({"/etc/hosts"});
  EXPECT_EQ(pruned->fileCount(), 1);
  EXPECT_EQ(pruned->node("/etc")->fileCount(), 0);
}

// A synthetic root over folders from anywhere: its children keep their own
// paths, and everything below them derives from those; a child that does
// lie below the root still derives its path from the root's.
TEST(DiskNodeTest, ChildrenWithPathsOfTheirOwn) {
  const DiskNode root("cluster:/picked", "Picked", "/picked", true, 0, 0, 4,
                      {folder("/home/u/Music", {file("/home/u/Music/song.mp3", 5000, 5000)}),
                       folder("/srv/data", {file("/srv/data/a", 300, 300), file("/srv/data/b", 200, 200)}),
                       folder("/picked/here", {file("/picked/here/f", 100, 100)})});
  EXPECT_EQ(allPaths(root),
            (std::vector<std::string>{"/picked", "/home/u/Music", "/home/u/Music/song.mp3", "/srv/data", "/srv/data/a",
                                      "/srv/data/b", "/picked/here", "/picked/here/f"}));
  EXPECT_EQ(root.id(), "cluster:/picked");
  EXPECT_EQ(root.node("/srv/data/b")->logicalSize(), 200);
  EXPECT_EQ(root.node("/picked/here/f")->logicalSize(), 100);
  EXPECT_EQ(pathsOf(root.breadcrumbPath("/srv/data/a")),
            (std::vector<std::string>{"/picked", "/srv/data", "/srv/data/a"}));
  const auto pruned = root.removingPaths({"/srv/data/a", "/home/u/Music", "/picked/here/f"});
  ASSERT_TRUE(pruned);
  EXPECT_EQ(allPaths(*pruned), (std::vector<std::string>{"/picked", "/srv/data", "/srv/data/b", "/picked/here"}));
  EXPECT_EQ(pruned->fileCount(), 1);
  EXPECT_EQ(pruned->id(), "cluster:/picked");
  EXPECT_EQ(*pruned->node("/srv/data"), *root.removingPaths({"/srv/data/a"})->node("/srv/data"));
  // A tree built from a node of another tree keeps the paths it had there.
  const DiskNode regrouped(std::nullopt, "again", "/again", true, 0, 0, 0, {*root.node("/srv/data")});
  EXPECT_EQ(regrouped.node("/srv/data/a")->logicalSize(), 300);
}

TEST(DiskNodeTest, WalkGoesBelowOnlyWhereAsked) {
  const DiskNode root = sampleTree();
  std::vector<std::string> visited;
  root.walk([&](const DiskNode& node) {
    visited.push_back(node.path());
    return node.path() != "/r/crowded";
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"/r", "/r/opaque", "/r/crowded", "/r/a", "/r/a/x.bin",
                                               "/r/a/y.bin", "/r/ab.txt"}));
  // A handle copied from the walk is a node of its own.
  std::optional<DiskNode> kept;
  root.walk([&](const DiskNode& node) {
    if (node.path() == "/r/a/y.bin") {
      kept = node;
    }
    return true;
  });
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, *root.node("/r/a/y.bin"));
}

// Parts of one tree built on many threads at once, with names that are gone
// from the caller's memory by the time the tree is read.
}  // namespace

void PrintTo(const DiskTreeGap& gap, std::ostream* out) {
  *out << gap.path << (gap.wholeFolder ? " (whole)" : " (own entries)");
  for (const std::string& name : gap.subfoldersInTree) {
    *out << " " << name;
  }
}

namespace {

// A pass that needs every file takes the folders the tree shows whole from
// the tree and reads the others again; a removal or a put-back keeps each
// folder's counts, so it keeps the verdicts too.
TEST(DiskNodeTest, TheFoldersATreeDoesNotShowWholeAreItsGaps) {
  const auto gapsOf = [](const DiskNode& tree, std::set<std::string>* files = nullptr) {
    return visitWholeTreeFiles(
        tree, [](const DiskNode& folder) { return folder.name() != "skipped"; },
        [&](const DiskNode& file) {
          if (files != nullptr) {
            files->insert(file.path());
          }
        });
  };
  const DiskNode tree = sampleTree();
  std::set<std::string> files;
  const std::vector<DiskTreeGap> gaps = gapsOf(tree, &files);
  EXPECT_EQ(files, (std::set<std::string>{"/r/a/x.bin", "/r/a/y.bin", "/r/ab.txt"}));
  const std::vector<DiskTreeGap> expected{{"/r/opaque", true, {}}, {"/r/crowded", false, {}}};  // walk order
  EXPECT_EQ(gaps, expected);

  const DiskNode pruned = *tree.removingPaths({"/r/crowded/f3", "/r/a/x.bin"});
  EXPECT_EQ(gapsOf(pruned), expected);
  EXPECT_EQ(gapsOf(tree.insertingNodes(std::vector<DiskNode>{file("/r/a/z.bin", 4096, 10)})), expected);
  EXPECT_TRUE(gapsOf(*tree.removingPaths({"/r/crowded", "/r/opaque"})).empty());

  // A crowded folder names the subfolders the tree holds; an unreadable one
  // is read again even when its counts agree; an empty folder measured
  // whole, a folder turned down and a file are no gaps.
  const DiskNode mixed =
      folder("/m", {folder("/m/crowded", {folder("/m/crowded/inner", {file("/m/crowded/inner/i", 1, 1)}),
                                          file("/m/crowded/f", 1, 1)},
                           0, 0, 5),
                    DiskNode(std::nullopt, "locked", "/m/locked", true, 0, 0, 0, {}, std::nullopt, true),
                    DiskNode(std::nullopt, "empty", "/m/empty", true, 0, 0, 0),
                    DiskNode(std::nullopt, "skipped", "/m/skipped", true, 10, 10, 3)});
  EXPECT_EQ(gapsOf(mixed), (std::vector<DiskTreeGap>{{"/m/crowded", false, {"inner"}}, {"/m/locked", true, {}}}));
  EXPECT_EQ(file("/f", 1, 1).childCoverage(), DiskNode::ChildCoverage::complete);
}

TEST(DiskTreeBuilderTest, BuildsOnManyThreadsTheTreeTheConstructorWouldMake) {
  constexpr int folders = 64;
  DiskTreeBuilder builder;
  std::vector<DiskNodeRecord> built(folders);
  tbb::parallel_for(0, folders, [&](int index) {
    std::vector<std::string> names;
    std::vector<DiskNodeRecord> files;
    for (int entry = 0; entry < 5; ++entry) {
      names.push_back("file-" + std::to_string(entry));
    }
    for (int entry = 0; entry < 5; ++entry) {
      files.push_back(DiskTreeBuilder::pendingFile(names[static_cast<size_t>(entry)], 4096, 100 + entry, Date{}));
    }
    std::reverse(files.begin(), files.end());  // largest first
    built[static_cast<size_t>(index)] =
        builder.folder("dir-" + std::to_string(index), 5 * 4096, 510 + index, 5, std::nullopt, files);
    names.clear();
    names.shrink_to_fit();
  });
  std::vector<DiskNodeRecord> children(built);
  std::stable_sort(children.begin(), children.end(), recordSortsBefore);
  const DiskNode tree = builder.finish(builder.folder("top", 0, 0, 5 * folders, std::nullopt, children), "/top");

  std::vector<DiskNode> expected;
  for (int index = 0; index < folders; ++index) {
    const std::string path = "/top/dir-" + std::to_string(index);
    std::vector<DiskNode> files;
    for (int entry = 4; entry >= 0; --entry) {
      files.push_back(file(path + "/file-" + std::to_string(entry), 4096, 100 + entry, Date{}));
    }
    expected.emplace_back(std::nullopt, "dir-" + std::to_string(index), path, true, 5 * 4096, 510 + index, 5,
                          std::move(files));
  }
  DiskNode::sortChildren(expected);
  EXPECT_EQ(tree, DiskNode(std::nullopt, "top", "/top", true, 0, 0, 5 * folders, std::move(expected)));
}

// The scanner's sort (names compared only among equal sizes, through sort
// keys where many tie) gives exactly the order of the comparator, stable.
TEST(DiskNodeTest, SortingRecordsKeepsTheOneOrder) {
  const std::vector<std::string> valid{"file-10", "File-9", "file-9", "file09", "file9", "Äpfel", "apple", "Apple",
                                       "b", "B", "file-100", "x", "ǆ", "dž", "a-b", "a_b", "", "1", "01"};
  std::vector<std::string> withInvalid = valid;
  withInvalid.push_back("caf\xe9");
  withInvalid.push_back("\xff");
  const struct {
    const char* name;
    const std::vector<std::string>& names;
    int sizeClasses;  // how many different sizes the names are spread over
  } cases[] = {{"one run of ties", valid, 1}, {"runs of ties among sizes", valid, 2},
               {"ties with names that are not UTF-8", withInvalid, 1}, {"no ties", valid, 1000}};
  for (const auto& c : cases) {
    std::vector<DiskNodeRecord> records;
    for (size_t index = 0; index < c.names.size(); ++index) {
      const int64_t size = static_cast<int64_t>(index % static_cast<size_t>(c.sizeClasses)) * 4096;
      records.push_back(DiskTreeBuilder::pendingFile(c.names[index], size, size, std::nullopt));
    }
    std::vector<DiskNodeRecord> expected = records;
    std::stable_sort(expected.begin(), expected.end(), recordSortsBefore);
    sortRecords(records);
    std::vector<std::string_view> got, wanted;
    for (size_t index = 0; index < records.size(); ++index) {
      got.push_back(records[index].name());
      wanted.push_back(expected[index].name());
    }
    EXPECT_EQ(got, wanted) << c.name;
  }
}

// Many removed paths in wide folders are found by name; the result must be
// what removing them one by one from a tree built without them gives.
TEST(DiskNodeTest, PruningManyPathsOfWideFolders) {
  std::mt19937 random(7);
  std::vector<DiskNode> folders;
  std::unordered_set<std::string> removed;
  std::vector<DiskNode> expectedFolders;
  for (int top = 0; top < 12; ++top) {
    const std::string folderPath = "/w/f" + std::to_string(top);
    std::vector<DiskNode> files, keptFiles;
    for (int index = 0; index < 300; ++index) {
      const std::string path = folderPath + "/n" + std::to_string(index);
      const int64_t size = 1 + static_cast<int64_t>(random() % 5000);
      files.push_back(file(path, size, size));
      if (random() % 4 == 0) {
        removed.insert(path);
      } else {
        keptFiles.push_back(file(path, size, size));
      }
    }
    folders.push_back(folder(folderPath, std::move(files)));
    expectedFolders.push_back(folder(folderPath, std::move(keptFiles)));
  }
  removed.insert("/w/f3");
  removed.insert("/w/f3/n1");
  removed.insert("/w/f99/n1");
  std::erase_if(expectedFolders, [](const DiskNode& node) { return node.path() == "/w/f3"; });
  const DiskNode root = folder("/w", std::move(folders));
  const std::optional<DiskNode> pruned = root.removingPaths(removed);
  ASSERT_TRUE(pruned);
  EXPECT_EQ(*pruned, folder("/w", std::move(expectedFolders)));
}

// Every node of a tree as one line: path, id, name, sizes, count, date and
// how many children, depth first in order.
std::vector<std::string> listing(const DiskNode& root) {
  std::vector<std::string> lines;
  root.walk([&](const DiskNode& node) {
    const std::optional<Date> date = node.modificationDate();
    lines.push_back(node.path() + "|" + std::string(node.id()) + "|" + std::string(node.name()) + "|" +
                    std::to_string(node.allocatedSize()) + "|" + std::to_string(node.logicalSize()) + "|" +
                    std::to_string(node.fileCount()) + "|" +
                    (date ? std::to_string(date->time_since_epoch().count()) : "-") + "|" +
                    std::to_string(node.childCount()));
    return true;
  });
  return lines;
}

// A tree of some 10,000 nodes as a scan builds it: plain folders of files
// (sizes that often tie, so names decide the order), a folder holding two
// files of one name and names that are empty or hold "/", and, beside them
// and below a plain folder, folders at paths of their own.
DiskNode generatedTree() {
  std::mt19937 random(11);
  DiskTreeBuilder builder;
  const Date date{std::chrono::seconds(1'700'000'000)};
  const auto makeFolder = [&](const std::string& name, std::vector<DiskNodeRecord> children) {
    std::stable_sort(children.begin(), children.end(), recordSortsBefore);
    int64_t allocated = 0, logical = 0, files = 0;
    for (const DiskNodeRecord& child : children) {
      allocated += child.allocatedSize;
      logical += child.logicalSize;
      files += child.fileCount;
    }
    // Some folders also count files they do not list.
    const int64_t unlisted = static_cast<int64_t>(random() % 3);
    return builder.folder(name, allocated + unlisted * 4096, logical + unlisted * 10, files + unlisted, date,
                          children);
  };
  const auto makeFiles = [&](int count, std::vector<std::string> extraNames = {}) {
    std::vector<DiskNodeRecord> files;
    for (int index = 0; index < count; ++index) {
      extraNames.push_back("f-" + std::to_string(index) + ".bin");
    }
    for (const std::string& name : extraNames) {
      const int64_t logical = static_cast<int64_t>(random() % 6) * 1000;
      files.push_back(builder.file(name, (logical + 4095) / 4096 * 4096, logical,
                                   random() % 2 ? std::optional(date) : std::nullopt));
    }
    return files;
  };
  std::vector<DiskNodeRecord> top;
  for (int folder = 0; folder < 8; ++folder) {
    std::vector<DiskNodeRecord> subfolders;
    for (int sub = 0; sub < 12; ++sub) {
      std::vector<DiskNodeRecord> children = makeFiles(90);
      if (folder == 3 && sub == 1) {
        children = makeFiles(90, {"twin.bin", "twin.bin", "x/y", ""});
      }
      children.push_back(makeFolder("inner", makeFiles(4)));
      subfolders.push_back(makeFolder("s" + std::to_string(sub), std::move(children)));
    }
    if (folder == 0) {
      subfolders.push_back(builder.atOwnPath(makeFolder("mounted", makeFiles(30)), "/mnt/mounted"));
    }
    top.push_back(makeFolder("d" + std::to_string(folder), std::move(subfolders)));
  }
  std::vector<DiskNodeRecord> data;
  for (int sub = 0; sub < 5; ++sub) {
    data.push_back(makeFolder("p" + std::to_string(sub), makeFiles(60)));
  }
  top.push_back(builder.atOwnPath(makeFolder("data", std::move(data)), "/srv/data"));
  top.push_back(builder.atOwnPath(makeFolder("Music", makeFiles(40)), "/home/u/Music"));
  return builder.finish(makeFolder("gen", std::move(top)), "/gen", "cluster:/gen");
}

// Many removed paths are pruned in subtrees on oneTBB's threads: the tree
// must be the one pruning on the calling thread makes, node for node, and
// each folder must drop by exactly what went below it.
TEST(DiskNodeTest, PruningOnManyThreadsMakesTheTreeOfOneThread) {
  const DiskNode root = generatedTree();
  const std::vector<std::string> before = listing(root);
  std::mt19937 random(5);
  std::unordered_set<std::string> many;
  for (const std::string& line : before) {
    const std::string path = line.substr(0, line.find('|'));
    if (path.ends_with(".bin") && !path.starts_with("/gen/d7/s0/") && random() % 4 == 0) {
      many.insert(path);
    }
  }
  const std::vector<std::string> special{
      "/gen/d2/s3",                                   // a folder
      "/gen/d5/s7", "/gen/d5/s7/f-1.bin",             // a folder and a file below it
      "/gen/d3/s1/twin.bin", "/gen/d3/s1/x/y",        // two files of one name; a name holding "/"
      "/gen/d3/s1/",                                  // the file without a name
      "/gen/d1/nothing", "/gen/d1/s1/f-1.bin/", "/gen/d1/s", "/elsewhere/f-1.bin", "gen/d1/s2",  // missing
      "/srv/data/p2/f-3.bin", "/home/u/Music", "/mnt/mounted/f-7.bin",  // at paths of their own
  };
  many.insert(special.begin(), special.end());
  many.insert("/gen/d2/s3");  // given twice
  ASSERT_GE(many.size(), 512u);  // enough for the threads

  const struct {
    const char* name;
    std::unordered_set<std::string> removed;
  } cases[] = {{"many paths", many},
               {"a few paths", {"/gen/d4/s0/f-5.bin", "/srv/data/p1", "/mnt/mounted/f-0.bin", "/gen/none"}},
               {"only missing paths", {"/gen/d1/nothing", "/srv/data/none"}}};
  for (const auto& c : cases) {
    const std::optional<DiskNode> single = removingPaths(root, c.removed, PruningRoad::callingThread);
    ASSERT_TRUE(single) << c.name;
    for (const PruningRoad road : {PruningRoad::parallel, PruningRoad::chosen}) {
      const std::optional<DiskNode> pruned = removingPaths(root, c.removed, road);
      ASSERT_TRUE(pruned) << c.name;
      EXPECT_EQ(listing(*pruned), listing(*single)) << c.name;
      EXPECT_EQ(*pruned, *single) << c.name;
    }

    // The root drops by the nodes removed, each counted once.
    int64_t allocated = 0, logical = 0, files = 0;
    root.walk([&](const DiskNode& node) {
      if (!c.removed.contains(node.path())) {
        return true;
      }
      allocated += node.allocatedSize();
      logical += node.logicalSize();
      files += node.fileCount();
      return false;
    });
    EXPECT_EQ(single->allocatedSize(), root.allocatedSize() - allocated) << c.name;
    EXPECT_EQ(single->logicalSize(), root.logicalSize() - logical) << c.name;
    EXPECT_EQ(single->fileCount(), root.fileCount() - files) << c.name;
    single->walk([&](const DiskNode& node) {
      EXPECT_FALSE(c.removed.contains(node.path())) << c.name << ": " << node.path();
      const DiskNodeChildren children = node.children();
      EXPECT_TRUE(std::is_sorted(children.begin(), children.end(), DiskNode::sortDescending)) << node.path();
      return true;
    });
  }

  const std::optional<DiskNode> pruned = root.removingPaths(many);
  ASSERT_TRUE(pruned);
  EXPECT_FALSE(pruned->node("/gen/d3/s1")->hasChildNamed("twin.bin"));
  EXPECT_FALSE(pruned->node("/gen/d3/s1")->hasChildNamed(""));
  EXPECT_TRUE(pruned->node("/gen/d1/s1")->hasChildNamed("inner"));
  EXPECT_TRUE(pruned->node("/gen/d7/s0/inner")->sharesChildrenWith(*root.node("/gen/d7/s0/inner")));
  EXPECT_EQ(pruned->id(), "cluster:/gen");
  EXPECT_EQ(listing(root), before);  // the tree pruned from is left as it was
}

// A tree that holds one stored folder at many places (each place is made
// anew on its own) makes more new records than its arenas hold: the tasks'
// room runs out and the rest of the runs go elsewhere, to the same tree.
TEST(DiskNodeTest, PruningOnManyThreadsOneFolderStoredAtManyPlaces) {
  std::vector<DiskNode> files;
  for (int index = 0; index < 200; ++index) {
    files.push_back(file("/m/x/f" + std::to_string(index), 4096, 1 + index % 7));
  }
  const DiskNode shared = folder("/m/x", std::move(files));
  std::vector<DiskNode> places;
  for (int place = 0; place < 40; ++place) {
    const std::string path = "/m/p" + std::to_string(place);
    places.push_back(folder(path, {DiskNode(shared.storage(), &shared.record(), path + "/x")}));
  }
  const DiskNode root = folder("/m", std::move(places));
  std::unordered_set<std::string> removed;
  for (int place = 0; place < 40; ++place) {
    for (int index = 0; index < 200; index += 2) {
      removed.insert("/m/p" + std::to_string(place) + "/x/f" + std::to_string(index));
    }
  }
  const std::optional<DiskNode> single = removingPaths(root, removed, PruningRoad::callingThread);
  const std::optional<DiskNode> parallel = removingPaths(root, removed, PruningRoad::parallel);
  ASSERT_TRUE(single && parallel);
  EXPECT_EQ(listing(*parallel), listing(*single));
  EXPECT_EQ(parallel->fileCount(), 40 * 100);
  EXPECT_EQ(parallel->node("/m/p39/x")->childCount(), 100u);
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
