/*
 * Exercises a foreground gate reached through free functions: closings nest, and a waiter passes
 * when the gate opens or when its own bound runs out. The tests share one gate, so each must leave
 * it open for the next.
 */
#include "VornKit/Utilities/ForegroundGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;

TEST(ForegroundGateTest, ClosingsNestAndAnOpenGateLetsEveryonePass) {
  ASSERT_FALSE(foregroundGate::isClosed());
  foregroundGate::waitWhileClosed(10s);  // open: returns at once
  {
    const foregroundGate::Closed frame;
    foregroundGate::close();
    foregroundGate::open();
    EXPECT_TRUE(foregroundGate::isClosed());  // the guard's closing still holds
  }
  EXPECT_FALSE(foregroundGate::isClosed());
  foregroundGate::open();  // one too many: no effect
  // Had the surplus open() been counted, this closing would merely cancel it and the gate would
  // read open.
  foregroundGate::close();
  EXPECT_TRUE(foregroundGate::isClosed());
  foregroundGate::open();
  EXPECT_FALSE(foregroundGate::isClosed());
}

TEST(ForegroundGateTest, AWaiterPassesWhenTheGateOpens) {
  foregroundGate::close();
  std::atomic<bool> passed{false};
  std::atomic<bool> sawItOpen{false};
  std::thread waiter([&] {
    foregroundGate::waitWhileClosed(60s);
    sawItOpen = !foregroundGate::isClosed();
    passed = true;
  });
  // A slow thread start cannot fail the check below, since passed is false then too.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(passed);  // still waiting (its bound is a minute)
  foregroundGate::open();
  waiter.join();
  EXPECT_TRUE(sawItOpen);
}

TEST(ForegroundGateTest, AGateLeftClosedHoldsAWaiterNoLongerThanItsBound) {
  const foregroundGate::Closed stuck;
  const auto begun = std::chrono::steady_clock::now();
  foregroundGate::waitWhileClosed(30ms);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 30ms);
  EXPECT_TRUE(foregroundGate::isClosed());
}

}  // namespace
}  // namespace vorn
