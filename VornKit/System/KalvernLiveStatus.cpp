/*
 * Converts the mixer status and its channels between plain structs and JSON records, and counts
 * channels by state. Both directions are all or nothing: a single channel that cannot be converted
 * makes the whole status come back empty. The two make functions work separately, so a channel
 * needs its own make before it goes into a status.
 */
#include "VornKit/System/KalvernLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

KalvernAudioAppItem KalvernAudioAppItem::make(KalvernAudioAppItem fields) {
  // A volume of 2.5 becomes 2 and one of -1 becomes 0.
  fields.volume = suiteJson::clamped(fields.volume, 0, 2);
  // The infinite upper bound leaves just the floor at 0 in force.
  fields.rmsLevel = static_cast<float>(
      suiteJson::clamped(fields.rmsLevel, 0, std::numeric_limits<float>::infinity()));
  return fields;
}

std::optional<nlohmann::json> KalvernAudioAppItem::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("id", id);
  writer.put("bundleID", bundleID);
  writer.put("appName", appName);
  writer.put("isPlayingAudio", isPlayingAudio);
  writer.put("isMuted", isMuted);
  writer.put("volume", volume);
  // The level is a float, so it goes through the 32-bit writer that pairs with float32 in decode;
  // the volume is a double and uses the ordinary one.
  writer.putFloat32("rmsLevel", rmsLevel);
  return std::move(writer).result();
}

std::optional<KalvernAudioAppItem> KalvernAudioAppItem::decode(const nlohmann::json& value) {
  // The reader reports a bad record by throwing DecodingFailure, which becomes an empty result
  // here; exceptions of other types pass on to the caller.
  try {
    const suiteJson::RecordReader reader(value);
    return KalvernAudioAppItem{
        .id = reader.text("id"),
        .bundleID = reader.text("bundleID"),
        .appName = reader.text("appName"),
        .isPlayingAudio = reader.boolean("isPlayingAudio"),
        .isMuted = reader.boolean("isMuted"),
        .volume = reader.number("volume"),
        .rmsLevel = reader.float32("rmsLevel"),
    };
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

KalvernLiveStatus KalvernLiveStatus::make(KalvernLiveStatus fields) {
  // Touches the master volume alone; the channels are passed on as they were given.
  fields.masterVolume = suiteJson::clamped(fields.masterVolume, 0, 1);
  return fields;
}

bool KalvernLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// With one channel playing, one playing but muted and one silent and unmuted, this gives 1 and
// mutedCount gives 1; the silent one is in neither count.
int64_t KalvernLiveStatus::activePlayingCount() const {
  return std::count_if(channels.begin(), channels.end(),
                       [](const auto& channel) { return channel.isPlayingAudio && !channel.isMuted; });
}

int64_t KalvernLiveStatus::mutedCount() const {
  return std::count_if(channels.begin(), channels.end(), [](const auto& channel) { return channel.isMuted; });
}

std::optional<nlohmann::json> KalvernLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("masterVolume", masterVolume);
  writer.put("outputDeviceName", outputDeviceName);
  // Made an array from the start, so a status without channels writes an empty list, not null, and
  // decode finds the array it asks for.
  auto list = nlohmann::json::array();
  for (const auto& channel : channels) {
    const auto encodedChannel = channel.encoded();
    if (!encodedChannel) {
      return std::nullopt;
    }
    list.push_back(*encodedChannel);
  }
  writer.putRecord("channels", list);
  return std::move(writer).result();
}

std::optional<KalvernLiveStatus> KalvernLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    std::vector<KalvernAudioAppItem> channels;
    // The channels are decoded first, so that the status can be built in a single expression from
    // complete parts.
    for (const auto& element : reader.array("channels")) {
      auto channel = KalvernAudioAppItem::decode(element);
      if (!channel) {
        return std::nullopt;  // an incomplete channel spoils the whole status
      }
      channels.push_back(std::move(*channel));
    }
    return KalvernLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .masterVolume = reader.number("masterVolume"),
        .outputDeviceName = reader.text("outputDeviceName"),
        .channels = std::move(channels),
    };
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

}  // namespace vorn
