/*
 * Converts the focus-timer status to and from a JSON record and works out the progress of the
 * running session. Decoding reads each field, fills gaps with defaults and passes the result
 * through make, so a decoded status is always within its ranges. Encoding writes the fields as
 * they stand, so a status built by hand should go through make first.
 */
#include "VornKit/System/QuenbyLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

#include <algorithm>
#include <limits>

namespace vorn {

QuenbyLiveStatus QuenbyLiveStatus::make(QuenbyLiveStatus fields) {
  fields.remainingSeconds = std::max<int64_t>(fields.remainingSeconds, 0);
  // The floor is 1, not 0, because progress divides by the total. The remaining time is not
  // compared with it, so 2000 remaining of 1500 stays as it is.
  fields.totalSeconds = std::max<int64_t>(fields.totalSeconds, 1);
  fields.lockedAppsCount = std::max<int64_t>(fields.lockedAppsCount, 0);
  fields.blockedDomainsCount = std::max<int64_t>(fields.blockedDomainsCount, 0);
  fields.focusScorePercent = std::clamp<int64_t>(fields.focusScorePercent, 0, 100);
  fields.completedSessionsToday = std::max<int64_t>(fields.completedSessionsToday, 0);
  fields.currentStreakDays = std::max<int64_t>(fields.currentStreakDays, 0);
  // The one floating-point field uses the suite's clamp, which also deals with a value that is not
  // a number; the integers have no such case.
  fields.todayProductiveSeconds =
      suiteJson::clamped(fields.todayProductiveSeconds, 0, std::numeric_limits<double>::infinity());
  return fields;
}

bool QuenbyLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

double QuenbyLiveStatus::progress() const {
  // The floor is applied again because the fields are public and may have been set without make; a
  // total of 0 would otherwise divide by zero.
  const double total = static_cast<double>(std::max<int64_t>(totalSeconds, 1));
  // With 600 of 1500 seconds remaining this is 1 - 0.4 = 0.6. With 2000 remaining the difference
  // is negative and the result is 0.
  return suiteJson::clamped(1.0 - static_cast<double>(remainingSeconds) / total, 0, 1);
}

std::optional<nlohmann::json> QuenbyLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("isRunning", isRunning);
  writer.put("isBreak", isBreak);
  writer.put("sessionModeRaw", sessionModeRaw);
  writer.put("remainingSeconds", remainingSeconds);
  writer.put("totalSeconds", totalSeconds);
  writer.put("currentIntention", currentIntention);
  // The three task fields have no default to stand in for them: decode reads them back as
  // optionals, so an absent one stays absent and differs from an empty text.
  writer.putOptional("activeTaskID", activeTaskID);
  writer.putOptional("activeTaskTitle", activeTaskTitle);
  writer.putOptional("activeProjectName", activeProjectName);
  writer.put("isShieldActive", isShieldActive);
  writer.put("lockedAppsCount", lockedAppsCount);
  writer.put("blockedDomainsCount", blockedDomainsCount);
  writer.put("isStrictMode", isStrictMode);
  writer.put("isAmbientPlaying", isAmbientPlaying);
  writer.put("focusScorePercent", focusScorePercent);
  writer.put("completedSessionsToday", completedSessionsToday);
  writer.put("currentStreakDays", currentStreakDays);
  writer.put("todayProductiveSeconds", todayProductiveSeconds);
  writer.put("isDockedInsideRilmor", isDockedInsideRilmor);
  return std::move(writer).result();
}

std::optional<QuenbyLiveStatus> QuenbyLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    const auto flag = [&](std::string_view key) { return reader.optionalBoolean(key).value_or(false); };
    // The defaults passed below repeat those of the struct's members, because naming a member in
    // the initialiser overrides its own default; change both together. A record without either
    // time gets 1500 and 1500, a progress of 0; one with just 300 remaining gets 0.8. A default
    // replaces a missing value, not one out of range: a stored total of 0 becomes 1 through make,
    // not 1500.
    const auto count = [&](std::string_view key, int64_t missing) { return reader.optionalInt64(key).value_or(missing); };
    // Read as they come, then held to their ranges as the sibling's own
    // initialiser holds them.
    return make(QuenbyLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .isRunning = flag("isRunning"),
        .isBreak = flag("isBreak"),
        .sessionModeRaw = reader.optionalText("sessionModeRaw").value_or("pomodoro25"),
        .remainingSeconds = count("remainingSeconds", 1500),
        .totalSeconds = count("totalSeconds", 1500),
        .currentIntention = reader.optionalText("currentIntention").value_or(""),
        .activeTaskID = reader.optionalText("activeTaskID"),
        .activeTaskTitle = reader.optionalText("activeTaskTitle"),
        .activeProjectName = reader.optionalText("activeProjectName"),
        .isShieldActive = flag("isShieldActive"),
        .lockedAppsCount = count("lockedAppsCount", 0),
        .blockedDomainsCount = count("blockedDomainsCount", 0),
        .isStrictMode = flag("isStrictMode"),
        .isAmbientPlaying = flag("isAmbientPlaying"),
        .focusScorePercent = count("focusScorePercent", 0),
        .completedSessionsToday = count("completedSessionsToday", 0),
        .currentStreakDays = count("currentStreakDays", 0),
        .todayProductiveSeconds = reader.optionalNumber("todayProductiveSeconds").value_or(0),
        .isDockedInsideRilmor = flag("isDockedInsideRilmor"),
    });
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

}  // namespace vorn
