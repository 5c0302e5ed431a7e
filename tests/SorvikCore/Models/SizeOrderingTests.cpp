#include "SorvikCore/Models/SizeOrdering.h"

#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/LargeFileItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// A node's or a large file's size is the blocks it takes, which is what
// removing it frees: a file of no blocks (sparse, never written; a further
// name of a file counted under its first) measures 0 whatever its length,
// and is no large file. (Where a file system keeps no count of blocks, the
// reader measures a file holding data by its length before any of this.)
TEST(SizeOrderingTest, TheSizeOfANodeOrLargeFileIsTheBlocksItTakes) {
  struct Case {
    int64_t allocated;
    int64_t logical;
    int64_t size;
    bool large;  // at a threshold of 4,096 bytes
  };
  for (const Case& test : {Case{4096, 10, 4096, true}, Case{0, 1'073'741'824, 0, false},
                           Case{4095, 1'073'741'824, 4095, false}, Case{8192, 100'000, 8192, true},
                           Case{0, 0, 0, false}}) {
    const std::string label = std::to_string(test.allocated) + " allocated, " + std::to_string(test.logical);
    const DiskNode node(std::nullopt, "f", "/f", false, test.allocated, test.logical, 1);
    EXPECT_EQ(node.effectiveSize(), test.size) << label;
    EXPECT_EQ(node.record().effectiveSize(), test.size) << label;
    EXPECT_EQ(LargeFileItem("/f", "f", test.allocated, test.logical, std::nullopt).effectiveSize(), test.size)
        << label;
    EXPECT_EQ(isLargeFile(test.allocated, 4096), test.large) << label;
  }
  // A folder holding only such a file measures 0 too: one measure along a path.
  const DiskNode folder(std::nullopt, "vm", "/vm", true, 0, 1'073'741'824, 1,
                        {DiskNode(std::nullopt, "disk.img", "/vm/disk.img", false, 0, 1'073'741'824, 1)});
  EXPECT_EQ(folder.effectiveSize(), 0);
  EXPECT_LE(folder.children()[0].effectiveSize(), folder.effectiveSize());
}

TEST(SizeOrderingTest, EffectiveThenLogicalThenName) {
  std::vector<SizeOrderKey> keys{
      {0, 5000, "logical-only"}, {4096, 100, "b"}, {4096, 200, "a"},
      {8192, 1, "big"},          {4096, 100, "A"}, {4096, 100, "file 10"}, {4096, 100, "file 9"}};
  std::sort(keys.begin(), keys.end(), ordersBefore);
  std::vector<std::string_view> names;
  for (const auto& key : keys) {
    names.push_back(key.name);
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"big", "a", "A", "b", "file 9", "file 10", "logical-only"}));
}

}  // namespace
}  // namespace sorvik
