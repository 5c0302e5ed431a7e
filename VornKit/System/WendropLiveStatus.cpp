/*
 * Carries the live status to JSON and back. encoded writes one entry per member and decode reads
 * the same keys, so a key changed on one side has to change on the other. Freshness is left to the
 * check the suite's publishers share, which is given the sender's process ID as well as the
 * timestamp.
 */
#include "VornKit/System/WendropLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

namespace vorn {

bool WendropLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// The writer is given up to make the result, so each put has to come before the last line.
std::optional<nlohmann::json> WendropLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("totalProcessCount", totalProcessCount);
  writer.put("unresponsiveCount", unresponsiveCount);
  writer.put("problematicCount", problematicCount);
  writer.put("unresponsiveAppNames", unresponsiveAppNames);
  writer.put("memoryLeakCount", memoryLeakCount);
  writer.put("autoFrozenPIDs", autoFrozenPIDs);
  writer.putOptional("activeFocusProfileName", activeFocusProfileName);
  writer.put("reclaimedFocusBytes", reclaimedFocusBytes);
  writer.put("listeningPortCount", listeningPortCount);
  return std::move(writer).result();
}

// The initializers must keep the order in which the struct declares its members.
std::optional<WendropLiveStatus> WendropLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    return WendropLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .totalProcessCount = reader.int64("totalProcessCount"),
        .unresponsiveCount = reader.int64("unresponsiveCount"),
        .problematicCount = reader.int64("problematicCount"),
        .unresponsiveAppNames = reader.texts("unresponsiveAppNames"),
        .memoryLeakCount = reader.int64("memoryLeakCount"),
        .autoFrozenPIDs = reader.int32s("autoFrozenPIDs"),
        .activeFocusProfileName = reader.optionalText("activeFocusProfileName"),
        .reclaimedFocusBytes = reader.int64("reclaimedFocusBytes"),
        .listeningPortCount = reader.int64("listeningPortCount"),
    };
  } catch (const suiteJson::DecodingFailure&) {
    // One entry that raises DecodingFailure drops the whole record, so a caller gets a complete
    // status or nothing. Other exceptions pass through.
    return std::nullopt;
  }
}

}  // namespace vorn
