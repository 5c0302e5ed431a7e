#pragma once
// The application's delegate for the kit's launcher: it makes the running
// application's objects (WorkspaceApplication) with the main window whose
// menu bar the launcher fills from the workspace's menus, routes later
// launches to the shell, shows the window when launching has finished (and
// prints the start-up mark once it is on screen, when asked) and lets
// everything go when the event loop has ended: the single-instance channel
// first, then the window, then the work, which is stopped and waited for.
// While it lives, SIGTERM, SIGHUP and SIGINT quit the application as its
// Quit command does (TerminationSignals), from before the workspace is made
// until the work has been waited for. GUI thread only; made after the
// QApplication.

#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/SingleInstance.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "VornKit/Design/VornAppKitLauncher.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace sorvik {

class TerminationSignals;
class WorkspaceApplication;

class SorvikAppDelegate : public vorn::VornAppDelegate {
 public:
  // `instance` (may be null: no channel) receives later launches' paths;
  // `services`: this system's when none are given.
  SorvikAppDelegate(CommandLine commandLine, std::unique_ptr<SingleInstance> instance,
                    std::chrono::steady_clock::time_point start,
                    std::optional<WorkspaceServices> services = std::nullopt);
  ~SorvikAppDelegate() override;

  // The workspace's menus, as the launcher installs them.
  vorn::VornAppMenuConfiguration menuConfiguration() const;
  WorkspaceApplication* application() const { return application_.get(); }

  QMenuBar& mainMenuBar() override;
  void menusInstalled(vorn::VornAppMenuController& controller) override;
  void applicationDidFinishLaunching() override;
  void applicationWillTerminate() override;

 private:
  // First made, last gone: it outlives the work it lets end in order.
  std::unique_ptr<TerminationSignals> signals_;
  CommandLine commandLine_;
  std::unique_ptr<SingleInstance> instance_;
  std::chrono::steady_clock::time_point start_;
  std::unique_ptr<WorkspaceApplication> application_;
  std::unique_ptr<QObject> startupMark_;
};

}  // namespace sorvik
