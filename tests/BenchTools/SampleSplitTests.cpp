// The journey's owner of a slow event is a name more than half of its stack
// samples agree on; a split is said as one, never as its largest part.

#include "SampleSplit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct SplitCase {
  const char* what;
  std::map<std::string, int> counts;
  size_t samples;
  std::string named;
};

TEST(SampleSplitTest, NamesOnlyWhatMoreThanHalfOfTheSamplesAgreeOn) {
  const SplitCase cases[] = {
      {"a clear majority", {{"A", 4}, {"B", 1}, {"Qt or a library alone", 1}}, 6, "A (4 of 6 samples)"},
      {"every sample", {{"A", 1}}, 1, "A (1 of 1 samples)"},
      {"exactly half is no majority", {{"A", 3}, {"B", 3}}, 6, "unattributed: A 3, B 3 of 6 samples"},
      {"three even parts",
       {{"A", 2}, {"B", 2}, {"Qt or a library alone", 2}},
       6,
       "unattributed: A 2, B 2, Qt or a library alone 2 of 6 samples"},
      {"the largest part first, though not a majority",
       {{"B", 1}, {"A", 2}, {"C", 3}},
       6,
       "unattributed: C 3, A 2, B 1 of 6 samples"},
      {"one sample in six", {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}}, 6,
       "unattributed: A 1, B 1, C 1, D 1, E 1, F 1 of 6 samples"},
  };
  for (const SplitCase& split : cases) {
    EXPECT_EQ(sorvik::tools::agreedName(split.counts, split.samples), split.named) << split.what;
  }
}

}  // namespace
