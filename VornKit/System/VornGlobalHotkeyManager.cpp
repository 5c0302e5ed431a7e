/*
 * Links shortcuts registered with the backend to actions that run through the dispatcher.
 * Registering reserves an id, passes it to the backend and files the handle and the action under
 * it; a press brings the id back, and handlePress queues a task that finds the action by it. The
 * two maps live in a shared state guarded by one mutex, which queued tasks may keep alive longer
 * than the manager. The backend is called with that mutex released.
 */
#include "VornKit/System/VornGlobalHotkeyManager.h"

#include <vector>

namespace vorn {

VornGlobalHotkeyManager::VornGlobalHotkeyManager(std::shared_ptr<GlobalHotkeyBackend> backend,
                                                 MainThreadDispatcher dispatcher)
    : backend_(std::move(backend)), dispatcher_(std::move(dispatcher)), state_(std::make_shared<State>()) {
  // The handler holds the state weakly: once the manager is gone, presses
  // are not handled.
  std::weak_ptr<State> weakState = state_;
  backend_->setPressHandler([weakState, dispatcher = dispatcher_](uint32_t pressSignature, uint32_t id) {
    return handlePress(weakState.lock(), dispatcher, pressSignature, id);
  });
}

VornGlobalHotkeyManager::~VornGlobalHotkeyManager() {
  // Detaching comes first, so that presses arriving while the shortcuts are being removed no
  // longer start a task.
  backend_->setPressHandler({});
  unregisterAll();
}

std::optional<uint32_t> VornGlobalHotkeyManager::registerHotkey(const VornHotkeyDescriptor& descriptor,
                                                                std::function<void()> action) {
  uint32_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    // The id is used up before the backend answers: if the first shortcut is refused, 1 is gone
    // and the next one gets 2.
    id = state_->nextID++;
  }
  const auto handle = backend_->registerHotkey(descriptor.keyCode, descriptor.carbonModifiers, signature, id);
  if (!handle) {
    return std::nullopt;
  }
  std::lock_guard lock(state_->mutex);
  state_->hotKeyRefs[id] = *handle;
  state_->handlers[id] = std::move(action);
  return id;
}

void VornGlobalHotkeyManager::unregister(uint32_t id) {
  std::optional<GlobalHotkeyBackend::Handle> handle;
  {
    std::lock_guard lock(state_->mutex);
    // For an unknown id, or one unregistered before, the handle stays empty and the backend is not
    // called.
    if (const auto found = state_->hotKeyRefs.find(id); found != state_->hotKeyRefs.end()) {
      handle = found->second;
      state_->hotKeyRefs.erase(found);
    }
    state_->handlers.erase(id);
  }
  if (handle) {
    backend_->unregisterHotkey(*handle);
  }
}

void VornGlobalHotkeyManager::unregisterAll() {
  // The handles are copied out so that the backend calls below can run after the lock is released.
  std::vector<GlobalHotkeyBackend::Handle> handles;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [id, handle] : state_->hotKeyRefs) {
      handles.push_back(handle);
    }
    state_->hotKeyRefs.clear();
    state_->handlers.clear();
  }
  for (const auto handle : handles) {
    backend_->unregisterHotkey(handle);
  }
}

uint32_t VornGlobalHotkeyManager::nextID() const {
  std::lock_guard lock(state_->mutex);
  return state_->nextID;
}

size_t VornGlobalHotkeyManager::registrationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->handlers.size();
}

int VornGlobalHotkeyManager::handlePress(const std::shared_ptr<State>& state,
                                         const MainThreadDispatcher& dispatcher, uint32_t pressSignature,
                                         uint32_t id) {
  if (!state || pressSignature != signature) {
    return GlobalHotkeyBackend::eventNotHandledStatus;
  }
  // The task holds the state, so the registrations outlive it; the id is
  // looked up only when it runs.
  dispatcher([state, id] {
    std::function<void()> action;
    {
      std::lock_guard lock(state->mutex);
      const auto found = state->handlers.find(id);
      if (found == state->handlers.end()) {
        return;
      }
      // The action is copied and called after the lock is released: it may unregister its own id,
      // which would otherwise lock the same mutex twice and destroy the function while it runs.
      action = found->second;
    }
    action();
  });
  return GlobalHotkeyBackend::handledStatus;
}

}  // namespace vorn
