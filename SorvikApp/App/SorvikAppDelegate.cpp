#include "SorvikApp/App/SorvikAppDelegate.h"

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SingleInstance.h"
#include "SorvikApp/App/TerminationSignals.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/App/ViewModelWorkspace.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "VornKit/Utilities/TimelineMarks.h"

#include <QApplication>
#include <QMenuBar>
#include <QWindow>

#include <cstdio>
#include <system_error>

namespace sorvik {
namespace {

// Prints the start-up mark once the main window is on screen (first
// exposed, not merely asked to show), then quits: the start-up benchmark's
// end point.
class StartupMark : public QObject {
 public:
  explicit StartupMark(std::chrono::steady_clock::time_point start) : start_(start) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_);
      std::printf("sorvik: window shown %.1f ms\n", elapsed.count());
      std::fflush(stdout);
      watched->removeEventFilter(this);
      QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

SorvikAppDelegate::SorvikAppDelegate(CommandLine commandLine, std::unique_ptr<SingleInstance> instance,
                                     std::chrono::steady_clock::time_point start,
                                     std::optional<WorkspaceServices> services)
    : commandLine_(std::move(commandLine)), instance_(std::move(instance)), start_(start) {
  // A session's logout (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C in
  // it (SIGINT) quits as the Quit command does: the work stops and records
  // what it did, where the signal would have ended the process mid-batch.
  try {
    signals_ = std::make_unique<TerminationSignals>([this](int signal) {
      if (application_) {
        application_->viewModel().appLogger.info("Quitting on " + TerminationSignals::signalName(signal) + ".",
                                                 "lifecycle");
      }
      performApplicationStandardAction("terminate:");
    });
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "sorvik: signals end the application at once: %s\n", error.what());
  }
  // The paths are opened as soon as the view model is made: a folder's
  // scan runs while the window is built and shown.
  application_ = services ? std::make_unique<WorkspaceApplication>(std::move(*services), commandLine_.paths,
                                                                   WindowMenus::installedByLauncher)
                          : std::make_unique<WorkspaceApplication>(commandLine_.paths, WindowMenus::installedByLauncher);
  if (instance_) {
    instance_->routeTo(&application_->shell());
  }
}

SorvikAppDelegate::~SorvikAppDelegate() = default;

vorn::VornAppMenuConfiguration SorvikAppDelegate::menuConfiguration() const {
  return workspaceMenuConfiguration(application_->workspace(), &performApplicationStandardAction);
}

QMenuBar& SorvikAppDelegate::mainMenuBar() { return *application_->shell().mainWindow().menuBar(); }

void SorvikAppDelegate::menusInstalled(vorn::VornAppMenuController& controller) {
  application_->shell().mainWindow().installMenus(controller);
  application_->shell().scheduleRefresh();
}

void SorvikAppDelegate::applicationDidFinishLaunching() {
  ApplicationShell& shell = application_->shell();
  // Shows the window; its first frame comes later.
  vorn::timelineMarks::mark("menus installed");
  shell.openPaths({});
  vorn::timelineMarks::mark("window shown");
  if (commandLine_.printStartupMark) {
    startupMark_ = std::make_unique<StartupMark>(start_);
    shell.mainWindow().windowHandle()->installEventFilter(startupMark_.get());
  }
}

void SorvikAppDelegate::applicationWillTerminate() {
  // The single-instance channel goes first: from here on a launch starts an
  // application of its own instead of handing its folder to this one,
  // which has no window any more and only ends its work. Then the window
  // and the workspace go; the workspace stops its work (each job ends at
  // its next check, a move to the Trash having recorded what it moved) and
  // waits for it, and the background work is waited for.
  if (instance_) {
    instance_->routeTo(nullptr);
    instance_.reset();
  }
  application_.reset();
  finishBackgroundWork();
  startupMark_.reset();
}

}  // namespace sorvik
