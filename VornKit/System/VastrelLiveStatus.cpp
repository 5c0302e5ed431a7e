/*
 * Converts the sensors status to and from its JSON record, and answers two questions about it:
 * whether it is fresh and which temperature to show. Writing and reading name the same keys
 * separately, so a key or field changed in one must change in the other.
 */
#include "VornKit/System/VastrelLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

namespace vorn {

bool VastrelLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<double> VastrelLiveStatus::headlineTempCelsius() const {
  // Tests whether a reading is present, not its value, so a reading of 0 still counts. With no
  // processor figure, 48.5 for the system-on-chip and 61 for the graphics, the result is 48.5;
  // with none of the three it is empty.
  return cpuTempCelsius ? cpuTempCelsius : socTempCelsius ? socTempCelsius : gpuTempCelsius;
}

std::optional<nlohmann::json> VastrelLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("cpuTotalPercent", cpuTotalPercent);
  writer.put("gpuTotalPercent", gpuTotalPercent);
  writer.put("memoryUsedPercent", memoryUsedPercent);
  writer.put("swapUsedBytes", swapUsedBytes);
  writer.putOptional("cpuTempCelsius", cpuTempCelsius);
  writer.putOptional("gpuTempCelsius", gpuTempCelsius);
  writer.putOptional("socTempCelsius", socTempCelsius);
  writer.putOptional("fanMaxRPM", fanMaxRPM);
  writer.putOptional("systemWatts", systemWatts);
  writer.put("healthScore", healthScore);
  writer.put("thermalState", thermalState);
  writer.putOptional("nvmeHealthPercent", nvmeHealthPercent);
  // The writer is given up by this move, so every field must be put before it.
  return std::move(writer).result();
}

std::optional<VastrelLiveStatus> VastrelLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    // The initialisers must keep the order in which the struct declares its fields. A field left
    // out here would still compile and silently keep its default.
    return VastrelLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .cpuTotalPercent = reader.number("cpuTotalPercent"),
        .gpuTotalPercent = reader.number("gpuTotalPercent"),
        .memoryUsedPercent = reader.number("memoryUsedPercent"),
        .swapUsedBytes = reader.int64("swapUsedBytes"),
        .cpuTempCelsius = reader.optionalNumber("cpuTempCelsius"),
        .gpuTempCelsius = reader.optionalNumber("gpuTempCelsius"),
        .socTempCelsius = reader.optionalNumber("socTempCelsius"),
        .fanMaxRPM = reader.optionalInt64("fanMaxRPM"),
        .systemWatts = reader.optionalNumber("systemWatts"),
        .healthScore = reader.int64("healthScore"),
        .thermalState = reader.text("thermalState"),
        .nvmeHealthPercent = reader.optionalInt64("nvmeHealthPercent"),
    };
  } catch (const suiteJson::DecodingFailure&) {
    // One failed field discards the whole record; exceptions of other types pass on to the caller.
    return std::nullopt;
  }
}

}  // namespace vorn
