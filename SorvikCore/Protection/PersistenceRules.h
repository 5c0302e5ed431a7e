#pragma once
// The ordered rules that turn a launch item into at most one threat: a
// known adware or unwanted-program indicator in its names or command, a
// suspicious command pattern, or an executable that is missing, modified
// or owned by no package. The first rule that fires decides. Commands shown
// in a finding pass the kit's redaction before they are cut to 120
// characters. Pure apart from asking `inspect` for verdicts and the disk
// for the executable's location; safe from any thread.

#include "SorvikCore/Protection/CodeSignatureStatus.h"
#include "SorvikCore/Protection/LaunchItem.h"
#include "SorvikCore/Protection/ThreatFinding.h"
#include "VornKit/Localization/VornLanguage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::PersistenceRules {

struct ThreatIndicator {
  std::string_view substring;  // lower case
  std::string_view family;
  ThreatSeverity severity;
};

struct CommandPattern {
  std::string_view substring;  // lower case
  std::string_view ruleName;
};

// In match order.
const std::vector<ThreatIndicator>& knownThreatIndicators();
const std::vector<CommandPattern>& suspiciousLaunchArgPatterns();

// The name of a rule that fired (a finding's `matchedRule`, kept in English
// as data) in `language`, for display; a family's name, or any text that is
// not one of these rules' names, as it is.
std::string ruleDisplayName(std::string_view matchedRule, vorn::VornLanguage language);

// Characters of a command line shown in a finding.
inline constexpr size_t shownCommandCharacters = 120;

using SignatureInspection = std::function<CodeSignatureStatus(const std::string& executable)>;
// Whether an executable is left out of the signature check.
using SignatureExemption = std::function<bool(const std::string& executable)>;

// The first rule that fires for `item`, or nothing. Shell start-up lines
// meet the indicator and command rules only, and not the eval pattern,
// which is how such files set up their tools. A finding about a crontab or
// shell start-up line is for review only: it carries the line (number and
// redacted text), says in its detail that the file is not moved to the
// Trash, and is never trashable directly. The detail is in English and
// Turkish.
std::optional<ThreatFinding> evaluate(const LaunchItem& item, const SignatureInspection& inspect,
                                      const SignatureExemption& isExempt);

// The indicator rule for an entry of a data folder (`folderName` as the
// finding's text names the folder).
std::optional<ThreatFinding> evaluateFolderEntry(const std::string& entryName, const std::string& entryPath,
                                                 const std::string& folderName);

}  // namespace sorvik::PersistenceRules
