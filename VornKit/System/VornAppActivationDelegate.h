#pragma once
// The kit's ready-made activation behaviour for suite applications. When
// launching has finished it writes the launch line to the application log,
// makes the application a regular foreground application and, a tenth of a
// second later, activates it and brings its main window to the front. When
// the user starts the application again (a second launch reaches the running
// one through SingleInstanceChannel) it activates the application and brings
// the main window forward, or, with no visible window, posts
// "com.velmora.reopenStudioWindow" so that the application opens its window
// again. Holds no state of its own; runs on the main thread.

#include "VornKit/System/VornApplicationHost.h"
#include "VornKit/System/VornBundle.h"

#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::string_view vornReopenStudioWindow = "com.velmora.reopenStudioWindow";

class VornAppActivationDelegate {
 public:
  explicit VornAppActivationDelegate(VornApplicationHost& host, VornBundle bundle = VornBundle::main());

  void applicationDidFinishLaunching();
  // Always true: the reopen is handled.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // For a reopen request from another thread (the single-instance channel):
  // handles it on the main thread.
  void requestReopen();

  // The first window that can be the main window and is not a panel:
  // restored if minimised, then raised with the focus. Nothing without one.
  static void bringStudioWindowToFront(VornApplicationHost& host);

  // "CFBundleDisplayName", else "CFBundleName", else the process name.
  static std::string applicationName(const VornBundle& bundle);
  // "<name> v<version> (<build>) launched (<system> <release>)".
  static std::string launchMessage(const VornBundle& bundle);

 private:
  VornApplicationHost& host_;
  VornBundle bundle_;
};

}  // namespace vorn
