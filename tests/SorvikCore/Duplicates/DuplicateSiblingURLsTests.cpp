/*
 * Checks that a list made from a shared group of paths and the positions to leave out reads the
 * same as a plain list of the remaining paths. Each table case builds both forms and compares
 * size, indexing, iteration, conversion to a vector and equality. A second test covers equality
 * alone, including empty lists.
 */
#include "SorvikCore/Duplicates/DuplicateSiblingURLs.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using Files = std::vector<std::string>;

// Every way of reading the list must give the same files in the same order.
Files byIndex(const DuplicateSiblingURLs& siblings) {
  Files files;
  for (size_t index = 0; index < siblings.size(); ++index) {
    files.push_back(siblings[index]);
  }
  return files;
}

TEST(DuplicateSiblingURLsTest, ASharedListLeavesOutExactlyTheCopysOwnEntries) {
  struct Case {
    const char* name;
    Files group;
    // Positions in group, not paths: the spellings of one file are marked here by hand, in
    // ascending order.
    std::vector<uint32_t> own;
    Files expected;
  };
  for (const Case& test : std::vector<Case>{
           {"own entry first", {"/a", "/b", "/c"}, {0}, {"/b", "/c"}},
           {"own entry in the middle", {"/a", "/b", "/c"}, {1}, {"/a", "/c"}},
           {"own entry last", {"/a", "/b", "/c"}, {2}, {"/a", "/b"}},
           {"two spellings side by side", {"/a", "/x", "/./x", "/b"}, {1, 2}, {"/a", "/b"}},
           {"three spellings apart", {"/x", "/a", "//x", "/b", "/./x", "/c"}, {0, 2, 4}, {"/a", "/b", "/c"}},
           {"every entry its own", {"/x", "/./x"}, {0, 1}, {}},
           {"no own entry", {"/a", "/b"}, {}, {"/a", "/b"}},
       }) {
    SCOPED_TRACE(test.name);
    const CompactPathList shared(test.group);
    const DuplicateSiblingURLs siblings(shared, test.own);
    // With own {0, 2, 4} of six entries, positions 1, 3 and 5 remain, so index 1 must give "/b".
    EXPECT_EQ(siblings.size(), test.expected.size());
    EXPECT_EQ(siblings.empty(), test.expected.empty());
    EXPECT_EQ(siblings.toVector(), test.expected);
    EXPECT_EQ(byIndex(siblings), test.expected);
    EXPECT_EQ(Files(siblings.begin(), siblings.end()), test.expected);
    EXPECT_EQ(siblings, test.expected);
    // The right side holds its own paths without a group, so equality must not depend on how a
    // list is stored.
    EXPECT_EQ(siblings, DuplicateSiblingURLs(test.expected));
  }
}

TEST(DuplicateSiblingURLsTest, ComparesByTheFilesItListsWhateverHoldsThem) {
  const CompactPathList group(Files{"/a", "/b", "/c"});
  const DuplicateSiblingURLs ofA(group, {0});
  const DuplicateSiblingURLs ofC(group, {2});
  EXPECT_NE(ofA, ofC);
  EXPECT_EQ(ofA, DuplicateSiblingURLs(group, {0}));
  EXPECT_EQ(ofA, (Files{"/b", "/c"}));
  EXPECT_NE(ofA, (Files{"/b"}));
  // Same files, other order: equality is by sequence, not by set.
  EXPECT_NE(ofA, (Files{"/c", "/b"}));
  EXPECT_EQ(DuplicateSiblingURLs(), DuplicateSiblingURLs(Files{}));
  EXPECT_TRUE(DuplicateSiblingURLs().empty());
  EXPECT_EQ(DuplicateSiblingURLs().begin(), DuplicateSiblingURLs().end());
}

}  // namespace
}  // namespace sorvik
