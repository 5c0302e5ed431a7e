#include "SorvikCore/Duplicates/InPlaceOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

using duplicates_detail::keepInOrder;

// Every item kept lands in its place, moved, never copied over another; the
// others go, whatever cycles the order makes.
TEST(InPlaceOrderTest, KeepsTheNamedItemsInTheirOrderAndDropsTheRest) {
  struct Case {
    const char* name;
    std::vector<size_t> kept;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"all, as they lie", {0, 1, 2, 3, 4}, {"a", "b", "c", "d", "e"}},
      {"all, reversed", {4, 3, 2, 1, 0}, {"e", "d", "c", "b", "a"}},
      {"one long cycle", {1, 2, 3, 4, 0}, {"b", "c", "d", "e", "a"}},
      {"some, from the back", {4, 2}, {"e", "c"}},
      {"some, in place", {0, 1}, {"a", "b"}},
      {"one", {3}, {"d"}},
      {"none", {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> items{"a", "b", "c", "d", "e"};
    keepInOrder(items, test.kept);
    EXPECT_EQ(items, test.expected);
  }
}

}  // namespace
}  // namespace sorvik
