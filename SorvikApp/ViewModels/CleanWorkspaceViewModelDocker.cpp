#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "VornKit/Utilities/VornByteFormatter.h"

#include <utility>

// The container engine's card of the developer-sweep tab: an inspection and a
// prune, each one at a time on the user-initiated queue; the two may run
// side by side. The tool prunes by itself; nothing goes to the Trash.

namespace sorvik {

void CleanWorkspaceViewModel::inspectDockerDisk() {
  if (isCheckingDocker.get()) {
    return;
  }
  const std::shared_ptr<const DockerEngine> docker = services_.engines->makeDockerEngine();
  if (!docker) {
    refuseUnavailableOperation("inspectDockerDisk");
    return;
  }
  isCheckingDocker.set(true);
  services_.workQueues->startUserInitiated([docker, back = wayBack(), run = makeTaskHandle()] {
    DockerDiskReport report;
    try {
      report = docker->inspect(run.cancellation());
    } catch (...) {
      back.post([failure = std::current_exception()](CleanWorkspaceViewModel& viewModel) {
        viewModel.isCheckingDocker.set(false);
        viewModel.showEngineFailure(failure);
      });
      return;
    }
    back.post([report = std::move(report)](CleanWorkspaceViewModel& viewModel) mutable {
      const bool diagnosed = report.diagnosticMessage && !report.isDaemonRunning;
      const vorn::VornBilingualText text =
          diagnosed ? *report.diagnosticMessage
                    : viewModel.t("Docker inspected — " +
                                      vorn::VornByteFormatter::format(report.totalReclaimableBytes()) +
                                      " safely reclaimable.",
                                  "Docker tarandı — " +
                                      vorn::VornByteFormatter::format(report.totalReclaimableBytes(),
                                                                      vorn::VornLanguage::tr) +
                                      " güvenle kazanılabilir.");
      viewModel.dockerReport.set(std::move(report));
      viewModel.isCheckingDocker.set(false);
      viewModel.showToast(text, false);
    });
  });
}

void CleanWorkspaceViewModel::pruneDocker(DockerPruneTarget target) {
  if (isPruningDocker.get()) {
    return;
  }
  const std::shared_ptr<const DockerEngine> docker = services_.engines->makeDockerEngine();
  if (!docker) {
    refuseUnavailableOperation("pruneDocker");
    return;
  }
  isPruningDocker.set(true);
  services_.workQueues->startUserInitiated([docker, target, back = wayBack(), volumes = services_.volumes,
                                            run = makeTaskHandle()] {
    try {
      docker->prune(target, run.cancellation());
    } catch (...) {
      back.post([target, failure = std::current_exception()](CleanWorkspaceViewModel& viewModel) {
        viewModel.finishDockerPrune(target, std::nullopt, {}, failure);
      });
      return;
    }
    DockerDiskReport report = docker->inspect(run.cancellation());
    std::vector<VolumeTelemetry> listed = volumes ? volumes->currentVolumes() : std::vector<VolumeTelemetry>{};
    back.post([target, report = std::move(report), listed = std::move(listed)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishDockerPrune(target, std::move(report), std::move(listed), nullptr);
    });
  });
}

void CleanWorkspaceViewModel::finishDockerPrune(DockerPruneTarget target, std::optional<DockerDiskReport> report,
                                                std::vector<VolumeTelemetry> volumes,
                                                const std::exception_ptr& failure) {
  isPruningDocker.set(false);
  if (failure) {
    showEngineFailure(failure);
    return;
  }
  dockerReport.set(std::move(report));
  // A listing newer than every refresh so far: an older refresh still in
  // flight must not replace it.
  newestPublishedVolumeRefresh_ = ++volumeRefreshRequests_;
  this->volumes.set(std::move(volumes));
  showToast(target == DockerPruneTarget::buildCache
                ? t("Docker build cache pruned.", "Docker derleme önbelleği temizlendi.")
                : t("Docker dangling images pruned.", "Kullanılmayan Docker imajları temizlendi."),
            false);
}

}  // namespace sorvik
