/*
 * Lists volumes on a utility queue and publishes the result through the view model, numbering
 * refreshes so overlapping ones cannot replace a newer list.
 */
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include <utility>

namespace sorvik {

std::optional<VolumeTelemetry> CleanWorkspaceViewModel::primaryVolume() const {
  const std::vector<VolumeTelemetry>& list = volumes.get();
  if (list.empty()) {
    return std::nullopt;
  }
  return list.front();
}

void CleanWorkspaceViewModel::refreshVolumes() {
  if (!services_.volumes) {
    return;
  }
  const uint64_t request = ++volumeRefreshRequests_;
  // Captures the service and a way back instead of `this`, so the listing itself never touches the
  // view model.
  services_.workQueues->startUtility([service = services_.volumes, back = wayBack(), request] {
    std::vector<VolumeTelemetry> listed = service->currentVolumes();
    back.post([request, listed = std::move(listed)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishVolumeRefresh(request, std::move(listed));
    });
  });
}

void CleanWorkspaceViewModel::finishVolumeRefresh(uint64_t request, std::vector<VolumeTelemetry> listed) {
  // A listing that ends after a newer one was published is older news.
  if (request <= newestPublishedVolumeRefresh_) {
    return;
  }
  // If requests 1 and 2 overlap and 2 ends first, this becomes 2 and 1 is dropped.
  newestPublishedVolumeRefresh_ = request;
  volumes.set(std::move(listed));
}

}  // namespace sorvik
