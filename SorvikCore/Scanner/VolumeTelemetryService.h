#pragma once
// The capacity of every visible mounted volume that is not known to be
// remote, root volume first, then the larger ones. Never fails: a volume that
// cannot be examined is left out and an empty list is a valid answer.
// Blocks on file-system queries, so callers run it off the interface thread;
// stateless and safe from any thread.

#include "SorvikCore/Models/VolumeTelemetry.h"
#include "SorvikCore/Platform/VolumeInfoSource.h"

#include <optional>
#include <string_view>
#include <vector>

namespace sorvik::VolumeTelemetryService {

// The name of a nameless volume mounted at "/": the file-system root.
inline constexpr std::string_view rootVolumeFallbackName = "File System";

std::vector<VolumeTelemetry> currentVolumes(const VolumeInfoSource& source);
// On this machine (mountinfo and statvfs).
std::vector<VolumeTelemetry> currentVolumes();

// The first of currentVolumes(), if any.
std::optional<VolumeTelemetry> primaryVolume(const VolumeInfoSource& source);
std::optional<VolumeTelemetry> primaryVolume();

}  // namespace sorvik::VolumeTelemetryService
