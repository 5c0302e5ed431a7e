#pragma once
// The focus-timer sibling's live status ("quenby-live.json"). Read
// tolerantly: only `timestamp` and `senderPID` are required; any other key
// that is missing or null takes its default, and a present number is held
// to its range as `make` holds it. A key present with a value of the wrong
// type still makes the record unreadable. A plain value.

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct QuenbyLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  bool isRunning = false;
  bool isBreak = false;
  std::string sessionModeRaw = "pomodoro25";
  int64_t remainingSeconds = 1500;  // 0 or more
  int64_t totalSeconds = 1500;      // 1 or more
  std::string currentIntention = {};
  std::optional<std::string> activeTaskID = {};
  std::optional<std::string> activeTaskTitle = {};
  std::optional<std::string> activeProjectName = {};
  bool isShieldActive = false;
  int64_t lockedAppsCount = 0;       // 0 or more
  int64_t blockedDomainsCount = 0;   // 0 or more
  bool isStrictMode = false;
  bool isAmbientPlaying = false;
  int64_t focusScorePercent = 0;     // 0 to 100
  int64_t completedSessionsToday = 0;  // 0 or more
  int64_t currentStreakDays = 0;     // 0 or more
  double todayProductiveSeconds = 0;  // 0 or more
  bool isDockedInsideRilmor = false;

  // The numbers held to their ranges (not a number gives 0).
  static QuenbyLiveStatus make(QuenbyLiveStatus fields);

  bool isFresh(Date now, double maxAgeSeconds) const;
  // 1 − remaining / the larger of total and 1, within 0 to 1.
  double progress() const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<QuenbyLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const QuenbyLiveStatus&, const QuenbyLiveStatus&) = default;
};

}  // namespace vorn
