#pragma once
// Starts a suite application: installs the standard menus (application,
// File, Edit, the custom menus, Window; VornAppMenuController) into the main
// window's menu bar, keeps the application's delegate and the menus'
// controller alive while the application runs (the menus call into both),
// and runs the event loop. The QApplication exists before; the launcher
// does not change how the application presents itself. GUI thread only.

#include "VornKit/Design/VornAppKitMainMenu.h"

#include <memory>

class QMenuBar;

namespace vorn {

// What an application does around the launcher's event loop.
class VornAppDelegate {
 public:
  virtual ~VornAppDelegate() = default;
  // The main window's menu bar, which the standard menus go into.
  virtual QMenuBar& mainMenuBar() = 0;
  // The menus are installed; `controller` keeps them until the loop ends.
  virtual void menusInstalled(VornAppMenuController& /*controller*/) {}
  // Before the loop turns: the window comes on screen.
  virtual void applicationDidFinishLaunching() {}
  // The loop has ended; the delegate still holds everything it made.
  virtual void applicationWillTerminate() {}
};

namespace VornAppKitLauncher {

// Keeps `delegate` (replacing one kept before) and installs the menus of
// `configuration` into its main menu bar, keeping their controller; tells
// the delegate, runs the event loop and returns its exit status. Both are
// let go when the loop has ended and the delegate has been told, the
// controller first: they belong to the application, which ends with the
// loop, and Qt's objects must go before the QApplication. A quit still
// waiting when the loop has ended is dropped, so that a loop the host turns
// afterwards runs.
int run(std::shared_ptr<VornAppDelegate> delegate, VornAppMenuConfiguration configuration);

// What the launcher keeps while the loop runs; null before and after.
VornAppDelegate* strongDelegate();
VornAppMenuController* strongMenuController();

}  // namespace VornAppKitLauncher
}  // namespace vorn
