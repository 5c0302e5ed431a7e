#include "SorvikCore/Duplicates/DuplicateSizeBuckets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

using duplicates_detail::DuplicateSizeBuckets;
using duplicates_detail::FileEntryMeta;
using duplicates_detail::FileIdentity;

FileEntryMeta entry(std::string path, int64_t size, std::optional<FileIdentity> identity = std::nullopt) {
  return FileEntryMeta{std::move(path), size, std::nullopt, identity};
}

std::vector<std::string> pathsOf(const std::vector<FileEntryMeta>& entries) {
  std::vector<std::string> paths;
  for (const FileEntryMeta& kept : entries) {
    paths.push_back(kept.url);
  }
  return paths;
}

// Twenty copies of one size and, listed after them in reverse path order,
// three names of one file.
std::vector<FileEntryMeta> manyOfOneSize() {
  std::vector<FileEntryMeta> added;
  for (int copy = 0; copy < 20; ++copy) {
    added.push_back(entry("/c" + std::to_string(copy), 70));
  }
  for (const char* name : {"/n/3", "/n/2", "/n/1"}) {
    added.push_back(entry(name, 70, FileIdentity{2, 5}));
  }
  return added;
}

std::vector<std::string> manyOfOneSizeSurvivors() {
  std::vector<std::string> survivors;
  for (int copy = 0; copy < 20; ++copy) {
    survivors.push_back("/c" + std::to_string(copy));
  }
  survivors.push_back("/n/1");
  return survivors;
}

// The survivors are ordered where the entries lie: largest size first, the
// order of adding within a size; sizes held once, and sizes held twice only
// through hard links of one file, go; each entry keeps its own fields.
TEST(DuplicateSizeBucketsTest, KeepsSharedSizesLargestFirstInTheOrderOfAdding) {
  struct Case {
    const char* name;
    std::vector<FileEntryMeta> added;
    std::vector<std::string> survivors;
  };
  const FileIdentity one{1, 10};
  const FileIdentity two{1, 20};
  const Case cases[] = {
      {"nothing", {}, {}},
      {"every size once", {entry("/a", 5), entry("/b", 6), entry("/c", 7)}, {}},
      {"sizes interleaved",
       {entry("/s1", 10), entry("/u", 99), entry("/l1", 300), entry("/s2", 10), entry("/m1", 50), entry("/l2", 300),
        entry("/m2", 50), entry("/s3", 10)},
       {"/l1", "/l2", "/m1", "/m2", "/s1", "/s2", "/s3"}},
      {"hard links of one file are one file",
       {entry("/h1", 40, one), entry("/h2", 40, one), entry("/x", 8), entry("/y", 8)}, {"/x", "/y"}},
      {"a later link goes, the copies stay",
       {entry("/p1", 40, one), entry("/q", 40, two), entry("/p2", 40, one), entry("/r", 40)}, {"/p1", "/q", "/r"}},
      // The walk lists names in parallel: the name that stands for a file is
      // its first by path whatever the order of listing.
      {"of a file's names the first by path stays",
       {entry("/z/h", 40, one), entry("/q", 40, two), entry("/a/h", 40, one), entry("/m/h", 40, one)},
       {"/a/h", "/q"}},
      {"the same in a large bucket", manyOfOneSize(), manyOfOneSizeSurvivors()},
      {"the first entry moves to the end",
       {entry("/small1", 1), entry("/big1", 9), entry("/small2", 1), entry("/big2", 9), entry("/once", 5)},
       {"/big1", "/big2", "/small1", "/small2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DuplicateSizeBuckets buckets;
    buckets.reserve(c.added.size());
    for (const FileEntryMeta& added : c.added) {
      buckets.add(added);
    }
    const std::vector<FileEntryMeta> survivors = buckets.takeSurvivors();
    EXPECT_EQ(pathsOf(survivors), c.survivors);
    for (const FileEntryMeta& kept : survivors) {
      for (const FileEntryMeta& added : c.added) {
        if (added.url == kept.url) {
          EXPECT_EQ(kept.size, added.size) << kept.url;
          EXPECT_EQ(kept.identity, added.identity) << kept.url;
        }
      }
    }
    EXPECT_TRUE(buckets.takeSurvivors().empty());
  }
}

// A large mix, against the plain reading of the rule: every permutation
// cycle of the in-place ordering is followed whole.
TEST(DuplicateSizeBucketsTest, AManyEntriesMixComesOutAsTheRuleReads) {
  DuplicateSizeBuckets buckets;
  std::vector<FileEntryMeta> added;
  for (int index = 0; index < 5000; ++index) {
    // Sizes 0..3000 in a scrambled order: some held once, most twice.
    const int64_t size = (index * 7919) % 3001;
    added.push_back(entry("/f" + std::to_string(index), size));
  }
  for (const FileEntryMeta& one : added) {
    buckets.add(one);
  }
  std::vector<std::string> expected;
  for (int64_t size = 3000; size >= 0; --size) {
    std::vector<std::string> ofSize;
    for (const FileEntryMeta& one : added) {
      if (one.size == size) {
        ofSize.push_back(one.url);
      }
    }
    if (ofSize.size() >= 2) {
      expected.insert(expected.end(), ofSize.begin(), ofSize.end());
    }
  }
  EXPECT_EQ(pathsOf(buckets.takeSurvivors()), expected);
}

}  // namespace
}  // namespace sorvik
