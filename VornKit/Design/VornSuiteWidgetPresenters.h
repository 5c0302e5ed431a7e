#pragma once
// What the suite's small widgets show, as plain functions of their inputs:
// the virtual-memory header pill (status colour, symbol, title), the memory
// offload progress banner (accent colour, step badge, percentage, byte
// progress, the four step pills, which button it offers) and the suite
// quick-actions strip (which siblings' chips, their titles, tints and help,
// and the message each outcome hands the host). Stateless; the widgets draw
// what these return and run the commands through the suite's command bus.

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/TindleLiveStatus.h"
#include "VornKit/System/VornSuiteApp.h"
#include "VornKit/System/VornSuiteCommandKind.h"
#include "VornKit/System/VornVirtualMemorySummary.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr VornColor suiteViolet = vornColor(0xA98BFF);
inline constexpr VornColor suiteCyan = vornColor(0x38E8FF);
inline constexpr VornColor suiteCoral = vornColor(0xFF6B81);
inline constexpr VornColor suiteTeal = vornColor(0x47E6C1);

// The header pill.
struct VornVirtualMemoryPillLook {
  VornColor status;
  std::string symbol;  // "externaldrive.badge.timemachine" or "memorychip"
  std::string title;   // "VM: Swap 1.20 GB", "VM ON"
  std::string tooltip;
};
VornVirtualMemoryPillLook virtualMemoryPillLook(const VornVirtualMemorySummary& summary, VornLanguage language);

// The offload banner.
enum class VornOffloadStepState { done, current, pending };
struct VornOffloadStepPill {
  std::string title;
  VornOffloadStepState state;
  bool markedCurrent = false;  // done, and the running step of a completed summary
};
// "checkmark.circle.fill" done, "bolt.circle.fill" current, "circle" pending.
std::string_view offloadStepSymbol(VornOffloadStepState state);
// The state's fill behind a pill: 0.14 done (0.22 when also marked
// current), 0.22 current, 0.06 pending.
double offloadStepFillOpacity(const VornOffloadStepPill& pill);
struct VornOffloadBannerLook {
  VornColor accent;
  bool showsSpinner = false;  // else the seal, "checkmark.seal.fill"
  std::string badge;          // "STEP 2/4", "DONE"
  std::string phaseTitle;
  std::optional<std::string> byteProgress;  // "1.20 GB / 4.00 GB" while running towards a target
  std::string percent;                      // "37%", not clamped
  std::optional<std::string> detail;
  bool offersCancel = false;
  bool offersDismiss = false;
  std::string cancelText;
  std::string dismissText;  // the dismiss symbol's accessible name
  std::vector<VornOffloadStepPill> pills;  // the four steps
};
VornOffloadBannerLook offloadBannerLook(const TindleOffloadLiveProgress& progress, VornLanguage language,
                                        bool hasCancel, bool hasDismiss);
// The bar's fill: at least 6 pixels once anything is done, not clamped.
double offloadBarFillWidth(double fractionCompleted, double trackWidth);

// The quick-actions strip.
struct VornSuiteChip {
  VornSuiteApp sibling;
  VornSuiteCommandKind kind;
  bool isCommand = false;  // run headless through `execute`, else `send` to open or toggle
  std::string title;
  std::string symbol;
  VornColor tint;
  std::string help;
  bool emphasized = false;
  std::string successMessage;
  std::string failureMessage;  // window chips: "… is not installed"
};
struct VornSuiteStripInput {
  VornSuiteApp currentApp = VornSuiteApp::sorvik;
  std::optional<int64_t> frozenAppCount;     // from the virtual-memory summary
  std::optional<int64_t> problematicCount;   // from the process-killer's status
  VornLanguage language = VornLanguage::en;
  bool compact = false;
  // Whether a sibling's tool or application is there; asked each time.
  std::function<bool(VornSuiteApp)> isPresent;
};
// In display order; empty when no sibling has anything to offer.
std::vector<VornSuiteChip> suiteStripChips(const VornSuiteStripInput& input);
// The message of a command chip's result: the bus's summary when it has
// one, else the chip's success text or "<Sibling> CLI is unavailable".
std::string suiteCommandMessage(const VornSuiteChip& chip, bool succeeded, const std::string& summary,
                                VornLanguage language);

// The virtual-memory gauge card.
struct VornMemoryGaugeLook {
  std::string title;
  std::string value;
  double fraction = 0;  // not clamped here; the bar clamps
  VornColor tint;
};
struct VornMemoryStatTileLook {
  std::string label;
  std::string value;
  std::optional<std::string> detail;
  VornColor tint;
};
struct VornMemoryCardButton {
  VornSuiteCommandKind kind;
  bool isCommand = false;  // run headless through `execute`, else `send` to open the lab
  std::string title;
  std::string symbol;
  bool active = false;
  std::string successMessage;  // commands only
  // Commands only: what a failure without a summary of the bus's says.
  std::string failureMessage = {};
};
struct VornVirtualMemoryCardLook {
  VornColor status;
  std::string title;       // "Virtual Memory & Tindle Pools"
  std::string stateBadge;  // "ACTIVE" / "STANDBY"
  bool showsLiveBadge = false;
  std::optional<std::string> effectiveBadge;  // "Effective: 24.0 GB"
  VornMemoryGaugeLook physical;
  VornMemoryGaugeLook virtualArea;
  std::vector<VornMemoryStatTileLook> tiles;  // swap, disk pools, virtual disk, RAM disk
  std::vector<VornMemoryCardButton> buttons;  // none when the memory sibling is not there
};
// Whether the memory sibling's tool is found and whether it is installed
// (asked off the GUI thread by the card).
struct VornMemorySiblingPresence {
  bool cliAvailable = false;
  bool installed = false;
};
VornVirtualMemoryCardLook virtualMemoryCardLook(const VornVirtualMemorySummary& summary, VornLanguage language,
                                                VornColor accent, VornMemorySiblingPresence presence);
// A gauge's fill: at least 4 pixels once anything is used, at most the track.
double memoryGaugeFillWidth(double fraction, double trackWidth);
// What a command button hands the host: on success the bus's summary or the
// button's own text, on failure the bus's summary, or where it has none the
// button's failure text (a failure is never handed over as nothing).
std::string memoryCardCommandMessage(const VornMemoryCardButton& button, bool succeeded, const std::string& summary);

}  // namespace vorn
