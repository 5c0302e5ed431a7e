/*
 * Handles the launch and later reopen requests of an application through its host, both of which
 * can end in raising the main window. The host is held by reference and also used by tasks queued
 * on the main thread, so it must outlive the delegate and those tasks.
 */
#include "VornKit/System/VornAppActivationDelegate.h"

#include "VornKit/System/VornAppLogger.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <sys/utsname.h>

#include <cerrno>

namespace vorn {
namespace {

std::string operatingSystemVersion() {
  utsname names{};
  // If the system cannot be queried the launch line still gets a name, without a release.
  if (::uname(&names) != 0) {
    return "Linux";
  }
  return std::string(names.sysname) + " " + names.release;
}

}  // namespace

VornAppActivationDelegate::VornAppActivationDelegate(VornApplicationHost& host, VornBundle bundle)
    : host_(host), bundle_(std::move(bundle)) {}

std::string VornAppActivationDelegate::applicationName(const VornBundle& bundle) {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    // A key whose value is not a string is passed over like a missing one, but an empty string is
    // accepted as the name.
    if (const auto* value = bundle.infoValue(key); value != nullptr && value->is_string()) {
      return value->get<std::string>();
    }
  }
  return program_invocation_short_name;
}

std::string VornAppActivationDelegate::launchMessage(const VornBundle& bundle) {
  const auto version = VornAppVersion::current(bundle, "1.0.0", "100");
  return applicationName(bundle) + " " + version.detailedDisplay() + " launched (" +
         operatingSystemVersion() + ")";
}

void VornAppActivationDelegate::applicationDidFinishLaunching() {
  // Loggers are shared by application name, so other code asking for this same name writes to the
  // same log.
  VornAppLogger::shared(applicationName(bundle_)).info(launchMessage(bundle_), "lifecycle");
  host_.setRegularActivationPolicy();
  // Captures the host alone, so this task does not depend on the delegate still existing when it
  // runs.
  host_.runOnMainThread(std::chrono::milliseconds(100), [&host = host_] {
    host.activateIgnoringOtherApps();
    bringStudioWindowToFront(host);
  });
}

bool VornAppActivationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
  host_.activateIgnoringOtherApps();
  if (hasVisibleWindows) {
    bringStudioWindowToFront(host_);
  } else {
    VornNotificationCenter::shared().post(vornReopenStudioWindow);
  }
  return true;
}

void VornAppActivationDelegate::requestReopen() {
  // Visibility is read when the task runs, not when the request arrives. The task uses the
  // delegate itself, which must therefore still exist then.
  host_.runOnMainThread(std::chrono::milliseconds(0),
                        [this] { applicationShouldHandleReopen(host_.hasVisibleWindows()); });
}

void VornAppActivationDelegate::bringStudioWindowToFront(VornApplicationHost& host) {
  for (VornApplicationWindow* window : host.orderedWindows()) {
    if (window == nullptr || !window->canBecomeMain() || window->isPanel()) {
      continue;
    }
    // Restoring comes first, so that the window is no longer minimised when it is raised and given
    // the focus.
    if (window->isMinimized()) {
      window->restoreFromMinimized();
    }
    window->makeKeyAndOrderFront();
    return;
  }
}

}  // namespace vorn
