#pragma once
// The progress report every long-running engine sends while it works, and
// the stage it is in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

enum class ScanPhase { scanning, hashingPartial, hashingFull, analyzingPhotos, completed };

std::string_view rawValue(ScanPhase phase);
// Exact and case-sensitive; nothing for any other text.
std::optional<ScanPhase> scanPhaseFromRawValue(std::string_view raw);

struct ScanProgress {
  int64_t scannedItems = 0;
  int64_t scannedBytes = 0;
  std::string currentPath;
  ScanPhase phase = ScanPhase::scanning;
  std::optional<double> fractionCompleted;  // 0...1, when the producer can estimate it
};

}  // namespace sorvik
