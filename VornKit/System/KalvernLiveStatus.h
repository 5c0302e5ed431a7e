#pragma once
// The mixer sibling's live status ("kalvern-live.json"): the output volume
// and device and one channel per application. Strict reading: every key is
// required, in each channel too. Decoding stores what the file holds; only
// `make` applies the clamps. Plain values.

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// One application's audio channel, identified by `id`.
struct KalvernAudioAppItem {
  std::string id = {};
  std::string bundleID = {};
  std::string appName = {};
  bool isPlayingAudio = false;
  bool isMuted = false;
  double volume = 1;     // 0 to 2
  float rmsLevel = 0;    // 0 or more

  // `volume` within 0 to 2, `rmsLevel` at least 0 (not a number gives 0).
  static KalvernAudioAppItem make(KalvernAudioAppItem fields);

  std::optional<nlohmann::json> encoded() const;
  static std::optional<KalvernAudioAppItem> decode(const nlohmann::json& value);

  friend bool operator==(const KalvernAudioAppItem&, const KalvernAudioAppItem&) = default;
};

struct KalvernLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  double masterVolume = 1;  // 0 to 1
  std::string outputDeviceName = {};
  std::vector<KalvernAudioAppItem> channels = {};

  // `masterVolume` within 0 to 1 (not a number gives 0).
  static KalvernLiveStatus make(KalvernLiveStatus fields);

  bool isFresh(Date now, double maxAgeSeconds) const;
  // Channels playing and not muted.
  int64_t activePlayingCount() const;
  // Muted channels, playing or not.
  int64_t mutedCount() const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<KalvernLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const KalvernLiveStatus&, const KalvernLiveStatus&) = default;
};

}  // namespace vorn
