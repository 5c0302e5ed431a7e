/*
 * Holds the one table that ties each command kind to its text and its execution style, and answers
 * every lookup from it. Going from a kind to its text or style is a plain index by the case's
 * number; going from text to a kind is a search through the rows. The index is only right while
 * the rows stand in the order of the enumeration, which a compile-time check enforces. The table
 * is constant, so lookups need no lock.
 */
#include "VornKit/System/VornSuiteCommandKind.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace vorn {
namespace {

using Style = VornSuiteCommandExecutionStyle;

// The text is a view of a string literal made by the macro, so it stays valid for the whole run of
// the program and can be handed out without a copy.
struct KindRow {
  VornSuiteCommandKind::Case value;
  std::string_view rawValue;
  Style style;
};

// The raw value is the case name, spelt once.
#define KIND(name, style) KindRow{VornSuiteCommandKind::name, #name, Style::style}

// To add a kind, put its row at the same position as its case in the enumeration. The style
// decides the road a command takes in the bus: headless kinds are tried with a tool first, the
// others go to a running or launched sibling. The case name is also the text in the mailbox, so
// renaming a case changes what is written, and a command still carrying the former name no longer
// decodes.
constexpr std::array<KindRow, VornSuiteCommandKind::caseCount> rows{{
    KIND(tindleSmartOffload, headlessFeature),
    KIND(tindleBalancedOffload, headlessFeature),
    KIND(tindleThawAll, headlessFeature),
    KIND(tindleFreezePID, headlessFeature),
    KIND(tindleOpenDiskLab, openUI),
    KIND(tindleOpenAppFreezer, openUI),
    KIND(tindleToggleHUD, overlayOrMiniUI),
    KIND(wendropAllFrozen, headlessFeature),
    KIND(wendropOpenCrosshair, overlayOrMiniUI),
    KIND(wendropToggleQuickHUD, overlayOrMiniUI),
    KIND(wendropProcessTree, headlessFeature),
    KIND(wendropInspectPID, openUI),
    KIND(wendropOpenAnalytics24h, openUI),
    KIND(wendropOpenStartup, openUI),
    KIND(wendropOpenPorts, openUI),
    KIND(vastrelToggleHUD, overlayOrMiniUI),
    KIND(vastrelOpenMemoryDisk, openUI),
    KIND(vastrelOpenThermalsPower, openUI),
    KIND(vastrelStartThermalBenchmark, openUI),
    KIND(yarrickToggleTopUp, headlessFeature),
    KIND(mestralToggleDictation, overlayOrMiniUI),
    KIND(jestrinNewIdentity, headlessFeature),
    KIND(jestrinToggleConnection, headlessFeature),
    KIND(ilvaneToggleCapture, headlessFeature),
    KIND(parvexToggleExpanded, overlayOrMiniUI),
    KIND(mirkelImportRequest, openUI),
    KIND(grenloOpenMediaURL, openUI),
    KIND(fenwoldOpenSFTPHost, openUI),
    KIND(harvickToggleShield, headlessFeature),
    KIND(harvickSwitchProfile, headlessFeature),
    KIND(lirwenRunWorkflow, headlessFeature),
    KIND(kestrilQuickSearch, headlessFeature),
    KIND(jandorSaveURL, headlessFeature),
    KIND(nimbrelOpenAudioFile, openUI),
    KIND(ostwinNewBoard, openUI),
    KIND(pellarToggleRuler, overlayOrMiniUI),
    KIND(lunderTogglePlayPause, headlessFeature),
    KIND(lunderNextTrack, headlessFeature),
    KIND(lunderPreviousTrack, headlessFeature),
    KIND(lunderSetVolume, headlessFeature),
    KIND(ebriskConnectDevice, openUI),
    KIND(kalvernToggleAppMute, headlessFeature),
    KIND(kalvernMuteAllActive, headlessFeature),
    KIND(kalvernUnmuteAll, headlessFeature),
    KIND(xandrilAskPrompt, headlessFeature),
    KIND(xandrilIndexFolder, headlessFeature),
    KIND(xandrilToggleQuickBar, overlayOrMiniUI),
    KIND(yestralCompose, openUI),
    KIND(yestralSyncNow, headlessFeature),
    KIND(yestralOpenUnread, openUI),
    KIND(orvaneOpenConnection, openUI),
    KIND(orvaneRunQuery, headlessFeature),
    KIND(orvaneOpenSQLiteFile, openUI),
    KIND(plessorStartAll, headlessFeature),
    KIND(plessorStopAll, headlessFeature),
    KIND(plessorOpenSite, openUI),
    KIND(plessorParkFolder, headlessFeature),
    KIND(plessorToggleTLS, headlessFeature),
    KIND(quiltanLockVault, headlessFeature),
    KIND(quiltanUnlockVault, openUI),
    KIND(quiltanQuickSearch, openUI),
    KIND(quiltanCopyTOTP, headlessFeature),
    KIND(quiltanInjectEnv, headlessFeature),
    KIND(ruskenRefresh, headlessFeature),
    KIND(ruskenStartAll, headlessFeature),
    KIND(ruskenStopAll, headlessFeature),
    KIND(ruskenOpenLogs, openUI),
    KIND(ruskenPruneDangling, headlessFeature),
    KIND(tolvarOpenRepo, openUI),
    KIND(tolvarRefresh, headlessFeature),
    KIND(tolvarOpenWorktrees, openUI),
    KIND(tolvarGenerateAICommit, headlessFeature),
    KIND(selvorRefreshDrives, headlessFeature),
    KIND(selvorEjectAllExternal, headlessFeature),
    KIND(selvorInspectLocks, openUI),
    KIND(selvorOpenFlasher, openUI),
    KIND(selvorOpenBenchmark, openUI),
    KIND(zelbinOpenFile, openUI),
    KIND(zelbinRunSQL, headlessFeature),
    KIND(zelbinOpenDemo, openUI),
    KIND(umbrinToggleLockdown, headlessFeature),
    KIND(umbrinSetMode, headlessFeature),
    KIND(umbrinSwitchProfile, headlessFeature),
    KIND(umbrinBlockProcess, headlessFeature),
    KIND(umbrinOpenAudit, openUI),
    KIND(umbrinSimulateAlert, openUI),
    KIND(vellisRefresh, headlessFeature),
    KIND(vellisStartMachine, headlessFeature),
    KIND(vellisStopMachine, headlessFeature),
    KIND(vellisCreateSnapshot, headlessFeature),
    KIND(vellisLaunchBurner, openUI),
    KIND(quorrinOpenImage, openUI),
    KIND(quorrinQuickUpscale, headlessFeature),
    KIND(quorrinRemoveBackground, headlessFeature),
    KIND(quorrinOpenBatch, openUI),
    KIND(wistrelScanDevices, headlessFeature),
    KIND(wistrelStartBackup, headlessFeature),
    KIND(wistrelExportMessages, headlessFeature),
    KIND(wistrelOpenFiles, openUI),
    KIND(xerrinScanSnapshots, headlessFeature),
    KIND(xerrinStartCarve, openUI),
    KIND(xerrinOpenRepair, openUI),
    KIND(xerrinOpenDiskImage, openUI),
    KIND(zandryConnect, headlessFeature),
    KIND(zandryDisconnect, headlessFeature),
    KIND(zandryToggle, headlessFeature),
    KIND(zandrySwitchTopology, headlessFeature),
    KIND(zandryNewTorIdentity, headlessFeature),
    KIND(zandryToggleKillSwitch, headlessFeature),
    KIND(zandryImportURI, headlessFeature),
    KIND(arkennOpenPath, openUI),
    KIND(arkennRevealPath, openUI),
    KIND(arkennOpenDualPane, openUI),
    KIND(arkennOpenDiff, openUI),
    KIND(arkennOpenBatchRename, openUI),
    KIND(arkennToggleShelf, overlayOrMiniUI),
    KIND(arvessaRunAll, headlessFeature),
    KIND(arvessaRunPlan, headlessFeature),
    KIND(arvessaOpenTimeTravel, openUI),
    KIND(arvessaOpenVerify, openUI),
    KIND(arvessaBindVolume, openUI),
    KIND(quenbyStartTaskSession, overlayOrMiniUI),
    KIND(quenbyOpenMiniHUD, overlayOrMiniUI),
    KIND(quenbyTogglePause, headlessFeature),
    KIND(quenbyStopSession, headlessFeature),
    KIND(quenbyAddFiveMinutes, headlessFeature),
    KIND(quenbyCompleteSession, headlessFeature),
    KIND(quenbyToggleHUD, overlayOrMiniUI),
    KIND(quenbyToggleShield, headlessFeature),
    KIND(quenbyToggleAmbient, headlessFeature),
    KIND(quenbyUndockFromRilmor, headlessFeature),
    KIND(quenbySyncProjectRules, headlessFeature),
    KIND(rilmorOpenQuickCapture, openUI),
    KIND(rilmorOpenMiniCompanion, overlayOrMiniUI),
    KIND(rilmorDockQuenbyHUD, overlayOrMiniUI),
    KIND(rilmorSelectTask, openUI),
    KIND(rilmorCompleteTask, headlessFeature),
    KIND(rilmorRefreshFromQuenby, headlessFeature),
    KIND(rilmorOpenToday, openUI),
}};

#undef KIND

// Compares each row's case number with its position. Were the first two rows swapped, position 0
// would hold `tindleBalancedOffload`, whose number is 1, and the check would fail.
constexpr bool rowsFollowTheCases() {
  for (size_t index = 0; index < rows.size(); ++index) {
    if (static_cast<size_t>(rows[index].value) != index) {
      return false;
    }
  }
  return true;
}
// Also catches a forgotten row: the array has `caseCount` elements, so leaving one out moves the
// later rows up and fills the last with zeros, whose case number 0 does not match its position.
// One row too many does not compile in the first place.
static_assert(rowsFollowTheCases(), "one row per case, in declaration order");

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a style is added. The empty text after it is reached only by a value that is none of the three.
std::string_view rawValue(VornSuiteCommandExecutionStyle style) {
  switch (style) {
    case Style::headlessFeature: return "headlessFeature";
    case Style::overlayOrMiniUI: return "overlayOrMiniUI";
    case Style::openUI: return "openUI";
  }
  return {};
}

// Compares with the texts of `rawValue`, so the spelling is kept in one place. The list of styles
// is written out by hand, though: a new style has to be added to it or its text will not be
// recognised. The match is exact, including case.
std::optional<VornSuiteCommandExecutionStyle> executionStyleFromRawValue(std::string_view text) {
  for (const Style style : {Style::headlessFeature, Style::overlayOrMiniUI, Style::openUI}) {
    if (rawValue(style) == text) {
      return style;
    }
  }
  return std::nullopt;
}

// Built from the rows on the first call and kept from then on; the language makes that first
// initialisation safe when several threads arrive together. The returned reference stays valid,
// and the order is that of the enumeration.
const std::array<VornSuiteCommandKind, VornSuiteCommandKind::caseCount>& VornSuiteCommandKind::allCases() {
  // Expanding the index pack constructs each element directly from its row, so no placeholder
  // kinds have to be made first and overwritten afterwards.
  static const auto cases = []<size_t... index>(std::index_sequence<index...>) {
    return std::array<VornSuiteCommandKind, caseCount>{{VornSuiteCommandKind(rows[index].value)...}};
  }(std::make_index_sequence<caseCount>());
  return cases;
}

// Walks the rows until the text matches exactly: `tindleThawAll` is found at the third row, while
// `tindlethawall` or an empty text runs through the whole table and gives nothing. An envelope
// with such an unknown kind is then refused as a whole.
std::optional<VornSuiteCommandKind> VornSuiteCommandKind::fromRawValue(std::string_view text) {
  for (const auto& row : rows) {
    if (row.rawValue == text) {
      return VornSuiteCommandKind(row.value);
    }
  }
  return std::nullopt;
}

// Indexes without a bounds check, relying on the row order checked above: `tindleThawAll` has
// number 2 and finds its text in `rows[2]`.
std::string_view VornSuiteCommandKind::rawValue() const { return rows[case_].rawValue; }

VornSuiteCommandExecutionStyle VornSuiteCommandKind::executionStyle() const { return rows[case_].style; }

// The view is copied into a string, so the JSON value owns its text.
nlohmann::json VornSuiteCommandKind::encoded() const { return std::string(rawValue()); }

// The type is tested first because `get_ref` throws when the value is not a string. With the test,
// a number, a null or an object gives an empty result, just as an unknown name does.
std::optional<VornSuiteCommandKind> VornSuiteCommandKind::decode(const nlohmann::json& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  return fromRawValue(value.get_ref<const std::string&>());
}

}  // namespace vorn
