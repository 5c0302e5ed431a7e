#pragma once
// The memory sibling's live status ("tindle-live.json" in the suite
// telemetry folder) and the progress of its memory offload nested in it.
// Both are file formats shared with the sibling: each field is a JSON key of
// the same name; dates are internet date-times in whole seconds; every key is
// required except `offloadProgress`, and a missing key or a value of the
// wrong type makes the whole record unreadable. Decoding stores what the
// file holds (a `fractionCompleted` outside 0 to 1, a `totalSteps` of 0);
// only `make` clamps. Plain values.

#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct TindleOffloadLiveProgress {
  Date timestamp;
  bool isRunning = false;
  bool isCompletedSummary = false;
  int64_t stepIndex = 0;
  int64_t totalSteps = 1;
  double fractionCompleted = 0;  // 0 to 1 as made; as sent when decoded
  std::string phaseTitleEN = {};
  std::string phaseTitleTR = {};
  std::string detailEN = {};
  std::string detailTR = {};
  int64_t allocatedBytes = 0;
  int64_t targetBytes = 0;
  std::vector<std::string> frozenAppNames = {};
  std::string livePressure = {};

  // The fields with `totalSteps` at least 1 and `fractionCompleted` within
  // 0 to 1 (not a number gives 0).
  static TindleOffloadLiveProgress make(TindleOffloadLiveProgress fields);

  // Nothing when a number is not finite.
  std::optional<nlohmann::json> encoded() const;
  static std::optional<TindleOffloadLiveProgress> decode(const nlohmann::json& value);

  friend bool operator==(const TindleOffloadLiveProgress&, const TindleOffloadLiveProgress&) = default;
};

struct TindleLiveStatus {
  Date timestamp;
  int32_t senderPID = 0;
  int64_t physicalTotalBytes = 0;
  int64_t physicalUsedBytes = 0;
  int64_t compressedBytes = 0;
  double usedPercent = 0;
  int64_t swapTotalBytes = 0;
  int64_t swapUsedBytes = 0;
  int64_t swapFileCount = 0;
  bool swapEncrypted = false;
  std::string pressureLevel = {};
  int64_t healthScore = 0;
  int64_t activeDiskPoolCount = 0;
  int64_t diskPoolVirtualBytes = 0;
  int64_t diskPoolActualDiskBytes = 0;
  std::vector<std::string> diskPoolNames = {};
  int64_t mountedSparseDiskCount = 0;
  int64_t sparseDiskVirtualBytes = 0;
  int64_t sparseDiskActualBytes = 0;
  std::vector<std::string> sparseDiskNames = {};
  int64_t mountedRAMDiskCount = 0;
  int64_t ramDiskTotalBytes = 0;
  std::vector<std::string> ramDiskNames = {};
  int64_t frozenAppCount = 0;
  std::vector<int32_t> frozenPIDs = {};
  int64_t reclaimedFromFrozenBytes = 0;
  std::optional<TindleOffloadLiveProgress> offloadProgress = {};

  // Within `maxAgeSeconds` of `now` either way, from a publisher that still
  // runs (see suitePublisher::isFresh).
  bool isFresh(Date now, double maxAgeSeconds) const;

  // A pool, a mounted disk image or a RAM disk is active.
  bool hasVirtualDiskExpansion() const;
  // Pools plus disk images, virtual and on disk (sums stop at the 64-bit limits).
  int64_t totalVirtualPoolCapacityBytes() const;
  int64_t totalVirtualDiskActualBytes() const;

  std::optional<nlohmann::json> encoded() const;
  static std::optional<TindleLiveStatus> decode(const nlohmann::json& value);

  friend bool operator==(const TindleLiveStatus&, const TindleLiveStatus&) = default;
};

}  // namespace vorn
