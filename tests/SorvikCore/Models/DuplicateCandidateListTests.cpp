/*
 * Checks a list of duplicate candidates whose copies share one vector until a holder changes it.
 * Sharing is observed through sharesItemsWith and the address of items(), content through
 * whole-item comparison or the paths in order. Changes go through mutate, which hands the vector
 * to a callback; the cases check that other holders, on this thread or another, keep what they
 * had, and that a sole holder keeps its vector object.
 */
#include "SorvikCore/Models/DuplicateCandidateList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sorvik {
namespace {

// Keeps list order and drops the other fields, so a change to a size alone does not show here.
std::vector<std::string> pathsOf(const DuplicateCandidateList& list) {
  std::vector<std::string> paths;
  for (const IndexedDuplicateCandidate& candidate : list) {
    paths.push_back(candidate.path);
  }
  return paths;
}

// Each call builds a new vector, so two results are equal but share nothing.
DuplicateCandidateList threeCandidates() {
  return std::vector<IndexedDuplicateCandidate>{
      {"/r/a", 8192, std::nullopt}, {"/r/b", 4096, 12.5}, {"/r/c", 10'000, std::nullopt}};
}

TEST(DuplicateCandidateListTest, ACopySharesTheListUntilOneOfThemChangesIt) {
  using Change = std::function<void(std::vector<IndexedDuplicateCandidate>&)>;
  const struct {
    const char* name;
    Change change;
    std::vector<std::string> after;
  } cases[] = {
      {"erase one", [](auto& items) { std::erase_if(items, [](const auto& c) { return c.path == "/r/b"; }); },
       {"/r/a", "/r/c"}},
      {"append", [](auto& items) { items.push_back({"/r/d", 5000, std::nullopt}); },
       {"/r/a", "/r/b", "/r/c", "/r/d"}},
      {"clear", [](auto& items) { items.clear(); }, {}},
      {"rewrite in place", [](auto& items) { items[0].logicalSize = 1; }, {"/r/a", "/r/b", "/r/c"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const DuplicateCandidateList original = threeCandidates();
    // A separate vector, not a reference, so the later check does not compare the original with
    // itself.
    const std::vector<IndexedDuplicateCandidate> before = original.items();
    DuplicateCandidateList copy = original;
    EXPECT_TRUE(copy.sharesItemsWith(original));
    EXPECT_EQ(&copy.items(), &original.items());

    // The callback writes straight into the vector it gets, so the copy must have left the shared
    // one before the callback runs.
    copy.mutate(test.change);
    EXPECT_FALSE(copy.sharesItemsWith(original));
    EXPECT_EQ(original.items(), before);  // the other holder never sees the change
    EXPECT_EQ(pathsOf(copy), test.after);
    EXPECT_EQ(copy.size(), test.after.size());  // kept beside the list, not read from it
    EXPECT_EQ(original.size(), 3u);
    // For the rewrite in place only the first size differs, 8192 against 1, so equality has to
    // look past length and paths.
    EXPECT_EQ(copy == original, false);
  }
}

TEST(DuplicateCandidateListTest, TheOnlyHolderChangesItsListInPlace) {
  DuplicateCandidateList list = threeCandidates();
  const std::vector<IndexedDuplicateCandidate>* stored = &list.items();
  list.mutate([](std::vector<IndexedDuplicateCandidate>& items) { items.pop_back(); });
  EXPECT_EQ(&list.items(), stored);
  EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"/r/a", "/r/b"}));

  // Once a copy is gone its share is too.
  { const DuplicateCandidateList copy = list; }
  // Were the destroyed copy still counted as a holder, this change would move the list to another
  // vector and the address would differ.
  list.mutate([](std::vector<IndexedDuplicateCandidate>& items) { items.pop_back(); });
  EXPECT_EQ(&list.items(), stored);
}

TEST(DuplicateCandidateListTest, ReadsLikeItsVectorEmptyOrNot) {
  const DuplicateCandidateList none;
  const DuplicateCandidateList fromEmpty = std::vector<IndexedDuplicateCandidate>{};
  for (const DuplicateCandidateList* list : {&none, &fromEmpty}) {
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(list->size(), 0u);
    EXPECT_EQ(list->begin(), list->end());
    EXPECT_EQ(*list, DuplicateCandidateList());
  }
  DuplicateCandidateList grown;
  // A list that began without items must still give the callback a vector to fill.
  grown.mutate([](std::vector<IndexedDuplicateCandidate>& items) { items.push_back({"/r/x", 4096, 1.0}); });
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(grown[0], (IndexedDuplicateCandidate{"/r/x", 4096, 1.0}));
  EXPECT_TRUE(none.empty());  // the empty list it grew from stays empty

  // Equal lists compare equal whether they share their items or not.
  const DuplicateCandidateList a = threeCandidates();
  const DuplicateCandidateList b = threeCandidates();
  EXPECT_FALSE(a.sharesItemsWith(b));
  EXPECT_EQ(a, b);
  const std::vector<IndexedDuplicateCandidate>& asVector = a;  // what the finders read
  EXPECT_EQ(asVector.size(), 3u);
}

// A holder on another thread reads the list the whole time; the owner's
// changes go into lists of its own (run under ThreadSanitizer too).
TEST(DuplicateCandidateListTest, AReaderOnAnotherThreadKeepsSeeingTheListItWasGiven) {
  DuplicateCandidateList owner = threeCandidates();
  std::vector<std::string> seen;
  // The capture copies the list on this thread before the reader starts, so it holds the three
  // items whichever thread runs first.
  std::thread reader([held = owner, &seen] {
    for (int round = 0; round < 200; ++round) {
      seen = pathsOf(held);
    }
  });
  for (int round = 0; round < 50; ++round) {
    owner.mutate([round](std::vector<IndexedDuplicateCandidate>& items) {
      items.push_back({"/r/n" + std::to_string(round), 4096, std::nullopt});
    });
  }
  // The reader writes the paths without a lock, so they may be read only after the join.
  reader.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"/r/a", "/r/b", "/r/c"}));
  // 3 items at the start and one for each of 50 rounds.
  EXPECT_EQ(owner.size(), 53u);
}

}  // namespace
}  // namespace sorvik
