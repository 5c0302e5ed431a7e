#pragma once
// What the platform says about mounted volumes, as raw values any of which
// may be unknown: the service that turns them into VolumeTelemetry applies
// its rules to these, so tests can hand it any figures through a fake.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct VolumeResourceValues {
  std::optional<std::string> name;
  std::optional<int64_t> totalCapacity;
  std::optional<int64_t> availableCapacityForImportantUsage;  // free space counting purgeable space
  std::optional<int64_t> availableCapacity;
  std::optional<bool> isInternal;
  std::optional<bool> isLocal;
};

class VolumeInfoSource {
 public:
  virtual ~VolumeInfoSource() = default;
  // The mount points of the visible volumes in the platform's order;
  // nothing when the platform gives no list.
  virtual std::optional<std::vector<std::string>> mountedVolumePaths() const = 0;
  // Nothing when the volume cannot be examined.
  virtual std::optional<VolumeResourceValues> resourceValues(const std::string& mountPoint) const = 0;
};

}  // namespace sorvik
