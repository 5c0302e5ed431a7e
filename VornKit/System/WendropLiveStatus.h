#pragma once
// The process-killer sibling's live status ("wendrop-live.json"): how many
// processes it sees, which do not respond, suspected leaks, processes it
// froze, the active focus profile and listening ports. Strict reading; only
// `activeFocusProfileName` may be missing. A plain value.

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct WendropLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  int64_t totalProcessCount = 0;
  int64_t unresponsiveCount = 0;
  int64_t problematicCount = 0;
  std::vector<std::string> unresponsiveAppNames = {};
  int64_t memoryLeakCount = 0;
  std::vector<int32_t> autoFrozenPIDs = {};
  std::optional<std::string> activeFocusProfileName = {};
  int64_t reclaimedFocusBytes = 0;
  int64_t listeningPortCount = 0;

  bool isFresh(Date now, double maxAgeSeconds) const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<WendropLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const WendropLiveStatus&, const WendropLiveStatus&) = default;
};

}  // namespace vorn
