// sorvik: one instance per user; the main window with its menus, the tray
// icon and the paths the application was asked to open, started through
// the kit's launcher.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/CommandLine.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/MapMarks.h"
#include "SorvikApp/App/SingleInstance.h"
#include "SorvikApp/App/SorvikAppDelegate.h"
#include "SorvikCore/Safety/StoreDestination.h"
#include "VornKit/Design/VornAppKitLauncher.h"
#include "VornKit/Platform/HugePageHeap.h"
#include "VornKit/Platform/WindowHeapArena.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/TimelineMarks.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // No restart onto a heap of huge pages (HugePageHeap.h): the tree's own
  // blocks ask for huge pages themselves, and on the rest of the heap they
  // no longer save a scan measurable time, while the restart loads the
  // program and its hundred libraries a second time before the window and
  // rounds every arena up to whole 2 MiB pages (docs/benchmarks.md).
  // The pools' threads would otherwise each keep an arena of freed memory
  // beside the window's live data (see HugePageHeap.h).
  vorn::limitHeapArenas();
  vorn::joinFreedBlocksAtOnce();
  // No worker shares the window's arena, whose lock each of its allocations
  // and frees takes (see WindowHeapArena.h).
  vorn::windowHeapArena::reserveForThisThread();
  vorn::setApplicationName("Sorvik");
  // The settings are written only where a store may be, a link at their
  // name followed or not.
  sorvik::StoreDestination::judgeSettingsWrites();
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  // From argv's bytes: Qt's arguments() has replaced what is not UTF-8.
  sorvik::CommandLine commandLine = sorvik::CommandLine::parse(argc, argv);

  // A benchmark's marks ride on the launch a user makes, the claim of the
  // single-instance channel included: its figures are the user's.
  if (commandLine.printMapMarks) {
    vorn::timelineMarks::turnOn("sorvik: mark");
    vorn::timelineMarks::mark("main", start);
    vorn::timelineMarks::mark("application made");
  }

  // A later launch hands its paths to this one and ends.
  std::unique_ptr<sorvik::SingleInstance> instance;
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
  vorn::timelineMarks::mark("single-instance channel claimed");

  sorvik::ApplicationShell::applyDarkStyle();
  sorvik::MapMarks mapMarks;
  if (commandLine.printMapMarks) {
    application.installEventFilter(&mapMarks);
  }
  auto delegate = std::make_shared<sorvik::SorvikAppDelegate>(std::move(commandLine), std::move(instance), start);
  vorn::VornAppMenuConfiguration menus = delegate->menuConfiguration();
  return vorn::VornAppKitLauncher::run(std::move(delegate), std::move(menus));
}
