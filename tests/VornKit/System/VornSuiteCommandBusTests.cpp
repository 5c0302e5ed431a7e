#include "VornKit/System/VornSuiteCommandBus.h"

#include "VornKit/System/VornSuiteCLIBridge.h"

#include "support/ActingAsNobody.h"
#include "support/ExitHandlers.h"
#include "support/FileFixtures.h"
#include "support/NotificationInbox.h"
#include "support/PrivateSessionBus.h"
#include "support/SuitePrinting.h"
#include "support/SuiteSibling.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono;
using sorvik::testing::awaitLines;
using sorvik::testing::fileText;
using sorvik::testing::isPresent;
using sorvik::testing::NoSessionBus;
using sorvik::testing::NotificationInbox;
using sorvik::testing::nobodyUser;
using sorvik::testing::OpenToNobody;
using sorvik::testing::PrivateSessionBus;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::SiblingProcess;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::writeScript;
using Kind = VornSuiteCommandKind;

constexpr double maximumAge = VornSuiteCommandBus::listenerMaximumAgeSeconds;

mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Runs a listener's work on the calling thread and counts it, so a test
// knows when a delivery (or the catch-up read) has been handled.
class CountingDispatcher {
 public:
  VornSuiteCommandBus::Dispatcher dispatcher() {
    return [this](std::function<void()> work) {
      work();
      {
        std::lock_guard lock(mutex_);
        ++done_;
      }
      changed_.notify_all();
    };
  }
  // Waits until `count` pieces of work have run.
  bool await(int count, milliseconds limit = seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int done_ = 0;
};

// Commands a listener accepted.
class CommandInbox {
 public:
  VornSuiteCommandBus::Handler handler() {
    return [this](const VornSuiteCommandEnvelope& envelope) {
      std::lock_guard lock(mutex_);
      received_.push_back(envelope);
      changed_.notify_all();
    };
  }
  std::vector<VornSuiteCommandEnvelope> await(size_t count, milliseconds limit = seconds(20)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    return received_;
  }
  std::vector<VornSuiteCommandEnvelope> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<VornSuiteCommandEnvelope> received_;
};

// A sandbox in which no sibling is installed and no tool is on the path.
class SuiteSandbox : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", (folder / "home").string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (folder / "home/.local/share").string()};
  ScopedEnvironment dataDirs{"XDG_DATA_DIRS", (folder / "usr/share").string()};
  ScopedEnvironment path{"PATH", (folder / "path").string()};
  VornSuiteCommandBus bus{folder / "SuiteTelemetry"};

  std::filesystem::path mailbox(VornSuiteApp app) const { return bus.commandsDirectory() / (app.lowercaseName() + "-cmd.json"); }

  VornSuiteCommandEnvelope command(Kind kind, VornSuiteApp to = VornSuiteApp::tindle,
                                   system_clock::time_point when = system_clock::now()) const {
    auto envelope = VornSuiteCommandEnvelope::make(kind, VornSuiteApp::sorvik, to);
    envelope.timestamp = floor<seconds>(when);
    return envelope;
  }
};

class CommandMailboxTest : public SuiteSandbox {
 protected:
  NoSessionBus noBus;
};

TEST_F(CommandMailboxTest, AMailboxIsAPrivateFileReadOnceByConsuming) {
  EXPECT_EQ(bus.commandsDirectory(), folder / "SuiteTelemetry/Commands");
  EXPECT_FALSE(isPresent(bus.commandsDirectory()));  // nothing is made before a command is written

  const auto envelope = command(Kind::tindleToggleHUD);
  ASSERT_TRUE(bus.enqueue(envelope));
  EXPECT_EQ(fileText(mailbox(VornSuiteApp::tindle)), envelope.encodedText());
  EXPECT_EQ(modeOf(mailbox(VornSuiteApp::tindle)), 0600u);
  EXPECT_EQ(modeOf(bus.commandsDirectory()), 0700u);

  const auto now = system_clock::now();
  EXPECT_EQ(bus.peekPendingCommand(VornSuiteApp::tindle, now, maximumAge), envelope);
  EXPECT_EQ(bus.peekPendingCommand(VornSuiteApp::tindle, now, maximumAge), envelope);
  EXPECT_EQ(bus.consumePendingCommand(VornSuiteApp::tindle, now, maximumAge), envelope);
  EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));
  EXPECT_EQ(bus.readPendingCommand(VornSuiteApp::tindle, now, maximumAge, true).refusal, SuiteFileRefusal::missing);
  // No stray files are left beside the mailboxes.
  EXPECT_TRUE(std::filesystem::is_empty(bus.commandsDirectory()));
}

TEST_F(CommandMailboxTest, ANewerCommandReplacesOneNotYetRead) {
  const auto first = command(Kind::tindleToggleHUD);
  const auto second = command(Kind::tindleOpenDiskLab);
  ASSERT_TRUE(bus.enqueue(first));
  ASSERT_TRUE(bus.enqueue(second));
  EXPECT_EQ(bus.consumePendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge), second);
  EXPECT_FALSE(bus.consumePendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge));
}

TEST_F(CommandMailboxTest, OnlyCommandsWithinTheAgeLimitAreAccepted) {
  const auto now = floor<seconds>(system_clock::now());
  struct Case {
    const char* name;
    seconds offset;
    bool accepted;
  };
  for (const Case& testCase : {Case{"30 s old", -30s, false}, Case{"30 s ahead", 30s, false},
                               Case{"20 s old", -20s, true}, Case{"25 s old", -25s, true}}) {
    SCOPED_TRACE(testCase.name);
    ASSERT_TRUE(bus.enqueue(command(Kind::tindleToggleHUD, VornSuiteApp::tindle, now + testCase.offset)));
    const auto reading = bus.readPendingCommand(VornSuiteApp::tindle, now, maximumAge, true);
    EXPECT_EQ(reading.envelope.has_value(), testCase.accepted);
    EXPECT_EQ(reading.refusal, testCase.accepted ? SuiteFileRefusal::none : SuiteFileRefusal::stale);
    // Read means gone, accepted or not.
    EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));
  }
}

TEST_F(CommandMailboxTest, ACommandForAnotherSiblingIsRemovedButNeverHandled) {
  const auto stray = command(Kind::wendropOpenPorts, VornSuiteApp::wendrop);
  ASSERT_TRUE(bus.enqueue(stray));
  std::filesystem::rename(mailbox(VornSuiteApp::wendrop), mailbox(VornSuiteApp::tindle));
  const auto now = system_clock::now();
  EXPECT_FALSE(bus.peekPendingCommand(VornSuiteApp::tindle, now, maximumAge));
  EXPECT_TRUE(isPresent(mailbox(VornSuiteApp::tindle)));
  EXPECT_EQ(bus.readPendingCommand(VornSuiteApp::tindle, now, maximumAge, true).refusal,
            SuiteFileRefusal::misaddressed);
  EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));
}

// What lies in a mailbox comes from outside: each hostile shape is refused
// with its reason, a listener never handles it, and consuming takes it out of
// the mailbox without touching anything it leads to.
TEST_F(CommandMailboxTest, HostileMailboxesAreRefusedAndNothingIsHandled) {
  // Only root can give a file away; every other shape is tried by anyone.
  const bool mayGiveAway = ::geteuid() == 0;
  const auto valid = command(Kind::tindleToggleHUD);
  const auto elsewhere = folder.writeFile("elsewhere/command.json", valid.encodedText());
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    SuiteFileRefusal refusal;
    bool givesAway = false;
  };
  const Case cases[] = {
      {"another user's file",
       [&](const auto& box) {
         folder.writeFile(box.lexically_relative(folder.path()), valid.encodedText());
         ASSERT_EQ(::chown(box.c_str(), nobodyUser, nobodyUser), 0);
       },
       SuiteFileRefusal::foreignOwner, true},
      {"a link to a command", [&](const auto& box) { std::filesystem::create_symlink(elsewhere, box); },
       SuiteFileRefusal::notRegularFile},
      {"100 MB (sparse)",
       [&](const auto& box) {
         folder.writeFile(box.lexically_relative(folder.path()), valid.encodedText());
         std::filesystem::resize_file(box, 100'000'000);
       },
       SuiteFileRefusal::tooLarge},
      {"malformed JSON",
       [&](const auto& box) { folder.writeFile(box.lexically_relative(folder.path()), "{\"id\": \"x\", \"kind\""); },
       SuiteFileRefusal::malformed},
      {"a command of the wrong shape",
       [&](const auto& box) {
         folder.writeFile(box.lexically_relative(folder.path()), R"({"kind":"tindleToggleHUD","targetApp":"Tindle"})");
       },
       SuiteFileRefusal::malformed},
      {"a FIFO without a writer", [&](const auto& box) { ASSERT_EQ(::mkfifo(box.c_str(), 0600), 0); },
       SuiteFileRefusal::notRegularFile},
      {"a folder", [&](const auto& box) { std::filesystem::create_directories(box); }, SuiteFileRefusal::notRegularFile},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    if (testCase.givesAway && !mayGiveAway) {
      continue;
    }
    std::filesystem::create_directories(bus.commandsDirectory());
    const auto box = mailbox(VornSuiteApp::tindle);
    testCase.make(box);
    EXPECT_EQ(bus.readPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge, false).refusal,
              testCase.refusal);
    EXPECT_TRUE(isPresent(box));

    CountingDispatcher dispatcher;
    CommandInbox inbox;
    {
      const auto listening = bus.startListening(VornSuiteApp::tindle, inbox.handler(), dispatcher.dispatcher());
      ASSERT_TRUE(dispatcher.await(1));  // the catch-up read
    }
    EXPECT_TRUE(inbox.received().empty());
    EXPECT_FALSE(isPresent(box));
    EXPECT_EQ(fileText(elsewhere), valid.encodedText());
    EXPECT_TRUE(std::filesystem::is_empty(bus.commandsDirectory()));
  }
  EXPECT_FALSE(suiteFileRefusalDescription(SuiteFileRefusal::foreignOwner, VornLanguage::tr).empty());
  EXPECT_EQ(suiteFileRefusalDescription(SuiteFileRefusal::foreignOwner, VornLanguage::en),
            "The file belongs to another user.");
}

// A mailbox the system will not let the reader read was never read: it stays
// where it is for a later reading, and nothing is handled.
TEST_F(CommandMailboxTest, AMailboxThatCannotBeReadStaysInPlace) {
  const auto envelope = command(Kind::tindleToggleHUD);
  ASSERT_TRUE(bus.enqueue(envelope));
  const auto box = mailbox(VornSuiteApp::tindle);
  // The reader's own folder and file, which it may not read: as root the
  // reading is done as another user, whose folder and file they become.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(bus.commandsDirectory().c_str(), nobodyUser, nobodyUser), 0);
    ASSERT_EQ(::chown(box.c_str(), nobodyUser, nobodyUser), 0);
  }
  ASSERT_EQ(::chmod(box.c_str(), 0200), 0);
  VornSuiteMailboxReading reading;
  {
    const sorvik::testing::ActingAsNobody nobody(bus.commandsDirectory());
    ASSERT_EQ(nobody.error(), "");
    reading = bus.readPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge, true);
  }
  EXPECT_EQ(reading.refusal, SuiteFileRefusal::unreadable);
  EXPECT_FALSE(reading.envelope);
  EXPECT_TRUE(isPresent(box));
  // Nothing but the mailbox is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(bus.commandsDirectory()),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_EQ(::chmod(box.c_str(), 0600), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(bus.commandsDirectory().c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chown(box.c_str(), ::geteuid(), ::getegid()), 0);
  }
  EXPECT_EQ(bus.consumePendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge), envelope);
}

// The commands folder itself must be this user's own real folder: a link or
// another user's folder is neither written to nor read from.
TEST_F(CommandMailboxTest, AnUnsafeCommandsFolderIsNeitherWrittenNorRead) {
  const auto target = folder.makeFolder("target");
  std::filesystem::create_directories(bus.commandsDirectory().parent_path());
  std::filesystem::create_directory_symlink(target, bus.commandsDirectory());
  EXPECT_FALSE(bus.enqueue(command(Kind::tindleToggleHUD)));
  EXPECT_TRUE(std::filesystem::is_empty(target));
  folder.writeFile("target/tindle-cmd.json", command(Kind::tindleToggleHUD).encodedText());
  EXPECT_EQ(bus.readPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge, true).refusal,
            SuiteFileRefusal::unsafeFolder);
  EXPECT_TRUE(isPresent(target / "tindle-cmd.json"));

  std::filesystem::remove(bus.commandsDirectory());
  std::filesystem::create_directory(bus.commandsDirectory());
  if (::geteuid() == 0) {  // only root can give the folder away
    ASSERT_EQ(::chown(bus.commandsDirectory().c_str(), nobodyUser, nobodyUser), 0);
    EXPECT_FALSE(bus.enqueue(command(Kind::tindleToggleHUD)));
    EXPECT_EQ(bus.readPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge, true).refusal,
              SuiteFileRefusal::unsafeFolder);
    ASSERT_EQ(::chown(bus.commandsDirectory().c_str(), ::geteuid(), ::getegid()), 0);
  }

  // The user's own folder left open to others is narrowed by the next write.
  ::chmod(bus.commandsDirectory().c_str(), 0777);
  ASSERT_TRUE(bus.enqueue(command(Kind::tindleToggleHUD)));
  EXPECT_EQ(modeOf(bus.commandsDirectory()), 0700u);
}

TEST_F(CommandMailboxTest, ProcessIdsBelowTwoAreRefusedBeforeAnythingHappens) {
  for (const int32_t pid : {1, 0, -7}) {
    SCOPED_TRACE(pid);
    const VornSuiteCommandOptions options{.targetPID = pid, .launchIfNeeded = true};
    EXPECT_FALSE(bus.send(Kind::tindleFreezePID, VornSuiteApp::sorvik, VornSuiteApp::tindle, options));
    EXPECT_FALSE(bus.send(Kind::wendropInspectPID, VornSuiteApp::sorvik, VornSuiteApp::wendrop, options));
    EXPECT_EQ(bus.execute(Kind::tindleFreezePID, VornSuiteApp::sorvik, VornSuiteApp::tindle, options),
              (VornSuiteCommandResult{false, 2, "", "Invalid target PID.", VornSuiteCommandTransport::unavailable(),
                                      "Invalid target process ID."}));
  }
  EXPECT_FALSE(isPresent(bus.commandsDirectory()));
  // So is a name or payload that becomes the process of a command, in any
  // spelling a reader takes for a number ("0d1" is 1 to Ruby, "#1" to Java).
  for (const VornSuiteCommandOptions& options :
       {VornSuiteCommandOptions{.targetName = "1"}, VornSuiteCommandOptions{.targetPID = 0, .payload = " 0 "},
        VornSuiteCommandOptions{.targetName = "0d1"}, VornSuiteCommandOptions{.payload = "+#1"}}) {
    EXPECT_FALSE(bus.send(Kind::wendropProcessTree, VornSuiteApp::sorvik, VornSuiteApp::wendrop, options));
    EXPECT_EQ(bus.execute(Kind::wendropProcessTree, VornSuiteApp::sorvik, VornSuiteApp::wendrop, options),
              (VornSuiteCommandResult{false, 2, "", "Invalid target PID.", VornSuiteCommandTransport::unavailable(),
                                      "Invalid target process ID."}));
  }
  EXPECT_FALSE(isPresent(bus.commandsDirectory()));

  // 2 is a process like any other.
  const auto tool = writeScript(folder, "tools/tindle-cli", "echo \"$@\"\n");
  const auto result = bus.execute(Kind::tindleFreezePID, VornSuiteApp::sorvik, VornSuiteApp::tindle,
                                  {.targetPID = 2, .extraCLISearchDirectories = {tool.parent_path()}});
  EXPECT_EQ(result.stdout, "freeze 2 --json");
}

TEST_F(CommandMailboxTest, WhatExecuteReportsWithoutARunningSibling) {
  // A window kind for a sibling neither running nor installed.
  EXPECT_EQ(bus.execute(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.launchIfNeeded = true}),
            (VornSuiteCommandResult{false, 1, "", "Tindle is not installed or unavailable.",
                                    VornSuiteCommandTransport::unavailable(), "Tindle is not installed."}));

  // A headless kind whose tool is installed: the tool's own result, no mailbox.
  writeScript(folder, "home/.local/bin/tindle-cli", "echo '{\"message\":\"Freed 1.2 GB\"}'\n");
  const auto offload = bus.execute(Kind::tindleSmartOffload, VornSuiteApp::sorvik, VornSuiteApp::tindle);
  EXPECT_TRUE(offload.succeeded);
  EXPECT_EQ(offload.transport, VornSuiteCommandTransport::cli("tindle-cli"));
  EXPECT_EQ(offload.summary, "Freed 1.2 GB");

  // A failing tool is the answer too: there is no other road.
  writeScript(folder, "home/.local/bin/tindle-cli", "echo 'pool busy' >&2\nexit 4\n");
  EXPECT_EQ(bus.execute(Kind::tindleSmartOffload, VornSuiteApp::sorvik, VornSuiteApp::tindle).summary, "pool busy");
  EXPECT_FALSE(isPresent(bus.commandsDirectory()));

  // A headless kind without an invocation never runs a tool.
  writeScript(folder, "home/.local/bin/lunder-cli", "/usr/bin/touch \"${0%/*}/ran\"\n");
  EXPECT_EQ(bus.execute(Kind::lunderNextTrack, VornSuiteApp::sorvik, VornSuiteApp::lunder),
            (VornSuiteCommandResult{false, 127, "", "Lunder CLI is unavailable and Lunder is not running.",
                                    VornSuiteCommandTransport::unavailable(),
                                    "Lunder CLI not found and app is not running in background."}));
  EXPECT_FALSE(isPresent(folder / "home/.local/bin/ran"));
  EXPECT_FALSE(bus.send(Kind::lunderNextTrack, VornSuiteApp::sorvik, VornSuiteApp::lunder));
}

// A sibling whose entry is there but cannot be started was not opened: a
// window command to it fails as for a sibling that is not installed.
TEST_F(CommandMailboxTest, ASiblingThatCannotBeStartedIsNotReportedAsOpened) {
  const auto program = writeScript(folder, "opt/tindle/tindle", "/usr/bin/touch \"${0%/*}/started\"\n");
  const std::string head = "[Desktop Entry]\nName=Tindle\n";
  const std::pair<const char*, std::string> cases[] = {
      {"a hidden entry", head + "Type=Application\nHidden=true\nExec=" + program.string() + "\n"},
      {"a program that is gone", head + "Type=Application\nExec=" + (folder / "gone/tindle").string() + "\n"},
      {"an entry that is no application", head + "Type=Link\nURL=file:///\n"},
  };
  const VornSuiteCommandOptions launching{.launchIfNeeded = true, .bringToFront = true};
  for (const auto& [name, entry] : cases) {
    SCOPED_TRACE(name);
    folder.writeFile("home/.local/share/applications/com.velmora.tindle.desktop", entry);
    ASSERT_TRUE(VornSuiteApp(VornSuiteApp::tindle).isInstalled());
    EXPECT_FALSE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle, launching));
    EXPECT_EQ(bus.execute(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle, launching),
              (VornSuiteCommandResult{false, 1, "", "Tindle is not installed or unavailable.",
                                      VornSuiteCommandTransport::unavailable(), "Tindle is not installed."}));
  }
  EXPECT_FALSE(isPresent(program.parent_path() / "started"));
}

// Without a session bus nothing is posted and no notification arrives, but a
// command written before listening began still comes with the catch-up read.
TEST_F(CommandMailboxTest, WithoutASessionBusTheMailboxAndCatchUpStillWork) {
  const auto envelope = command(Kind::tindleToggleHUD);
  ASSERT_TRUE(bus.enqueue(envelope));
  CountingDispatcher dispatcher;
  CommandInbox inbox;
  const auto listening = bus.startListening(VornSuiteApp::tindle, inbox.handler(), dispatcher.dispatcher());
  EXPECT_EQ(inbox.await(1), std::vector{envelope});
  EXPECT_FALSE(VornSuiteCLIBridge::postDataChanged(VornSuiteApp::tindle));
  EXPECT_FALSE(DistributedNotificationCenter::shared().post(VornSuiteCommandBus::notificationName(VornSuiteApp::tindle)));
}

TEST_F(CommandMailboxTest, ACommandOlderThanTheLimitIsIgnoredByTheCatchUpRead) {
  ASSERT_TRUE(bus.enqueue(command(Kind::tindleToggleHUD, VornSuiteApp::tindle, system_clock::now() - 30s)));
  CountingDispatcher dispatcher;
  CommandInbox inbox;
  const auto listening = bus.startListening(VornSuiteApp::tindle, inbox.handler(), dispatcher.dispatcher());
  ASSERT_TRUE(dispatcher.await(1));
  EXPECT_TRUE(inbox.received().empty());
  EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));
}

TEST(VornSuiteCommandBusNamesTest, NamesOfMailboxesAndNotifications) {
  EXPECT_EQ(VornSuiteCommandBus::notificationName(VornSuiteApp::tindle), "com.velmora.suite.command.tindle");
  EXPECT_EQ(VornSuiteCommandBus::mailboxName(VornSuiteApp::korrel), "korrel-cmd.json");
  EXPECT_EQ(VornSuiteCLIBridge::dataChangedNotificationName(VornSuiteApp::kalvern), "com.velmora.suite.datachanged.kalvern");
  ScopedEnvironment dataHome{"XDG_DATA_HOME", "/data/ada"};
  EXPECT_EQ(VornSuiteCommandBus().commandsDirectory(), "/data/ada/Velmora/SuiteTelemetry/Commands");
}

// The bus's roads with a session bus: a sibling runs while a process of this
// user holds its bundle identifier there.
class CommandBusTest : public SuiteSandbox {
 protected:
  void SetUp() override {
    SORVIK_SKIP_WITHOUT_SESSION_BUS(session);
  }

  // The sibling "runs": another connection of this user holds its name.
  SessionBusClient::Token run(VornSuiteApp app, const std::string& spelling = {}) {
    return sibling->holdName(spelling.empty() ? app.bundleIdentifier() : spelling);
  }

  PrivateSessionBus session;
  std::shared_ptr<SessionBusClient> sibling = SessionBusClient::create();
  DistributedNotificationCenter siblingNotifications{sibling};
};

TEST_F(CommandBusTest, AHeadlessCommandWithoutAToolGoesSilentlyToTheRunningSibling) {
  NotificationInbox posted;
  const auto observation = siblingNotifications.addObserver("com.velmora.suite.command.tindle",
                                                            [&](const auto& object) { posted.add(object); });
  EXPECT_EQ(bus.execute(Kind::tindleSmartOffload, VornSuiteApp::sorvik, VornSuiteApp::tindle),
            (VornSuiteCommandResult{false, 127, "", "Tindle CLI is unavailable and Tindle is not running.",
                                    VornSuiteCommandTransport::unavailable(),
                                    "Tindle CLI not found and app is not running in background."}));
  const auto running = run(VornSuiteApp::tindle);
  ASSERT_TRUE(running);
  EXPECT_TRUE(VornSuiteApp(VornSuiteApp::tindle).isRunning());
  EXPECT_FALSE(VornSuiteApp(VornSuiteApp::wendrop).isRunning());

  EXPECT_EQ(bus.execute(Kind::tindleSmartOffload, VornSuiteApp::sorvik, VornSuiteApp::tindle),
            (VornSuiteCommandResult{true, 0, "", "", VornSuiteCommandTransport::liveDaemonSilentIPC(),
                                    "Sent tindleSmartOffload silently to running Tindle."}));
  EXPECT_EQ(posted.await(1).size(), 1u);
  const auto waiting = bus.peekPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->kind, Kind::tindleSmartOffload);
  EXPECT_EQ(waiting->sourceApp, VornSuiteApp::sorvik);

  EXPECT_TRUE(bus.send(Kind::lunderNextTrack, VornSuiteApp::sorvik, VornSuiteApp::tindle));

  // A process number no command may concern, given as the name, reaches no
  // running sibling either.
  const auto wendrop = run(VornSuiteApp::wendrop);
  ASSERT_TRUE(wendrop);
  const VornSuiteCommandOptions initByName{.targetName = "1"};
  EXPECT_FALSE(bus.execute(Kind::wendropProcessTree, VornSuiteApp::sorvik, VornSuiteApp::wendrop, initByName).succeeded);
  EXPECT_FALSE(bus.send(Kind::wendropProcessTree, VornSuiteApp::sorvik, VornSuiteApp::wendrop, initByName));
  EXPECT_FALSE(bus.peekPendingCommand(VornSuiteApp::wendrop, system_clock::now(), maximumAge));
}

TEST_F(CommandBusTest, WindowKindsAreDispatchedToTheRunningSibling) {
  const auto running = run(VornSuiteApp::tindle, "com.velmora.Tindle");  // any letter case
  ASSERT_TRUE(running);
  EXPECT_EQ(bus.execute(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle),
            (VornSuiteCommandResult{true, 0, "", "", VornSuiteCommandTransport::liveDaemonSilentIPC(),
                                    "Dispatched tindleToggleHUD to Tindle."}));
  EXPECT_EQ(bus.peekPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge)->kind, Kind::tindleToggleHUD);
  EXPECT_TRUE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle));
  EXPECT_EQ(bus.peekPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge)->kind, Kind::tindleOpenDiskLab);
}

TEST_F(CommandBusTest, AMailboxThatCannotBeWrittenFailsTheCommand) {
  const auto running = run(VornSuiteApp::tindle);
  ASSERT_TRUE(running);
  folder.writeFile("SuiteTelemetry/Commands", "a file where the folder belongs");
  EXPECT_EQ(bus.execute(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle).summary,
            "Tindle is not installed.");
  EXPECT_FALSE(bus.send(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle));
  EXPECT_EQ(bus.execute(Kind::tindleSmartOffload, VornSuiteApp::sorvik, VornSuiteApp::tindle),
            (VornSuiteCommandResult{false, 1, "", "Failed to enqueue silent IPC command.",
                                    VornSuiteCommandTransport::liveDaemonSilentIPC(),
                                    "Failed to send command to Tindle."}));
}

TEST_F(CommandBusTest, ARunningListenerHandlesEachCommandOnce) {
  const auto running = run(VornSuiteApp::tindle);
  CommandInbox inbox;
  auto listening = bus.startListening(VornSuiteApp::tindle, inbox.handler());
  ASSERT_TRUE(bus.send(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.payload = "x"}));
  const auto received = inbox.await(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].kind, Kind::tindleToggleHUD);
  EXPECT_EQ(received[0].payload, "x");
  EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));

  // Stopped: the next command stays in the mailbox for whoever listens next.
  listening.reset();
  ASSERT_TRUE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle));
  NotificationInbox marker;
  const auto markerObservation =
      siblingNotifications.addObserver("com.velmora.suite.command.wendrop", [&](const auto& object) { marker.add(object); });
  ASSERT_TRUE(DistributedNotificationCenter::shared().post("com.velmora.suite.command.wendrop"));
  ASSERT_EQ(marker.await(1).size(), 1u);
  EXPECT_EQ(inbox.received().size(), 1u);
  EXPECT_TRUE(isPresent(mailbox(VornSuiteApp::tindle)));
}

// A listener held up for a moment, as on a busy machine, still gets every
// command of a burst: the sender waits for a mailbox written moments ago to
// be taken before it writes the next.
TEST_F(CommandBusTest, AListenerHeldUpForAMomentLosesNothingOfABurst) {
  const auto running = run(VornSuiteApp::tindle);
  ASSERT_TRUE(running);
  CommandInbox inbox;
  CountingDispatcher counting;
  const auto counted = counting.dispatcher();
  std::atomic<bool> heldUp = false;
  const auto listening = bus.startListening(VornSuiteApp::tindle, inbox.handler(), [&](std::function<void()> work) {
    if (heldUp) {
      std::this_thread::sleep_for(60ms);
    }
    counted(std::move(work));
  });
  ASSERT_TRUE(counting.await(1));  // the catch-up read has been
  heldUp = true;
  const std::vector<std::string> sent{"one", "two", "three", "four"};
  for (const auto& payload : sent) {
    ASSERT_TRUE(bus.send(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.payload = payload}));
  }
  std::vector<std::string> handled;
  for (const auto& envelope : inbox.await(sent.size(), seconds(5))) {
    handled.push_back(envelope.payload.value_or(""));
  }
  EXPECT_EQ(handled, sent);
}

TEST_F(CommandBusTest, DataChangedNotificationsReachTheirObservers) {
  CountingDispatcher dispatcher;
  int calls = 0;
  const auto observation = bus.observeDataChanged(VornSuiteApp::kalvern, [&] { ++calls; }, dispatcher.dispatcher());
  ASSERT_TRUE(VornSuiteCLIBridge::postDataChanged(VornSuiteApp::kalvern));
  ASSERT_TRUE(dispatcher.await(1));
  EXPECT_EQ(calls, 1);
}

// A process of another user that holds the sibling's name on a bus open to
// other users is not the sibling: nothing is written or activated for it.
TEST_F(CommandBusTest, AnotherUsersProcessIsNeverTakenForTheSibling) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "starting a process as another user needs root";
  }
  PrivateSessionBus open{{.otherUsersMayConnect = true}};
  SORVIK_SKIP_WITHOUT_SESSION_BUS(open);
  OpenToNobody passableBus(open.folder().path());
  OpenToNobody passableFolder(folder.path());
  SiblingProcess impostor(folder / "impostor",
                          {"--user", std::to_string(sorvik::testing::nobodyUser), "--name", "com.velmora.tindle"});
  ASSERT_TRUE(impostor.ready()) << impostor.output();
  const auto client = SessionBusClient::create();
  ASSERT_EQ(client->unixUser("com.velmora.tindle"), sorvik::testing::nobodyUser);
  EXPECT_FALSE(VornSuiteApp(VornSuiteApp::tindle).isRunning());
  EXPECT_FALSE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.bringToFront = true}));
  EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));
  EXPECT_FALSE(VornSuiteApp(VornSuiteApp::tindle).launch());
  EXPECT_FALSE(isPresent(impostor.folder() / "activations"));
}

// Only a window kind asked to come forward brings the running sibling forward.
TEST_F(CommandBusTest, OnlyOpenWindowKindsBringTheSiblingForward) {
  SiblingProcess tindle(folder / "tindle", {"--name", "com.velmora.tindle"});
  ASSERT_TRUE(tindle.ready()) << tindle.output();
  const auto activations = tindle.folder() / "activations";
  ASSERT_TRUE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.bringToFront = true}));
  EXPECT_EQ(awaitLines(activations, 1), "Activate\n");
  ASSERT_TRUE(bus.send(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.bringToFront = true}));
  ASSERT_TRUE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle));
  ASSERT_TRUE(bus.execute(Kind::tindleOpenAppFreezer, VornSuiteApp::sorvik, VornSuiteApp::tindle,
                          {.bringToFront = true}).succeeded);
  // Activations arrive in the order they were sent: by the time the last
  // one is in, one from the overlay kind or the unasked send would be too.
  EXPECT_EQ(awaitLines(activations, 3, seconds(2)), "Activate\nActivate\n");
}

// A stopped sibling whose entry is D-Bus activatable is started by the bus;
// it finds the command with its catch-up read, and comes forward only for
// a window kind asked to.
TEST_F(CommandBusTest, AStoppedSiblingIsLaunchedAndFindsItsCommand) {
  folder.writeFile("home/.local/share/applications/com.velmora.tindle.desktop",
                   "[Desktop Entry]\nType=Application\nName=Tindle\nDBusActivatable=true\nExec=/bin/false\n");
  const auto siblingFolder = folder / "tindle";
  std::filesystem::create_directories(siblingFolder);
  session.folder().writeFile("services/com.velmora.tindle.service",
                             "[D-BUS Service]\nName=com.velmora.tindle\nExec=" + std::string(VORN_TEST_SUITE_SIBLING) +
                                 " --folder " + siblingFolder.string() + " --name com.velmora.tindle --listen Tindle --base " +
                                 (folder / "SuiteTelemetry").string() + "\n");
  EXPECT_FALSE(bus.send(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle));  // not allowed to launch
  EXPECT_FALSE(isPresent(mailbox(VornSuiteApp::tindle)));

  EXPECT_EQ(bus.execute(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle,
                        {.payload = "hud", .launchIfNeeded = true, .bringToFront = true}),
            (VornSuiteCommandResult{true, 0, "", "", VornSuiteCommandTransport::guiLaunch(),
                                    "Dispatched tindleToggleHUD to Tindle."}));
  const std::string handled = awaitLines(siblingFolder / "commands", 1);
  const auto envelope = VornSuiteCommandEnvelope::decodeText(handled.substr(0, handled.find('\n')));
  ASSERT_TRUE(envelope) << handled;
  EXPECT_EQ(envelope->payload, "hud");
  EXPECT_EQ(envelope->kind, Kind::tindleToggleHUD);

  // Now running: the next window command asked forward activates it.
  ASSERT_TRUE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.bringToFront = true}));
  EXPECT_EQ(awaitLines(siblingFolder / "commands", 2).size() > handled.size(), true);
  EXPECT_EQ(awaitLines(siblingFolder / "activations", 1), "Activate\n");
}

// An entry that is not D-Bus activatable is started from its Exec line.
TEST_F(CommandBusTest, AStoppedSiblingWithoutBusActivationRunsItsEntry) {
  const auto program = writeScript(folder, "opt/tindle/tindle", "/usr/bin/touch \"${0%/*}/started\"\n");
  folder.writeFile("usr/share/applications/com.velmora.tindle.desktop",
                   "[Desktop Entry]\nType=Application\nName=Tindle\nExec=" + program.string() + "\n");
  EXPECT_TRUE(bus.send(Kind::tindleOpenDiskLab, VornSuiteApp::sorvik, VornSuiteApp::tindle,
                       {.launchIfNeeded = true, .bringToFront = true}));
  const auto deadline = steady_clock::now() + seconds(20);
  while (!isPresent(program.parent_path() / "started") && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_TRUE(isPresent(program.parent_path() / "started"));
  EXPECT_TRUE(bus.peekPendingCommand(VornSuiteApp::tindle, system_clock::now(), maximumAge));
}

// A command sent to a sibling running in another process reaches its listener.
TEST_F(CommandBusTest, ACommandReachesASiblingListeningInAnotherProcess) {
  SiblingProcess tindle(folder / "tindle", {"--name", "com.velmora.tindle", "--listen", "Tindle", "--base",
                                            (folder / "SuiteTelemetry").string()});
  ASSERT_TRUE(tindle.ready()) << tindle.output();
  for (const char* payload : {"one", "two", "three"}) {
    ASSERT_TRUE(bus.send(Kind::tindleToggleHUD, VornSuiteApp::sorvik, VornSuiteApp::tindle, {.payload = payload}));
    awaitLines(tindle.folder() / "commands", payload == std::string("one") ? 1 : payload == std::string("two") ? 2 : 3);
  }
  const std::string handled = fileText(tindle.folder() / "commands");
  EXPECT_NE(handled.find("\"payload\":\"one\""), std::string::npos);
  EXPECT_NE(handled.find("\"payload\":\"three\""), std::string::npos);
}

TEST(VornSuiteCommandBusTest, TheSharedBusStaysWholeWhileTheProcessExits) {
  // Commands are sent and carried out from workers that may outlast main.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(sorvik::testing::useAgainWhileExiting(
                  [] { (void)VornSuiteCommandBus::shared().commandsDirectory().string(); }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
