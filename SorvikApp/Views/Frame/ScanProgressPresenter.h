#pragma once
// What the full-screen scan overlay and the toolbar's live scan pill show of
// the running scan, as pure functions of the progress monitor's fields: the
// visibility of each (never both at once), the percentage, the title and
// stage texts, the state of each pipeline step, the telemetry tiles and the
// pill's two lines, tooltip and border. English and Turkish; numbers follow
// the rules of each element (the counts are grouped as the interface
// language groups them, everything else fixed). Stateless; safe from any
// thread.

#include "SorvikCore/Models/ScanProgress.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sorvik {

class ScanProgressMonitor;

namespace scanProgressPresenter {

// The overlay shows while a scan runs at full screen; the pill while it runs
// with the overlay collapsed and a progress report at hand.
bool overlayVisible(bool isScanning, bool showFullScreenOverlay);
bool pillVisible(bool isScanning, bool showFullScreenOverlay, bool hasProgress);

// The fraction in whole percent, halves away from zero: 0.125 gives 13.
int64_t percent(double overallFraction);
// The share of the ring the arc covers: never below 3 %.
double ringArcFraction(double overallFraction);
// The bar's filled width in a column `width` wide: never below 12.
double barFillWidth(double width, double overallFraction);

// "Scanning {target}" / "{target} Taranıyor"; "Workspace" / "Çalışma Alanı"
// without a target.
std::string overlayTitle(const std::string& targetName, vorn::VornLanguage language);
// The stage text when there is one, else the sentence for the phase (no
// progress counts as scanning).
std::string overlayStageLine(const std::optional<std::string>& stageText, std::optional<ScanPhase> phase,
                             vorn::VornLanguage language);
std::string phaseSentence(ScanPhase phase, vorn::VornLanguage language);

enum class StepState { waiting, inProgress, done };
// Done when the stage has a summary, else in progress when it is the active
// one, else waiting.
StepState stepState(int64_t stageIndex, int64_t activeStageIndex, const std::map<int64_t, std::string>& summaries);
std::string stepTitle(int64_t stageIndex, vorn::VornLanguage language);
// The detail line of a step: its summary when done, else "In progress…" or
// "Waiting".
std::string stepDetail(int64_t stageIndex, StepState state, const std::map<int64_t, std::string>& summaries,
                       vorn::VornLanguage language);
std::string_view stepSymbol(int64_t stageIndex);

// What the pipeline row holds beside steps 1 and 2.
enum class ThirdSlot { none, stepThree, backgroundNote };
bool showsPipeline(int64_t totalStages);
ThirdSlot thirdSlot(int64_t totalStages, const std::optional<std::string>& backgroundNote);
std::string backgroundCardTitle(vorn::VornLanguage language);

// The four telemetry tiles: labels, then values.
enum class Tile { items, volume, speed, elapsed };
std::string tileLabel(Tile tile, vorn::VornLanguage language);
std::string_view tileSymbol(Tile tile);
// "—" below one item a second, else the rate grouped as `language` groups
// counts (vornGroupedCount) and " /s".
std::string speedText(int64_t itemsPerSecond, vorn::VornLanguage language);
// The elapsed time under the bar: one decimal, with the decimal sign of
// `language`, and "s" ("12.3s", "12,3s").
std::string elapsedUnderBar(double elapsedSeconds, vorn::VornLanguage language);

// The two buttons.
std::string runInBackgroundTitle(vorn::VornLanguage language);
std::string cancelScanTitle(vorn::VornLanguage language);

// The pill's short stage label for a phase.
std::string phaseLabel(ScanPhase phase, vorn::VornLanguage language);
// "{percent}% · {label}": the cluster status, else the stage text, else the
// phase's label.
std::string pillStatusLine(double overallFraction, const std::optional<std::string>& clusterStatus,
                           const std::optional<std::string>& stageText, ScanPhase phase,
                           vorn::VornLanguage language);
// "{items} • {bytes}": the items grouped as `language` groups counts, the
// bytes the same in every language.
std::string pillCountsLine(const ScanProgress& progress, vorn::VornLanguage language);
std::string pillBodyTooltip(bool isBackgroundPhase, vorn::VornLanguage language);
std::string pillCancelTooltip(vorn::VornLanguage language);
// #38BDF8 in the background phase, else the accent; both at 55 %.
vorn::VornColor pillBorderColor(bool isBackgroundPhase);

// The colours the two views share.
inline constexpr vorn::VornColor skyBlue = vorn::vornColor(0x38BDF8);
inline constexpr vorn::VornColor teal = vorn::vornColor(0x2DD4BF);

}  // namespace scanProgressPresenter
}  // namespace sorvik
