// sorvik-tools-screenshot HOME OUTDIR: starts the application's objects as
// the application does, scans HOME (a generated home with projects, large old
// files and private files) and saves pictures of the main window with the
// tools panels into OUTDIR, in English and Turkish: the large files
// (workspace-largefiles-*.png), the developer sweep with the Docker card of a
// running daemon and of one that is down (workspace-devsweep-*.png,
// workspace-docker-*.png), the shredder empty
// (workspace-shredder-empty-en.png), with a queue and its confirmation
// (workspace-shredder-*.png) and the cluster planner over HOME/Projects
// split in two clusters, both ticked (workspace-planner-*.png), and with
// the home's smart clusters (workspace-planner-smart-*.png). Docker is a stand-in command written here; no
// real docker command or daemon is run. Buttons are pressed as a user presses
// them (a click). Each picture waits for what it shows (ScreenPictures.h) and
// is the window with the desktop's frame, grabbed from the screen. Run under
// Xvfb with a window manager by scripts/tools-screenshot, with a private
// home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/WorkspaceSheets.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesView.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Tools/ClusterPlannerSheetView.h"
#include "SorvikApp/Views/Tools/DockerDiskPanelView.h"
#include "SorvikApp/Views/Tools/FileShredderView.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"
#include "SorvikCore/VadUdara/DockerDiskService.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A stand-in docker command: `system df` answered as a running daemon does,
// or, with `daemonDown`, the refusal of a daemon that is not running.
std::filesystem::path writeDocker(const QTemporaryDir& folder, const char* name, bool daemonDown) {
  const std::filesystem::path script = std::filesystem::path(folder.path().toStdString()) / name / "docker";
  std::filesystem::create_directories(script.parent_path());
  std::ofstream out(script);
  out << "#!/bin/sh\n";
  if (daemonDown) {
    out << "echo 'Cannot connect to the Docker daemon at unix:///var/run/docker.sock.' >&2\nexit 1\n";
  } else {
    out << "if [ \"$1 $2\" = \"system df\" ]; then\n"
           "echo '{\"Active\":\"3\",\"Reclaimable\":\"2.41GB (62%)\",\"Size\":\"3.88GB\",\"TotalCount\":\"14\","
           "\"Type\":\"Images\"}'\n"
           "echo '{\"Active\":\"2\",\"Reclaimable\":\"0B (0%)\",\"Size\":\"48.2MB\",\"TotalCount\":\"2\","
           "\"Type\":\"Containers\"}'\n"
           "echo '{\"Active\":\"1\",\"Reclaimable\":\"312MB (40%)\",\"Size\":\"780MB\",\"TotalCount\":\"3\","
           "\"Type\":\"Local Volumes\"}'\n"
           "echo '{\"Active\":\"0\",\"Reclaimable\":\"1.07GB\",\"Size\":\"1.07GB\",\"TotalCount\":\"41\","
           "\"Type\":\"Build Cache\"}'\n"
           "exit 0\nfi\nexit 1\n";
  }
  out.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sorvik-tools-screenshot HOME OUTDIR\n");
    return 2;
  }
  vorn::setApplicationName("Sorvik");
  QApplication application(argc, argv);
  sorvik::ApplicationShell::nameApplication();
  const std::string home = argv[1];
  const QDir output(QFile::decodeName(argv[2]));
  QTemporaryDir dockers;
  const std::filesystem::path runningDocker = writeDocker(dockers, "running", false);
  const std::filesystem::path downDocker = writeDocker(dockers, "down", true);

  sorvik::ApplicationShell::applyDarkStyle();
  auto app = std::make_unique<sorvik::WorkspaceApplication>();
  sorvik::MainWindow& window = app->shell().mainWindow();
  sorvik::MainWorkspaceView& content = app->content();
  sorvik::CleanWorkspaceViewModel& vm = app->viewModel();
  window.show();

  int status = 0;
  // The window with its frame and whatever dialog or sheet stands over it,
  // as the screen shows them.
  const auto save = [&](const QString& name) {
    const QString path = output.filePath(name);
    if (!sorvik::pictures::grabFramed(window).save(path)) {
      std::fprintf(stderr, "sorvik-tools-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  const auto dockerReport = [](const std::optional<std::filesystem::path>& docker) {
    return sorvik::DockerDiskService(docker).inspect().get();
  };
  // The module's panel when it is the one shown.
  const auto panel = [&]<typename Panel>(Panel*) { return qobject_cast<Panel*>(content.panel()); };
  const auto shows = [&]<typename Panel>(Panel* kind) { return [&, kind] { return panel(kind) != nullptr; }; };
  constexpr auto* largeFiles = static_cast<sorvik::LargeFilesView*>(nullptr);
  constexpr auto* vadUdara = static_cast<sorvik::VadUdaraView*>(nullptr);
  constexpr auto* shredder = static_cast<sorvik::FileShredderView*>(nullptr);
  const auto speaks = [&](vorn::VornLanguage language) { return sorvik::pictures::speaks(content, language); };
  const auto always = [] { return true; };
  const auto confirmationShown = [&] {
    return panel(shredder) != nullptr && sorvik::pictures::onScreen(&panel(shredder)->confirmation());
  };
  const auto plannerShown = [&] {
    return sorvik::pictures::onScreen(content.sheet(sorvik::WorkspaceSheet::clusterPlanner));
  };
  const auto planner = [&]() -> sorvik::ClusterPlannerSheetView* {
    QDialog* sheet = content.sheet(sorvik::WorkspaceSheet::clusterPlanner);
    return sheet != nullptr ? sheet->findChild<sorvik::ClusterPlannerSheetView*>() : nullptr;
  };
  using PlannerMode = sorvik::ClusterPlannerPresenter::ClusterPlannerMode;

  using sorvik::pictures::Step;
  std::vector<Step> steps{
      // The desktop's frame around the window, and the window laid out for it.
      {[] {}, [&] { return sorvik::pictures::framedByDesktop(window) && !vm.volumes.get().empty(); }},
      {[&] { app->shell().openPaths({home}); },
       [&] { return vm.diskScanResult.get() && !vm.isScanning.get() && !vm.isAnalyzingDuplicatesInBackground.get(); }},
      {[&] { vm.selectedTab.set(sorvik::CleanModuleTab::vadUdara); }, shows(vadUdara)},
      {[&] { panel(vadUdara)->scanButton()->click(); },
       [&] { return !vm.isScanning.get() && !vm.devArtifacts.get().empty(); }},
      {[&] { vm.selectedTab.set(sorvik::CleanModuleTab::largeFiles); }, shows(largeFiles)},
      // Two large files and a node_modules folder chosen, as a user would.
      {[&] {
         sorvik::LargeFilesView* large = panel(largeFiles);
         large->delegate().activate(0, sorvik::LargeFileRowDelegate::Part::checkBox);
         large->delegate().activate(2, sorvik::LargeFileRowDelegate::Part::checkBox);
         vm.addURLsToShredQueue({home + "/Private/passport-scan.pdf", home + "/Private/tax-return-2019.ods",
                                 home + "/Private/old-keys"});
       },
       [&] { return vm.shredQueueURLs.get().size() == 3; }},
  };
  // The queue, kept while the empty shredder is pictured.
  auto queued = vm.shredQueueURLs.get();
  const auto pictures = [&](vorn::VornLanguage language) {
    const QString s = language == vorn::VornLanguage::tr ? QStringLiteral("tr") : QStringLiteral("en");
    steps.push_back({[&, language] {
                       sorvik::pictures::switchLanguage(vm, language);
                       vm.selectedTab.set(sorvik::CleanModuleTab::largeFiles);
                     },
                     [&, language] { return panel(largeFiles) != nullptr && speaks(language); }});
    // The confirmation of the chosen files: the test machine's image has a
    // second name in Downloads, and the confirmation lists both paths it
    // moves.
    steps.push_back({[&, s] {
                       save("workspace-largefiles-" + s + ".png");
                       panel(largeFiles)->trashButton()->click();
                     },
                     [&] { return sorvik::pictures::onScreen(&content.trashDialog()); }});
    steps.push_back({[&, s] {
                       save("workspace-largefiles-confirm-" + s + ".png");
                       content.trashDialog().cancelButton()->click();
                     },
                     [&] { return !sorvik::pictures::onScreen(&content.trashDialog()); }});
    steps.push_back({[&] {
                       vm.selectedTab.set(sorvik::CleanModuleTab::vadUdara);
                       vm.dockerReport.set(dockerReport(runningDocker));
                     },
                     shows(vadUdara)});
    steps.push_back({[&, s] {
                       save("workspace-devsweep-" + s + ".png");
                       vm.dockerReport.set(dockerReport(downDocker));
                     },
                     always});
    steps.push_back({[&, s] {
                       save("workspace-docker-no-daemon-" + s + ".png");
                       vm.dockerReport.set(dockerReport(std::nullopt));
                     },
                     always});
    steps.push_back({[&, s] {
                       save("workspace-docker-no-command-" + s + ".png");
                       vm.dockerReport.set(dockerReport(runningDocker));
                       vm.selectedTab.set(sorvik::CleanModuleTab::shredder);
                     },
                     shows(shredder)});
    if (language == vorn::VornLanguage::en) {
      // The empty shredder first: its drop zone.
      steps.push_back({[&] {
                         queued = vm.shredQueueURLs.get();
                         vm.shredQueueURLs.set({});
                       },
                       [&] { return panel(shredder) != nullptr && panel(shredder)->dropZone()->isVisible(); }});
      steps.push_back({[&] {
                         save("workspace-shredder-empty-en.png");
                         vm.shredQueueURLs.set(queued);
                       },
                       [&] { return panel(shredder) != nullptr && panel(shredder)->queueCard()->isVisible(); }});
    }
    steps.push_back({[&, s] {
                       save("workspace-shredder-" + s + ".png");
                       panel(shredder)->shredButton()->click();
                     },
                     confirmationShown});
    steps.push_back({[&, s] {
                       save("workspace-shredder-confirm-" + s + ".png");
                       vm.showShredConfirmation.set(false);
                       // Two folders a cluster: the four projects in two.
                       vm.updateClusterBatchSize(2);
                       vm.openClusterPlanner(home + "/Projects");
                     },
                     [&] { return vm.subfolderClusters.get().size() == 2 && plannerShown() && !confirmationShown(); }});
    // Both ticked: Cluster-by-Cluster shows beside the footer's texts.
    steps.push_back({[&] { vm.setAllSubfolderClustersSelected(true); },
                     [&] { return planner() != nullptr && planner()->sequentialButton()->isVisible(); }});
    steps.push_back({[&, s] {
                       save("workspace-planner-" + s + ".png");
                       planner()->smartModeButton()->click();
                     },
                     [&] { return planner() != nullptr && planner()->mode() == PlannerMode::smart; }});
    steps.push_back({[&, s] {
                       save("workspace-planner-smart-" + s + ".png");
                       vm.showClusterPlannerSheet.set(false);
                     },
                     [&] { return !plannerShown(); }});
  };
  pictures(vorn::VornLanguage::en);
  pictures(vorn::VornLanguage::tr);
  sorvik::pictures::runSteps(
      std::make_shared<const std::vector<Step>>(std::move(steps)), [] { QApplication::quit(); },
      [&](size_t step) {
        std::fprintf(stderr, "sorvik-tools-screenshot: step %zu did not come in time\n", step);
        status = 1;
        QApplication::quit();
      });
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
