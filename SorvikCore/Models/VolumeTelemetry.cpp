/*
 * Works out a volume's identity and used bytes once, at construction, and answers the usage and
 * low-space questions from the stored figures. Nothing recomputes `id` or `usedBytes`, so code
 * that changes a public field afterwards must keep them in step itself. The hash covers the same
 * nine fields as equality.
 */
#include "SorvikCore/Models/VolumeTelemetry.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <limits>

namespace sorvik {

// `id` is declared before `mountURL`, so it reads the parameter before that is moved from;
// swapping the two fields in the header would break this.
VolumeTelemetry::VolumeTelemetry(std::string name, std::string mountURL, int64_t totalBytes,
                                 int64_t availableBytes, int64_t purgeableBytes, bool isInternal,
                                 bool isRootVolume)
    : id(vorn::standardizedPath(mountURL)),
      name(std::move(name)),
      mountURL(std::move(mountURL)),
      totalBytes(totalBytes),
      availableBytes(availableBytes),
      purgeableBytes(purgeableBytes),
      // In 128 bits: absurd platform figures must not wrap.
      usedBytes(static_cast<int64_t>(std::clamp<__int128>(static_cast<__int128>(totalBytes) - availableBytes,
                                                          std::numeric_limits<int64_t>::min(),
                                                          std::numeric_limits<int64_t>::max()))),
      isInternal(isInternal),
      isRootVolume(isRootVolume) {}

double VolumeTelemetry::usageFraction() const {
  if (totalBytes < 1) {
    return 0;
  }
  // More available than total makes `usedBytes` negative, which the clamp turns into 0.
  return std::clamp(static_cast<double>(usedBytes) / static_cast<double>(totalBytes), 0.0, 1.0);
}

bool VolumeTelemetry::isLowSpace() const {
  if (totalBytes < 1) {
    return false;
  }
  // Either test is enough: 100 GiB with 14 GiB free is only 86 % used, yet low.
  return usageFraction() >= lowSpaceUsageFraction || availableBytes < lowSpaceAvailableBytes;
}

}  // namespace sorvik

size_t std::hash<sorvik::VolumeTelemetry>::operator()(const sorvik::VolumeTelemetry& volume) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(volume.id, volume.name, volume.mountURL, volume.totalBytes, volume.availableBytes,
                 volume.purgeableBytes, volume.usedBytes, volume.isInternal, volume.isRootVolume);
  return hasher.value();
}
