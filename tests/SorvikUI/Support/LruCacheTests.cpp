/*
 * Checks which entries an LruCache keeps when its count limit or its cost limit is exceeded, and
 * that the total cost follows replacement and removal.
 */
#include "SorvikApp/Support/LruCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

// Asks with contains, not find, because find makes an entry the most recent; the result follows
// the order of the candidates, not of use.
std::vector<std::string> keysIn(LruCache<std::string, int>& cache, const std::vector<std::string>& candidates) {
  std::vector<std::string> present;
  for (const auto& key : candidates) {
    if (cache.contains(key)) {
      present.push_back(key);
    }
  }
  return present;
}

TEST(LruCacheTest, TheCountLimitDropsTheLeastRecentlyUsed) {
  LruCache<std::string, int> cache(3, 0);
  cache.insert("a", 1);
  cache.insert("b", 2);
  cache.insert("c", 3);
  ASSERT_EQ(cache.find("a"), 1);  // a is now the most recent
  // A fourth entry exceeds the limit of 3, and after the find b is the oldest.
  cache.insert("d", 4);
  EXPECT_EQ(keysIn(cache, {"a", "b", "c", "d"}), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(cache.count(), 3u);
}

TEST(LruCacheTest, TheCostLimitDropsEntriesUntilTheRestFits) {
  LruCache<std::string, int> cache(100, 10);
  cache.insert("a", 1, 4);
  cache.insert("b", 2, 4);
  cache.insert("c", 3, 4);  // 12 > 10: a goes
  EXPECT_EQ(keysIn(cache, {"a", "b", "c"}), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(cache.totalCost(), 8);
  // 8 + 10 = 18; dropping b still leaves 14, so c goes too. A total equal to the limit is allowed.
  cache.insert("big", 4, 10);  // fits only alone
  EXPECT_EQ(keysIn(cache, {"b", "c", "big"}), (std::vector<std::string>{"big"}));
  cache.insert("huge", 5, 11);  // never fits: not kept, nothing else lost
  EXPECT_EQ(keysIn(cache, {"big", "huge"}), (std::vector<std::string>{"big"}));
  EXPECT_EQ(cache.totalCost(), 10);
}

TEST(LruCacheTest, ReplacingAnEntryCountsItsNewCostOnly) {
  LruCache<std::string, int> cache(10, 100);
  cache.insert("a", 1, 60);
  // Even counted twice, 60 + 30 = 90 stays under 100, so only the total would show it.
  cache.insert("a", 2, 30);
  EXPECT_EQ(cache.find("a"), 2);
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_EQ(cache.totalCost(), 30);
  cache.remove("a");
  EXPECT_EQ(cache.find("a"), std::nullopt);
  EXPECT_EQ(cache.totalCost(), 0);
}

}  // namespace
}  // namespace sorvik
