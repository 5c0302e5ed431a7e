/*
 * Observers subscribe to a name and get what is posted under it, in the order they were added. The
 * returned registration keeps the subscription alive: letting it go out of scope or resetting it
 * ends delivery, so the tests hold it in a variable while they post.
 */
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(VornNotificationCenterTest, DeliversToObserversOfTheNameInOrder) {
  VornNotificationCenter center;
  std::vector<std::string> seen;
  auto first = center.addObserver("a", [&](const VornNotification& n) {
    seen.push_back("first:" + std::any_cast<std::string>(n.object));
  });
  auto second = center.addObserver("a", [&](const VornNotification&) { seen.push_back("second"); });
  auto other = center.addObserver("b", [&](const VornNotification&) { seen.push_back("other"); });
  center.post("a", std::string("x"));
  EXPECT_EQ(seen, (std::vector<std::string>{"first:x", "second"}));
}

TEST(VornNotificationCenterTest, RegistrationRemovesObserver) {
  VornNotificationCenter center;
  int calls = 0;
  {
    auto registration = center.addObserver("a", [&](const VornNotification&) { ++calls; });
    center.post("a");
  }
  center.post("a");
  EXPECT_EQ(calls, 1);
}

TEST(VornNotificationCenterTest, ObserverMayRemoveItselfWhilePosting) {
  VornNotificationCenter center;
  int calls = 0;
  VornNotificationCenter::Registration registration;
  // The callback captures the variable that owns its own subscription, so the reset happens in the
  // middle of the first post. The second post must find no observer left.
  registration = center.addObserver("a", [&](const VornNotification&) {
    ++calls;
    registration.reset();
  });
  center.post("a");
  center.post("a");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vorn
