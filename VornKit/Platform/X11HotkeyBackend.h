#pragma once
// Global shortcuts through X11: one private display connection served by a
// helper thread, which grabs each combination on the root window (also with
// Caps Lock and Num Lock on, so they do not get in the way) and reports
// presses. Every Xlib call happens on that thread; callers hand it work and
// wait for the answer.

#include "VornKit/Platform/GlobalHotkeyBackend.h"

#include <memory>
#include <optional>

namespace vorn {

class X11HotkeyBackend final : public GlobalHotkeyBackend {
 public:
  // Nothing under Wayland, without DISPLAY, or when the display cannot be
  // opened.
  static std::shared_ptr<X11HotkeyBackend> connect();
  ~X11HotkeyBackend() override;

  void setPressHandler(PressHandler handler) override;
  std::optional<Handle> registerHotkey(uint32_t keyCode, uint32_t carbonModifiers, uint32_t signature,
                                       uint32_t id) override;
  void unregisterHotkey(Handle handle) override;

  // The X11 key symbol of a portable virtual key code; 0 when unknown.
  static unsigned long keysymForKeyCode(uint32_t keyCode);
  // The X11 modifier mask of the suite's modifier bits (command → Control,
  // option → Alt, control → Super, shift → Shift).
  static unsigned int x11Modifiers(uint32_t carbonModifiers);

  struct Connection;

 private:
  explicit X11HotkeyBackend(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace vorn
