#include "SorvikCore/Models/SharedSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace sorvik {
namespace {

using Ids = std::set<std::string>;

// A copy reads the same stored set until one of them changes it; the change
// is made on a set of the changer's own, whichever way it is reached (the
// published field's mutate hands the set over as a `std::set&`).
TEST(SharedSetTest, ACopySharesTheSetUntilOneOfThemChangesIt) {
  const struct {
    const char* name;
    std::function<void(SharedSet<std::string>&)> change;
    Ids after;
  } cases[] = {
      {"erase through mutate", [](auto& set) { set.mutate([](Ids& ids) { ids.erase("b"); }); }, {"a", "c"}},
      {"insert through the set's reference",
       [](auto& set) {
         Ids& ids = set;
         ids.insert("d");
       },
       {"a", "b", "c", "d"}},
      {"cleared", [](auto& set) { static_cast<Ids&>(set).clear(); }, {}},
      {"replaced", [](auto& set) { set = Ids{"z"}; }, {"z"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const SharedSet<std::string> original = Ids{"a", "b", "c"};
    const Ids* stored = &original.elements();
    SharedSet<std::string> copy = original;
    EXPECT_TRUE(copy.sharesElementsWith(original));
    EXPECT_EQ(&copy.elements(), stored);

    test.change(copy);
    EXPECT_FALSE(copy.sharesElementsWith(original));
    EXPECT_EQ(original.elements(), (Ids{"a", "b", "c"}));  // the other holder never sees the change
    EXPECT_EQ(&original.elements(), stored);
    EXPECT_EQ(copy, test.after);
    EXPECT_EQ(copy.size(), test.after.size());
    EXPECT_FALSE(copy == original);
  }
}

TEST(SharedSetTest, TheOnlyHolderChangesItsSetInPlace) {
  SharedSet<std::string> set = Ids{"a", "b"};
  const Ids* stored = &set.elements();
  set.mutate([](Ids& ids) { ids.erase("a"); });
  EXPECT_EQ(&set.elements(), stored);

  // Once a copy is gone its share is too.
  { const SharedSet<std::string> copy = set; }
  static_cast<Ids&>(set).insert("c");
  EXPECT_EQ(&set.elements(), stored);
  EXPECT_EQ(set, (Ids{"b", "c"}));
}

TEST(SharedSetTest, ReadsLikeItsSetEmptyOrNot) {
  const SharedSet<std::string> none;
  const SharedSet<std::string> fromEmpty = Ids{};
  for (const SharedSet<std::string>* set : {&none, &fromEmpty}) {
    EXPECT_TRUE(set->empty());
    EXPECT_EQ(set->size(), 0u);
    EXPECT_EQ(set->begin(), set->end());
    EXPECT_FALSE(set->contains("a"));
    EXPECT_EQ(set->count("a"), 0u);
    EXPECT_EQ(set->find("a"), set->end());
    EXPECT_EQ(*set, SharedSet<std::string>());
  }
  // An empty set changed gets a set of its own; its empty copy is untouched.
  SharedSet<std::string> grown = none;
  grown.mutate([](Ids& ids) { ids.insert("a"); });
  EXPECT_TRUE(none.empty());

  const SharedSet<std::string> two{"b", "a"};
  EXPECT_EQ(two.size(), 2u);
  EXPECT_TRUE(two.contains("a"));
  EXPECT_EQ(two.count("b"), 1u);
  EXPECT_EQ(*two.begin(), "a");
  EXPECT_EQ(two.find("b"), std::next(two.begin()));
  const Ids& read = two;
  EXPECT_EQ(&read, &two.elements());
}

}  // namespace
}  // namespace sorvik
