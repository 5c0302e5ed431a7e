#include "VornKit/Platform/DistributedNotificationCenter.h"

#include "support/NotificationInbox.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <thread>

namespace vorn {
namespace {

using sorvik::testing::NoSessionBus;
using sorvik::testing::NotificationInbox;
using sorvik::testing::PrivateSessionBus;
using Objects = std::vector<std::optional<std::string>>;

TEST(DistributedNotificationAddressTest, OneRuleFromNameToSignal) {
  struct Case {
    const char* name;
    std::optional<DBusSignalAddress> address;
  };
  const Case cases[] = {
      {"com.velmora.suite.command.tindle",
       DBusSignalAddress{"/com/velmora/suite/command", "com.velmora.suite.command", "tindle"}},
      {"com.velmora.suite.datachanged.kalvern",
       DBusSignalAddress{"/com/velmora/suite/datachanged", "com.velmora.suite.datachanged", "kalvern"}},
      {"com.velmora.suite.telemetryUpdated", DBusSignalAddress{"/com/velmora/suite", "com.velmora.suite", "telemetryUpdated"}},
      {"com.velmora.suite.focusDockHover", DBusSignalAddress{"/com/velmora/suite", "com.velmora.suite", "focusDockHover"}},
      {"a.b_2.C3", DBusSignalAddress{"/a/b_2", "a.b_2", "C3"}},
      {"velmora.command", std::nullopt},
      {"command", std::nullopt},
      {"", std::nullopt},
      {"com.velmora..tindle", std::nullopt},
      {"com.velmora.suite.", std::nullopt},
      {".com.velmora.suite", std::nullopt},
      {"com.velmora.2suite.x", std::nullopt},
      {"com.velmora.suite.command.tin-dle", std::nullopt},
      {"com.velmora.suite/x.y", std::nullopt},
      {"com.velmora.suite.command.tındle", std::nullopt},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(distributedNotificationAddress(testCase.name), testCase.address) << testCase.name;
  }
  EXPECT_FALSE(distributedNotificationAddress("a." + std::string(255, 'b') + ".c"));
}

TEST(DistributedNotificationCenterTest, WithoutASessionBusNothingIsSent) {
  NoSessionBus none;
  const DistributedNotificationCenter center(SessionBusClient::create());
  NotificationInbox inbox;
  const auto observation = center.addObserver("com.velmora.suite.telemetryUpdated", [&](const auto& object) { inbox.add(object); });
  EXPECT_FALSE(center.post("com.velmora.suite.telemetryUpdated"));
  EXPECT_FALSE(SessionBusClient::create()->isConnected());
  EXPECT_TRUE(SessionBusClient::create()->listNames().empty());
  EXPECT_TRUE(inbox.received().empty());
}

class NotificationBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SORVIK_SKIP_WITHOUT_SESSION_BUS(bus);
  }
  PrivateSessionBus bus;
  // Two connections, as two applications have.
  DistributedNotificationCenter sender{SessionBusClient::create()};
  DistributedNotificationCenter receiver{SessionBusClient::create()};
};

TEST_F(NotificationBusTest, APostedNotificationReachesEveryObserverWithItsObject) {
  NotificationInbox hover;
  NotificationInbox updates;
  NotificationInbox own;
  const auto hoverObservation =
      receiver.addObserver("com.velmora.suite.focusDockHover", [&](const auto& object) { hover.add(object); });
  const auto updateObservation =
      receiver.addObserver("com.velmora.suite.telemetryUpdated", [&](const auto& object) { updates.add(object); });
  // The sender hears its own notifications too.
  const auto ownObservation =
      sender.addObserver("com.velmora.suite.focusDockHover", [&](const auto& object) { own.add(object); });

  ASSERT_TRUE(sender.post("com.velmora.suite.focusDockHover", "mini"));
  ASSERT_TRUE(sender.post("com.velmora.suite.telemetryUpdated"));
  ASSERT_TRUE(sender.post("com.velmora.suite.focusDockHover", "Studio ☀"));
  EXPECT_EQ(hover.await(2), (Objects{"mini", "Studio ☀"}));
  EXPECT_EQ(updates.await(1), (Objects{std::nullopt}));
  EXPECT_EQ(own.await(2), (Objects{"mini", "Studio ☀"}));

  // What no rule can carry is never sent.
  EXPECT_FALSE(sender.post("velmora.hover", "x"));
  EXPECT_FALSE(sender.post("com.velmora.suite.focusDockHover", std::string("bad\xff", 4)));
}

TEST_F(NotificationBusTest, DeliveriesKeepTheirOrder) {
  NotificationInbox inbox;
  const auto observation =
      receiver.addObserver("com.velmora.suite.command.tindle", [&](const auto& object) { inbox.add(object); });
  Objects sent;
  for (int index = 0; index < 200; ++index) {
    sent.emplace_back(std::to_string(index));
    ASSERT_TRUE(sender.post("com.velmora.suite.command.tindle", sent.back()));
  }
  EXPECT_EQ(inbox.await(sent.size()), sent);
}

// Once an observation is reset its observer is not running and never runs
// again, also when the reset comes from inside the observer.
TEST_F(NotificationBusTest, AResetObservationNeverFiresAgain) {
  NotificationInbox inbox;
  auto observation = receiver.addObserver("com.velmora.suite.telemetryUpdated", [&](const auto& object) { inbox.add(object); });
  NotificationInbox selfStopping;
  DistributedNotificationCenter::Observation stopping;
  stopping = receiver.addObserver("com.velmora.suite.telemetryUpdated", [&](const auto& object) {
    selfStopping.add(object);
    stopping.reset();
  });
  ASSERT_TRUE(sender.post("com.velmora.suite.telemetryUpdated", "1"));
  EXPECT_EQ(inbox.await(1).size(), 1u);
  observation.reset();
  ASSERT_TRUE(sender.post("com.velmora.suite.telemetryUpdated", "2"));

  // A later observer's delivery shows the earlier notification has passed.
  NotificationInbox marker;
  const auto markerObservation =
      receiver.addObserver("com.velmora.suite.focusDockHover", [&](const auto& object) { marker.add(object); });
  ASSERT_TRUE(sender.post("com.velmora.suite.focusDockHover", "done"));
  ASSERT_EQ(marker.await(1).size(), 1u);
  EXPECT_EQ(inbox.received(), (Objects{"1"}));
  EXPECT_EQ(selfStopping.received(), (Objects{"1"}));
}

// A client follows the environment's bus: when the bus changes, its next
// call connects to the new one and its observers are renewed there.
TEST(NotificationBusRenewalTest, ObserversFollowANewBus) {
  const auto client = SessionBusClient::create();
  const DistributedNotificationCenter receiver(client);
  NotificationInbox inbox;
  const auto observation =
      receiver.addObserver("com.velmora.suite.telemetryUpdated", [&](const auto& object) { inbox.add(object); });
  for (const char* round : {"first", "second"}) {
    PrivateSessionBus bus;
    SORVIK_SKIP_WITHOUT_SESSION_BUS(bus);
    ASSERT_TRUE(client->isConnected());
    const DistributedNotificationCenter sender(SessionBusClient::create());
    ASSERT_TRUE(sender.post("com.velmora.suite.telemetryUpdated", round));
    inbox.await(round == std::string("first") ? 1 : 2);
  }
  EXPECT_EQ(inbox.received(), (Objects{"first", "second"}));
}

TEST_F(NotificationBusTest, OwnersOfNamesAndTheirUsers) {
  const auto holder = SessionBusClient::create();
  const auto looker = SessionBusClient::create();
  {
    const auto held = holder->holdName("com.velmora.Tindle");
    ASSERT_TRUE(held);
    const auto names = looker->listNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "com.velmora.Tindle"), names.end());
    EXPECT_EQ(looker->unixUser("com.velmora.Tindle"), ::geteuid());
    // A name already held elsewhere is not granted.
    EXPECT_FALSE(looker->holdName("com.velmora.Tindle"));
  }
  EXPECT_FALSE(looker->unixUser("com.velmora.Tindle"));
  EXPECT_FALSE(looker->holdName(":1.5"));
  EXPECT_FALSE(looker->holdName("not a name"));
}

}  // namespace
}  // namespace vorn
