#pragma once
// A snapshot of one mounted volume's capacity: how big it is, how much is
// free, how much of the free space only purging would give, and whether it is
// running low. A plain value; its identity is the standardised mount point.

#include <cstdint>
#include <string>

namespace sorvik {

struct VolumeTelemetry {
  // `id` is the standardised `mountURL`; `usedBytes` is total − available.
  VolumeTelemetry(std::string name, std::string mountURL, int64_t totalBytes, int64_t availableBytes,
                  int64_t purgeableBytes, bool isInternal, bool isRootVolume);

  std::string id;
  std::string name;
  std::string mountURL;  // the mount point as the platform reported it
  int64_t totalBytes = 0;
  int64_t availableBytes = 0;  // free space, purgeable space included
  int64_t purgeableBytes = 0;
  int64_t usedBytes = 0;
  bool isInternal = false;
  bool isRootVolume = false;

  // used / total clamped to 0...1; 0 for a volume without capacity.
  double usageFraction() const;
  // At least 88 % used or under 15 GiB free; never for a volume without
  // capacity.
  bool isLowSpace() const;

  static constexpr double lowSpaceUsageFraction = 0.88;
  static constexpr int64_t lowSpaceAvailableBytes = 15LL * 1024 * 1024 * 1024;

  friend bool operator==(const VolumeTelemetry&, const VolumeTelemetry&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::VolumeTelemetry> {
  size_t operator()(const sorvik::VolumeTelemetry& volume) const noexcept;
};
