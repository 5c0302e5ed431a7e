/*
 * Works out the shredder panel's button texts, queue heading, drop border and leftover warning
 * from plain values, choosing between English and Turkish by the language passed in. Nothing is
 * stored, so the view asks again on a refresh or when a dialog is presented.
 */
#include "SorvikApp/Views/Tools/FileShredderPresenter.h"

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Localization/VornNumberText.h"

#include <string>

namespace sorvik::FileShredderPresenter {
namespace {

using shellWidgets::qs;

}  // namespace

QString shredButtonLabel(bool isShredding, vorn::VornLanguage language) {
  return isShredding ? qs(vorn::vornText("Shredding…", "Öğütülüyor…", language))
                     : qs(vorn::vornText("Shred Permanently", "Kalıcı Öğüt", language));
}

bool canShred(size_t queued, bool isShredding) { return queued > 0 && !isShredding; }

QString queueHeading(size_t queued, vorn::VornLanguage language) {
  return qs(vorn::vornText("Shred Queue", "Öğütme Kuyruğu", language) + " (" + vorn::vornGroupedCount(static_cast<int64_t>(queued), language) + ")");
}

// The item count is grouped for the language and the pass count is plain digits: 12 items in a
// three-pass mode give "Shred 12 Item(s) Permanently (3-Pass)".
QString confirmButton(size_t queued, ShredPassMode mode, vorn::VornLanguage language) {
  const std::string n = vorn::vornGroupedCount(static_cast<int64_t>(queued), language);
  const std::string p = std::to_string(passCount(mode));
  return qs(vorn::vornText("Shred " + n + " Item(s) Permanently (" + p + "-Pass)",
                           n + " Öğeyi Kalıcı Öğüt (" + p + " Geçiş)", language));
}

DropBorder dropBorder(bool isTargeted) {
  return isTargeted ? DropBorder{vorn::VornGlassTokens::danger, 2.5} : DropBorder{vorn::VornGlassTokens::borderSubtle, 1};
}

std::optional<QString> partialShredWarning(const std::optional<ShredOutcome>& last, size_t queued,
                                           vorn::VornLanguage language) {
  // An empty queue silences the warning even if the last run had failures, because its text speaks
  // of items still queued.
  if (!last || last->failures.empty() || queued == 0) {
    return std::nullopt;
  }
  // A folder that stayed only because of what stays inside it is not
  // counted again.
  const std::string failed = vorn::vornGroupedCount(static_cast<int64_t>(last->itemsLeft()), language);
  // front() needs a non-empty list, which the check above guarantees. The reason goes into both
  // language versions unchanged.
  const std::string& reason = last->failures.front().reason;
  return qs(
      vorn::vornText("The last shred left " + failed +
                         " item(s) in place; the items that hold them are still queued. First reason: " + reason,
                     "Son öğütme " + failed +
                         " öğeyi yerinde bıraktı; bunları içeren öğeler kuyrukta duruyor. İlk neden: " + reason,
                     language));
}

}  // namespace sorvik::FileShredderPresenter
