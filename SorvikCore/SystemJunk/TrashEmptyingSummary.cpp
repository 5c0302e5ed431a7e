#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"

#include "VornKit/Utilities/VornByteFormatter.h"

namespace sorvik {

TrashEmptyingSummary TrashEmptyingSummary::of(const CleanupOutcome& outcome) {
  TrashEmptyingSummary result;
  result.succeeded = outcome.failures.empty();
  for (const CleanupFailure& failure : outcome.failures) {
    if (!result.detailOutput.empty()) {
      result.detailOutput += '\n';
    }
    result.detailOutput += failure.reason;
  }
  const std::string removed = std::to_string(outcome.succeededCount());
  if (outcome.succeededCount() > 0) {
    const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.reclaimedBytes);
    if (!outcome.failures.empty()) {
      const std::string failed = std::to_string(outcome.failures.size());
      const std::string& reason = outcome.failures.front().reason;
      result.leftOver = {" " + failed + " item(s) could not be removed; first reason: " + reason,
                         " " + failed + " öğe silinemedi; ilk neden: " + reason};
    }
    result.summary = vorn::VornBilingualText("Emptied " + removed + " item(s) from Trash — freed " + size.english + ".",
                                             "Çöp Sepetinden " + removed + " öğe silindi — " + size.turkish +
                                                 " alan açıldı.") +
                     result.leftOver;
  } else if (outcome.failures.empty()) {
    result.summary = {"Trash is already empty.", "Çöp Sepeti zaten boş."};
  } else {
    const std::string failed = std::to_string(outcome.failures.size());
    const std::string& reason = outcome.failures.front().reason;
    result.summary = {"Could not empty the Trash: " + failed + " item(s) failed. First reason: " + reason,
                      "Çöp Sepeti boşaltılamadı: " + failed + " öğe silinemedi. İlk neden: " + reason};
  }
  return result;
}

}  // namespace sorvik
