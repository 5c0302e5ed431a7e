#pragma once
// The closed set of commands one suite application can give another: 139
// kinds, each carried out in one of three ways (its execution style). The
// raw value of a kind is its case name ("tindleSmartOffload"); the leading
// word names the sibling it belongs to, though a command names its target
// itself. Stateless; safe from any thread.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vorn {

// How the command bus carries a kind out.
enum class VornSuiteCommandExecutionStyle : uint8_t {
  // Without the sibling's window: its command-line tool when the kind has
  // an invocation, else silently to the running sibling; never launches it.
  headlessFeature,
  // To the sibling's mailbox (launching it when allowed), never to the front.
  overlayOrMiniUI,
  // To the mailbox, and to the front when the caller asks for it.
  openUI,
};

// "headlessFeature", "overlayOrMiniUI", "openUI".
std::string_view rawValue(VornSuiteCommandExecutionStyle style);
std::optional<VornSuiteCommandExecutionStyle> executionStyleFromRawValue(std::string_view rawValue);

class VornSuiteCommandKind {
 public:
  // Declaration order is the order of allCases().
  enum Case : uint8_t {
    // tindle
    tindleSmartOffload, tindleBalancedOffload, tindleThawAll, tindleFreezePID, tindleOpenDiskLab,
    tindleOpenAppFreezer, tindleToggleHUD,
    // wendrop
    wendropAllFrozen, wendropOpenCrosshair, wendropToggleQuickHUD, wendropProcessTree, wendropInspectPID,
    wendropOpenAnalytics24h, wendropOpenStartup, wendropOpenPorts,
    // vastrel
    vastrelToggleHUD, vastrelOpenMemoryDisk, vastrelOpenThermalsPower, vastrelStartThermalBenchmark,
    // yarrick
    yarrickToggleTopUp,
    // mestral
    mestralToggleDictation,
    // jestrin
    jestrinNewIdentity, jestrinToggleConnection,
    // ilvane
    ilvaneToggleCapture,
    // parvex
    parvexToggleExpanded,
    // mirkel
    mirkelImportRequest,
    // grenlo
    grenloOpenMediaURL,
    // fenwold
    fenwoldOpenSFTPHost,
    // harvick
    harvickToggleShield, harvickSwitchProfile,
    // lirwen
    lirwenRunWorkflow,
    // kestril
    kestrilQuickSearch,
    // jandor
    jandorSaveURL,
    // nimbrel
    nimbrelOpenAudioFile,
    // ostwin
    ostwinNewBoard,
    // pellar
    pellarToggleRuler,
    // lunder
    lunderTogglePlayPause, lunderNextTrack, lunderPreviousTrack, lunderSetVolume,
    // ebrisk
    ebriskConnectDevice,
    // kalvern
    kalvernToggleAppMute, kalvernMuteAllActive, kalvernUnmuteAll,
    // xandril
    xandrilAskPrompt, xandrilIndexFolder, xandrilToggleQuickBar,
    // yestral
    yestralCompose, yestralSyncNow, yestralOpenUnread,
    // orvane
    orvaneOpenConnection, orvaneRunQuery, orvaneOpenSQLiteFile,
    // plessor
    plessorStartAll, plessorStopAll, plessorOpenSite, plessorParkFolder, plessorToggleTLS,
    // quiltan
    quiltanLockVault, quiltanUnlockVault, quiltanQuickSearch, quiltanCopyTOTP, quiltanInjectEnv,
    // rusken
    ruskenRefresh, ruskenStartAll, ruskenStopAll, ruskenOpenLogs, ruskenPruneDangling,
    // tolvar
    tolvarOpenRepo, tolvarRefresh, tolvarOpenWorktrees, tolvarGenerateAICommit,
    // selvor
    selvorRefreshDrives, selvorEjectAllExternal, selvorInspectLocks, selvorOpenFlasher, selvorOpenBenchmark,
    // zelbin
    zelbinOpenFile, zelbinRunSQL, zelbinOpenDemo,
    // umbrin
    umbrinToggleLockdown, umbrinSetMode, umbrinSwitchProfile, umbrinBlockProcess, umbrinOpenAudit,
    umbrinSimulateAlert,
    // vellis
    vellisRefresh, vellisStartMachine, vellisStopMachine, vellisCreateSnapshot, vellisLaunchBurner,
    // quorrin
    quorrinOpenImage, quorrinQuickUpscale, quorrinRemoveBackground, quorrinOpenBatch,
    // wistrel
    wistrelScanDevices, wistrelStartBackup, wistrelExportMessages, wistrelOpenFiles,
    // xerrin
    xerrinScanSnapshots, xerrinStartCarve, xerrinOpenRepair, xerrinOpenDiskImage,
    // zandry
    zandryConnect, zandryDisconnect, zandryToggle, zandrySwitchTopology, zandryNewTorIdentity,
    zandryToggleKillSwitch, zandryImportURI,
    // arkenn
    arkennOpenPath, arkennRevealPath, arkennOpenDualPane, arkennOpenDiff, arkennOpenBatchRename,
    arkennToggleShelf,
    // arvessa
    arvessaRunAll, arvessaRunPlan, arvessaOpenTimeTravel, arvessaOpenVerify, arvessaBindVolume,
    // quenby
    quenbyStartTaskSession, quenbyOpenMiniHUD, quenbyTogglePause, quenbyStopSession, quenbyAddFiveMinutes,
    quenbyCompleteSession, quenbyToggleHUD, quenbyToggleShield, quenbyToggleAmbient, quenbyUndockFromRilmor,
    quenbySyncProjectRules,
    // rilmor
    rilmorOpenQuickCapture, rilmorOpenMiniCompanion, rilmorDockQuenbyHUD, rilmorSelectTask,
    rilmorCompleteTask, rilmorRefreshFromQuenby, rilmorOpenToday,
  };
  static constexpr size_t caseCount = 139;

  constexpr VornSuiteCommandKind(Case value) : case_(value) {}  // NOLINT: a kind is its case
  constexpr operator Case() const { return case_; }             // NOLINT: allows switch and ==

  static const std::array<VornSuiteCommandKind, caseCount>& allCases();
  // Exact and case-sensitive.
  static std::optional<VornSuiteCommandKind> fromRawValue(std::string_view rawValue);

  std::string_view rawValue() const;
  VornSuiteCommandExecutionStyle executionStyle() const;
  bool isHeadlessFeature() const { return executionStyle() == VornSuiteCommandExecutionStyle::headlessFeature; }

  // Encoded as its raw value; decoding anything else gives nothing.
  nlohmann::json encoded() const;
  static std::optional<VornSuiteCommandKind> decode(const nlohmann::json& value);

 private:
  Case case_;
};

}  // namespace vorn

template <>
struct std::hash<vorn::VornSuiteCommandKind> {
  size_t operator()(vorn::VornSuiteCommandKind kind) const noexcept {
    return std::hash<std::string_view>{}(kind.rawValue());
  }
};
