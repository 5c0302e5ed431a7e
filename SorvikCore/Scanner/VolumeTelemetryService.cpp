#include "SorvikCore/Scanner/VolumeTelemetryService.h"

#include "SorvikCore/Platform/LinuxVolumeInfoSource.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

namespace sorvik::VolumeTelemetryService {
namespace {

std::optional<VolumeTelemetry> telemetry(const std::string& mountPoint, const VolumeResourceValues& values) {
  if (values.isLocal == false || !values.totalCapacity || *values.totalCapacity < 1) {
    return std::nullopt;
  }
  const int64_t total = *values.totalCapacity;
  const std::optional<int64_t> important =
      values.availableCapacityForImportantUsage
          ? std::optional<int64_t>(std::max<int64_t>(*values.availableCapacityForImportantUsage, 0))
          : std::nullopt;
  const std::optional<int64_t> plain =
      values.availableCapacity ? std::optional<int64_t>(std::max<int64_t>(*values.availableCapacity, 0))
                               : std::nullopt;
  int64_t available = important ? *important : plain ? *plain : 0;
  int64_t purgeable = important && plain && *important > *plain ? *important - *plain : 0;
  available = std::min(available, total);
  purgeable = std::clamp<int64_t>(purgeable, 0, total);

  const std::string path = vorn::standardizedPath(mountPoint);
  const bool isRoot = path == "/";
  std::string name;
  if (values.name) {
    name = *values.name;
  } else if (isRoot) {
    name = rootVolumeFallbackName;
  } else {
    name = std::string(vorn::lastPathComponent(path));
  }
  const bool isInternal = values.isInternal.value_or(isRoot);
  return VolumeTelemetry(std::move(name), mountPoint, total, available, purgeable, isInternal, isRoot);
}

}  // namespace

std::string displayName(const VolumeTelemetry& volume, vorn::VornLanguage language) {
  if (volume.isRootVolume && volume.name == rootVolumeFallbackName) {
    return vorn::vornText(rootVolumeFallbackName, "Dosya Sistemi", language);
  }
  return volume.name;
}

std::vector<VolumeTelemetry> currentVolumes(const VolumeInfoSource& source) {
  const std::vector<std::string> mountPoints = source.mountedVolumePaths().value_or(std::vector<std::string>{"/"});
  std::vector<VolumeTelemetry> volumes;
  for (const std::string& mountPoint : mountPoints) {
    const auto values = source.resourceValues(mountPoint);
    if (!values) {
      continue;
    }
    if (auto volume = telemetry(mountPoint, *values)) {
      volumes.push_back(std::move(*volume));
    }
  }
  std::stable_sort(volumes.begin(), volumes.end(), [](const VolumeTelemetry& left, const VolumeTelemetry& right) {
    if (left.isRootVolume != right.isRootVolume) {
      return left.isRootVolume;
    }
    return left.totalBytes > right.totalBytes;
  });
  return volumes;
}

std::vector<VolumeTelemetry> currentVolumes() { return currentVolumes(LinuxVolumeInfoSource::shared()); }

std::optional<VolumeTelemetry> primaryVolume(const VolumeInfoSource& source) {
  std::vector<VolumeTelemetry> volumes = currentVolumes(source);
  if (volumes.empty()) {
    return std::nullopt;
  }
  return std::move(volumes.front());
}

std::optional<VolumeTelemetry> primaryVolume() { return primaryVolume(LinuxVolumeInfoSource::shared()); }

}  // namespace sorvik::VolumeTelemetryService
