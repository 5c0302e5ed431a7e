#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "support/TemporaryFolder.h"
#include "support/WorkingFolderScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace sorvik {
namespace {

DuplicateGroup group(const std::string& hash, int64_t size, std::vector<std::string> files,
                     std::map<std::string, Date> dates = {}) {
  return DuplicateGroup(hash, size, std::move(files), std::move(dates));
}

Date at(double seconds) { return vorn::dateFromTimeInterval(seconds); }

const DuplicateTreeNode& child(const DuplicateTreeNodeRef& node, size_t index) {
  return *node->children().at(index);
}

std::vector<std::string> childNames(const DuplicateTreeNode& node) {
  std::vector<std::string> names;
  for (const auto& child : node.children()) {
    names.push_back(child->name());
  }
  return names;
}

// ---------------------------------------------------------------------------
// The folder tree.

TEST(DuplicateTreeTest, NothingToShowWithoutCopies) {
  EXPECT_EQ(DuplicateTreeBuilder::build({}, "/data"), nullptr);
  EXPECT_EQ(DuplicateTreeBuilder::build({group("h", 10, {}), group("i", 10, {})}, std::nullopt), nullptr);
}

struct RootCase {
  std::string name;
  std::vector<std::string> files;
  std::optional<std::string> anchor;
  std::string expectedRootPath;
  std::string expectedRootName;
  std::vector<std::string> expectedChildPaths;
};

class DuplicateTreeRootTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(DuplicateTreeRootTest, RootIsTheAnchorWhenItHoldsEveryCopyElseTheCommonParent) {
  const RootCase& testCase = GetParam();
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build({group("h", 100, testCase.files)}, testCase.anchor);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->path(), testCase.expectedRootPath);
  EXPECT_EQ(root->name(), testCase.expectedRootName);
  EXPECT_EQ(root->id(), "dir:" + testCase.expectedRootPath);
  std::vector<std::string> childPaths;
  for (const auto& node : root->children()) {
    childPaths.push_back(node->path());
  }
  EXPECT_EQ(childPaths, testCase.expectedChildPaths);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, DuplicateTreeRootTest,
    ::testing::Values(
        RootCase{"CommonParentWithoutAnchor", {"/data/u/A/x.jpg", "/data/u/B/x.jpg"}, std::nullopt, "/data/u", "u",
                 {"/data/u/A", "/data/u/B"}},
        RootCase{"AnchorMissingACopy", {"/data/u/A/x.jpg", "/data/u/B/x.jpg"}, "/data/u/A", "/data/u", "u",
                 {"/data/u/A", "/data/u/B"}},
        RootCase{"AnchorTrimmedAndStandardised", {"/data/u/A/x.jpg", "/data/u/B/x.jpg"}, " /data/./u/\n", "/data/u",
                 "u", {"/data/u/A", "/data/u/B"}},
        RootCase{"AnchorAboveTheCommonParent", {"/data/u/A/x.jpg", "/data/u/B/x.jpg"}, "/data", "/data", "data",
                 {"/data/u"}},
        RootCase{"BlankAnchorIsNoAnchor", {"/data/u/A/x.jpg", "/data/u/B/x.jpg"}, "  ", "/data/u", "u",
                 {"/data/u/A", "/data/u/B"}},
        RootCase{"CopiesInOneFolder", {"/data/u/x.jpg", "/data/u/y.jpg"}, std::nullopt, "/data/u", "u",
                 {"/data/u/x.jpg", "/data/u/y.jpg"}},
        RootCase{"NothingSharedIsTheRootFolder", {"/Library/x", "/Volumes/Disk/x"}, std::nullopt, "/", "/",
                 {"/Library", "/Volumes"}}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return info.param.name; });

TEST(DuplicateTreeTest, FoldersCarryCopiesBytesAndDistinctGroupsBeneathThem) {
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(
      {group("aaa", 1000, {"/d/photos/a.jpg", "/d/backup/a.jpg", "/d/backup/old/a.jpg"}),
       group("bbb", 300, {"/d/photos/b.jpg", "/d/backup/b.jpg"})},
      "/d");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->duplicateFileCount(), 5);
  EXPECT_EQ(root->totalBytes(), 3600);
  EXPECT_EQ(root->uniqueGroupCount(), 2);

  const DuplicateTreeNode& backup = child(root, 0);  // 2,300 bytes before photos' 1,300
  EXPECT_EQ(backup.name(), "backup");
  EXPECT_EQ(backup.duplicateFileCount(), 3);
  EXPECT_EQ(backup.totalBytes(), 2300);
  EXPECT_EQ(backup.uniqueGroupCount(), 2);
  EXPECT_EQ(childNames(backup), (std::vector<std::string>{"old", "a.jpg", "b.jpg"}));

  const DuplicateTreeNode& copy = *backup.children()[1];
  EXPECT_EQ(copy.id(), "file:/d/backup/a.jpg");
  EXPECT_FALSE(copy.isDirectory());
  ASSERT_TRUE(copy.fileURL().has_value());
  EXPECT_EQ(*copy.fileURL(), "/d/backup/a.jpg");
  EXPECT_EQ(copy.hash(), "aaa");
  EXPECT_EQ(copy.groupCopyCount(), 3);
  EXPECT_EQ(copy.siblingURLs(), (std::vector<std::string>{"/d/photos/a.jpg", "/d/backup/old/a.jpg"}));
  EXPECT_EQ(copy.duplicateFileCount(), 1);
  EXPECT_EQ(copy.uniqueGroupCount(), 1);
  EXPECT_EQ(copy.totalBytes(), 1000);
}

TEST(DuplicateTreeTest, AFolderCountsEachHashOnceHoweverManyGroupsAndFoldersBeneathHoldIt) {
  // Two groups of one hash, listed apart, both with copies in "x".
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(
      {group("aaa", 10, {"/d/x/a", "/d/y/a"}), group("bbb", 10, {"/d/x/b", "/d/x/deep/b"}),
       group("aaa", 10, {"/d/x/c", "/d/z/c"})},
      "/d");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->uniqueGroupCount(), 2);
  std::map<std::string, int64_t> counts;
  for (const DuplicateTreeNodeRef& folder : root->children()) {
    counts[folder->name()] = folder->uniqueGroupCount();
  }
  EXPECT_EQ(counts, (std::map<std::string, int64_t>{{"x", 2}, {"y", 1}, {"z", 1}}));
}

// The tree keeps a hash the finder gives (a SHA-256 in lower-case hex) as
// its bytes and any other text as it is: every copy reads its group's hash
// back as the group holds it, a folder counts equal hashes once and unequal
// texts apart, and a search finds a copy by its hash.
TEST(DuplicateTreeTest, ACopyReadsItsGroupsHashBackInEveryFormAndFoldersCountEachOnce) {
  const std::string sha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  std::string upper = sha;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  const std::vector<std::string> hashes{sha,       upper, sha.substr(1), sha.substr(0, 63) + "g", "", "aaa",
                                        sha + "0", "0" + sha.substr(1)};
  std::vector<DuplicateGroup> groups;
  for (size_t index = 0; index < hashes.size(); ++index) {
    const std::string name = "f" + std::to_string(index);
    groups.push_back(group(hashes[index], 10, {"/d/x/" + name, "/d/y/" + name}));
  }
  groups.push_back(group(sha, 10, {"/d/x/again", "/d/z/again"}));  // the first hash once more
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(groups, "/d");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->uniqueGroupCount(), static_cast<int64_t>(hashes.size()));
  std::map<std::string, int64_t> counts;
  std::map<std::string, std::string> hashOfCopy;
  for (const DuplicateTreeNodeRef& folder : root->children()) {
    counts[folder->name()] = folder->uniqueGroupCount();
    for (const DuplicateTreeNodeRef& copy : folder->children()) {
      ASSERT_TRUE(copy->hash().has_value()) << copy->path();
      hashOfCopy[copy->path()] = *copy->hash();
    }
  }
  EXPECT_EQ(counts, (std::map<std::string, int64_t>{{"x", 8}, {"y", 8}, {"z", 1}}));
  for (const DuplicateGroup& each : groups) {
    for (const std::string& file : each.files) {
      EXPECT_EQ(hashOfCopy[file], each.hash) << file;
    }
  }
  std::set<std::string> found;
  for (const FlattenedDuplicateRow& row : DuplicateTreeBuilder::flattenVisibleRows(*root, {}, "B0F00A08")) {
    if (!row.node->isDirectory()) {
      found.insert(row.node->path());
    }
  }
  // Every hash that holds the digits, in either case, and none that only
  // nearly does (the fourth's last digit is no hex digit).
  EXPECT_EQ(found, (std::set<std::string>{"/d/x/f0", "/d/y/f0", "/d/x/f1", "/d/y/f1", "/d/x/f2", "/d/y/f2",
                                          "/d/x/f6", "/d/y/f6", "/d/x/f7", "/d/y/f7", "/d/x/again",
                                          "/d/z/again"}));
}

TEST(DuplicateTreeTest, ChildrenAreFoldersFirstThenBytesThenNaturalNames) {
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(
      {group("big", 20'000'000, {"/r/big.mov", "/r/Photos 10/big.mov"}),
       group("small", 10'000'000, {"/r/Photos 2/s.jpg", "/r/photos 3/s.jpg"})},
      "/r");
  ASSERT_NE(root, nullptr);
  // Photos 10 holds 20 MB; Photos 2 and photos 3 tie at 10 MB and order by
  // number, case-insensitively; the 20 MB copy comes after every folder.
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"Photos 10", "Photos 2", "photos 3", "big.mov"}));
}

// A large scan's groups name hundreds of thousands of copies: the tree's
// copies read their group's own stored list of paths, and a change to the
// group afterwards leaves the tree's list as it was.
TEST(DuplicateTreeTest, CopiesShareTheirGroupsListsOfPathsAndDates) {
  std::vector<DuplicateGroup> groups{
      group("h", 10, {"/r/a/x", "/r/b/x", "/r/c/x"}, {{"/r/a/x", at(100)}, {"/r/c/x", at(300)}})};
  const CompactPathList stored = groups[0].files;
  const auto storedDates = groups[0].fileDates.stored();
  const long holders = stored.holderCount();
  const long dateHolders = storedDates.use_count();
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(groups, std::nullopt);
  ASSERT_NE(root, nullptr);
  EXPECT_GT(stored.holderCount(), holders);
  EXPECT_GT(storedDates.use_count(), dateHolders);
  EXPECT_EQ(child(root, 2).children().at(0)->modificationDate(), at(300));  // /r/c/x
  EXPECT_EQ(child(root, 1).children().at(0)->modificationDate(), std::nullopt);  // /r/b/x

  groups[0].removeFiles([](const std::string& file) { return file == "/r/b/x"; });
  EXPECT_EQ(groups[0].files, (std::vector<std::string>{"/r/a/x", "/r/c/x"}));
  EXPECT_EQ(stored, (std::vector<std::string>{"/r/a/x", "/r/b/x", "/r/c/x"}));
  const DuplicateTreeNode& copy = *child(root, 0).children().at(0);  // /r/a/x
  EXPECT_EQ(copy.siblingURLs(), (std::vector<std::string>{"/r/b/x", "/r/c/x"}));
  EXPECT_EQ(copy.modificationDate(), at(100));
}

TEST(DuplicateTreeTest, CopyNeverListsItselfAsSiblingAndFindsItsDateUnderEitherSpelling) {
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(
      {group("h", 10, {"/r/a/x", "/r/a/../a/x", "/r/b/x"}, {{"/r/b/x", at(100)}}),
       group("i", 10, {"/r/c/./y", "/r/d/y"}, {{"/r/c/y", at(200)}})},
      std::nullopt);
  ASSERT_NE(root, nullptr);
  const DuplicateTreeNodeRef folderA = root->children()[0];
  ASSERT_EQ(folderA->path(), "/r/a");
  ASSERT_EQ(folderA->children().size(), 2u);
  for (const auto& copy : folderA->children()) {
    EXPECT_EQ(copy->siblingURLs(), (std::vector<std::string>{"/r/b/x"}));
    EXPECT_EQ(copy->groupCopyCount(), 3);
    EXPECT_FALSE(copy->modificationDate().has_value());
  }
  const DuplicateTreeNodeRef folderB = root->children()[1];
  EXPECT_EQ(folderB->children()[0]->modificationDate(), at(100));
  EXPECT_EQ(folderB->children()[0]->siblingURLs(), (std::vector<std::string>{"/r/a/x", "/r/a/../a/x"}));
  const DuplicateTreeNodeRef folderC = root->children()[2];
  EXPECT_EQ(folderC->children()[0]->path(), "/r/c/y");
  EXPECT_EQ(folderC->children()[0]->modificationDate(), at(200));
}

// ---------------------------------------------------------------------------
// Pruning the tree in place after copies left.

// The groups without the removed paths (a group left with fewer than two
// copies goes), and what pruning needs to know of each group that changed.
struct Removal {
  std::vector<DuplicateGroup> groupsAfter;
  std::vector<DuplicateTreeBuilder::GroupShrink> shrinks;
};

Removal removing(const std::vector<DuplicateGroup>& groups, const std::set<std::string>& removed) {
  Removal removal;
  std::vector<size_t> indexNow;
  for (const DuplicateGroup& before : groups) {
    DuplicateGroup after = before;
    after.removeFiles([&](const std::string& file) { return removed.contains(file); });
    if (after.files.size() != before.files.size()) {
      removal.shrinks.push_back({before.hash, before.files, nullptr});
      indexNow.push_back(after.files.size() < 2 ? std::string::npos : removal.groupsAfter.size());
    }
    if (after.files.size() >= 2) {
      removal.groupsAfter.push_back(std::move(after));
    }
  }
  for (size_t index = 0; index < indexNow.size(); ++index) {
    if (indexNow[index] != std::string::npos) {
      removal.shrinks[index].now = &removal.groupsAfter[indexNow[index]];
    }
  }
  return removal;
}

// Groups under /r: a folder only one group uses (/r/solo), folders two groups
// share (/r/a, /r/a/deep), a copy right under the root, dates under both
// spellings, and equal sizes so that names decide some orders.
std::vector<DuplicateGroup> pruningFixture() {
  return {
      group("h1", 100, {"/r/a/x1", "/r/b/x1", "/r/a/deep/x1"}, {{"/r/a/x1", at(10)}, {"/r/b/x1", at(20)}}),
      group("h2", 100, {"/r/a/y", "/r/c/y"}, {{"/r/c/y", at(30)}}),
      group("h3", 7, {"/r/solo/z1", "/r/solo/z2", "/r/solo/sub/z3", "/r/top"}),
      group("h4", 100, {"/r/a/deep/w", "/r/b/w", "/r/c/w", "/r/c/w2"}),
  };
}

// Three hundred copies of one file in seventeen folders.
std::vector<std::string> crowdOfCopies() {
  std::vector<std::string> crowd;
  for (int index = 0; index < 300; ++index) {
    crowd.push_back("/r/crowd/" + std::to_string(index % 17) + "/c" + std::to_string(index));
  }
  return crowd;
}

// Every copy's siblings, read from the list its group's copies share, are
// what a list of its own made from the group would hold: the group's files
// as listed, less every spelling of the copy's own path. Also after pruning.
TEST(DuplicateTreeTest, EveryCopyListsItsGroupsOtherFilesForATableOfGroups) {
  const auto eachCopy = [](const DuplicateTreeNodeRef& root, const auto& visit) {
    std::vector<const DuplicateTreeNode*> pending{root.get()};
    while (!pending.empty()) {
      const DuplicateTreeNode* node = pending.back();
      pending.pop_back();
      if (!node->isDirectory()) {
        visit(*node);
      }
      for (const DuplicateTreeNodeRef& child : node->children()) {
        pending.push_back(child.get());
      }
    }
  };
  const auto checkSiblings = [&](const std::vector<DuplicateGroup>& groups, const DuplicateTreeNodeRef& root) {
    size_t copies = 0;
    eachCopy(root, [&](const DuplicateTreeNode& copy) {
      ++copies;
      const auto owner = std::find_if(groups.begin(), groups.end(),
                                      [&](const DuplicateGroup& each) { return each.hash == copy.hash(); });
      ASSERT_NE(owner, groups.end());
      std::vector<std::string> expected;
      for (const std::string& file : owner->files) {
        if (duplicates_detail::standardizedFilePath(file) != copy.path()) {
          expected.push_back(file);
        }
      }
      EXPECT_EQ(copy.siblingURLs(), expected) << copy.path();
      std::vector<std::string> byIndex;
      for (size_t index = 0; index < copy.siblingURLs().size(); ++index) {
        byIndex.push_back(copy.siblingURLs()[index]);
      }
      EXPECT_EQ(byIndex, expected) << copy.path();
    });
    size_t listed = 0;
    for (const DuplicateGroup& each : groups) {
      listed += each.files.size();
    }
    EXPECT_EQ(copies, listed);
  };
  const std::vector<std::string> crowd = crowdOfCopies();
  struct Case {
    const char* name;
    std::vector<DuplicateGroup> groups;
  };
  for (const Case& test : std::vector<Case>{
           {"the pruning fixture", pruningFixture()},
           {"two spellings side by side and apart",
            {group("h", 10, {"/r/a/x", "/r/a/../a/x", "/r/b/x"}), group("i", 10, {"/r/c/y", "/r/d/y", "/r/c/./y"})}},
           {"three spellings of one path among others",
            {group("h", 10, {"/r/a/x", "/r/b/x", "/r/a/./x", "/r/c/x", "/r/a//x"})}},
           {"a crowd of copies in one group", {group("h", 10, crowd)}},
           {"one file per group", {group("h", 10, {"/r/a"}), group("i", 10, {"/r/b"})}},
       }) {
    SCOPED_TRACE(test.name);
    const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(test.groups, "/r");
    ASSERT_NE(root, nullptr);
    checkSiblings(test.groups, root);
  }
  const std::vector<DuplicateGroup> groups = pruningFixture();
  const Removal removal = removing(groups, {"/r/b/w", "/r/a/x1"});
  const std::optional<DuplicateTreeNodeRef> pruned =
      DuplicateTreeBuilder::prunedInPlace(*DuplicateTreeBuilder::build(groups, "/r"), std::string("/r"),
                                          removal.shrinks);
  ASSERT_TRUE(pruned.has_value() && *pruned);
  checkSiblings(removal.groupsAfter, *pruned);
}

// A copy the builder makes holds only its group's shared record and its
// place in it. Every value it reads from there must be what a copy given
// each value on its own holds (the group's hash, size and count; its
// standardised path, the name and id made of it; the group's other files;
// the date its group holds for it), and the whole tree must equal the same tree made of such copies and folders.
DuplicateTreeNodeRef withEveryValueGiven(const DuplicateTreeNode& node) {
  std::vector<DuplicateTreeNodeRef> children;
  for (const DuplicateTreeNodeRef& child : node.children()) {
    children.push_back(withEveryValueGiven(*child));
  }
  return std::make_shared<const DuplicateTreeNode>(
      node.id(), node.name(), node.path(), node.isDirectory(), node.duplicateFileCount(), node.totalBytes(),
      node.uniqueGroupCount(), std::move(children), node.fileURL(), node.hash(), node.groupCopyCount(),
      node.siblingURLs().toVector(), node.modificationDate());
}

TEST(DuplicateTreeTest, ACopyReadFromItsGroupHoldsWhatACopyGivenEveryValueHoldsForATableOfGroups) {
  const std::vector<std::string> crowd = crowdOfCopies();
  struct Case {
    const char* name;
    std::vector<DuplicateGroup> groups;
  };
  for (const Case& test : std::vector<Case>{
           {"the pruning fixture", pruningFixture()},
           {"spellings of one path, dates under either",
            {group("h", 10, {"/r/a/x", "/r/a/../a/x", "/r/b/x"}, {{"/r/a/x", at(5)}, {"/r/b/x", at(6)}}),
             group("i", 10, {"/r/c/./y", "/r/d/y", "/r/c//z"}, {{"/r/c/y", at(7)}, {"/r/c//z", at(8)}})}},
           {"a crowd of copies in one group", {group("h", 10, crowd), group("i", 3, {"/r/crowd/1/c1x", "/r/z"})}},
           {"copies with no date, one right under the root", {group("h", 0, {"/r/top", "/r/a/b/c/d/top"})}},
       }) {
    SCOPED_TRACE(test.name);
    const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(test.groups, "/r");
    ASSERT_NE(root, nullptr);
    size_t copies = 0;
    std::vector<const DuplicateTreeNode*> pending{root.get()};
    while (!pending.empty()) {
      const DuplicateTreeNode& node = *pending.back();
      pending.pop_back();
      for (const DuplicateTreeNodeRef& child : node.children()) {
        pending.push_back(child.get());
      }
      if (node.isDirectory()) {
        continue;
      }
      ++copies;
      SCOPED_TRACE(node.path());
      const auto owner = std::find_if(test.groups.begin(), test.groups.end(),
                                      [&](const DuplicateGroup& each) { return each.hash == node.hash(); });
      ASSERT_NE(owner, test.groups.end());
      std::vector<std::string> siblings;
      std::optional<Date> date;
      bool seen = false;
      for (const std::string& file : owner->files) {
        if (duplicates_detail::standardizedFilePath(file) != node.path()) {
          siblings.push_back(file);
        } else if (!seen) {
          seen = true;
          date = owner->modificationDate(file);
        }
      }
      ASSERT_TRUE(seen);
      const std::string name(vorn::lastPathComponent(node.path()));
      const DuplicateTreeNode given(std::nullopt, name, node.path(), false, 1, owner->fileSize, 1, {}, node.path(),
                                    owner->hash, static_cast<int64_t>(owner->files.size()), siblings, date);
      EXPECT_EQ(node.id(), "file:" + node.path());
      EXPECT_EQ(node.name(), name);
      EXPECT_EQ(node.modificationDate(), date);
      EXPECT_EQ(node, given);
      EXPECT_EQ(given, node);
      EXPECT_EQ(std::hash<DuplicateTreeNode>{}(node), std::hash<DuplicateTreeNode>{}(given));
    }
    size_t listed = 0;
    for (const DuplicateGroup& each : test.groups) {
      listed += each.files.size();
    }
    EXPECT_EQ(copies, listed);
    const DuplicateTreeNodeRef given = withEveryValueGiven(*root);
    EXPECT_EQ(*root, *given);
    EXPECT_EQ(std::hash<DuplicateTreeNode>{}(*root), std::hash<DuplicateTreeNode>{}(*given));
    EXPECT_EQ(root->allDirectoryIDs(), given->allDirectoryIDs());
    for (const char* query : {"x", "c1", "crowd/3", "h", "top", "none"}) {
      const DuplicateTreeNodeRef found = root->filtered(query);
      const DuplicateTreeNodeRef foundGiven = given->filtered(query);
      ASSERT_EQ(found == nullptr, foundGiven == nullptr) << query;
      if (found) {
        EXPECT_EQ(*found, *foundGiven) << query;
      }
    }
  }
}

// Equality between a copy read from its group and one given every value
// tells each value apart, so that comparing trees (pruning against a
// rebuild, rows against rows) misses no change.
TEST(DuplicateTreeTest, EqualityBetweenBothKindsOfCopyTellsEveryValueApart) {
  const DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(
      {group("h", 10, {"/r/a/x", "/r/b/x", "/r/c/x"}, {{"/r/a/x", at(5)}})}, "/r");
  ASSERT_NE(root, nullptr);
  const DuplicateTreeNode& copy = *child(root, 0).children().at(0);
  ASSERT_EQ(copy.path(), "/r/a/x");
  struct Values {
    std::optional<std::string> id;
    std::string name = "x";
    std::string path = "/r/a/x";
    int64_t bytes = 10;
    std::optional<std::string> fileURL = "/r/a/x";
    std::optional<std::string> hash = "h";
    int64_t groupCopyCount = 3;
    std::vector<std::string> siblings{"/r/b/x", "/r/c/x"};
    std::optional<Date> date = at(5);
  };
  const auto given = [](const Values& values) {
    return DuplicateTreeNode(values.id, values.name, values.path, false, 1, values.bytes, 1, {}, values.fileURL,
                             values.hash, values.groupCopyCount, values.siblings, values.date);
  };
  EXPECT_EQ(copy, given(Values{}));
  struct Change {
    const char* name;
    void (*apply)(Values&);
  };
  for (const Change& change : std::vector<Change>{
           {"id", [](Values& v) { v.id = "file:/r/a/y"; }},
           {"name", [](Values& v) { v.name = "y"; }},
           {"path", [](Values& v) { v.path = "/r/a/y"; }},
           {"bytes", [](Values& v) { v.bytes = 11; }},
           {"file URL", [](Values& v) { v.fileURL = "/r/a/y"; }},
           {"no file URL", [](Values& v) { v.fileURL.reset(); }},
           {"hash", [](Values& v) { v.hash = "i"; }},
           {"no hash", [](Values& v) { v.hash.reset(); }},
           {"group count", [](Values& v) { v.groupCopyCount = 4; }},
           {"siblings", [](Values& v) { v.siblings = {"/r/c/x", "/r/b/x"}; }},
           {"one sibling fewer", [](Values& v) { v.siblings.pop_back(); }},
           {"date", [](Values& v) { v.date = at(6); }},
           {"no date", [](Values& v) { v.date.reset(); }},
       }) {
    SCOPED_TRACE(change.name);
    Values values;
    change.apply(values);
    EXPECT_FALSE(copy == given(values));
    EXPECT_FALSE(given(values) == copy);
  }
}

// The tree the builder makes, made here plainly: a map of folders by name,
// each folder's distinct hashes in a set, every copy one of its group's
// shared record, children in the builder's order (folders by name as they
// were met, then copies as listed, sorted stably by kind, bytes and name).
DuplicateTreeNodeRef plainlyBuilt(const std::vector<DuplicateGroup>& groups, const std::string& rootPath) {
  struct Folder {
    std::map<std::string, Folder> subfolders;
    std::vector<DuplicateTreeNodeRef> copies;
    std::set<std::string> hashes;
  };
  Folder root;
  for (const DuplicateGroup& each : groups) {
    std::vector<std::string> standardized;
    for (const std::string& file : each.files) {
      standardized.push_back(duplicates_detail::standardizedFilePath(file));
    }
    const auto record = std::make_shared<const DuplicateGroupCopies>(each, standardized);
    for (uint32_t index = 0; index < standardized.size(); ++index) {
      const std::string& path = standardized[index];
      std::string_view rest = std::string_view(path).substr(rootPath == "/" ? 1 : rootPath.size() + 1);
      Folder* folder = &root;
      folder->hashes.insert(each.hash);
      for (size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
        folder = &folder->subfolders[std::string(rest.substr(0, slash))];
        folder->hashes.insert(each.hash);
        rest = rest.substr(slash + 1);
      }
      folder->copies.push_back(std::make_shared<const DuplicateTreeNode>(record, index));
    }
  }
  const auto made = [](const auto& self, Folder& folder, const std::string& path) -> DuplicateTreeNodeRef {
    std::vector<DuplicateTreeNodeRef> children;
    for (auto& [name, subfolder] : folder.subfolders) {
      children.push_back(self(self, subfolder, path == "/" ? "/" + name : path + "/" + name));
    }
    children.insert(children.end(), folder.copies.begin(), folder.copies.end());
    int64_t copies = 0;
    int64_t bytes = 0;
    for (const DuplicateTreeNodeRef& each : children) {
      copies += each->duplicateFileCount();
      bytes += each->totalBytes();
    }
    std::stable_sort(children.begin(), children.end(), [](const DuplicateTreeNodeRef& a, const DuplicateTreeNodeRef& b) {
      if (a->isDirectory() != b->isDirectory()) {
        return a->isDirectory();
      }
      if (a->totalBytes() != b->totalBytes()) {
        return a->totalBytes() > b->totalBytes();
      }
      return vorn::unicode::localizedStandardCompare(a->name(), b->name()) < 0;
    });
    std::string name(vorn::lastPathComponent(path));
    return std::make_shared<const DuplicateTreeNode>(
        "dir:" + path, name.empty() ? "/" : name, path, true, copies, bytes,
        static_cast<int64_t>(folder.hashes.size()), std::move(children), std::nullopt, std::nullopt, 0,
        DuplicateSiblingURLs{}, std::nullopt);
  };
  return made(made, root, rootPath);
}

// Every folder, count and copy of the built tree, in its order, is what the
// plain build above makes of the same groups, for a table of groups: deep
// and shallow folders, names that sort apart in bytes and in the user's
// order, equal sizes, a hash in two groups, spellings, the root at "/".
TEST(DuplicateTreeTest, TheTreeIsThePlainlyBuiltTreeForATableOfGroups) {
  std::vector<std::string> many;
  for (int index = 0; index < 120; ++index) {
    many.push_back("/r/m/" + std::to_string(index % 13) + "/" + std::to_string(index % 5) + "/f" +
                   std::to_string(index));
  }
  struct Case {
    const char* name;
    std::vector<DuplicateGroup> groups;
    std::optional<std::string> anchor;
  };
  for (const Case& test : std::vector<Case>{
           {"the pruning fixture", pruningFixture(), "/r"},
           {"a crowd of copies", {group("h", 10, crowdOfCopies()), group("i", 3, {"/r/crowd/1/c1x", "/r/z"})}, "/r"},
           {"names in bytes and in the user's order",
            {group("h", 5, {"/r/b/x", "/r/B/x", "/r/a10/x", "/r/a9/x", "/r/a-b/x", "/r/a/b/x", "/r/é/x"}),
             group("i", 5, {"/r/b/y", "/r/a/y", "/r/a9/y"})},
            "/r"},
           {"one hash in two groups, equal sizes",
            {group("aaa", 10, {"/d/x/a", "/d/y/a"}), group("bbb", 10, {"/d/x/b", "/d/x/deep/b"}),
             group("aaa", 10, {"/d/x/c", "/d/z/c"})},
            std::nullopt},
           {"spellings", {group("h", 10, {"/r/a/x", "/r/a/../a/x", "/r/b//x", "/r/./c/x"})}, "/r"},
           {"nothing shared, the root is /", {group("h", 10, {"/Library/x", "/Volumes/Disk/x", "/top"})},
            std::nullopt},
           {"many folders deep", {group("h", 10, many), group("i", 20, {"/r/m/1/1/g", "/r/m/12/g"})}, "/r"},
       }) {
    SCOPED_TRACE(test.name);
    const DuplicateTreeNodeRef built = DuplicateTreeBuilder::build(test.groups, test.anchor);
    ASSERT_NE(built, nullptr);
    const DuplicateTreeNodeRef plain = plainlyBuilt(test.groups, built->path());
    EXPECT_EQ(*built, *plain);
    EXPECT_EQ(std::hash<DuplicateTreeNode>{}(*built), std::hash<DuplicateTreeNode>{}(*plain));
    EXPECT_EQ(built->allDirectoryIDs(), plain->allDirectoryIDs());
    // Groups let go make the same tree, and are gone after.
    std::vector<DuplicateGroup> letGo = test.groups;
    const DuplicateTreeNodeRef ofLetGo = DuplicateTreeBuilder::build(std::move(letGo), test.anchor);
    ASSERT_NE(ofLetGo, nullptr);
    EXPECT_EQ(*ofLetGo, *plain);
    EXPECT_TRUE(letGo.empty());  // NOLINT(bugprone-use-after-move): the build empties them
  }
}

// A folder is kept in fewer values when its name and id are those its path
// gives and it has nothing of a copy: every folder reads back what it was
// given, whichever way it is kept, and two folders given the same values
// are equal.
TEST(DuplicateTreeTest, AFolderReadsBackEveryValueItWasGivenForATableOfFolders) {
  const auto copy = std::make_shared<const DuplicateTreeNode>(std::nullopt, "x", "/r/a/x", false, 1, 10, 1,
                                                              std::vector<DuplicateTreeNodeRef>{}, "/r/a/x", "h", 2,
                                                              std::vector<std::string>{"/r/b/x"}, std::nullopt);
  struct Case {
    const char* name;
    std::optional<std::string> id;
    std::string folderName;
    std::string path;
    std::optional<std::string> fileURL = std::nullopt;
    std::optional<std::string> hash = std::nullopt;
    int64_t groupCopyCount = 0;
    std::vector<std::string> siblings = {};
    std::optional<Date> date = std::nullopt;
  };
  for (const Case& test : std::vector<Case>{
           {"named by its path", std::nullopt, "a", "/r/a"},
           {"its id given as made", "dir:/r/a", "a", "/r/a"},
           {"the root folder", std::nullopt, "/", "/"},
           {"a name of its own", std::nullopt, "Photos", "/r/a"},
           {"an id of its own", "folder-7", "a", "/r/a"},
           {"a file URL", std::nullopt, "a", "/r/a", "/r/a"},
           {"a hash", std::nullopt, "a", "/r/a", std::nullopt, "h"},
           {"a group count", std::nullopt, "a", "/r/a", std::nullopt, std::nullopt, 3},
           {"siblings", std::nullopt, "a", "/r/a", std::nullopt, std::nullopt, 0, {"/r/b"}},
           {"a date", std::nullopt, "a", "/r/a", std::nullopt, std::nullopt, 0, {}, at(5)},
       }) {
    SCOPED_TRACE(test.name);
    const auto made = [&] {
      return DuplicateTreeNode(test.id, test.folderName, test.path, true, 4, 40, 2, {copy}, test.fileURL, test.hash,
                               test.groupCopyCount, test.siblings, test.date);
    };
    const DuplicateTreeNode folder = made();
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.id(), test.id.value_or("dir:" + test.path));
    EXPECT_EQ(folder.name(), test.folderName);
    EXPECT_EQ(folder.path(), test.path);
    EXPECT_EQ(folder.duplicateFileCount(), 4);
    EXPECT_EQ(folder.totalBytes(), 40);
    EXPECT_EQ(folder.uniqueGroupCount(), 2);
    EXPECT_EQ(folder.contentLength(), 0);
    ASSERT_EQ(folder.children().size(), 1U);
    EXPECT_EQ(folder.children()[0], copy);
    EXPECT_EQ(folder.fileURL(), test.fileURL);
    EXPECT_EQ(folder.hash(), test.hash);
    EXPECT_EQ(folder.groupCopyCount(), test.groupCopyCount);
    EXPECT_EQ(folder.siblingURLs(), test.siblings);
    EXPECT_EQ(folder.modificationDate(), test.date);
    EXPECT_EQ(folder, made());
    EXPECT_EQ(std::hash<DuplicateTreeNode>{}(folder), std::hash<DuplicateTreeNode>{}(made()));
    EXPECT_EQ(folder.allDirectoryIDs(), (std::unordered_set<std::string>{folder.id()}));
  }
}

TEST(DuplicateTreePruningTest, GivesTheTreeABuildOfTheGroupsLeftWouldGive) {
  struct Case {
    const char* name;
    std::set<std::string> removed;
  };
  const std::vector<DuplicateGroup> groups = pruningFixture();
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, "/r");
  ASSERT_NE(tree, nullptr);
  for (const Case& test : std::vector<Case>{
           {"a copy whose group keeps three", {"/r/b/w"}},
           {"a group broken up, its folder emptied", {"/r/c/y"}},
           {"a whole folder's copies, the folder goes", {"/r/solo/z1", "/r/solo/z2", "/r/solo/sub/z3"}},
           {"the copy right under the root", {"/r/top"}},
           {"copies of several groups in shared folders", {"/r/a/x1", "/r/a/deep/w", "/r/c/w2"}},
           {"a folder's group count drops, its copies stay", {"/r/a/deep/x1", "/r/b/x1"}},
           {"a path no group lists", {"/r/a/none"}},
           {"every copy but one of each group",
            {"/r/a/x1", "/r/b/x1", "/r/a/y", "/r/solo/z1", "/r/solo/z2", "/r/solo/sub/z3", "/r/b/w", "/r/c/w",
             "/r/c/w2"}},
       }) {
    SCOPED_TRACE(test.name);
    const Removal removal = removing(groups, test.removed);
    const std::optional<DuplicateTreeNodeRef> pruned =
        DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), removal.shrinks);
    ASSERT_TRUE(pruned.has_value());
    const DuplicateTreeNodeRef rebuilt = DuplicateTreeBuilder::build(removal.groupsAfter, "/r");
    ASSERT_EQ(*pruned == nullptr, rebuilt == nullptr);
    if (rebuilt) {
      EXPECT_EQ(**pruned, *rebuilt);
    }
  }
}

TEST(DuplicateTreePruningTest, ManyChangedGroupsArePrunedOnSeveralThreadsToTheSameTree) {
  // Enough copies of changed groups for the root's folders to be pruned at
  // once: 400 groups of three copies spread over folders of two levels, a
  // copy right under the root, equal sizes in places.
  std::vector<DuplicateGroup> groups;
  for (int index = 0; index < 400; ++index) {
    std::vector<std::string> files;
    for (int copy = 0; copy < 3; ++copy) {
      const int spot = index * 3 + copy;
      files.push_back(spot % 97 == 0 ? "/r/top-" + std::to_string(spot)
                                     : "/r/d" + std::to_string(spot % 7) + "/e" + std::to_string(spot % 13) +
                                           "/f" + std::to_string(spot));
    }
    groups.push_back(group("h" + std::to_string(index), 10 + index % 5, std::move(files)));
  }
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, "/r");
  std::set<std::string> removed;
  for (int index = 0; index < 400; ++index) {
    removed.insert(groups[index].files[index % 3]);  // each group loses one copy
    if (index % 4 == 0) {
      removed.insert(groups[index].files[(index + 1) % 3]);  // and a quarter of them break up
    }
  }
  const Removal removal = removing(groups, removed);
  ASSERT_GE(removal.shrinks.size() * 3, 512u);
  const std::optional<DuplicateTreeNodeRef> pruned =
      DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), removal.shrinks);
  ASSERT_TRUE(pruned.has_value() && *pruned);
  EXPECT_EQ(**pruned, *DuplicateTreeBuilder::build(removal.groupsAfter, "/r"));
}

TEST(DuplicateTreePruningTest, SharesWhatDidNotChangeAndLeavesTheOldTreeAsItWas) {
  const std::vector<DuplicateGroup> groups = pruningFixture();
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, "/r");
  const DuplicateTreeNode before = *tree;
  const Removal removal = removing(groups, {"/r/c/y"});
  const DuplicateTreeNodeRef pruned = *DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), removal.shrinks);
  const auto childAt = [](const DuplicateTreeNodeRef& node, const std::string& path) {
    for (const DuplicateTreeNodeRef& child : node->children()) {
      if (child->path() == path) {
        return child;
      }
    }
    return DuplicateTreeNodeRef{};
  };
  EXPECT_EQ(childAt(pruned, "/r/solo"), childAt(tree, "/r/solo"));  // no copy of h2 below: the same node
  EXPECT_NE(childAt(pruned, "/r/a"), childAt(tree, "/r/a"));        // held /r/a/y
  EXPECT_EQ(*tree, before);
}

TEST(DuplicateTreePruningTest, AnswersNothingWhereOnlyABuildGivesTheRightTree) {
  const std::vector<DuplicateGroup> groups = pruningFixture();
  const Removal removal = removing(groups, {"/r/top"});
  // Rooted at the copies' common folder, not an anchor: the root may move.
  const DuplicateTreeNodeRef unanchored = DuplicateTreeBuilder::build(groups, std::nullopt);
  EXPECT_FALSE(DuplicateTreeBuilder::prunedInPlace(*unanchored, std::nullopt, removal.shrinks));
  EXPECT_FALSE(DuplicateTreeBuilder::prunedInPlace(*unanchored, std::string("/elsewhere"), removal.shrinks));

  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, "/r");
  // The anchor as the user typed it still names the root.
  EXPECT_TRUE(DuplicateTreeBuilder::prunedInPlace(*tree, std::string(" /r/ "), removal.shrinks));
  // One hash for two shrunk groups.
  std::vector<DuplicateTreeBuilder::GroupShrink> twice = removal.shrinks;
  twice.push_back(twice.front());
  EXPECT_FALSE(DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), twice));
  // A group that lists one path under two spellings.
  const DuplicateGroup spelled = group("h3", 7, {"/r/solo/z1", "/r/solo//z1", "/r/solo/z2"});
  EXPECT_FALSE(DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), {{"h3", groups[2].files, &spelled}}));
}

TEST(DuplicateTreePruningTest, NothingIsLeftWhenEveryGroupBrokeUp) {
  const std::vector<DuplicateGroup> groups = {group("h", 5, {"/r/a", "/r/b"})};
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, "/r");
  const Removal removal = removing(groups, {"/r/a"});
  const std::optional<DuplicateTreeNodeRef> pruned =
      DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), removal.shrinks);
  ASSERT_TRUE(pruned.has_value());
  EXPECT_EQ(*pruned, nullptr);
}

TEST(DuplicateTreeTest, AllDirectoryIDsCoverEveryFolderAndNoCopy) {
  const DuplicateTreeNodeRef root =
      DuplicateTreeBuilder::build({group("h", 10, {"/r/a/b/x", "/r/c/x", "/r/y"})}, "/r");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->allDirectoryIDs(),
            (std::unordered_set<std::string>{"dir:/r", "dir:/r/a", "dir:/r/a/b", "dir:/r/c"}));
  EXPECT_TRUE(root->children().back()->allDirectoryIDs().empty());
}

// ---------------------------------------------------------------------------
// Visible rows and search.

//  /r
//    Camera/ (dir)          IMG_0001.jpg [aaa]  Trip/img_0002.jpg [ccc]
//    Backup/ (dir)          IMG_0001.jpg [aaa]  doc.pdf [bbb]
//    doc.pdf [bbb]
class DuplicateRowsTest : public ::testing::Test {
 protected:
  DuplicateTreeNodeRef root = DuplicateTreeBuilder::build(
      {group("aaa111", 5000, {"/r/Camera/IMG_0001.jpg", "/r/Backup/IMG_0001.jpg"}),
       group("bbb222", 2000, {"/r/Backup/doc.pdf", "/r/doc.pdf"}),
       group("ccc333", 100, {"/r/Camera/Trip/img_0002.jpg", "/r/Backup/img_0002.jpg"})},
      "/r");

  struct Row {
    std::string id;
    int64_t depth;
    bool isExpanded;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& row) {
      return out << row.id << "@" << row.depth << (row.isExpanded ? "+" : "");
    }
  };

  std::vector<Row> rows(const std::unordered_set<std::string>& open, std::string_view query) const {
    std::vector<Row> result;
    const FlattenedDuplicateRows flattened = DuplicateTreeBuilder::flattenVisibleRows(*root, open, query);
    // The rows hold the tree their nodes lie in.
    EXPECT_EQ(flattened.tree() != nullptr, !flattened.empty());
    for (const auto& row : flattened) {
      result.push_back({row.id(), row.depth, row.isExpanded});
    }
    return result;
  }
};

TEST_F(DuplicateRowsTest, ClosedTreeShowsTheRootsChildrenOnly) {
  const std::vector<Row> expected = {{"dir:/r/Backup", 0, false}, {"dir:/r/Camera", 0, false},
                                     {"file:/r/doc.pdf", 0, false}};
  EXPECT_EQ(rows({}, ""), expected);
  EXPECT_EQ(rows({}, " \t\n"), expected);
  EXPECT_EQ(rows({"dir:/nowhere", "dir:/r"}, ""), expected);
}

TEST_F(DuplicateRowsTest, OpenFolderIsFollowedByItsChildrenBeforeItsNextSibling) {
  EXPECT_EQ(rows({"dir:/r/Camera", "dir:/r/Camera/Trip"}, ""),
            (std::vector<Row>{{"dir:/r/Backup", 0, false},
                              {"dir:/r/Camera", 0, true},
                              {"dir:/r/Camera/Trip", 1, true},
                              {"file:/r/Camera/Trip/img_0002.jpg", 2, false},
                              {"file:/r/Camera/IMG_0001.jpg", 1, false},
                              {"file:/r/doc.pdf", 0, false}}));
}

TEST_F(DuplicateRowsTest, SearchMatchesCopiesByNameCaseInsensitivelyAndOpensTheirFolders) {
  // The filtered tree keeps the full tree's order (Backup holds more bytes).
  EXPECT_EQ(rows({}, "  IMG_0002 "),
            (std::vector<Row>{{"dir:/r/Backup", 0, true},
                              {"file:/r/Backup/img_0002.jpg", 1, false},
                              {"dir:/r/Camera", 0, true},
                              {"dir:/r/Camera/Trip", 1, true},
                              {"file:/r/Camera/Trip/img_0002.jpg", 2, false}}));
}

TEST_F(DuplicateRowsTest, SearchMatchesCopiesByPathOrHashAndFoldersByName) {
  // A hash prefix keeps every copy of its group.
  const auto byHash = DuplicateTreeBuilder::flattenVisibleRows(*root, {}, "BBB2");
  std::vector<std::string> copies;
  for (const auto& row : byHash) {
    if (!row.node->isDirectory()) {
      copies.push_back(row.id());
    }
  }
  EXPECT_EQ(copies, (std::vector<std::string>{"file:/r/Backup/doc.pdf", "file:/r/doc.pdf"}));

  // A folder matched by name stays whole, every folder in it open.
  EXPECT_EQ(rows({}, "trip"), (std::vector<Row>{{"dir:/r/Camera", 0, true},
                                                {"dir:/r/Camera/Trip", 1, true},
                                                {"file:/r/Camera/Trip/img_0002.jpg", 2, false}}));
  // A path fragment matches copies beneath that folder, not the folder row.
  EXPECT_EQ(rows({}, "/r/backup/").size(), 4u);
}

TEST_F(DuplicateRowsTest, FolderKeptForSomeCopiesCountsOnlyThoseButKeepsItsGroupCount) {
  const DuplicateTreeNodeRef filtered = root->filtered("doc");
  ASSERT_NE(filtered, nullptr);
  const DuplicateTreeNode& backup = *filtered->children()[0];
  ASSERT_EQ(backup.name(), "Backup");
  EXPECT_EQ(backup.children().size(), 1u);
  EXPECT_EQ(backup.duplicateFileCount(), 1);
  EXPECT_EQ(backup.totalBytes(), 2000);
  EXPECT_EQ(backup.uniqueGroupCount(), 3);
  // Matching copies are shared with the full tree, not copied.
  EXPECT_EQ(backup.children()[0].get(), root->children()[0]->children()[1].get());
}

TEST_F(DuplicateRowsTest, SearchWithoutMatchOrMatchingOnlyTheRootShowsNothing) {
  EXPECT_TRUE(rows({"dir:/r/Camera"}, "nothing like this").empty());
  EXPECT_EQ(root->filtered("zzz"), nullptr);
  // The root's own name matches: the whole tree shows, the root is no row.
  const auto whole = rows({}, "r");
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.front().id, "dir:/r/Backup");
  EXPECT_EQ(whole.front().depth, 0);
}

// ---------------------------------------------------------------------------
// The open folders: every folder of a tree opened whole, held as the tree.

// Every folder of a tree opened whole answers as the set of its folders'
// ids would: the tree's own root included, no file, no look-alike path.
TEST(DuplicateOpenFoldersTest, EveryFolderOfATreeAnswersAsTheSetOfItsFolderIds) {
  struct Case {
    std::string name;
    DuplicateTreeNodeRef tree;
    std::vector<std::string> notFolders;
  };
  for (const Case& test : std::vector<Case>{
           {"under /r",
            DuplicateTreeBuilder::build(pruningFixture(), "/r"),
            {"dir:/r/a/x1", "file:/r/a/x1", "dir:/r/ab", "dir:/r/a/dee", "dir:/r/a/deep/more", "dir:/elsewhere",
             "dir:", "/r/a", "dir:/r/"}},
           {"under the file system's root",
            DuplicateTreeBuilder::build({group("h", 10, {"/x/a", "/y/z/a"})}, "/"),
            {"dir:/x/a", "dir:/xy", "dir://x", "dir:/y/z/a"}},
       }) {
    SCOPED_TRACE(test.name);
    ASSERT_NE(test.tree, nullptr);
    const DuplicateOpenFolders open = DuplicateOpenFolders::everyFolderOf(*test.tree);
    const std::unordered_set<std::string> folders = test.tree->allDirectoryIDs();
    EXPECT_EQ(open.ids(), folders);
    EXPECT_EQ(open.size(), folders.size());
    for (const std::string& id : folders) {
      EXPECT_TRUE(open.contains(id)) << id;
    }
    for (const std::string& id : test.notFolders) {
      EXPECT_FALSE(open.contains(id)) << id;
    }
  }
}

// What a set of the tree's folder ids would hold after each change (a
// folder closed, opened again, an id of no folder of the tree opened), and
// after newer trees of the same root: copies gone with their folders, new
// folders come (closed, as a set of the first tree's ids leaves them), or
// both. The rows made of each tree are those of the set of ids.
TEST(DuplicateOpenFoldersTest, ChangesAndNewerTreesOfTheSameRootAnswerAsTheSetOfIdsWould) {
  const std::vector<DuplicateGroup> groups = pruningFixture();
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(groups, "/r");
  ASSERT_NE(tree, nullptr);
  std::unordered_set<std::string> ids = tree->allDirectoryIDs();
  DuplicateOpenFolders open = DuplicateOpenFolders::everyFolderOf(*tree);
  const std::vector<std::pair<bool, std::string>> changes{
      {false, "dir:/r/a/deep"}, {false, "dir:/r/c"}, {true, "dir:/r/elsewhere"},
      {true, "dir:/r/c"},       {false, "dir:/r/b"}, {false, "dir:/r/nowhere"}};
  for (const auto& [opens, id] : changes) {
    if (opens) {
      ids.insert(id);
      open.insert(id);
    } else {
      ids.erase(id);
      open.erase(id);
    }
    EXPECT_EQ(open.ids(), ids) << (opens ? "opened " : "closed ") << id;
  }
  std::vector<DuplicateGroup> more = groups;
  more.push_back(group("h5", 100, {"/r/new/n1", "/r/a/new/n2", "/r/b/n3"}));
  const Removal fewer = removing(groups, {"/r/solo/z1", "/r/solo/z2", "/r/solo/sub/z3", "/r/a/deep/w"});
  const Removal fewerAndMore = removing(more, {"/r/c/y", "/r/c/w", "/r/c/w2", "/r/b/w"});
  struct Case {
    std::string name;
    DuplicateTreeNodeRef newer;
  };
  for (const Case& test : std::vector<Case>{
           {"the same tree", tree},
           {"copies gone with their folders",
            *DuplicateTreeBuilder::prunedInPlace(*tree, std::string("/r"), fewer.shrinks)},
           {"new folders come", DuplicateTreeBuilder::build(more, "/r")},
           {"some gone, some come", DuplicateTreeBuilder::build(fewerAndMore.groupsAfter, "/r")},
       }) {
    SCOPED_TRACE(test.name);
    ASSERT_NE(test.newer, nullptr);
    DuplicateOpenFolders followed = open;
    followed.follow(*test.newer);
    EXPECT_TRUE(followed.isHeldFor(*test.newer));
    EXPECT_EQ(followed.ids(), ids);
    for (const std::string& id : test.newer->allDirectoryIDs()) {
      EXPECT_EQ(followed.contains(id), ids.contains(id)) << id;
    }
    EXPECT_EQ(DuplicateTreeBuilder::flattenVisibleRows(*test.newer, followed, ""),
              DuplicateTreeBuilder::flattenVisibleRows(*test.newer, ids, ""));
    // Closed and opened again on the newer tree, still as the set would.
    DuplicateOpenFolders changed = followed;
    std::unordered_set<std::string> changedIds = ids;
    for (const std::string& id : {std::string("dir:/r/a"), std::string("dir:/r/new")}) {
      if (changedIds.contains(id)) {
        changedIds.erase(id);
        changed.erase(id);
      } else {
        changedIds.insert(id);
        changed.insert(id);
      }
    }
    EXPECT_EQ(changed.ids(), changedIds);
    EXPECT_EQ(DuplicateTreeBuilder::flattenVisibleRows(*test.newer, changed, ""),
              DuplicateTreeBuilder::flattenVisibleRows(*test.newer, changedIds, ""));
  }
  // A set of ids follows nothing.
  EXPECT_TRUE(DuplicateOpenFolders({"dir:/r"}).isHeldFor(*tree));
  EXPECT_FALSE(open.isHeldFor(*DuplicateTreeBuilder::build(more, "/r")));
}

// ---------------------------------------------------------------------------
// Smart selection.

using Selection = std::unordered_set<std::string>;

TEST(DuplicateSmartSelectionTest, MasterFolderKeepsItsCopiesAndSelectsTheOthersOfItsGroups) {
  const std::vector<DuplicateGroup> groups = {
      group("g1", 10, {"/M/a.jpg", "/X/a.jpg", "/Y/a.jpg"}),
      group("g2", 10, {"/M/b.jpg", "/M/sub/b.jpg"}),
      group("g3", 10, {"/X/c.jpg", "/Y/c.jpg"}),
      group("g4", 10, {"/M/d.jpg", "/Music/d.jpg"}),
  };
  EXPECT_EQ(DuplicateTreeBuilder::selectCopiesOutsideMasterFolder("/M", groups),
            (Selection{"/X/a.jpg", "/Y/a.jpg", "/Music/d.jpg"}));
  EXPECT_EQ(DuplicateTreeBuilder::selectCopiesOutsideMasterFolder("/M/./sub/../", groups),
            (Selection{"/X/a.jpg", "/Y/a.jpg", "/Music/d.jpg"}));
  EXPECT_TRUE(DuplicateTreeBuilder::selectCopiesOutsideMasterFolder("/", groups).empty());
  EXPECT_TRUE(DuplicateTreeBuilder::selectCopiesOutsideMasterFolder("/Nowhere", groups).empty());
}

TEST(DuplicateSmartSelectionTest, FolderCleanupKeepsTheOldestCopyOfGroupsLyingWhollyInside) {
  const std::vector<DuplicateGroup> groups = {
      group("partly", 10, {"/F/a.jpg", "/Z/a.jpg"}),
      group("dated", 10, {"/F/a2.jpg", "/F/b/a2.jpg", "/F/c/a2.jpg"},
            {{"/F/a2.jpg", at(1'609'459'200)}, {"/F/b/a2.jpg", at(1'546'300'800)}}),
      group("tied", 10, {"/F/z/t.jpg", "/F/m/t.jpg", "/F/t.jpg"},
            {{"/F/z/t.jpg", at(5)}, {"/F/m/t.jpg", at(5)}, {"/F/t.jpg", at(5)}}),
      group("undated", 10, {"/F/u2", "/F/u1"}),
      group("single", 10, {"/F/one"}),
      group("elsewhere", 10, {"/FF/e", "/G/e"}),
  };
  EXPECT_EQ(DuplicateTreeBuilder::selectSafeCopiesInsideFolder("/F/", groups),
            (Selection{"/F/a.jpg", "/F/a2.jpg", "/F/c/a2.jpg", "/F/z/t.jpg", "/F/t.jpg", "/F/u2"}));
  // No folder chosen yet is no folder at all, never the whole disk.
  EXPECT_TRUE(DuplicateTreeBuilder::selectSafeCopiesInsideFolder("", groups).empty());
  EXPECT_TRUE(DuplicateTreeBuilder::selectCopiesOutsideMasterFolder("", groups).empty());
}

// A group may list one file under several spellings of its path: cleaning a
// folder must never take such a file for its own copy.
struct SpellingCase {
  std::string name;
  std::vector<std::string> files;
  std::map<std::string, Date> dates;
  Selection expected;
};

class DuplicateSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(DuplicateSpellingTest, FolderCleanupNeverSelectsASpellingOfTheKeptCopy) {
  const SpellingCase& testCase = GetParam();
  EXPECT_EQ(DuplicateTreeBuilder::selectSafeCopiesInsideFolder("/F", {group("h", 10, testCase.files, testCase.dates)}),
            testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, DuplicateSpellingTest,
    ::testing::Values(SpellingCase{"DotSegment", {"/F/a.jpg", "/F/./a.jpg"}, {{"/F/./a.jpg", at(1e9)}}, {}},
                      SpellingCase{"DoubledSlash", {"/F/a.jpg", "/F//a.jpg"}, {}, {}},
                      SpellingCase{"SameSpellingTwice", {"/F/a.jpg", "/F/a.jpg"}, {}, {}},
                      SpellingCase{"OldestListedTwice",
                                   {"/F/x/../a.jpg", "/F/b.jpg", "/F/a.jpg"},
                                   {{"/F/x/../a.jpg", at(1'546'300'800)}, {"/F/b.jpg", at(1'609'459'200)}},
                                   {"/F/b.jpg"}}),
    [](const ::testing::TestParamInfo<SpellingCase>& info) { return info.param.name; });

TEST(DuplicateSmartSelectionTest, FullySelectedGroupsCountAFileSelectedUnderAnotherSpelling) {
  const std::vector<DuplicateGroup> groups = {group("once", 10, {"/F/a.jpg", "/F/./a.jpg"}),
                                              group("twice", 10, {"/F/b.jpg", "/F//c.jpg"}),
                                              group("kept", 10, {"/F/d.jpg", "/F/e.jpg"})};
  EXPECT_EQ(DuplicateTreeBuilder::fullySelectedGroupHashes(groups, {"/F/a.jpg", "/F/b.jpg", "/F/c.jpg", "/F/./d.jpg"}),
            (Selection{"once", "twice"}));
  // Files listed in their standard form, selected only under other spellings.
  const std::vector<DuplicateGroup> listedPlain = {group("spelled", 10, {"/F/f.jpg", "/F/g/h.jpg"}),
                                                   group("half", 10, {"/F/i.jpg", "/F/j.jpg"})};
  EXPECT_EQ(DuplicateTreeBuilder::fullySelectedGroupHashes(
                listedPlain, {"/F/./f.jpg", "/F/x/../g//h.jpg", "/F/i.jpg/.", "/F/j.jpg/../k.jpg"}),
            (Selection{"spelled"}));
}

// A file's path is made absolute as every engine makes one: a relative path
// from the current folder, a leading "~" alone or before "/" the home, and
// "~name" a folder's name like any other.
TEST(DuplicateFilePathsTest, RelativePathsAreTakenFromTheCurrentFolder) {
  const testing::TemporaryFolder folder;
  const std::string current = std::filesystem::canonical(folder.path()).string();
  const testing::WorkingFolderScope inFixture(current);
  const std::string home = vorn::standardizedPath("~");
  const struct {
    const char* given;
    std::string standard;
  } cases[] = {
      {"pics/./a.jpg", current + "/pics/a.jpg"},
      {"~photos/a.jpg", current + "/~photos/a.jpg"},
      {"~/a.jpg", home + "/a.jpg"},
      {"/F//g/../a.jpg", "/F/a.jpg"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(duplicates_detail::standardizedFilePath(testCase.given), testCase.standard) << testCase.given;
  }
}

// The one-pass summary against the plain definitions, for a table of
// groups and selections: the bytes count every listed file selected as
// listed, the fully selected groups accept any spelling of a file's path.
TEST(DuplicateSmartSelectionTest, TheSelectionSummaryEqualsThePlainDefinitionsForATableOfSelections) {
  const auto standard = [](const std::string& path) { return duplicates_detail::standardizedFilePath(path); };
  const auto plainBytes = [](const std::vector<DuplicateGroup>& groups, const std::set<std::string>& selected) {
    int64_t bytes = 0;
    for (const DuplicateGroup& each : groups) {
      for (const std::string& file : each.files) {
        bytes += selected.contains(file) ? each.fileSize : 0;
      }
    }
    return bytes;
  };
  const auto plainFullySelected = [&](const std::vector<DuplicateGroup>& groups,
                                      const std::set<std::string>& selected) {
    std::set<std::string> standardSelected;
    for (const std::string& url : selected) {
      standardSelected.insert(standard(url));
    }
    Selection hashes;
    for (const DuplicateGroup& each : groups) {
      if (!each.files.empty() && std::all_of(each.files.begin(), each.files.end(), [&](const std::string& file) {
            return standardSelected.contains(standard(file));
          })) {
        hashes.insert(each.hash);
      }
    }
    return hashes;
  };
  const std::vector<DuplicateGroup> groups = {
      group("plain", 10, {"/F/a", "/F/b", "/G/a"}),
      group("twice", 7, {"/F/c", "/F/c", "/G/c"}),
      group("spelled", 3, {"/F/./d", "/G//d"}),
      group("shared", 5, {"/F/a", "/H/a"}),  // /F/a is listed in two groups
      group("empty", 100, {}),
      group("one", 1000, {"/F/e"}),
  };
  struct Case {
    const char* name;
    std::set<std::string> selected;
  };
  const std::vector<Case> cases{
      {"nothing", {}},
      {"one copy listed in two groups", {"/F/a"}},
      {"a whole group as listed", {"/F/a", "/F/b", "/G/a"}},
      {"a file listed twice", {"/F/c", "/G/c"}},
      {"files selected only under other spellings", {"/F/d", "/G/d", "/F/./b", "/G/x/../a"}},
      {"listed spellings of a group of odd spellings", {"/F/./d", "/G//d"}},
      {"a lone file and paths of no group", {"/F/e", "/nowhere", "/F/./nowhere"}},
      {"everything", {"/F/a", "/F/b", "/G/a", "/F/c", "/G/c", "/F/./d", "/G//d", "/H/a", "/F/e"}},
  };
  for (const Case& test : cases) {
    const DuplicateTreeBuilder::SelectionSummary summary =
        DuplicateTreeBuilder::summarizeSelection(groups, test.selected);
    EXPECT_EQ(summary.selectedBytes, plainBytes(groups, test.selected)) << test.name;
    EXPECT_EQ(summary.fullySelectedHashes, plainFullySelected(groups, test.selected)) << test.name;
    EXPECT_EQ(DuplicateTreeBuilder::fullySelectedGroupHashes(groups, test.selected), summary.fullySelectedHashes)
        << test.name;
  }
  // The bytes stop at the largest 64-bit value.
  const std::vector<DuplicateGroup> huge = {group("big", INT64_MAX / 2, {"/x", "/y", "/z"}),
                                            group("more", INT64_MAX / 2, {"/w", "/v"})};
  EXPECT_EQ(DuplicateTreeBuilder::summarizeSelection(huge, {"/x", "/y", "/z", "/w"}).selectedBytes, INT64_MAX);
}

TEST(DuplicateSmartSelectionTest, FullySelectedGroupsAreThoseWithEveryCopySelected) {
  const std::vector<DuplicateGroup> groups = {group("G", 10, {"/a", "/b"}), group("H", 10, {"/c", "/d"}),
                                              group("empty", 10, {})};
  EXPECT_EQ(DuplicateTreeBuilder::fullySelectedGroupHashes(groups, {"/a", "/b", "/c", "/stray"}), (Selection{"G"}));
  EXPECT_TRUE(DuplicateTreeBuilder::fullySelectedGroupHashes(groups, {}).empty());
}

}  // namespace
}  // namespace sorvik
