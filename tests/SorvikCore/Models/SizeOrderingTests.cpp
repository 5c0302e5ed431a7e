#include "SorvikCore/Models/SizeOrdering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace sorvik {
namespace {

TEST(SizeOrderingTest, EffectiveSizeIsAllocatedWhenPositive) {
  EXPECT_EQ(effectiveSize(4096, 10), 4096);
  EXPECT_EQ(effectiveSize(0, 10), 10);
  EXPECT_EQ(effectiveSize(-1, 10), 10);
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
  EXPECT_EQ(names, (std::vector<std::string_view>{"big", "logical-only", "a", "A", "b", "file 9",
                                                  "file 10"}));
}

}  // namespace
}  // namespace sorvik
