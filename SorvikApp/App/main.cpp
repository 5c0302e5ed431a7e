// sorvik: one instance per user; the main window with its menus, the tray
// icon and the paths the application was asked to open.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SingleInstance.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>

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

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // A scan builds its whole tree in memory: a heap on huge pages takes a
  // quarter off a scan of a home folder (see HugePageHeap.h). Before any
  // thread starts; the restart it may do is part of the start-up time.
  vorn::useHugePageHeap(argv);
  // The pools' threads would otherwise each keep an arena of freed memory
  // beside the window's live data (see HugePageHeap.h).
  vorn::limitHeapArenas();
  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  // From argv's bytes: Qt's arguments() has replaced what is not UTF-8.
  const sorvik::CommandLine commandLine = sorvik::CommandLine::parse(argc, argv);

  // A later launch hands its paths to this one and ends.
  std::unique_ptr<sorvik::SingleInstance> instance;
  if (!commandLine.printStartupMark) {
    try {
      instance = std::make_unique<sorvik::SingleInstance>(commandLine.paths);
    } catch (const std::system_error& error) {
      // Without a private runtime folder there is no channel: this launch
      // runs on its own rather than not at all.
      std::fprintf(stderr, "sorvik: no single-instance channel: %s\n", error.what());
    }
    if (instance && !instance->isPrimary()) {
      return 0;
    }
  }

  sorvik::ApplicationShell::applyDarkStyle();
  // The paths are opened as soon as the view model is made: a folder's
  // scan runs while the window is built and shown.
  auto app = std::make_unique<sorvik::WorkspaceApplication>(commandLine.paths);
  sorvik::ApplicationShell* shell = &app->shell();
  if (instance) {
    instance->routeTo(shell);
  }

  StartupMark mark(start);
  // Shows the window; its first frame comes later.
  shell->openPaths({});
  if (commandLine.printStartupMark) {
    shell->mainWindow().windowHandle()->installEventFilter(&mark);
  }
  const int status = QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
