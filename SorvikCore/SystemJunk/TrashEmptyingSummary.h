#pragma once
// What a Trash emptying tells the user: the one-line summary, the failure
// reasons as detail, and whether it counts as a success. A run that removed
// nothing because every item failed says so, with how many failed and the
// first reason; it is not an empty Trash. A run that left any item behind
// is no success, however much it removed: the result, the tile's mark, the
// toast and the log all say so alike. Nor is a Trash that could not be
// read, or not wholly (the outcome's unreadable places): it is not an empty
// Trash, and the summary names the first place and why. The summary is in
// English and Turkish, for whoever shows it.

#include "SorvikCore/Models/CleanupOutcome.h"
#include "VornKit/Localization/VornBilingualText.h"

#include <string>

namespace sorvik {

struct TrashEmptyingSummary {
  bool succeeded = true;  // false whenever an item was left behind or a place not read
  vorn::VornBilingualText summary;
  // Every failure's reason, then every unreadable place ("<path>: <reason>"),
  // one per line.
  std::string detailOutput;
  // Where some items were removed and others not: " 2 item(s) could not be
  // removed; first reason: ...", and " Part of the Trash could not be read,
  // ..." where a place was not read, which the summary ends with and
  // whoever words the removal otherwise adds; empty otherwise.
  vorn::VornBilingualText leftOver;

  static TrashEmptyingSummary of(const CleanupOutcome& outcome);
};

}  // namespace sorvik
