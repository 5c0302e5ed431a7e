#pragma once
// Registers system-wide keyboard shortcuts and runs each one's action on the
// main thread when it is pressed. Ids start at 1 and are never reused, even
// for a registration the system refused. A press is answered at once; its
// action runs later in a main-thread task of its own, which holds the
// manager's bookkeeping (not the manager) and looks the action up when it
// runs: an action unregistered meanwhile does nothing. Destroying the manager
// unregisters its shortcuts and detaches it from the backend, so no press
// reaches a destroyed manager and no queued action runs after it.
// register/unregister may be called from any thread.

#include "VornKit/Platform/GlobalHotkeyBackend.h"
#include "VornKit/System/VornHotkeyDescriptor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vorn {

class VornGlobalHotkeyManager {
 public:
  // Runs work on the application's main thread, later.
  using MainThreadDispatcher = std::function<void(std::function<void()> work)>;

  // "VORN" as a big-endian 32-bit number: presses with another signature
  // are not this manager's.
  static constexpr uint32_t signature = (uint32_t{'V'} << 24) | (uint32_t{'O'} << 16) |
                                        (uint32_t{'R'} << 8) | uint32_t{'N'};

  VornGlobalHotkeyManager(std::shared_ptr<GlobalHotkeyBackend> backend, MainThreadDispatcher dispatcher);
  VornGlobalHotkeyManager(const VornGlobalHotkeyManager&) = delete;
  VornGlobalHotkeyManager& operator=(const VornGlobalHotkeyManager&) = delete;
  ~VornGlobalHotkeyManager();

  // The new id, or nothing when the system refuses the shortcut.
  std::optional<uint32_t> registerHotkey(const VornHotkeyDescriptor& descriptor, std::function<void()> action);
  // An unknown id changes nothing.
  void unregister(uint32_t id);
  // The event handler stays installed and ids go on counting.
  void unregisterAll();

  uint32_t nextID() const;
  size_t registrationCount() const;


 private:
  struct State {
    std::mutex mutex;
    uint32_t nextID = 1;
    std::map<uint32_t, GlobalHotkeyBackend::Handle> hotKeyRefs;
    std::map<uint32_t, std::function<void()>> handlers;
  };

  // The installed handler, on the backend's thread: 0 when the press was
  // this manager's, -9874 otherwise.
  static int handlePress(const std::shared_ptr<State>& state, const MainThreadDispatcher& dispatcher,
                         uint32_t pressSignature, uint32_t id);

  std::shared_ptr<GlobalHotkeyBackend> backend_;
  MainThreadDispatcher dispatcher_;
  std::shared_ptr<State> state_;
};

}  // namespace vorn
