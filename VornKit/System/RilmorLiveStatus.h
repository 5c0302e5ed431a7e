#pragma once
// The task sibling's live status ("rilmor-live.json"): today's tasks, the
// next best task, and the screen frames of its mini panel and main window
// (for docking the focus sibling's panel). Read tolerantly: only `timestamp`
// and `senderPID` are required; any other key missing or null takes its
// default and a present count is held to its range; a frame, when present,
// needs all four keys and is kept as it is. A value of the wrong type makes
// the record unreadable. A plain value.

#include "VornKit/System/VornScreenRect.h"
#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct RilmorLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  int64_t openTodayCount = 0;         // 0 or more
  int64_t completedTodayCount = 0;    // 0 or more
  int64_t overdueCount = 0;           // 0 or more
  int64_t inProgressCount = 0;        // 0 or more
  int64_t plannedMinutesToday = 0;    // 0 or more
  int64_t dailyCapacityMinutes = 360;  // 30 or more
  std::optional<std::string> nextBestTaskID = {};
  std::optional<std::string> nextBestTaskTitle = {};
  int64_t nextBestTaskMinutes = 25;  // 5 or more
  std::optional<VornScreenRect> miniPanelFrame = {};
  std::optional<VornScreenRect> studioWindowFrame = {};
  bool isFocusDockedInside = false;

  // The counts held to their ranges; the frames as given.
  static RilmorLiveStatus make(RilmorLiveStatus fields);

  bool isFresh(Date now, double maxAgeSeconds) const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<RilmorLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const RilmorLiveStatus&, const RilmorLiveStatus&) = default;
};

}  // namespace vorn
