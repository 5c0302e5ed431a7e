#pragma once
// The capacity of every visible mounted volume that is not known to be
// remote, root volume first, then the larger ones. Never fails: a volume that
// cannot be examined is left out and an empty list is a valid answer.
// Blocks on file-system queries, so callers run it off the interface thread;
// stateless and safe from any thread.

#include "SorvikCore/Models/VolumeTelemetry.h"
#include "SorvikCore/Platform/VolumeInfoSource.h"
#include "VornKit/Localization/VornLanguage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::VolumeTelemetryService {

// The name of a nameless volume mounted at "/": the file-system root.
inline constexpr std::string_view rootVolumeFallbackName = "File System";

// The name to show for a volume: its own, or for the nameless root volume
// "File System" in `language` (the stored name is the English one, so the
// shown one follows a change of language at once).
std::string displayName(const VolumeTelemetry& volume, vorn::VornLanguage language);

std::vector<VolumeTelemetry> currentVolumes(const VolumeInfoSource& source);
// On this machine (mountinfo and statvfs).
std::vector<VolumeTelemetry> currentVolumes();

// The first of currentVolumes(), if any.
std::optional<VolumeTelemetry> primaryVolume(const VolumeInfoSource& source);
std::optional<VolumeTelemetry> primaryVolume();

}  // namespace sorvik::VolumeTelemetryService
