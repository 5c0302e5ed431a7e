/*
 * Converts the live status record and the offload progress nested in it to and from JSON, and
 * derives a few figures from a status. Encoding runs through a RecordWriter and decoding through a
 * RecordReader, and either gives nothing when a single field fails. The progress is converted by
 * its own pair of methods, and its failure fails the status around it. Decoding checks presence,
 * type and integer width but neither ranges nor age, so freshness is a separate question to ask of
 * a decoded status. The key strings appear once in encoded() and once in decode(), and the two
 * must stay in step.
 */
#include "VornKit/System/TindleLiveStatus.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"
#include "VornKit/Utilities/SaturatingArithmetic.h"


namespace vorn {
namespace {

// A share of the whole offload: 0 to 1, not a number counting as 0.
double completedShare(double fraction) { return suiteJson::clamped(fraction, 0, 1); }

}  // namespace

// Brings locally built fields into range: totalSteps 0 becomes 1, a fraction of 1.4 becomes 1 and
// NaN becomes 0. The NaN case matters because encoded() gives nothing for a fraction that is not
// finite. The other fields, stepIndex among them, pass through as given.
TindleOffloadLiveProgress TindleOffloadLiveProgress::make(TindleOffloadLiveProgress fields) {
  fields.totalSteps = std::max<int64_t>(fields.totalSteps, 1);
  fields.fractionCompleted = completedShare(fields.fractionCompleted);
  return fields;
}

// Writes the fields as they stand, without clamping. The fraction is the one field here that can
// make the result nothing, since the writer refuses NaN and infinity.
std::optional<nlohmann::json> TindleOffloadLiveProgress::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  writer.put("isRunning", isRunning);
  writer.put("isCompletedSummary", isCompletedSummary);
  writer.put("stepIndex", stepIndex);
  writer.put("totalSteps", totalSteps);
  writer.put("fractionCompleted", fractionCompleted);
  writer.put("phaseTitleEN", phaseTitleEN);
  writer.put("phaseTitleTR", phaseTitleTR);
  writer.put("detailEN", detailEN);
  writer.put("detailTR", detailTR);
  writer.put("allocatedBytes", allocatedBytes);
  writer.put("targetBytes", targetBytes);
  writer.put("frozenAppNames", frozenAppNames);
  writer.put("livePressure", livePressure);
  return std::move(writer).result();
}

// Every key is required, so a new field added here makes records from senders that do not write it
// yet fail to decode. The result does not pass through make(): totalSteps may be 0 or negative and
// the fraction may lie outside 0 to 1.
std::optional<TindleOffloadLiveProgress> TindleOffloadLiveProgress::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    return TindleOffloadLiveProgress{
        .timestamp = reader.date("timestamp"),
        .isRunning = reader.boolean("isRunning"),
        .isCompletedSummary = reader.boolean("isCompletedSummary"),
        .stepIndex = reader.int64("stepIndex"),
        .totalSteps = reader.int64("totalSteps"),
        // As the sibling sent it: only the initialiser clamps.
        .fractionCompleted = reader.number("fractionCompleted"),
        .phaseTitleEN = reader.text("phaseTitleEN"),
        .phaseTitleTR = reader.text("phaseTitleTR"),
        .detailEN = reader.text("detailEN"),
        .detailTR = reader.text("detailTR"),
        .allocatedBytes = reader.int64("allocatedBytes"),
        .targetBytes = reader.int64("targetBytes"),
        .frozenAppNames = reader.texts("frozenAppNames"),
        .livePressure = reader.text("livePressure"),
    };
  } catch (const suiteJson::DecodingFailure&) {
    // The first bad member ends the decoding, and the fields already read are dropped with it.
    // Only DecodingFailure is caught, which is why the readers test a value's type before asking
    // the library for it.
    return std::nullopt;
  }
}

// Hands over both the time of writing and the sender's process ID, along with the caller's clock
// and age limit. decode() makes no such check, so an old status decodes like a new one.
bool TindleLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// One kind of disk is enough: counts of 0, 0 and 1 give true. A negative count, which decode()
// lets through, is treated like zero.
bool TindleLiveStatus::hasVirtualDiskExpansion() const {
  return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

// RAM disks are not part of the sum, although they count in hasVirtualDiskExpansion(); a status
// with only a RAM disk mounted can therefore report an expansion and a capacity of 0.
int64_t TindleLiveStatus::totalVirtualPoolCapacityBytes() const {
  return saturatingAdd(diskPoolVirtualBytes, sparseDiskVirtualBytes);
}

// decode() accepts any int64_t for these figures, so a plain signed addition could overflow, which
// is undefined; saturatingAdd is used for that reason, as in the capacity above.
int64_t TindleLiveStatus::totalVirtualDiskActualBytes() const {
  return saturatingAdd(diskPoolActualDiskBytes, sparseDiskActualBytes);
}

std::optional<nlohmann::json> TindleLiveStatus::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("timestamp", timestamp);
  // The field's C++ type picks the put overload, and the getter in decode() has to match it: int32
  // for this ID and int32s for frozenPIDs, where a wider number is refused.
  writer.put("senderPID", senderPID);
  writer.put("physicalTotalBytes", physicalTotalBytes);
  writer.put("physicalUsedBytes", physicalUsedBytes);
  writer.put("compressedBytes", compressedBytes);
  writer.put("usedPercent", usedPercent);
  writer.put("swapTotalBytes", swapTotalBytes);
  writer.put("swapUsedBytes", swapUsedBytes);
  writer.put("swapFileCount", swapFileCount);
  writer.put("swapEncrypted", swapEncrypted);
  writer.put("pressureLevel", pressureLevel);
  writer.put("healthScore", healthScore);
  writer.put("activeDiskPoolCount", activeDiskPoolCount);
  writer.put("diskPoolVirtualBytes", diskPoolVirtualBytes);
  writer.put("diskPoolActualDiskBytes", diskPoolActualDiskBytes);
  writer.put("diskPoolNames", diskPoolNames);
  writer.put("mountedSparseDiskCount", mountedSparseDiskCount);
  writer.put("sparseDiskVirtualBytes", sparseDiskVirtualBytes);
  writer.put("sparseDiskActualBytes", sparseDiskActualBytes);
  writer.put("sparseDiskNames", sparseDiskNames);
  writer.put("mountedRAMDiskCount", mountedRAMDiskCount);
  writer.put("ramDiskTotalBytes", ramDiskTotalBytes);
  writer.put("ramDiskNames", ramDiskNames);
  writer.put("frozenAppCount", frozenAppCount);
  writer.put("frozenPIDs", frozenPIDs);
  writer.put("reclaimedFromFrozenBytes", reclaimedFromFrozenBytes);
  // The test is needed because putRecord() takes an empty value as a failure. Without progress the
  // key is left out and the status stays valid; with progress that cannot be encoded, the whole
  // status becomes nothing.
  if (offloadProgress) {
    writer.putRecord("offloadProgress", offloadProgress->encoded());
  }
  return std::move(writer).result();
}

std::optional<TindleLiveStatus> TindleLiveStatus::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    std::optional<TindleOffloadLiveProgress> progress;
    // A missing or null progress leaves the optional empty and the status still decodes. A value
    // of another type, such as a string, makes object() throw.
    if (reader.has("offloadProgress")) {
      // The nested decode() catches its own DecodingFailure and returns nothing, so its failure
      // has to be tested for here; unchecked, a broken progress would look like no progress at
      // all.
      progress = TindleOffloadLiveProgress::decode(reader.object("offloadProgress"));
      if (!progress) {
        return std::nullopt;  // an incomplete progress spoils the whole status
      }
    }
    // Apart from offloadProgress, each key is required. Lists may be empty but not absent, and the
    // counts are not compared with the lengths of the name lists.
    return TindleLiveStatus{
        .timestamp = reader.date("timestamp"),
        .senderPID = reader.int32("senderPID"),
        .physicalTotalBytes = reader.int64("physicalTotalBytes"),
        .physicalUsedBytes = reader.int64("physicalUsedBytes"),
        .compressedBytes = reader.int64("compressedBytes"),
        .usedPercent = reader.number("usedPercent"),
        .swapTotalBytes = reader.int64("swapTotalBytes"),
        .swapUsedBytes = reader.int64("swapUsedBytes"),
        .swapFileCount = reader.int64("swapFileCount"),
        .swapEncrypted = reader.boolean("swapEncrypted"),
        .pressureLevel = reader.text("pressureLevel"),
        .healthScore = reader.int64("healthScore"),
        .activeDiskPoolCount = reader.int64("activeDiskPoolCount"),
        .diskPoolVirtualBytes = reader.int64("diskPoolVirtualBytes"),
        .diskPoolActualDiskBytes = reader.int64("diskPoolActualDiskBytes"),
        .diskPoolNames = reader.texts("diskPoolNames"),
        .mountedSparseDiskCount = reader.int64("mountedSparseDiskCount"),
        .sparseDiskVirtualBytes = reader.int64("sparseDiskVirtualBytes"),
        .sparseDiskActualBytes = reader.int64("sparseDiskActualBytes"),
        .sparseDiskNames = reader.texts("sparseDiskNames"),
        .mountedRAMDiskCount = reader.int64("mountedRAMDiskCount"),
        .ramDiskTotalBytes = reader.int64("ramDiskTotalBytes"),
        .ramDiskNames = reader.texts("ramDiskNames"),
        .frozenAppCount = reader.int64("frozenAppCount"),
        .frozenPIDs = reader.int32s("frozenPIDs"),
        .reclaimedFromFrozenBytes = reader.int64("reclaimedFromFrozenBytes"),
        .offloadProgress = std::move(progress),
    };
  } catch (const suiteJson::DecodingFailure&) {
    return std::nullopt;
  }
}

}  // namespace vorn
