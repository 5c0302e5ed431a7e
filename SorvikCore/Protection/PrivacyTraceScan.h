#pragma once
// The privacy part of a protection scan: measures a fixed list of places
// where browsers, the desktop and the shells keep a record of what the user
// did, and reports each one that exists, that the protected-path guard
// allows and that is not empty, largest first (equal sizes in list order),
// each with what clearing it alone frees (RemovalFigure: a file of several
// names only when all its names lie inside it or in a Trash) and its
// measurement, so that clearing several is figured as one removal.
// A trace whose application runs now carries a warning to quit it first.
// A place that is there but cannot be examined, and a trace measured only in
// part, are noted with the reason (UnreadablePlaceNotes) when the caller
// asks. Reads only; runs on the calling thread.

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "VornKit/Localization/VornLanguage.h"

#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct PrivacyTraceSource {
  std::string app;
  std::string bundlePrefix;  // lower case; "" when no application owns it
  PrivacyTraceCategory category;
  std::string path;       // absolute
  std::string shownPath;  // "~/…" as the detail shows it

  friend bool operator==(const PrivacyTraceSource&, const PrivacyTraceSource&) = default;
};

namespace PrivacyTraceScan {

// `runningBundleIDs` are lower-cased; a source's application runs when one
// of them begins with its prefix.
std::vector<PrivacyTraceItem> scan(const std::vector<PrivacyTraceSource>& sources, const std::string& homeDirectory,
                                   const std::set<std::string>& runningBundleIDs, vorn::VornLanguage language,
                                   std::vector<UnreadablePlace>* unreadable = nullptr);

}  // namespace PrivacyTraceScan
}  // namespace sorvik
