#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"

#include "VornKit/Localization/VornNumberText.h"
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
  // Counts grouped as each language writes them ("1,024" / "1.024").
  const auto grouped = [](size_t count, vorn::VornLanguage language) {
    return vorn::vornGroupedCount(static_cast<int64_t>(count), language);
  };
  const auto removed = static_cast<size_t>(outcome.succeededCount());
  const size_t failed = outcome.failures.size();
  if (removed > 0) {
    const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.reclaimedBytes);
    if (!outcome.failures.empty()) {
      const std::string& reason = outcome.failures.front().reason;
      result.leftOver = {" " + grouped(failed, vorn::VornLanguage::en) +
                             " item(s) could not be removed; first reason: " + reason,
                         " " + grouped(failed, vorn::VornLanguage::tr) + " öğe silinemedi; ilk neden: " + reason};
    }
    result.summary = vorn::VornBilingualText("Emptied " + grouped(removed, vorn::VornLanguage::en) +
                                                 " item(s) from Trash — freed " + size.english + ".",
                                             "Çöp Sepetinden " + grouped(removed, vorn::VornLanguage::tr) +
                                                 " öğe silindi — " + size.turkish + " alan açıldı.") +
                     result.leftOver;
  } else if (outcome.failures.empty()) {
    result.summary = {"Trash is already empty.", "Çöp Sepeti zaten boş."};
  } else {
    const std::string& reason = outcome.failures.front().reason;
    result.summary = {"Could not empty the Trash: " + grouped(failed, vorn::VornLanguage::en) +
                          " item(s) failed. First reason: " + reason,
                      "Çöp Sepeti boşaltılamadı: " + grouped(failed, vorn::VornLanguage::tr) +
                          " öğe silinemedi. İlk neden: " + reason};
  }
  return result;
}

}  // namespace sorvik
