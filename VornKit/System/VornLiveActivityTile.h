#pragma once
// A generic live tile that any sibling may publish ("LiveTiles/<lower-case
// name>.json" in the suite telemetry folder), one per sibling: a bilingual
// title, one or two formatted figures, an optional progress, a symbol, a
// tone and an ordering weight. Strict reading: every key is required except
// `secondaryMetric` and `progress`; an unknown sibling or tone makes the tile
// unreadable. Decoding keeps what the file holds; only `make` applies the
// clamps and the default symbol. A plain value.

#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct VornLiveActivityTile {
  enum class Tone { neutral, active, success, warning, danger };

  VornSuiteApp app;
  Date timestamp;
  int32_t senderPID = 0;
  std::string titleEN = {};
  std::string titleTR = {};
  std::string primaryMetric = {};
  std::optional<std::string> secondaryMetric = {};
  std::optional<double> progress = {};  // 0 to 1
  std::string symbolName = {};
  Tone tone = Tone::neutral;
  int64_t priority = 0;  // larger comes first

  // A given progress held within 0 to 1 (not a number gives 0); without a
  // symbol name, the sibling's own symbol.
  static VornLiveActivityTile make(VornSuiteApp app, Date timestamp, int32_t senderPID, std::string titleEN,
                                   std::string titleTR, std::string primaryMetric,
                                   std::optional<std::string> secondaryMetric, std::optional<double> progress,
                                   std::optional<std::string> symbolName, Tone tone, int64_t priority);

  // The tile's identity: its sibling's raw value.
  std::string_view id() const { return app.rawValue(); }
  bool isFresh(Date now, double maxAgeSeconds) const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<VornLiveActivityTile> decode(const nlohmann::json& value);

  friend bool operator==(const VornLiveActivityTile&, const VornLiveActivityTile&) = default;
};

// "neutral", "active", "success", "warning", "danger".
std::string_view rawValue(VornLiveActivityTile::Tone tone);
std::optional<VornLiveActivityTile::Tone> liveTileToneFromRawValue(std::string_view rawValue);

}  // namespace vorn
