#pragma once
// What the protection panel shows and asks for, worked out from the view
// model's values alone: the mode buttons, the score badge and its colour
// band, which content fills the panel, the posture grid's columns for a
// width, the threat rows' texts and whether a finding may be offered to the
// Trash, the extension rows' lines, and the privacy traces' titles and Clear
// Selected request. Pure functions, tested in tables without a display.

#include "SorvikApp/ViewModels/WorkspaceModes.h"
#include "SorvikCore/Protection/BrowserExtensionFinding.h"
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "SorvikCore/Protection/ThreatFinding.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::ProtectionPresenter {

// ---- The panel ----

// "Extensions (<count>)" for the second mode; the others carry no count.
std::string modeButton(ProtectionSubMode mode, size_t extensionCount, vorn::VornLanguage language);
std::string_view modeSymbol(ProtectionSubMode mode);
// "Security Score: <score>/100".
std::string scoreLabel(int score, vorn::VornLanguage language);
enum class ScoreBand { warning, success };
// Below 80 a warning, from 80 a success.
ScoreBand scoreBand(int score);
std::string scanButton(vorn::VornLanguage language);
std::string scanningText(vorn::VornLanguage language);
std::string emptyTitle(vorn::VornLanguage language);
std::string emptyDescription(vorn::VornLanguage language);
std::string emptyButton(vorn::VornLanguage language);

enum class Content { scanning, threatsAndPosture, browserExtensions, privacyTraces, empty };
// A scan first (even over an older report), then the mode's content while
// there is a report, else the empty card.
Content content(bool isScanning, bool hasReport, ProtectionSubMode mode);

// ---- Threats and posture ----

std::string postureTitle(vorn::VornLanguage language);
std::string threatsTitle(vorn::VornLanguage language);
// "<count> finding(s)".
std::string threatCount(size_t count, vorn::VornLanguage language);
std::string noThreatsHeadline(vorn::VornLanguage language);
std::string noThreatsExplanation(vorn::VornLanguage language);
std::string removeButton(vorn::VornLanguage language);
std::string revealName(vorn::VornLanguage language);
// Whether the row offers "Remove": the engine allows a direct move, and the
// finding is not a line of a shell start-up file or the crontab, whose whole
// file holds the user's other settings and jobs.
bool offersRemoval(const ThreatFinding& finding);
// The badge of a finding about one line of a file ("Review only"): the
// engine's detail names the line; the row says it is not for the Trash.
std::optional<std::string> reviewBadge(const ThreatFinding& finding, vorn::VornLanguage language);

// How many columns of at least 185 pixels, 10 apart, fit `width` (at least one).
int postureColumns(int width);

// ---- Browser extensions ----

std::string extensionsTitle(vorn::VornLanguage language);
std::string noExtensions(vorn::VornLanguage language);
std::string versionLabel(const BrowserExtensionFinding& extension);  // "v<version>"
// "Elevated permissions: <p1>, <p2>, …"; nothing without risky permissions.
std::optional<std::string> permissionsLine(const BrowserExtensionFinding& extension, vorn::VornLanguage language);
std::string noRiskyPermissions(vorn::VornLanguage language);

// ---- Privacy traces ----

struct PrivacyChip {
  std::string title;
  std::string_view symbol;
  std::string_view anchor;

  friend bool operator==(const PrivacyChip&, const PrivacyChip&) = default;
};
std::vector<PrivacyChip> privacyChips(vorn::VornLanguage language);
std::string privacyCaption(vorn::VornLanguage language);
// "Clear Selected (<size>)".
std::string clearButton(int64_t selectedBytes, vorn::VornLanguage language);
bool clearEnabled(bool hasSelection, bool isTrashing);
// "<app> · <kind>".
std::string traceTitle(const PrivacyTraceItem& trace, vorn::VornLanguage language);
std::string runningBadge(vorn::VornLanguage language);
std::string noTraces(vorn::VornLanguage language);

struct TraceRequest {
  std::vector<std::string> urls;
  int64_t estimatedBytes = 0;
  std::string title;

  friend bool operator==(const TraceRequest&, const TraceRequest&) = default;
};
// The selected traces' paths in report order, their size and "<count>
// privacy trace(s)"; with no trace the paths are empty and the workspace
// asks nothing.
TraceRequest clearRequest(const std::vector<PrivacyTraceItem>& selectedTraces, int64_t selectedBytes,
                          vorn::VornLanguage language);

}  // namespace sorvik::ProtectionPresenter
