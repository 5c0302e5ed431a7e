#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

namespace sorvik {

TrashEmptyingSummary TrashEmptyingSummary::of(const CleanupOutcome& outcome, vorn::VornLanguage language) {
  TrashEmptyingSummary result;
  for (const CleanupFailure& failure : outcome.failures) {
    if (!result.detailOutput.empty()) {
      result.detailOutput += '\n';
    }
    result.detailOutput += failure.reason;
  }
  const std::string removed = std::to_string(outcome.succeededCount());
  if (outcome.succeededCount() > 0) {
    const std::string size = vorn::VornByteFormatter::format(outcome.reclaimedBytes);
    result.summary = vorn::vornText("Emptied " + removed + " item(s) from Trash — freed " + size + ".",
                                    "Çöp Sepetinden " + removed + " öğe silindi — " + size + " alan açıldı.",
                                    language);
  } else if (outcome.failures.empty()) {
    result.summary = vorn::vornText("Trash is already empty.", "Çöp Sepeti zaten boş.", language);
  } else {
    result.succeeded = false;
    const std::string failed = std::to_string(outcome.failures.size());
    const std::string& reason = outcome.failures.front().reason;
    result.summary = vorn::vornText("Could not empty the Trash: " + failed + " item(s) failed. First reason: " +
                                        reason,
                                    "Çöp Sepeti boşaltılamadı: " + failed + " öğe silinemedi. İlk neden: " + reason,
                                    language);
  }
  return result;
}

}  // namespace sorvik
