/*
 * Maps each scan phase to its text and back through one table, so the two directions cannot
 * disagree. Both search it in order.
 */
#include "SorvikCore/Models/ScanProgress.h"

#include <array>
#include <utility>

namespace sorvik {
namespace {

// A new phase needs a row here and a larger array size.
constexpr std::array<std::pair<ScanPhase, std::string_view>, 5> phaseNames{{
    {ScanPhase::scanning, "scanning"},
    {ScanPhase::hashingPartial, "hashingPartial"},
    {ScanPhase::hashingFull, "hashingFull"},
    {ScanPhase::analyzingPhotos, "analyzingPhotos"},
    {ScanPhase::completed, "completed"},
}};

}  // namespace

std::string_view rawValue(ScanPhase phase) {
  for (const auto& [candidate, name] : phaseNames) {
    if (candidate == phase) {
      return name;
    }
  }
  // Reached only by a value without a row; the result is an empty view.
  return {};
}

std::optional<ScanPhase> scanPhaseFromRawValue(std::string_view raw) {
  for (const auto& [phase, name] : phaseNames) {
    if (name == raw) {
      return phase;
    }
  }
  return std::nullopt;
}

}  // namespace sorvik
