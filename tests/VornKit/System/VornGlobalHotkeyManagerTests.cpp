#include "VornKit/System/VornGlobalHotkeyManager.h"

#include "VornKit/Platform/X11HotkeyBackend.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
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
    if (refused.contains({keyCode, modifiers})) {
      return std::nullopt;
    }
    const Handle handle = nextHandle++;
    grabs[handle] = {signature, id, keyCode, modifiers};
    return handle;
  }
  void unregisterHotkey(Handle handle) override { grabs.erase(handle); }

  // What the desktop does when the user presses the combination.
  std::optional<int> press(uint32_t keyCode, uint32_t modifiers) {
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
  PressHandler handler;
  std::map<Handle, Grab> grabs;
  std::set<std::pair<uint32_t, uint32_t>> refused;
  Handle nextHandle = 100;
};

class VornGlobalHotkeyManagerTest : public ::testing::Test {
 protected:
  void runMainThread() {
    while (!mainThread.empty()) {
      auto work = std::move(mainThread.front());
      mainThread.pop_front();
      work();
    }
  }

  std::shared_ptr<FakeHotkeyBackend> backend = std::make_shared<FakeHotkeyBackend>();
  std::deque<std::function<void()>> mainThread;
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
  EXPECT_EQ(manager.registerHotkey({12, VornHotkeyDescriptor::commandFlag}, [] {}), 3u);
  EXPECT_EQ(backend->grabs.begin()->second.signature, 0x564F524Eu);  // "VORN"
}

TEST_F(VornGlobalHotkeyManagerTest, PressRunsItsActionOnceOnTheMainThread) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  int first = 0;
  int second = 0;
  const auto id = manager.registerHotkey(cmdShiftA, [&] { ++first; });
  manager.registerHotkey(cmdOptionSpace, [&] { ++second; });
  ASSERT_TRUE(id);

  EXPECT_EQ(backend->press(0, VornHotkeyDescriptor::cmdShiftFlag), GlobalHotkeyBackend::handledStatus);
  EXPECT_EQ(first, 0);  // answered at once, run later
  runMainThread();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  manager.unregister(*id);
  EXPECT_EQ(backend->press(0, VornHotkeyDescriptor::cmdShiftFlag), std::nullopt);
  manager.unregister(999);  // unknown: nothing changes
  EXPECT_EQ(manager.registrationCount(), 1u);
}

TEST_F(VornGlobalHotkeyManagerTest, ForeignSignatureIsNotHandled) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  manager.registerHotkey(cmdShiftA, [] {});
  EXPECT_EQ(backend->handler(0x41424344, 1), GlobalHotkeyBackend::eventNotHandledStatus);
  EXPECT_TRUE(mainThread.empty());
}

TEST_F(VornGlobalHotkeyManagerTest, ActionRemovedBeforeItsTaskRunsDoesNothing) {
  VornGlobalHotkeyManager manager(backend, dispatcher);
  int runs = 0;
  const auto id = manager.registerHotkey(cmdShiftA, [&] { ++runs; });
  backend->press(0, VornHotkeyDescriptor::cmdShiftFlag);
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
    EXPECT_EQ(manager.nextID(), 3u);
    EXPECT_EQ(manager.registerHotkey(cmdShiftA, [&] { ++runs; }), 3u);
    // A press whose task is still queued when the manager goes away.
    backend->press(0, VornHotkeyDescriptor::cmdShiftFlag);
  }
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
  for (const char* text : {R"({"keyCode":49})", R"({"carbonModifiers":768})",
                           R"({"keyCode":-1,"carbonModifiers":768})",
                           R"({"keyCode":4294967296,"carbonModifiers":768})",
                           R"({"keyCode":"49","carbonModifiers":768})"}) {
    EXPECT_ANY_THROW(nlohmann::json::parse(text).get<VornHotkeyDescriptor>()) << text;
  }
  EXPECT_EQ(VornHotkeyDescriptor::cmdShiftFlag, 768u);
}

TEST(X11HotkeyBackendTest, WithoutAnX11DisplayEveryRegistrationIsRefused) {
  for (const auto& [display, wayland] : {std::pair<std::optional<std::string>, std::optional<std::string>>{
                                             std::nullopt, std::nullopt},
                                         {":0", "wayland-0"}}) {
    ScopedEnvironment displayVariable("DISPLAY", display);
    ScopedEnvironment waylandVariable("WAYLAND_DISPLAY", wayland);
    EXPECT_EQ(X11HotkeyBackend::connect(), nullptr);
    std::deque<std::function<void()>> queue;
    VornGlobalHotkeyManager manager(GlobalHotkeyBackend::platformDefault(),
                                    [&](std::function<void()> work) { queue.push_back(std::move(work)); });
    EXPECT_EQ(manager.registerHotkey({0, VornHotkeyDescriptor::cmdShiftFlag}, [] {}), std::nullopt);
    EXPECT_EQ(manager.nextID(), 2u);
  }
}

TEST(X11HotkeyBackendTest, MapsPortableKeysAndModifiers) {
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(0), 0x61u);     // a
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(49), 0x20u);    // space
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(122), 0xFFBEu); // F1
  EXPECT_EQ(X11HotkeyBackend::keysymForKeyCode(10), 0u);       // no key of the ANSI layout
  // Control (4), Shift (1), Alt (8), Super (64).
  EXPECT_EQ(X11HotkeyBackend::x11Modifiers(VornHotkeyDescriptor::cmdShiftFlag), 4u | 1u);
  EXPECT_EQ(X11HotkeyBackend::x11Modifiers(VornHotkeyDescriptor::cmdOptionFlag), 4u | 8u);
  EXPECT_EQ(X11HotkeyBackend::x11Modifiers(VornHotkeyDescriptor::controlFlag), 64u);
}

}  // namespace
}  // namespace vorn
