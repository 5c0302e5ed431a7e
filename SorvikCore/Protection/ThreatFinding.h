#pragma once
// One threat a protection scan found: a persistence item, an adware
// indicator or an executable nobody vouches for. Its `id` is the category's
// raw value, ":" and the standardised path, so two findings about one path
// differ only by category. A finding about one line of a file that holds
// much else (a shell start-up file, the crontab) is for review only: its
// `url` names the file to reveal and the line is shown, but the file is
// never offered to the Trash whole. A plain value.

#include "SorvikCore/Protection/CodeSignatureStatus.h"
#include "SorvikCore/Protection/ThreatCategory.h"
#include "SorvikCore/Protection/ThreatSeverity.h"
#include "VornKit/Localization/VornBilingualText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct ThreatFinding {
  // Standardises `url` and derives `id` from it.
  ThreatFinding(std::string title, vorn::VornBilingualText detail, std::string_view url, ThreatCategory category,
                ThreatSeverity severity, std::optional<CodeSignatureStatus> signatureStatus, std::string matchedRule,
                bool canTrashDirectly);

  std::string id;
  std::string title;   // the row's title: the item's label, or a folder's name
  vorn::VornBilingualText detail;  // why it was reported, in English and Turkish: shown in the language shown
  std::string url;     // the file or folder the finding is about, standardised
  ThreatCategory category;
  ThreatSeverity severity;
  std::optional<CodeSignatureStatus> signatureStatus;  // the verdict that fired a signature rule
  std::string matchedRule;                             // the family or rule that fired
  bool canTrashDirectly = false;  // lies in the user's home and is not for review: may go to the Trash
  bool reviewOnly = false;        // about one line of `url`; never trashable, whatever else holds
  int64_t lineNumber = 0;         // that line, counted from 1; 0 when the finding is about a whole item
  std::string lineText;           // that line as written, credentials redacted

  friend bool operator==(const ThreatFinding&, const ThreatFinding&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::ThreatFinding> {
  size_t operator()(const sorvik::ThreatFinding& finding) const noexcept;
};
