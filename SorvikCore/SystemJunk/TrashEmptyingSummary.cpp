/*
 * Turns the outcome of a Trash removal into text in two languages: a success flag, a detail text
 * and a one-paragraph summary. The detail text gathers the reason of every failure and unreadable
 * place, while the summary quotes just the first reason and gives counts for the rest. The
 * summary's wording follows the first case that holds: something was removed, something failed,
 * something could not be read, or there was nothing to do. The outcome is only read.
 */
#include "SorvikCore/SystemJunk/TrashEmptyingSummary.h"

#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

namespace sorvik {
namespace {

// `count` grouped as each language writes its counts ("1,024" / "1.024").
vorn::VornBilingualText grouped(size_t count) {
  return {vorn::vornGroupedCount(static_cast<int64_t>(count), vorn::VornLanguage::en),
          vorn::vornGroupedCount(static_cast<int64_t>(count), vorn::VornLanguage::tr)};
}

// " and 2 more place(s)" after the first of `count` places, if any more.
vorn::VornBilingualText morePlaces(size_t count) {
  // Also keeps `count - 1` from wrapping round when `count` is 0. The empty text lets a caller
  // append the result without a test.
  if (count < 2) {
    return {};
  }
  const vorn::VornBilingualText more = grouped(count - 1);
  return {" and " + more.english + " more place(s)", " ve " + more.turkish + " yer daha"};
}

// "<path> (<reason>)", as text to show.
std::string placeText(const UnreadablePlace& place) {
  return vorn::unicode::displayText(place.path) + " (" + vorn::unicode::displayText(place.reason) + ")";
}

}  // namespace

TrashEmptyingSummary TrashEmptyingSummary::of(const CleanupOutcome& outcome) {
  TrashEmptyingSummary result;
  // Removed items do not make a success by themselves: five removed and one failed gives false,
  // and so does one unreadable place without any failure.
  result.succeeded = outcome.failures.empty() && outcome.unreadablePlaces.empty();
  for (const CleanupFailure& failure : outcome.failures) {
    // The break goes before an entry, not after it, so the text has no trailing line break. The
    // loop over the places below carries on the same text.
    if (!result.detailOutput.empty()) {
      result.detailOutput += '\n';
    }
    result.detailOutput += failure.reason;
  }
  for (const UnreadablePlace& place : outcome.unreadablePlaces) {
    if (!result.detailOutput.empty()) {
      result.detailOutput += '\n';
    }
    result.detailOutput += vorn::unicode::displayText(place.path) + ": " + vorn::unicode::displayText(place.reason);
  }
  // A Trash that could not be read (or not wholly) is no empty one: what
  // it holds is still there, and the summary says where.
  vorn::VornBilingualText unread;
  // Stays empty when everything was read, so the branches below can append it untested. Its
  // leading space sets it off from the sentence before it.
  if (!outcome.unreadablePlaces.empty()) {
    const std::string first = placeText(outcome.unreadablePlaces.front());
    unread = vorn::VornBilingualText(" Part of the Trash could not be read, and what it holds is still there: " + first,
                                     " Çöp Sepetinin bir kısmı okunamadı ve içindekiler yerinde duruyor: " + first) +
             morePlaces(outcome.unreadablePlaces.size()) + ".";
  }
  const vorn::VornBilingualText removed = grouped(static_cast<size_t>(outcome.succeededCount()));
  // Tested before the failures, so a partial run still reports what it freed: three removed and
  // two failed reads as three emptied, then two that could not be removed.
  if (outcome.succeededCount() > 0) {
    const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(outcome.reclaimedBytes);
    if (!outcome.failures.empty()) {
      const vorn::VornBilingualText failed = grouped(outcome.failures.size());
      const std::string& reason = outcome.failures.front().reason;
      result.leftOver = {" " + failed.english + " item(s) could not be removed; first reason: " + reason,
                         " " + failed.turkish + " öğe silinemedi; ilk neden: " + reason};
    }
    // What stayed behind is kept in its own field as well as ending the summary. The other
    // branches leave `leftOver` unset.
    result.leftOver = result.leftOver + unread;
    result.summary = vorn::VornBilingualText("Emptied " + removed.english + " item(s) from Trash — freed " +
                                                 size.english + ".",
                                             "Çöp Sepetinden " + removed.turkish + " öğe silindi — " + size.turkish +
                                                 " alan açıldı.") +
                     result.leftOver;
  } else if (!outcome.failures.empty()) {
    const vorn::VornBilingualText failed = grouped(outcome.failures.size());
    const std::string& reason = outcome.failures.front().reason;
    result.summary = vorn::VornBilingualText("Could not empty the Trash: " + failed.english +
                                                 " item(s) failed. First reason: " + reason,
                                             "Çöp Sepeti boşaltılamadı: " + failed.turkish +
                                                 " öğe silinemedi. İlk neden: " + reason) +
                     unread;
  } else if (!outcome.unreadablePlaces.empty()) {
    // `unread` is not used here, as it is worded to follow another sentence. This case must come
    // before the last one, or an unreadable Trash would be called empty.
    const UnreadablePlace& first = outcome.unreadablePlaces.front();
    const std::string path = vorn::unicode::displayText(first.path);
    const std::string reason = vorn::unicode::displayText(first.reason);
    result.summary = vorn::VornBilingualText("Could not empty the Trash: " + path + " cannot be read (" + reason + ")",
                                             "Çöp Sepeti boşaltılamadı: " + path + " okunamıyor (" + reason + ")") +
                     morePlaces(outcome.unreadablePlaces.size()) + ".";
  } else {
    result.summary = {"Trash is already empty.", "Çöp Sepeti zaten boş."};
  }
  return result;
}

}  // namespace sorvik
