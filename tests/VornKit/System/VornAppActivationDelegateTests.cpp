/*
 * Tests how an application comes to the front and how a second launch finds the one already
 * running. A fake host and its fake windows write their calls into one shared journal, so a test
 * can check both what was asked and in which order. Work meant for the main thread is held in a
 * queue until the test runs it. The channel tests claim named slots in temporary folders: the
 * first claim becomes primary, later ones turn secondary and pass on a request, and releasing the
 * primary frees the slot. Requests reach the tests through callbacks, so those tests wait on
 * condition variables with a limit of 10 seconds.
 */
#include "VornKit/System/VornAppActivationDelegate.h"

#include "VornKit/Platform/SingleInstanceChannel.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// Writes into the journal of the host that owns it, by reference, so window calls and host calls
// share one order. The host must outlive the window; FakeHost declares its journal before its
// windows, so the windows are destroyed first.
struct FakeWindow final : VornApplicationWindow {
  FakeWindow(std::string name, bool main, bool panel, bool minimized, std::vector<std::string>& journal)
      : name(std::move(name)), main(main), panel(panel), minimized(minimized), journal(journal) {}
  bool canBecomeMain() const override { return main; }
  bool isPanel() const override { return panel; }
  bool isMinimized() const override { return minimized; }
  // Clears the flag as well as noting the call, as a restored window is no longer minimized for
  // whoever asks next.
  void restoreFromMinimized() override {
    minimized = false;
    journal.push_back("restore " + name);
  }
  void makeKeyAndOrderFront() override { journal.push_back("front " + name); }

  std::string name;
  bool main, panel, minimized;
  std::vector<std::string>& journal;
};

// Records what the delegate asks of the application; main-thread work is
// queued and run by the test.
struct FakeHost final : VornApplicationHost {
  void setRegularActivationPolicy() override { journal.push_back("regular"); }
  void activateIgnoringOtherApps() override { journal.push_back("activate"); }
  bool hasVisibleWindows() const override { return visible; }
  // Hands out plain pointers in the order the windows were added; the host keeps ownership, and
  // the tests use that order as front to back.
  std::vector<VornApplicationWindow*> orderedWindows() override {
    std::vector<VornApplicationWindow*> list;
    for (auto& window : windows) {
      list.push_back(window.get());
    }
    return list;
  }
  // Notes the delay but does not wait for it, so tests check the timing without spending it. The
  // lock and the notification let a request from another thread arrive while the test waits for
  // the queue to fill.
  void runOnMainThread(std::chrono::milliseconds delay, std::function<void()> work) override {
    std::lock_guard lock(mutex);
    delays.push_back(delay);
    queued.push_back(std::move(work));
    queuedChanged.notify_all();
  }
  // Takes the whole queue under the lock and runs it after letting go. A task that queues more
  // work would otherwise lock the same mutex twice on one thread; with the swap its new work
  // simply stays for the next call.
  void runQueued() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex);
      work.swap(queued);
    }
    for (auto& task : work) {
      task();
    }
  }
  // The returned reference stays valid when more windows are added, since the vector moves the
  // owning pointers and not the windows.
  FakeWindow& addWindow(std::string name, bool main, bool panel, bool minimized = false) {
    windows.push_back(std::make_unique<FakeWindow>(std::move(name), main, panel, minimized, journal));
    return *windows.back();
  }

  // Not covered by the mutex, which guards the queue and the delays. Code that writes here must
  // therefore run on the test's own thread, as the queued tasks do.
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<FakeWindow>> windows;
  bool visible = true;
  std::mutex mutex;
  std::condition_variable queuedChanged;
  std::deque<std::function<void()>> queued;
  std::vector<std::chrono::milliseconds> delays;
};

// The info dictionary is the only part set; the other members of the bundle keep their defaults.
VornBundle bundleNamed(nlohmann::json info) {
  VornBundle bundle;
  bundle.infoDictionary = std::move(info);
  return bundle;
}

// The windows are laid out so that each rule matters: the palette could be main but is a panel,
// the dialog cannot be main, and "second" qualifies but comes after "main". The right choice is
// the first one that can be main and is no panel.
TEST(VornAppActivationDelegateTest, LaunchLogsActivatesAndRaisesMainWindowLater) {
  FakeHost host;
  host.addWindow("palette", true, true);
  host.addWindow("dialog", false, false);
  host.addWindow("main", true, false, true);
  host.addWindow("second", true, false);
  const auto bundle = bundleNamed({{"CFBundleName", "Launch Sample"},
                                   {"CFBundleShortVersionString", "2.4.1"},
                                   {"CFBundleVersion", "512"}});
  VornAppActivationDelegate delegate(host, bundle);
  delegate.applicationDidFinishLaunching();
  // Right after launch only the policy has been set. Activating and raising wait in the queue with
  // a delay of 100 ms, so neither may show in the journal yet.
  EXPECT_EQ(host.journal, std::vector<std::string>{"regular"});
  ASSERT_EQ(host.delays, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100)});
  host.runQueued();
  // A minimized window has to be restored before it is brought to the front, so the order of the
  // last two entries matters.
  EXPECT_EQ(host.journal, (std::vector<std::string>{"regular", "activate", "restore main", "front main"}));

  // The shared logger is one per name in the process, so this bundle name must stay this test's
  // own: another test logging under it would break the count of one.
  const auto entries = VornAppLogger::shared("Launch Sample").recentEntries(5, VornLogLevel::debug);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].category, "lifecycle");
  EXPECT_EQ(entries[0].level, VornLogLevel::info);
  // A search backwards from position 0 can match only at the start, so this is a prefix check.
  // What follows "Linux " depends on the machine and is left open up to the closing bracket.
  EXPECT_EQ(entries[0].message.rfind("Launch Sample v2.4.1 (512) launched (Linux ", 0), 0u)
      << entries[0].message;
  EXPECT_EQ(entries[0].message.back(), ')');
}

// Each step down needs a missing or unusable value: a display name that is the number 5 is passed
// over like an absent one, and an empty dictionary leaves the short name of the running program.
TEST(VornAppActivationDelegateTest, NameFallsBackFromDisplayNameToBundleNameToProcess) {
  EXPECT_EQ(VornAppActivationDelegate::applicationName(
                bundleNamed({{"CFBundleDisplayName", "Shown"}, {"CFBundleName", "Bundle"}})),
            "Shown");
  EXPECT_EQ(VornAppActivationDelegate::applicationName(
                bundleNamed({{"CFBundleDisplayName", 5}, {"CFBundleName", "Bundle"}})),
            "Bundle");
  EXPECT_EQ(VornAppActivationDelegate::applicationName(bundleNamed(nlohmann::json::object())),
            program_invocation_short_name);
  // Without version keys the message falls back to version 1.0.0 and build 100.
  EXPECT_EQ(VornAppActivationDelegate::launchMessage(bundleNamed({{"CFBundleName", "Sorvik"}})).rfind(
                "Sorvik v1.0.0 (100) launched (", 0),
            0u);
}

// The argument says whether a window is visible. With true the window is raised and nothing is
// announced; with false one notification goes out and no window is raised, although the host still
// has one that would qualify.
TEST(VornAppActivationDelegateTest, ReopenRaisesWindowOrAnnouncesThatNoneIsVisible) {
  FakeHost host;
  host.addWindow("main", true, false);
  VornAppActivationDelegate delegate(host, bundleNamed({{"CFBundleName", "Reopen Sample"}}));
  int announcements = 0;
  auto observer = VornNotificationCenter::shared().addObserver(std::string(vornReopenStudioWindow),
                                                               [&](const VornNotification&) { ++announcements; });

  EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
  EXPECT_EQ(host.journal, (std::vector<std::string>{"activate", "front main"}));
  EXPECT_EQ(announcements, 0);

  // Emptied so that the second half sees only its own calls.
  host.journal.clear();
  EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
  EXPECT_EQ(host.journal, std::vector<std::string>{"activate"});
  EXPECT_EQ(announcements, 1);
}

// One window is a panel and the other cannot be main, so no candidate is left. The journal stays
// empty, which also shows that this function does not activate the application by itself.
TEST(VornAppActivationDelegateTest, OnlyPanelsMeansNothingIsRaised) {
  FakeHost host;
  host.addWindow("tray", true, true);
  host.addWindow("about", false, false);
  VornAppActivationDelegate::bringStudioWindowToFront(host);
  EXPECT_TRUE(host.journal.empty());
}

TEST(SingleInstanceChannelTest, SecondLaunchAsksTheFirstToReopen) {
  TemporaryFolder folder;
  // Neither part of this path exists yet: the claim has to create the folder, parents included,
  // and leave it open to its owner alone, as checked below.
  const auto directory = folder / "runtime/Velmora";
  FakeHost host;
  // With no visible window the reopen must end in a notification, which the test can count.
  host.visible = false;
  VornAppActivationDelegate delegate(host, bundleNamed({{"CFBundleName", "Instance Sample"}}));
  int announcements = 0;
  auto observer = VornNotificationCenter::shared().addObserver(std::string(vornReopenStudioWindow),
                                                               [&](const VornNotification&) { ++announcements; });

  // The callback asks the delegate, which only queues work on the host. Raising windows thus
  // happens where the queue is run and not inside the channel's callback.
  auto first = SingleInstanceChannel::claim("Instance Sample", [&] { delegate.requestReopen(); }, directory);
  ASSERT_EQ(first->role(), SingleInstanceChannel::Role::primary);
  EXPECT_EQ(std::filesystem::status(directory).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // A secondary must not get requests itself; its callback fails the test if it is called.
  auto second = SingleInstanceChannel::claim("Instance Sample", [] { FAIL() << "not the primary"; }, directory);
  EXPECT_EQ(second->role(), SingleInstanceChannel::Role::secondary);
  {
    std::unique_lock lock(host.mutex);
    // The test of the queue is made under the lock, before waiting and after each wake-up, so a
    // request that came in before this line is not missed.
    ASSERT_TRUE(host.queuedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return !host.queued.empty(); }));
  }
  host.runQueued();
  EXPECT_EQ(announcements, 1);
  EXPECT_EQ(host.journal, std::vector<std::string>{"activate"});

  // Another application has its own slot; a slot given up can be claimed again.
  EXPECT_EQ(SingleInstanceChannel::claim("Other Sample", {}, directory)->role(),
            SingleInstanceChannel::Role::primary);
  // Destroying the channel object is what gives the slot up. The claims held only within an
  // expression above are released the same way at its end.
  first.reset();
  EXPECT_EQ(SingleInstanceChannel::claim("Instance Sample", {}, directory)->role(),
            SingleInstanceChannel::Role::primary);
}

// Opening files with the application while it runs: the later launch hands
// its paths over, as raw bytes, in order, and only as many as fit.
TEST(SingleInstanceChannelTest, ASecondLaunchHandsItsPathsToTheFirst) {
  TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  // These are declared before the channel whose callback uses them, so they are destroyed after
  // it. Keep that order.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::vector<std::string>> requests;
  auto first = SingleInstanceChannel::claimForwarding("Paths Sample", {}, [&](std::vector<std::string> paths) {
    const std::lock_guard lock(mutex);
    requests.push_back(std::move(paths));
    arrived.notify_all();
  }, directory);
  ASSERT_EQ(first->role(), SingleInstanceChannel::Role::primary);
  // Waits for a total, not for one more, so a request that has already come in counts. Each launch
  // below is followed by such a wait, which keeps the requests in a known order in the list.
  const auto waitFor = [&](size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return requests.size() >= count; });
  };

  // A line break and bytes that are not valid UTF-8 must arrive unchanged, so neither can serve as
  // a separator or be converted. The empty path at the end is dropped, so three of the four
  // arrive.
  const std::vector<std::string> odd = {"/home/a/Photos", "/tmp/line\nbreak", std::string("/tmp/\xff\xfe raw"), ""};
  EXPECT_EQ(SingleInstanceChannel::claimForwarding("Paths Sample", odd, {}, directory)->role(),
            SingleInstanceChannel::Role::secondary);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(requests[0], std::vector<std::string>(odd.begin(), odd.begin() + 3));

  // A plain reopen carries no paths.
  EXPECT_EQ(SingleInstanceChannel::claim("Paths Sample", {}, directory)->role(),
            SingleInstanceChannel::Role::secondary);
  ASSERT_TRUE(waitFor(2));
  // The primary is still told about a plain reopen, with an empty list, so an empty list means
  // "come to the front" and not "nothing happened".
  EXPECT_TRUE(requests[1].empty());

  // 100 paths of 1000 bytes: those that fit in a request, from the first on.
  std::vector<std::string> many;
  for (int index = 0; index < 100; ++index) {
    // The zero in front of one-digit numbers gives all the paths the same length, 1 + 2 + 1 + 990
    // = 994 characters, which the division below relies on. The number makes each path distinct,
    // so the order can be checked.
    many.push_back("/" + std::string(index < 10 ? "0" : "") + std::to_string(index) + "/" + std::string(990, 'p'));
  }
  EXPECT_EQ(SingleInstanceChannel::claimForwarding("Paths Sample", many, {}, directory)->role(),
            SingleInstanceChannel::Role::secondary);
  ASSERT_TRUE(waitFor(3));
  // Each path costs its length and one more byte, here 995, and 7 bytes of the request are not for
  // paths. The result has to stay within the 100 paths made above: with a request limit over
  // 100,501 bytes it would be 101 or more, and the test would need more paths.
  const size_t fitting = (SingleInstanceChannel::maximumRequestBytes - 7) / (many[0].size() + 1);
  ASSERT_EQ(requests[2].size(), fitting);
  EXPECT_EQ(requests[2].front(), many.front());
  // The last one received equals the whole path at that place, so a path that does not fit is left
  // out and not cut short.
  EXPECT_EQ(requests[2].back(), many[fitting - 1]);
}

TEST(SingleInstanceChannelTest, LaunchWhileThePrimaryQuitsTakesOver) {
  TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  auto quitting = SingleInstanceChannel::claim("Quit Sample", [] {}, directory);
  ASSERT_EQ(quitting->role(), SingleInstanceChannel::Role::primary);
  // Part way through quitting: no longer listening, the slot not yet given up.
  std::filesystem::remove(directory / "quit-sample.socket");
  // Gives up the slot 300 ms later, while the relaunch below is already trying. The relaunch finds
  // the slot taken and nobody answering, and has to try again instead of ending as a secondary
  // that reached no one.
  std::thread quitter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    quitting.reset();
  });
  std::mutex mutex;
  std::condition_variable reopened;
  int reopens = 0;
  auto relaunch = SingleInstanceChannel::claim("Quit Sample", [&] {
    std::lock_guard lock(mutex);
    ++reopens;
    reopened.notify_all();
  }, directory);
  // Joined before the assertion, since a failed ASSERT leaves the function and destroying a thread
  // that is still joinable ends the whole process.
  quitter.join();
  ASSERT_EQ(relaunch->role(), SingleInstanceChannel::Role::primary);

  // And it serves as the instance: a later launch reaches it.
  EXPECT_EQ(SingleInstanceChannel::claim("Quit Sample", {}, directory)->role(),
            SingleInstanceChannel::Role::secondary);
  // Declared after the channel, so the mutex is free again before the channel is destroyed.
  std::unique_lock lock(mutex);
  EXPECT_TRUE(reopened.wait_for(lock, std::chrono::seconds(10), [&] { return reopens == 1; }));
}

// The lock file is no proof that the slot is free: a cleaner may remove it
// while the instance runs. A later launch then still reaches the instance,
// which keeps serving its slot, and never becomes a second one.
TEST(SingleInstanceChannelTest, ALaunchAfterTheLockFileWasRemovedStillReachesTheInstance) {
  TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  std::mutex mutex;
  std::condition_variable reopened;
  int reopens = 0;
  auto first = SingleInstanceChannel::claim("Removed Sample", [&] {
    std::lock_guard lock(mutex);
    ++reopens;
    reopened.notify_all();
  }, directory);
  ASSERT_EQ(first->role(), SingleInstanceChannel::Role::primary);
  const auto waitFor = [&](int count) {
    std::unique_lock lock(mutex);
    return reopened.wait_for(lock, std::chrono::seconds(10), [&] { return reopens >= count; });
  };

  // Two rounds, because the first later launch may change what the next one finds. The removal at
  // the top of the second round must succeed, so the lock file has to exist again by then; the
  // socket has to survive both.
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    ASSERT_TRUE(std::filesystem::remove(directory / "removed-sample.lock"));
    EXPECT_EQ(SingleInstanceChannel::claim("Removed Sample", [] { FAIL() << "a second instance"; }, directory)->role(),
              SingleInstanceChannel::Role::secondary);
    // The count grows by one per launch, so waiting for the round's number shows that this launch
    // got through and not just an earlier one.
    EXPECT_TRUE(waitFor(launch));
    EXPECT_TRUE(std::filesystem::exists(directory / "removed-sample.socket"));
  }
}

// An instance that takes no requests (stopped, its queue of connections
// full) never holds a launch: the launch gives up after its tries.
TEST(SingleInstanceChannelTest, ALaunchNeverWaitsOnAnInstanceThatTakesNoRequests) {
  TemporaryFolder folder;
  const auto directory = folder / "runtime/Velmora";
  // Kept for the whole test: it still holds the slot, so the launch below cannot solve its problem
  // by becoming primary.
  auto stopped = SingleInstanceChannel::claim("Stopped Sample", [] {}, directory);
  ASSERT_EQ(stopped->role(), SingleInstanceChannel::Role::primary);
  // A listener that never accepts, with its queue already full, in place of
  // the instance's own.
  const auto socketPath = directory / "stopped-sample.socket";
  std::filesystem::remove(socketPath);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A backlog of 0 keeps the queue as short as the system allows, so a few connections fill it.
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> queued;
  // Connects until the first refusal, which shows the queue is full; eight tries are the upper
  // limit. The clients are non-blocking because a blocking connect would itself wait on a full
  // queue.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(client);
      break;
    }
    queued.push_back(client);
  }

  // Shared ownership, because the thread is detached and may outlive the test if the launch hangs.
  // For the same reason the folder path is copied. Joining would turn the failure this test looks
  // for into a test that never ends.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread([finished, directory] {
    SingleInstanceChannel::claim("Stopped Sample", {}, directory);
    *finished = true;
  }).detach();
  // 100 steps of 100 ms make 10 seconds at most; the loop ends early once the launch has returned.
  for (int waited = 0; waited < 100 && !*finished; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(*finished) << "the launch still waits after 10 s";
  for (const int client : queued) {
    ::close(client);
  }
  ::close(listener);
}

// A folder whose socket path is longer than a socket address holds (108
// bytes): the default one without XDG_RUNTIME_DIR and with a long cache
// path, or one given. The channel still works there, and the folder is
// still the only place it uses.
TEST(SingleInstanceChannelTest, WorksInAFolderWithALongPath) {
  TemporaryFolder folder;
  // Two parts of 60 characters already make more than 108, so the length does not depend on where
  // the temporary folder lies.
  const auto deep = folder / std::string(60, 'c') / std::string(60, 'a') / "cache";
  // With the runtime folder unset, the default falls back to the cache path set on the next line,
  // with "Velmora/instances" added.
  const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnvironment cache("XDG_CACHE_HOME", deep.string());
  const auto defaultDirectory = SingleInstanceChannel::defaultDirectory();
  ASSERT_EQ(defaultDirectory, deep / "Velmora/instances");
  const std::filesystem::path directories[] = {defaultDirectory, folder / std::string(120, 'd')};
  for (const auto& directory : directories) {
    SCOPED_TRACE(directory.string());
    // Guards the test itself: with a shorter path it would pass without reaching the case it is
    // for.
    ASSERT_GT((directory / "long-sample.socket").string().size(), sizeof(sockaddr_un::sun_path));
    std::mutex mutex;
    std::condition_variable reopened;
    int reopens = 0;
    std::unique_ptr<SingleInstanceChannel> first;
    ASSERT_NO_THROW(first = SingleInstanceChannel::claim("Long Sample", [&] {
      std::lock_guard lock(mutex);
      ++reopens;
      reopened.notify_all();
    }, directory));
    ASSERT_EQ(first->role(), SingleInstanceChannel::Role::primary);
    EXPECT_EQ(std::filesystem::status(directory).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // The socket must lie at the long path itself, so that other launches find it there; a short
    // path elsewhere would not do.
    EXPECT_EQ(std::filesystem::status(directory / "long-sample.socket").type(), std::filesystem::file_type::socket);

    std::unique_ptr<SingleInstanceChannel> second;
    ASSERT_NO_THROW(second = SingleInstanceChannel::claim("Long Sample", {}, directory));
    EXPECT_EQ(second->role(), SingleInstanceChannel::Role::secondary);
    std::unique_lock lock(mutex);
    EXPECT_TRUE(reopened.wait_for(lock, std::chrono::seconds(10), [&] { return reopens == 1; }));
    // Let go before the channel is destroyed, so that a callback waiting for this mutex could not
    // hold up the reset.
    lock.unlock();

    first.reset();
    // Giving up the slot removes the socket too, and the claim after it shows that the same folder
    // can be used again.
    EXPECT_FALSE(std::filesystem::exists(directory / "long-sample.socket"));
    EXPECT_EQ(SingleInstanceChannel::claim("Long Sample", {}, directory)->role(),
              SingleInstanceChannel::Role::primary);
  }
}

// The folder is checked as it is, never through a link: a link to a private
// folder is refused as well as a folder of another user or one others enter.
TEST(SingleInstanceChannelTest, RefusesALinkInPlaceOfTheFolder) {
  TemporaryFolder folder;
  const auto real = folder.makeFolder("real");
  std::filesystem::permissions(real, std::filesystem::perms::owner_all);
  std::filesystem::create_directory_symlink(real, folder / "link");
  EXPECT_THROW(SingleInstanceChannel::claim("Sample", {}, folder / "link"), std::system_error);
  EXPECT_FALSE(std::filesystem::exists(real / "sample.lock"));
  EXPECT_EQ(SingleInstanceChannel::claim("Sample", {}, real)->role(), SingleInstanceChannel::Role::primary);
}

// The modes are 777, 750 and 702: access for everyone, reading and entering for the group, and
// writing alone for others. Each is refused on its own, so one stray permission bit is enough. A
// folder that already exists is refused as it is, with no lock file left in it.
TEST(SingleInstanceChannelTest, RefusesAFolderOthersCanEnter) {
  TemporaryFolder folder;
  using std::filesystem::perms;
  const std::pair<const char*, perms> cases[] = {
      {"Everyone", perms::all},
      {"GroupCanEnter", perms::owner_all | perms::group_read | perms::group_exec},
      {"OthersCanWrite", perms::owner_all | perms::others_write},
  };
  for (const auto& [name, permissions] : cases) {
    SCOPED_TRACE(name);
    const auto shared = folder.makeFolder(name);
    // Set after the folder is made, because the process's umask can take bits away at creation but
    // does not apply to this change.
    std::filesystem::permissions(shared, permissions);
    EXPECT_THROW(SingleInstanceChannel::claim("Sample", {}, shared), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(shared / "sample.lock"));
  }
}

// Root may write in the folder whoever owns it, so no failing open would stop the claim; the
// refusal has to come from comparing the owner. The mode is private, which rules out the
// permission check as the cause.
TEST(SingleInstanceChannelTest, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a folder to another user";
  }
  TemporaryFolder folder;
  const auto theirs = folder.makeFolder("theirs");
  std::filesystem::permissions(theirs, std::filesystem::perms::owner_all);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_THROW(SingleInstanceChannel::claim("Sample", {}, theirs), std::system_error);
  EXPECT_FALSE(std::filesystem::exists(theirs / "sample.lock"));
}

}  // namespace
}  // namespace vorn
