#pragma once
// The desktop's global-shortcut service under VornGlobalHotkeyManager. A
// backend grabs key combinations system-wide and reports each press, with
// the signature and id the shortcut was registered under, on a thread of its
// own. The platform default is X11 (XGrabKey on a helper thread); under
// Wayland or without a display it refuses every registration.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class GlobalHotkeyBackend {
 public:
  using Handle = uint64_t;
  // Returns the event status: 0 when the press was handled, -9874 ("event
  // not handled") to let other handlers have it.
  using PressHandler = std::function<int(uint32_t signature, uint32_t id)>;

  static constexpr int handledStatus = 0;
  static constexpr int eventNotHandledStatus = -9874;

  virtual ~GlobalHotkeyBackend() = default;

  // Replaces the handler (an empty one detaches); after it returns, the old
  // handler is not called again.
  virtual void setPressHandler(PressHandler handler) = 0;
  // Nothing when the system refuses the combination (already taken, a key
  // this keyboard does not have, no display).
  virtual std::optional<Handle> registerHotkey(uint32_t keyCode, uint32_t carbonModifiers,
                                               uint32_t signature, uint32_t id) = 0;
  virtual void unregisterHotkey(Handle handle) = 0;

  static std::shared_ptr<GlobalHotkeyBackend> platformDefault();
};

}  // namespace vorn
