/*
 * Checks the path of a global hotkey from registration to the action that runs. The manager tests
 * use a fake backend and a hand-driven queue in place of the main thread, so a press and the
 * running of its action are separate steps. Further tests cover the JSON form of a descriptor and
 * the mapping to X11 keys and modifiers. The last ones start a private X server and use real
 * grabs, and they skip themselves when the tools they need are not there.
 */
#include "VornKit/System/VornGlobalHotkeyManager.h"

#include "VornKit/Platform/ChildProcess.h"
#include "VornKit/Platform/X11HotkeyBackend.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/System/VornProcessRunner.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <set>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;

// Records registrations and lets the test press keys; refuses the
// combinations it is told to.
class FakeHotkeyBackend final : public GlobalHotkeyBackend {
 public:
  void setPressHandler(PressHandler handler) override { this->handler = std::move(handler); }
  std::optional<Handle> registerHotkey(uint32_t keyCode, uint32_t modifiers, uint32_t signature,
                                       uint32_t id) override {
    // A refusal records no grab and uses up no handle.
    if (refused.contains({keyCode, modifiers})) {
      return std::nullopt;
    }
    // Handles start at 100 while the manager's ids start at 1, so code that mixed up the two would
    // fail these tests.
    const Handle handle = nextHandle++;
    grabs[handle] = {signature, id, keyCode, modifiers};
    return handle;
  }
  void unregisterHotkey(Handle handle) override { grabs.erase(handle); }

  // What the desktop does when the user presses the combination.
  std::optional<int> press(uint32_t keyCode, uint32_t modifiers) {
    // Finds the grab by its combination and hands back the signature and id it was registered
    // with. It returns right after the call, so a handler that changes the grabs cannot upset the
    // loop.
    for (const auto& [handle, grab] : grabs) {
      if (grab.keyCode == keyCode && grab.modifiers == modifiers && handler) {
        return handler(grab.signature, grab.id);
      }
    }
    return std::nullopt;  // not grabbed: never reaches the application
  }

  struct Grab {
    uint32_t signature, id, keyCode, modifiers;
  };
  // Empty until a manager sets it, and expected to be empty again once that manager is gone.
  PressHandler handler;
  std::map<Handle, Grab> grabs;
  std::set<std::pair<uint32_t, uint32_t>> refused;
  Handle nextHandle = 100;
};

class VornGlobalHotkeyManagerTest : public ::testing::Test {
 protected:
  // Runs queued work until none is left, including work added meanwhile. Each item is moved out
  // and removed before it is called, so the queue is in order if that work adds more.
  void runMainThread() {
    while (!mainThread.empty()) {
      auto work = std::move(mainThread.front());
      mainThread.pop_front();
      work();
    }
  }

  std::shared_ptr<FakeHotkeyBackend> backend = std::make_shared<FakeHotkeyBackend>();
  std::deque<std::function<void()>> mainThread;
  // Only queues the work. It refers to the fixture, which outlives the managers because they are
  // local to the test bodies.
  VornGlobalHotkeyManager::MainThreadDispatcher dispatcher = [this](std::function<void()> work) {
    mainThread.push_back(std::move(work));
  };
  const VornHotkeyDescriptor cmdShiftA{0, VornHotkeyDescriptor::cmdShiftFlag};
  const VornHotkeyDescriptor cmdOptionSpace{49, VornHotkeyDescriptor::cmdOptionFlag};
};

TEST_F(VornGlobalHotkeyManagerTest, IdsCountUpAndSkipRefusedRegistrations) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  EXPECT_EQ(manager.registerHotkey(cmdShiftA, [] {}), 1u);
  backend->refused.insert({cmdOptionSpace.keyCode, cmdOptionSpace.carbonModifiers});
  EXPECT_EQ(manager.registerHotkey(cmdOptionSpace, [] {}), std::nullopt);
  EXPECT_EQ(manager.registrationCount(), 1u);
  EXPECT_EQ(backend->grabs.size(), 1u);
  // The refused registration used up id 2, so this one gets 3 although only one other is active.
  EXPECT_EQ(manager.registerHotkey({12, VornHotkeyDescriptor::commandFlag}, [] {}), 3u);
  // The map is sorted by handle, so the first entry is the first registration.
  EXPECT_EQ(backend->grabs.begin()->second.signature, 0x564F524Eu);  // "VORN"
}

TEST_F(VornGlobalHotkeyManagerTest, PressRunsItsActionOnceOnTheMainThread) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  int first = 0;
  int second = 0;
  const auto id = manager.registerHotkey(cmdShiftA, [&] { ++first; });
  manager.registerHotkey(cmdOptionSpace, [&] { ++second; });
  ASSERT_TRUE(id);

  // The backend gets its status while the action is still waiting in the queue.
  EXPECT_EQ(backend->press(0, VornHotkeyDescriptor::cmdShiftFlag), GlobalHotkeyBackend::handledStatus);
  EXPECT_EQ(first, 0);  // answered at once, run later
  runMainThread();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  manager.unregister(*id);
  // The empty result comes from the fake finding no grab, so the backend was told to release it.
  EXPECT_EQ(backend->press(0, VornHotkeyDescriptor::cmdShiftFlag), std::nullopt);
  manager.unregister(999);  // unknown: nothing changes
  EXPECT_EQ(manager.registrationCount(), 1u);
}

TEST_F(VornGlobalHotkeyManagerTest, ForeignSignatureIsNotHandled) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  manager.registerHotkey(cmdShiftA, [] {});
  // Calls the handler directly because press() would pass the registered signature. Id 1 is a live
  // registration, so the signature alone has to cause the rejection.
  EXPECT_EQ(backend->handler(0x41424344, 1), GlobalHotkeyBackend::eventNotHandledStatus);
  EXPECT_TRUE(mainThread.empty());
}

TEST_F(VornGlobalHotkeyManagerTest, ActionRemovedBeforeItsTaskRunsDoesNothing) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  int runs = 0;
  const auto id = manager.registerHotkey(cmdShiftA, [&] { ++runs; });
  backend->press(0, VornHotkeyDescriptor::cmdShiftFlag);
  // The task is already queued at this point, so whether the action still exists has to be settled
  // when the task runs, not when the key is pressed.
  manager.unregister(*id);
  runMainThread();
  EXPECT_EQ(runs, 0);
}

TEST_F(VornGlobalHotkeyManagerTest, UnregisterAllKeepsCountingAndTeardownDetaches) {
  int runs = 0;
  {
    VornGlobalHotkeyManager manager(backend, dispatcher);
    manager.registerHotkey(cmdShiftA, [&] { ++runs; });
    manager.registerHotkey(cmdOptionSpace, [&] { ++runs; });
    manager.unregisterAll();
    EXPECT_TRUE(backend->grabs.empty());
    // Ids go on from 3 and do not restart at 1. A reused id could let a task queued for an old
    // registration reach a new action.
    EXPECT_EQ(manager.nextID(), 3u);
    EXPECT_EQ(manager.registerHotkey(cmdShiftA, [&] { ++runs; }), 3u);
    // A press whose task is still queued when the manager goes away.
    backend->press(0, VornHotkeyDescriptor::cmdShiftFlag);
  }
  // The manager's destructor has to release its grabs and clear the press handler, because the
  // backend is shared and lives on.
  EXPECT_TRUE(backend->grabs.empty());
  EXPECT_FALSE(backend->handler);
  // The queued task is safe to run, and runs nothing: the owner that went
  // away with the manager may have taken what the action used.
  runMainThread();
  EXPECT_EQ(runs, 0);
}

TEST(VornHotkeyDescriptorTest, EncodesBothFieldsAndRequiresThem) {
  const VornHotkeyDescriptor descriptor{49, VornHotkeyDescriptor::cmdOptionFlag};
  EXPECT_EQ(nlohmann::json(descriptor), nlohmann::json::parse(R"({"keyCode":49,"carbonModifiers":2304})"));
  EXPECT_EQ(nlohmann::json::parse(R"({"keyCode":49,"carbonModifiers":2304,"label":"x"})")
                .get<VornHotkeyDescriptor>(),
            descriptor);
  // Covers a missing field on either side, a negative number, a number too large and a string.
  // 4294967296 is 2^32, one past the uint32_t range; cut to 32 bits it would become 0, which is a
  // valid key code.
  for (const char* text : {R"({"keyCode":49})", R"({"carbonModifiers":768})",
                           R"({"keyCode":-1,"carbonModifiers":768})",
                           R"({"keyCode":4294967296,"carbonModifiers":768})",
                           R"({"keyCode":"49","carbonModifiers":768})"}) {
    EXPECT_ANY_THROW(nlohmann::json::parse(text).get<VornHotkeyDescriptor>()) << text;
  }
  EXPECT_EQ(VornHotkeyDescriptor::cmdShiftFlag, 768u);
}

TEST(X11HotkeyBackendTest, WithoutAnX11DisplayEveryRegistrationIsRefused) {
  // The first case sets neither variable. The second sets both, and the Wayland display must then
  // prevent a connection although DISPLAY has a value.
  for (const auto& [display, wayland] : {std::pair<std::optional<std::string>, std::optional<std::string>>{
                                             std::nullopt, std::nullopt},
                                         {":0", "wayland-0"}}) {
    ScopedEnvironment displayVariable("DISPLAY", display);
    ScopedEnvironment waylandVariable("WAYLAND_DISPLAY", wayland);
    EXPECT_EQ(X11HotkeyBackend::connect(), nullptr);
    std::deque<std::function<void()>> queue;
    VornGlobalHotkeyManager manager(GlobalHotkeyBackend::platformDefault(),
                                    [&](std::function<void()> work) { queue.push_back(std::move(work)); });
    // The manager still works with the platform's default backend: the registration is refused
    // and, as with the fake, its id is used up.
    EXPECT_EQ(manager.registerHotkey({0, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt);
    EXPECT_EQ(manager.nextID(), 2u);
  }
}

// Key code 0 is a real key, while keysym 0 means that there is none, so the two zeros must not be
// confused.
TEST(X11HotkeyBackendTest, MapsPortableKeysAndModifiers) {
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(0), 0x61u);     // a
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(49), 0x20u);    // space
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(122), 0xFFBEu); // F1
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(10), 0u);       // no key of the ANSI layout
  // Control (4), Shift (1), Alt (8), Super (64).
  EXPECT_EQ(X11HotkeyBackend::x11Modifiers(VornHotkeyDescriptor::cmdShiftFlag), 4u | 1u);
  EXPECT_EQ(X11HotkeyBackend::x11Modifiers(VornHotkeyDescriptor::cmdOptionFlag), 4u | 8u);
  // The command flag already maps to Control, so the control flag goes to Super and the two stay
  // distinct.
  EXPECT_EQ(X11HotkeyBackend::x11Modifiers(VornHotkeyDescriptor::controlFlag), 64u);
}

// A private X server (Xvfb) for the test's lifetime.
class PrivateXServer {
 public:
  // The display name (":<number>"); empty when the server did not start.
  std::string start(const std::filesystem::path& server) {
    // -displayfd reports the display number the server chose.
    xvfb_ = std::make_shared<ChildProcess>(ChildProcessOptions{
        server, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"}, std::nullopt,
        std::nullopt, std::nullopt});
    // On failure no reader thread has been started, so the destructor has nothing to stop.
    if (!xvfb_->launch()) {
      ADD_FAILURE() << "Xvfb could not be launched";
      return {};
    }
    // runToExit does not return until the server ends, so it needs a thread of its own. The thread
    // uses this object's members, so it must be joined before they are destroyed.
    reader_ = std::thread([this] {
      xvfb_->runToExit([this](ChildProcess::Stream stream, std::string_view bytes) {
        if (stream == ChildProcess::Stream::standardOutput) {
          std::lock_guard lock(mutex_);
          // Output may arrive in pieces, so it is gathered until a newline shows that the number
          // is complete.
          announced_ += bytes;
          changed_.notify_all();
        }
      });
    });
    std::unique_lock lock(mutex_);
    // The condition is also checked before waiting, so an announcement that came early is not
    // missed. Ten seconds without a newline, or a newline with no number before it, counts as a
    // failed start.
    if (!changed_.wait_for(lock, std::chrono::seconds(10),
                           [this] { return announced_.find('\n') != std::string::npos; }) ||
        announced_.find('\n') == 0) {
      return {};
    }
    // An announced "7" followed by a newline gives ":7".
    return ":" + announced_.substr(0, announced_.find('\n'));
  }

  // Asks the server to end, which lets runToExit return and the join finish. This also cleans up
  // after a start that timed out. Destroying a thread that is still joinable would end the whole
  // program.
  ~PrivateXServer() {
    if (reader_.joinable()) {
      xvfb_->requestTermination();
      reader_.join();
    }
  }

 private:
  std::shared_ptr<ChildProcess> xvfb_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Written by the reader thread and read by start(), in both places under mutex_.
  std::string announced_;
};

// A private X server that this process talks to as its display, with the
// session variables pointing at X11, for the length of one test.
class PrivateX11Session {
 public:
  // False when the server did not start.
  bool start(const std::filesystem::path& server) {
    display_ = server_.start(server);
    if (display_.empty()) {
      return false;
    }
    // The variables are changed only once the server is up, so a failed start leaves the
    // environment as it was.
    displayVariable_.emplace("DISPLAY", display_);
    // No value here, because connect() yields nothing when a Wayland display is named.
    waylandVariable_.emplace("WAYLAND_DISPLAY", std::nullopt);
    sessionType_.emplace("XDG_SESSION_TYPE", "x11");
    return true;
  }
  const std::string& display() const { return display_; }

 private:
  // Members are destroyed in reverse order, so the environment objects go first and the server
  // last.
  PrivateXServer server_;
  std::string display_;
  std::optional<ScopedEnvironment> displayVariable_, waylandVariable_, sessionType_;
};

// The real X11 road, end to end: a private X server, a grab through the
// backend and a key press that xdotool types into that server.
TEST(X11HotkeyBackendTest, GrabsAndReportsPressesOnARealServer) {
  const auto server = VornBinaryLocator::locate("Xvfb");
  const auto typist = VornBinaryLocator::locate("xdotool");
  if (!server || !typist) {
    GTEST_SKIP() << "Xvfb and xdotool are needed for the X11 end-to-end test";
  }
  PrivateX11Session session;
  if (!session.start(*server)) {
    GTEST_SKIP() << "Xvfb did not start";
  }
  const std::string& display = session.display();

  {
    // The inner block ends the manager and the backend while the session, and with it the server,
    // still exists.
    const auto backend = X11HotkeyBackend::connect();
    ASSERT_NE(backend, nullptr);

    // The queue, its mutex and the condition are declared before the manager, so they outlive the
    // dispatcher that refers to them. Presses can arrive on the backend's helper thread, hence the
    // lock.
    std::deque<std::function<void()>> mainThread;
    std::mutex queueMutex;
    std::condition_variable queued;
    VornGlobalHotkeyManager manager(backend, [&](std::function<void()> work) {
      std::lock_guard lock(queueMutex);
      mainThread.push_back(std::move(work));
      queued.notify_all();
    });
    int pressed = 0;
    const auto id = manager.registerHotkey({0, VornHotkeyDescriptor::cmdShiftFlag}, [&] { ++pressed; });
    ASSERT_EQ(id, 1u);
    // The same combination cannot be taken twice.
    EXPECT_EQ(manager.registerHotkey({0, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt);

    // Types through the private display and returns xdotool's exit code. Zero shows that the tool
    // succeeded, not that the press has reached the queue yet.
    const auto typeKeys = [&](const std::string& keys) {
      VornProcessRunner::Options options;
      options.environment = {{"DISPLAY", display}};
      return VornProcessRunner::run(*typist, {"key", keys}, options).exitCode;
    };
    // The command flag is registered as Control on X11, so ctrl+shift+a is the matching
    // combination.
    ASSERT_EQ(typeKeys("ctrl+shift+a"), 0);
    {
      std::unique_lock lock(queueMutex);
      // The press travels through the server and another thread, so the test waits for it, for ten
      // seconds at the longest.
      ASSERT_TRUE(queued.wait_for(lock, std::chrono::seconds(10), [&] { return !mainThread.empty(); }));
    }
    for (auto& work : mainThread) {
      work();
    }
    EXPECT_EQ(pressed, 1);

    // Released: the next press does not reach the application.
    manager.unregister(*id);
    mainThread.clear();
    ASSERT_EQ(typeKeys("ctrl+shift+a"), 0);
    // There is no event to wait for when nothing should happen. The pause gives a stray press time
    // to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(queueMutex);
    EXPECT_TRUE(mainThread.empty());
  }
}

// Each backend has its own connection and helper thread; a refusal on one
// (the combination is taken by another client) must not leak into a grab
// that runs on the other at the same moment.
TEST(X11HotkeyBackendTest, RefusalsOfTwoBackendsStayApart) {
  const auto server = VornBinaryLocator::locate("Xvfb");
  if (!server) {
    GTEST_SKIP() << "Xvfb is needed for this test";
  }
  PrivateX11Session session;
  if (!session.start(*server)) {
    GTEST_SKIP() << "Xvfb did not start";
  }
  const auto first = X11HotkeyBackend::connect();
  const auto second = X11HotkeyBackend::connect();
  const auto otherApplication = X11HotkeyBackend::connect();
  ASSERT_TRUE(first && second && otherApplication);
  const uint32_t keyA = 0;
  const uint32_t keyS = 1;  // Control+Shift+S is taken, Control+Shift+A is free
  // This third connection keeps Control+Shift+S for the whole loop, so every attempt by the second
  // backend has to be refused.
  ASSERT_TRUE(otherApplication->registerHotkey(keyS, VornHotkeyDescriptor::cmdShiftFlag, 1, 99));

  int freeRefused = 0;
  int takenAccepted = 0;
  // Whether the two grabs overlap is a matter of timing, so the pair is repeated many times.
  for (int round = 0; round < 400; ++round) {
    std::optional<GlobalHotkeyBackend::Handle> freeHandle, takenHandle;
    // Each thread writes only its own result, which is read after the join, so no lock is needed.
    std::thread freeGrab(
        [&] { freeHandle = first->registerHotkey(keyA, VornHotkeyDescriptor::cmdShiftFlag, 1, 1); });
    std::thread takenGrab(
        [&] { takenHandle = second->registerHotkey(keyS, VornHotkeyDescriptor::cmdShiftFlag, 1, 2); });
    freeGrab.join();
    takenGrab.join();
    freeRefused += freeHandle ? 0 : 1;
    takenAccepted += takenHandle ? 1 : 0;
    // Released so that the next round asks for a free combination again.
    if (freeHandle) {
      first->unregisterHotkey(*freeHandle);
    }
    if (takenHandle) {
      second->unregisterHotkey(*takenHandle);
    }
  }
  EXPECT_EQ(freeRefused, 0);
  EXPECT_EQ(takenAccepted, 0);
}

}  // namespace
}  // namespace vorn
