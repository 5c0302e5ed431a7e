#pragma once
// What a Trash emptying tells the user: the one-line summary, the failure
// reasons as detail, and whether it counts as a success. A run that removed
// nothing because every item failed says so, with how many failed and the
// first reason; it is not an empty Trash. The summary is in English and
// Turkish, for whoever shows it.

#include "SorvikCore/Models/CleanupOutcome.h"
#include "VornKit/Localization/VornBilingualText.h"

#include <string>

namespace sorvik {

struct TrashEmptyingSummary {
  bool succeeded = true;  // false only when nothing was removed and something failed
  vorn::VornBilingualText summary;
  std::string detailOutput;  // every failure's reason, one per line

  static TrashEmptyingSummary of(const CleanupOutcome& outcome);
};

}  // namespace sorvik
