#pragma once
// The mounted volumes with their capacity, root volume first. Blocks on
// file-system queries: called on a utility worker, never on the GUI thread.
// Implementations are safe from any thread.

#include "SorvikCore/Models/VolumeTelemetry.h"

#include <vector>

namespace sorvik {

class VolumeService {
 public:
  virtual ~VolumeService() = default;
  virtual std::vector<VolumeTelemetry> currentVolumes() const = 0;
};

// /proc/self/mountinfo and statvfs (VolumeTelemetryService).
class LinuxVolumeService final : public VolumeService {
 public:
  std::vector<VolumeTelemetry> currentVolumes() const override;
};

}  // namespace sorvik
