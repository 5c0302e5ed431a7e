#pragma once
// The sensors sibling's live status ("vastrel-live.json"): load, memory,
// swap, temperatures, fan, power and drive health. Strict reading: every key
// is required except the six sensor figures, which are left out when the
// machine has no such sensor. A plain value.

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct VastrelLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  double cpuTotalPercent = 0;
  double gpuTotalPercent = 0;
  double memoryUsedPercent = 0;
  int64_t swapUsedBytes = 0;
  std::optional<double> cpuTempCelsius = {};
  std::optional<double> gpuTempCelsius = {};
  std::optional<double> socTempCelsius = {};
  std::optional<int64_t> fanMaxRPM = {};
  std::optional<double> systemWatts = {};
  int64_t healthScore = 0;
  std::string thermalState = {};
  std::optional<int64_t> nvmeHealthPercent = {};

  bool isFresh(Date now, double maxAgeSeconds) const;
  // The processor's temperature, else the system-on-chip's, else the graphics'.
  std::optional<double> headlineTempCelsius() const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<VastrelLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const VastrelLiveStatus&, const VastrelLiveStatus&) = default;
};

}  // namespace vorn
