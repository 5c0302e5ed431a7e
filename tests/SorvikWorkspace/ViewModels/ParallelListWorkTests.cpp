// The list work spread over several threads: a test per index, and closing
// the gaps of a list in place, against the same work done one item at a time.

#include "SorvikApp/ViewModels/ParallelTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

TEST(ParallelListWorkTest, EveryIndexIsTestedOnceOnEitherRoad) {
  for (const size_t parallelFrom : {size_t{0}, size_t{1'000'000}}) {
    const std::vector<char> flags = testedInParallel(50'000, parallelFrom, [](size_t index) { return index % 3 == 1; });
    ASSERT_EQ(flags.size(), 50'000u);
    for (size_t index = 0; index < flags.size(); ++index) {
      ASSERT_EQ(flags[index], index % 3 == 1 ? 1 : 0) << index;
    }
  }
}

TEST(ParallelListWorkTest, CompactionKeepsTheItemsLeftInTheirOrder) {
  struct Case {
    const char* name;
    size_t count;
    bool (*goes)(size_t);
  };
  // Blocks hold a few thousand items: the cases put removals where a block
  // has fewer items to keep than went before it, where none went before it,
  // and where a whole block goes.
  for (const Case& test : std::vector<Case>{
           {"nothing goes", 20'000, [](size_t) { return false; }},
           {"everything goes", 20'000, [](size_t) { return true; }},
           {"every seventh", 20'000, [](size_t index) { return index % 7 == 0; }},
           {"the first item only", 20'000, [](size_t index) { return index == 0; }},
           {"the last item only", 20'000, [](size_t index) { return index == 19'999; }},
           {"most of the first blocks", 20'000, [](size_t index) { return index < 9'000 && index % 10 != 0; }},
           {"a whole middle block", 20'000, [](size_t index) { return index >= 4'096 && index < 8'192; }},
           {"the second half", 20'001, [](size_t index) { return index >= 10'000; }},
           {"a short list", 10, [](size_t index) { return index % 2 == 0; }},
           {"an empty list", 0, [](size_t) { return true; }},
       }) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> items;
    std::vector<char> gone;
    std::vector<std::string> expected;
    for (size_t index = 0; index < test.count; ++index) {
      // Long enough to live on the heap: a wrong move shows as a lost text.
      items.push_back("item number " + std::to_string(index) + " of the list, long enough");
      gone.push_back(test.goes(index) ? 1 : 0);
      if (!gone.back()) {
        expected.push_back(items.back());
      }
    }
    const ParallelCompaction compaction(gone);
    ASSERT_EQ(compaction.keptCount(), expected.size());
    std::vector<std::optional<std::string>> stash(compaction.stashSize());
    compaction.run({
        [&](size_t from, size_t to) { items[to] = std::move(items[from]); },
        [&](size_t from, size_t slot) { stash[slot].emplace(std::move(items[from])); },
        [&](size_t slot, size_t to) { items[to] = std::move(*stash[slot]); },
    });
    items.resize(compaction.keptCount());
    EXPECT_EQ(items, expected);
  }
}

}  // namespace
}  // namespace sorvik
