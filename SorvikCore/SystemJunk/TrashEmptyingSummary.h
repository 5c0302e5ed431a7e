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
  // Where some items were removed and others not: " 2 item(s) could not be
  // removed; first reason: ...", which the summary ends with and whoever
  // words the removal otherwise adds; empty otherwise. Such a run is said
  // as a failure too, though it succeeded in part.
  vorn::VornBilingualText leftOver;

  static TrashEmptyingSummary of(const CleanupOutcome& outcome);
};

}  // namespace sorvik
