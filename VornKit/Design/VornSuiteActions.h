#pragma once
// What the suite's widgets ask of the siblings, as functions a test can
// replace: whether a sibling's tool or application is there, and the
// command bus's `execute` and `send`. Every one of them may touch the disk,
// the session bus or start a process, so the widgets call them on a pool
// thread (VornBackgroundWork) and only the answer comes back to the GUI
// thread.

#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/System/VornSuiteCommandBus.h"
#include "VornKit/System/VornSuiteCommandKind.h"
#include "VornKit/System/VornSuiteCommandResult.h"

#include <functional>

namespace vorn {

struct VornSuiteActions {
  std::function<bool(VornSuiteApp)> isCLIAvailable;
  std::function<bool(VornSuiteApp)> isInstalled;
  // Headless: no launching, no window to the front, 45 seconds at most.
  std::function<VornSuiteCommandResult(VornSuiteCommandKind, VornSuiteApp from, VornSuiteApp to)> execute;
  // Opens or toggles a sibling's screen: a stopped sibling is launched, a
  // screen brought to the front.
  std::function<bool(VornSuiteCommandKind, VornSuiteApp from, VornSuiteApp to)> send;

  // The siblings of this session through the process's command bus.
  static VornSuiteActions system() {
    return {[](VornSuiteApp app) { return app.isCLIAvailable(); },
            [](VornSuiteApp app) { return app.isInstalled(); },
            [](VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to) {
              return VornSuiteCommandBus::shared().execute(kind, from, to, {});
            },
            [](VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to) {
              VornSuiteCommandOptions options;
              options.launchIfNeeded = true;
              options.bringToFront = true;
              return VornSuiteCommandBus::shared().send(kind, from, to, options);
            }};
  }
};

}  // namespace vorn
