/*
 * Converts a playback snapshot to and from a JSON record and works out how far the track has
 * played. Decoded numbers are not held to their ranges, so progress guards its own division and
 * result and can be called on a status that never went through make.
 */
#include "VornKit/System/LunderLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

#include <limits>

namespace vorn {

LunderLiveStatus LunderLiveStatus::make(LunderLiveStatus fields) {
  // An infinite upper bound gives the two times a floor at 0 and no ceiling.
  constexpr double unbounded = std::numeric_limits<double>::infinity();
  fields.elapsedSeconds = suiteJson::clamped(fields.elapsedSeconds, 0, unbounded);
  fields.durationSeconds = suiteJson::clamped(fields.durationSeconds, 0, unbounded);
  fields.volume = suiteJson::clamped(fields.volume, 0, 1);
  return fields;
}

bool LunderLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

double LunderLiveStatus::progress() const {
  // Written as a negated comparison so that a duration that is not a number also ends here, along
  // with zero and negative ones.
  if (!(durationSeconds > 0)) {
    return 0;
  }
  // 90 of 180 seconds gives 0.5; 200 of 180 gives 1, since make does not hold the elapsed time to
  // the duration.
  return suiteJson::clamped(elapsedSeconds / durationSeconds, 0, 1);
}

std::optional<nlohmann::json> LunderLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("title", title);
  writer.put("artist", artist);
  writer.put("album", album);
  writer.put("qualityBadge", qualityBadge);
  writer.put("isPlaying", isPlaying);
  writer.put("elapsedSeconds", elapsedSeconds);
  writer.put("durationSeconds", durationSeconds);
  writer.put("volume", volume);
  return std::move(writer).result();
}

std::optional<LunderLiveStatus> LunderLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    return LunderLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .title = reader.text("title"),
        .artist = reader.text("artist"),
        .album = reader.text("album"),
        .qualityBadge = reader.text("qualityBadge"),
        .isPlaying = reader.boolean("isPlaying"),
        .elapsedSeconds = reader.number("elapsedSeconds"),
        .durationSeconds = reader.number("durationSeconds"),
        .volume = reader.number("volume"),
    };
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

}  // namespace vorn
