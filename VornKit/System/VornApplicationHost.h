#pragma once
// What the kit's application services need of the running windowed
// application: its activation, its windows in front-to-back order, and a way
// to run work on the main (GUI) thread. The user-interface layer implements
// it over its toolkit; tests use a fake. Every member is called on the main
// thread, except runOnMainThread, which any thread may call.

#include <chrono>
#include <functional>
#include <vector>

namespace vorn {

class VornApplicationWindow {
 public:
  virtual ~VornApplicationWindow() = default;
  // A document or main window (not a dialog, sheet or tool window).
  virtual bool canBecomeMain() const = 0;
  // A floating palette, tray popup or similar panel.
  virtual bool isPanel() const = 0;
  virtual bool isMinimized() const = 0;
  virtual void restoreFromMinimized() = 0;
  // Raises the window and gives it the keyboard focus.
  virtual void makeKeyAndOrderFront() = 0;
};

class VornApplicationHost {
 public:
  virtual ~VornApplicationHost() = default;
  // A regular application: shown in the task bar and window switcher.
  virtual void setRegularActivationPolicy() = 0;
  // Brings the application to the front even when another one is active.
  virtual void activateIgnoringOtherApps() = 0;
  virtual bool hasVisibleWindows() const = 0;
  // Front to back.
  virtual std::vector<VornApplicationWindow*> orderedWindows() = 0;
  virtual void runOnMainThread(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace vorn
