// sorvik-tools-screenshot HOME OUTDIR: starts the application's objects as
// the application does, scans HOME (a generated home with projects, large
// old files and private files) and saves pictures of the main window with
// the tools panels into OUTDIR, in English and Turkish: the large files
// (workspace-largefiles-*.png), the developer sweep with the Docker card of
// a running daemon and of one that is down (workspace-devsweep-*.png,
// workspace-docker-*.png), the shredder with a queue and its confirmation
// (workspace-shredder-*.png) and the cluster planner over HOME/Projects
// (workspace-planner-*.png). Docker is a stand-in command written here; no
// real docker command or daemon is run. Buttons are pressed as a user
// presses them (a click). Run under Xvfb by scripts/tools-screenshot, with a
// private home.

#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/DockerDiskPanelView.h"
#include "SorvikApp/Views/FileShredderView.h"
#include "SorvikApp/Views/LargeFilesView.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/VadUdaraView.h"
#include "SorvikCore/VadUdara/DockerDiskService.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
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
  // The window and whatever dialog or sheet stands over it.
  const auto save = [&](const QString& name) {
    const QString path = output.filePath(name);
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.save(path)) {
      std::fprintf(stderr, "sorvik-tools-screenshot: could not write %s\n", qPrintable(path));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };
  const auto dockerReport = [](const std::optional<std::filesystem::path>& docker) {
    return sorvik::DockerDiskService(docker).inspect().get();
  };
  const auto panel = [&]<typename Panel>(Panel*) { return content.findChild<Panel*>(); };

  // Each step runs when the one before it is done and its condition holds;
  // a step that returns false is asked again.
  std::vector<std::function<bool()>> steps;
  const auto pictures = [&](const char* suffix) {
    const QString s = QString::fromLatin1(suffix);
    steps.push_back([&] {
      vm.selectedTab.set(sorvik::CleanModuleTab::largeFiles);
      return true;
    });
    steps.push_back([&, s] {
      save("workspace-largefiles-" + s + ".png");
      vm.selectedTab.set(sorvik::CleanModuleTab::vadUdara);
      return true;
    });
    steps.push_back([&, s] {
      vm.dockerReport.set(dockerReport(runningDocker));
      return true;
    });
    steps.push_back([&, s] {
      save("workspace-devsweep-" + s + ".png");
      vm.dockerReport.set(dockerReport(downDocker));
      return true;
    });
    steps.push_back([&, s] {
      save("workspace-docker-no-daemon-" + s + ".png");
      vm.dockerReport.set(dockerReport(std::nullopt));
      return true;
    });
    steps.push_back([&, s] {
      save("workspace-docker-no-command-" + s + ".png");
      vm.dockerReport.set(dockerReport(runningDocker));
      vm.selectedTab.set(sorvik::CleanModuleTab::shredder);
      return true;
    });
    steps.push_back([&, s] {
      save("workspace-shredder-" + s + ".png");
      panel(static_cast<sorvik::FileShredderView*>(nullptr))->shredButton()->click();
      return true;
    });
    steps.push_back([&, s] {
      save("workspace-shredder-confirm-" + s + ".png");
      vm.showShredConfirmation.set(false);
      vm.openClusterPlanner(home + "/Projects");
      return true;
    });
    steps.push_back([&, s] {
      if (vm.subfolderClusters.get().empty()) {
        return false;
      }
      save("workspace-planner-" + s + ".png");
      vm.showClusterPlannerSheet.set(false);
      return true;
    });
  };

  steps.push_back([&] {
    if (vm.volumes.get().empty()) {
      return false;
    }
    app->shell().openPaths({home});
    return true;
  });
  steps.push_back([&] {
    if (!vm.diskScanResult.get() || vm.isScanning.get() || vm.isAnalyzingDuplicatesInBackground.get()) {
      return false;
    }
    vm.selectedTab.set(sorvik::CleanModuleTab::vadUdara);
    return true;
  });
  steps.push_back([&] {
    panel(static_cast<sorvik::VadUdaraView*>(nullptr))->scanButton()->click();
    return true;
  });
  steps.push_back([&] {
    if (vm.isScanning.get() || vm.devArtifacts.get().empty()) {
      return false;
    }
    // Two large files and a node_modules folder chosen, as a user would.
    vm.selectedTab.set(sorvik::CleanModuleTab::largeFiles);
    return true;
  });
  steps.push_back([&] {
    sorvik::LargeFilesView* large = panel(static_cast<sorvik::LargeFilesView*>(nullptr));
    large->delegate().activate(0, sorvik::LargeFileRowDelegate::Part::checkBox);
    large->delegate().activate(2, sorvik::LargeFileRowDelegate::Part::checkBox);
    vm.addURLsToShredQueue({home + "/Private/passport-scan.pdf", home + "/Private/tax-return-2019.ods",
                            home + "/Private/old-keys"});
    return true;
  });
  pictures("en");
  steps.push_back([&] {
    vm.language.set(vorn::VornLanguage::tr);
    return true;
  });
  pictures("tr");

  size_t next = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "sorvik-tools-screenshot: step %zu did not finish in time\n", next);
      status = 1;
      QApplication::quit();
      return;
    }
    if (next == steps.size()) {
      QApplication::quit();
      return;
    }
    if (steps[next]()) {
      ++next;
      // Let the panels redraw before the next step looks at them.
      poll.stop();
      QTimer::singleShot(700, &poll, [&] { poll.start(50); });
    }
  });
  poll.start(50);
  QApplication::exec();
  app.reset();
  sorvik::finishBackgroundWork();
  return status;
}
