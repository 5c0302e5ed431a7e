/*
 * Answers the volume interface by forwarding the query to the core telemetry service.
 */
#include "SorvikApp/ViewModels/VolumeService.h"

#include "SorvikCore/Scanner/VolumeTelemetryService.h"

namespace sorvik {

std::vector<VolumeTelemetry> LinuxVolumeService::currentVolumes() const {
  return VolumeTelemetryService::currentVolumes();
}

}  // namespace sorvik
