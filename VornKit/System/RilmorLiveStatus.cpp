/*
 * Converts the planner's task counts, next task and window frames to and from a JSON record.
 * Decoding fills missing numbers with defaults and then applies make, so its result is within
 * range. The frames are converted by VornScreenRect and are optional, but one that is present has
 * to be complete.
 */
#include "VornKit/System/RilmorLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

#include <algorithm>

namespace vorn {

RilmorLiveStatus RilmorLiveStatus::make(RilmorLiveStatus fields) {
  // The loop goes through pointers so that it changes the fields themselves; a new count with a
  // floor of 0 must be added to this list to be held to it.
  for (int64_t* count : {&fields.openTodayCount, &fields.completedTodayCount, &fields.overdueCount,
                         &fields.inProgressCount, &fields.plannedMinutesToday}) {
    *count = std::max<int64_t>(*count, 0);
  }
  // The capacity and the task length have floors above zero: a capacity of 0 becomes 30 and a task
  // of 3 minutes becomes 5.
  fields.dailyCapacityMinutes = std::max<int64_t>(fields.dailyCapacityMinutes, 30);
  fields.nextBestTaskMinutes = std::max<int64_t>(fields.nextBestTaskMinutes, 5);
  return fields;
}

bool RilmorLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<nlohmann::json> RilmorLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("openTodayCount", openTodayCount);
  writer.put("completedTodayCount", completedTodayCount);
  writer.put("overdueCount", overdueCount);
  writer.put("inProgressCount", inProgressCount);
  writer.put("plannedMinutesToday", plannedMinutesToday);
  writer.put("dailyCapacityMinutes", dailyCapacityMinutes);
  writer.putOptional("nextBestTaskID", nextBestTaskID);
  writer.putOptional("nextBestTaskTitle", nextBestTaskTitle);
  writer.put("nextBestTaskMinutes", nextBestTaskMinutes);
  // An absent frame leaves its key out of the record, which decode reads back as no frame.
  if (miniPanelFrame) {
    writer.putRecord("miniPanelFrame", miniPanelFrame->encoded());
  }
  if (studioWindowFrame) {
    writer.putRecord("studioWindowFrame", studioWindowFrame->encoded());
  }
  writer.put("isFocusDockedInside", isFocusDockedInside);
  return std::move(writer).result();
}

std::optional<RilmorLiveStatus> RilmorLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    const auto count = [&](std::string_view key, int64_t missing) { return reader.optionalInt64(key).value_or(missing); };
    // Tells an absent frame from a broken one: a missing key gives an empty result and the status
    // is still read. A broken frame has to throw, since returning an empty result would make it
    // look absent; the catch below then turns the failure into an empty status.
    const auto frame = [&](std::string_view key) -> std::optional<VornScreenRect> {
      if (!reader.has(key)) {
        return std::nullopt;
      }
      auto rect = VornScreenRect::decode(reader.object(key));
      if (!rect) {
        throw suiteJson::DecodingFailure{};  // an incomplete frame spoils the whole status
      }
      return rect;
    };
    // Defaults come before the floors: a missing capacity becomes 360 and stays so, while a stored
    // 10 is raised to 30. Likewise a missing task length gives 25 and a stored 0 gives 5.
    return make(RilmorLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .openTodayCount = count("openTodayCount", 0),
        .completedTodayCount = count("completedTodayCount", 0),
        .overdueCount = count("overdueCount", 0),
        .inProgressCount = count("inProgressCount", 0),
        .plannedMinutesToday = count("plannedMinutesToday", 0),
        .dailyCapacityMinutes = count("dailyCapacityMinutes", 360),
        .nextBestTaskID = reader.optionalText("nextBestTaskID"),
        .nextBestTaskTitle = reader.optionalText("nextBestTaskTitle"),
        .nextBestTaskMinutes = count("nextBestTaskMinutes", 25),
        .miniPanelFrame = frame("miniPanelFrame"),
        .studioWindowFrame = frame("studioWindowFrame"),
        .isFocusDockedInside = reader.optionalBoolean("isFocusDockedInside").value_or(false),
    });
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

}  // namespace vorn
