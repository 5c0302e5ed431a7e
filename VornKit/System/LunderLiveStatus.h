#pragma once
// The music sibling's live status ("lunder-live.json"): the current track,
// playback position and volume. Strict reading: every key is required.
// Decoding stores what the file holds; only `make` applies the clamps.
// A plain value.

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct LunderLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  std::string title = {};
  std::string artist = {};
  std::string album = {};
  std::string qualityBadge = {};
  bool isPlaying = false;
  double elapsedSeconds = 0;   // 0 or more
  double durationSeconds = 0;  // 0 or more
  double volume = 1;           // 0 to 1

  // The times at least 0 and the volume within 0 to 1 (not a number gives 0).
  static LunderLiveStatus make(LunderLiveStatus fields);

  bool isFresh(Date now, double maxAgeSeconds) const;
  // elapsed / duration within 0 to 1; 0 without a positive duration.
  double progress() const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<LunderLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const LunderLiveStatus&, const LunderLiveStatus&) = default;
};

}  // namespace vorn
