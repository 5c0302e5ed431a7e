/*
 * Checks the suite's command kinds against a hand-written table of their texts, siblings and
 * styles. One test walks the table in step with the list the library reports, so a kind that is
 * added, dropped, moved or restyled there has to be changed here too. A second test tallies the
 * same table by style and by sibling, which catches a slip in the table itself. The last one
 * leaves the table aside: it feeds in texts and JSON that must be refused, then takes the style
 * names to text and back.
 */
#include "VornKit/System/VornSuiteCommandKind.h"

#include "VornKit/System/VornSuiteApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace vorn {
namespace {

// Unscoped and numbered from zero on purpose: the table can use the bare letters, and the tally
// below uses the values 0, 1 and 2 directly as array indexes.
enum ShortStyle { H, O, U };

// One expected kind. The row's position in the table counts as well, because it is compared with
// the kind at the same index in the library's list.
struct KindRow {
  const char* rawValue;
  VornSuiteApp::Case sibling;
  ShortStyle style;
};

using enum VornSuiteApp::Case;

// Every kind in the suite's order, with the sibling it belongs to and its
// style: H headless, O overlay or mini window, U the sibling's window.
const KindRow kinds[] = {
      {"tindleSmartOffload", tindle, H},
      {"tindleBalancedOffload", tindle, H},
      {"tindleThawAll", tindle, H},
      {"tindleFreezePID", tindle, H},
      {"tindleOpenDiskLab", tindle, U},
      {"tindleOpenAppFreezer", tindle, U},
      {"tindleToggleHUD", tindle, O},
      {"wendropAllFrozen", wendrop, H},
      {"wendropOpenCrosshair", wendrop, O},
      {"wendropToggleQuickHUD", wendrop, O},
      {"wendropProcessTree", wendrop, H},
      {"wendropInspectPID", wendrop, U},
      {"wendropOpenAnalytics24h", wendrop, U},
      {"wendropOpenStartup", wendrop, U},
      {"wendropOpenPorts", wendrop, U},
      {"vastrelToggleHUD", vastrel, O},
      {"vastrelOpenMemoryDisk", vastrel, U},
      {"vastrelOpenThermalsPower", vastrel, U},
      {"vastrelStartThermalBenchmark", vastrel, U},
      {"yarrickToggleTopUp", yarrick, H},
      {"mestralToggleDictation", mestral, O},
      {"jestrinNewIdentity", jestrin, H},
      {"jestrinToggleConnection", jestrin, H},
      {"ilvaneToggleCapture", ilvane, H},
      {"parvexToggleExpanded", parvex, O},
      {"mirkelImportRequest", mirkel, U},
      {"grenloOpenMediaURL", grenlo, U},
      {"fenwoldOpenSFTPHost", fenwold, U},
      {"harvickToggleShield", harvick, H},
      {"harvickSwitchProfile", harvick, H},
      {"lirwenRunWorkflow", lirwen, H},
      {"kestrilQuickSearch", kestril, H},
      {"jandorSaveURL", jandor, H},
      {"nimbrelOpenAudioFile", nimbrel, U},
      {"ostwinNewBoard", ostwin, U},
      {"pellarToggleRuler", pellar, O},
      {"lunderTogglePlayPause", lunder, H},
      {"lunderNextTrack", lunder, H},
      {"lunderPreviousTrack", lunder, H},
      {"lunderSetVolume", lunder, H},
      {"ebriskConnectDevice", ebrisk, U},
      {"kalvernToggleAppMute", kalvern, H},
      {"kalvernMuteAllActive", kalvern, H},
      {"kalvernUnmuteAll", kalvern, H},
      {"xandrilAskPrompt", xandril, H},
      {"xandrilIndexFolder", xandril, H},
      {"xandrilToggleQuickBar", xandril, O},
      {"yestralCompose", yestral, U},
      {"yestralSyncNow", yestral, H},
      {"yestralOpenUnread", yestral, U},
      {"orvaneOpenConnection", orvane, U},
      {"orvaneRunQuery", orvane, H},
      {"orvaneOpenSQLiteFile", orvane, U},
      {"plessorStartAll", plessor, H},
      {"plessorStopAll", plessor, H},
      {"plessorOpenSite", plessor, U},
      {"plessorParkFolder", plessor, H},
      {"plessorToggleTLS", plessor, H},
      {"quiltanLockVault", quiltan, H},
      {"quiltanUnlockVault", quiltan, U},
      {"quiltanQuickSearch", quiltan, U},
      {"quiltanCopyTOTP", quiltan, H},
      {"quiltanInjectEnv", quiltan, H},
      {"ruskenRefresh", rusken, H},
      {"ruskenStartAll", rusken, H},
      {"ruskenStopAll", rusken, H},
      {"ruskenOpenLogs", rusken, U},
      {"ruskenPruneDangling", rusken, H},
      {"tolvarOpenRepo", tolvar, U},
      {"tolvarRefresh", tolvar, H},
      {"tolvarOpenWorktrees", tolvar, U},
      {"tolvarGenerateAICommit", tolvar, H},
      {"selvorRefreshDrives", selvor, H},
      {"selvorEjectAllExternal", selvor, H},
      {"selvorInspectLocks", selvor, U},
      {"selvorOpenFlasher", selvor, U},
      {"selvorOpenBenchmark", selvor, U},
      {"zelbinOpenFile", zelbin, U},
      {"zelbinRunSQL", zelbin, H},
      {"zelbinOpenDemo", zelbin, U},
      {"umbrinToggleLockdown", umbrin, H},
      {"umbrinSetMode", umbrin, H},
      {"umbrinSwitchProfile", umbrin, H},
      {"umbrinBlockProcess", umbrin, H},
      {"umbrinOpenAudit", umbrin, U},
      {"umbrinSimulateAlert", umbrin, U},
      {"vellisRefresh", vellis, H},
      {"vellisStartMachine", vellis, H},
      {"vellisStopMachine", vellis, H},
      {"vellisCreateSnapshot", vellis, H},
      {"vellisLaunchBurner", vellis, U},
      {"quorrinOpenImage", quorrin, U},
      {"quorrinQuickUpscale", quorrin, H},
      {"quorrinRemoveBackground", quorrin, H},
      {"quorrinOpenBatch", quorrin, U},
      {"wistrelScanDevices", wistrel, H},
      {"wistrelStartBackup", wistrel, H},
      {"wistrelExportMessages", wistrel, H},
      {"wistrelOpenFiles", wistrel, U},
      {"xerrinScanSnapshots", xerrin, H},
      {"xerrinStartCarve", xerrin, U},
      {"xerrinOpenRepair", xerrin, U},
      {"xerrinOpenDiskImage", xerrin, U},
      {"zandryConnect", zandry, H},
      {"zandryDisconnect", zandry, H},
      {"zandryToggle", zandry, H},
      {"zandrySwitchTopology", zandry, H},
      {"zandryNewTorIdentity", zandry, H},
      {"zandryToggleKillSwitch", zandry, H},
      {"zandryImportURI", zandry, H},
      {"arkennOpenPath", arkenn, U},
      {"arkennRevealPath", arkenn, U},
      {"arkennOpenDualPane", arkenn, U},
      {"arkennOpenDiff", arkenn, U},
      {"arkennOpenBatchRename", arkenn, U},
      {"arkennToggleShelf", arkenn, O},
      {"arvessaRunAll", arvessa, H},
      {"arvessaRunPlan", arvessa, H},
      {"arvessaOpenTimeTravel", arvessa, U},
      {"arvessaOpenVerify", arvessa, U},
      {"arvessaBindVolume", arvessa, U},
      {"quenbyStartTaskSession", quenby, O},
      {"quenbyOpenMiniHUD", quenby, O},
      {"quenbyTogglePause", quenby, H},
      {"quenbyStopSession", quenby, H},
      {"quenbyAddFiveMinutes", quenby, H},
      {"quenbyCompleteSession", quenby, H},
      {"quenbyToggleHUD", quenby, O},
      {"quenbyToggleShield", quenby, H},
      {"quenbyToggleAmbient", quenby, H},
      {"quenbyUndockFromRilmor", quenby, H},
      {"quenbySyncProjectRules", quenby, H},
      {"rilmorOpenQuickCapture", rilmor, U},
      {"rilmorOpenMiniCompanion", rilmor, O},
      {"rilmorDockQuenbyHUD", rilmor, O},
      {"rilmorSelectTask", rilmor, U},
      {"rilmorCompleteTask", rilmor, H},
      {"rilmorRefreshFromQuenby", rilmor, H},
      {"rilmorOpenToday", rilmor, U},
};

// Turns the table's letter into the library's style. The mapping is spelled out here rather than
// taken from the library, so the expectation stays independent of the code under test.
VornSuiteCommandExecutionStyle styleOf(ShortStyle style) {
  switch (style) {
    case H: return VornSuiteCommandExecutionStyle::headlessFeature;
    case O: return VornSuiteCommandExecutionStyle::overlayOrMiniUI;
    case U: return VornSuiteCommandExecutionStyle::openUI;
  }
  // Reached only by a value outside the three letters. Without it such a value would run off the
  // end of a function that must return something, which is undefined behaviour.
  return VornSuiteCommandExecutionStyle::openUI;
}

// Takes each kind through its text, its style and both ways of reading it back. A new kind must be
// inserted in the table at the library's position, since one row out of place makes the rows after
// it fail as well.
TEST(VornSuiteCommandKindTest, EveryKindWithItsStyleInTheSuitesOrder) {
  const auto& all = VornSuiteCommandKind::allCases();
  // Has to stop the test instead of merely noting the failure: the loop runs to the library's
  // count, and a longer list there would read past the end of the table.
  ASSERT_EQ(all.size(), std::size(kinds));
  for (size_t index = 0; index < all.size(); ++index) {
    const auto& row = kinds[index];
    // Adds the row's text to any failure inside the loop, where the line number alone would not
    // tell which kind broke.
    SCOPED_TRACE(row.rawValue);
    EXPECT_EQ(all[index].rawValue(), row.rawValue);
    EXPECT_EQ(all[index].executionStyle(), styleOf(row.style));
    // The shortcut must agree with the style in both directions: true for H rows, false for O and
    // U rows.
    EXPECT_EQ(all[index].isHeadlessFeature(), row.style == H);
    // A text that is not recognised gives an empty result, which compares unequal to a kind, so
    // this covers both finding a kind and finding the right one.
    EXPECT_EQ(VornSuiteCommandKind::fromRawValue(row.rawValue), all[index]);
    EXPECT_EQ(VornSuiteCommandKind::decode(all[index].encoded()), all[index]);
    // The leading word names the sibling.
    EXPECT_TRUE(std::string(row.rawValue).starts_with(VornSuiteApp(row.sibling).lowercaseName()));
  }
}

// Guards the table rather than the library. Changing a row's letter moves one from one total to
// another, so the totals have to be edited together with the table.
TEST(VornSuiteCommandKindTest, StylesAndSiblingsAddUp) {
  // One slot per letter, all starting at zero; H lands in slot 0, O in slot 1 and U in slot 2.
  size_t counts[3] = {};
  std::set<VornSuiteApp::Case> withKinds;
  for (const auto& row : kinds) {
    ++counts[row.style];
    withKinds.insert(row.sibling);
  }
  // The three totals add up to the number of rows: 75 + 14 + 50 = 139.
  EXPECT_EQ(counts[H], 75u);
  EXPECT_EQ(counts[O], 14u);
  EXPECT_EQ(counts[U], 50u);
  // The siblings that have no command kind. Giving one of them its first kind means taking it out
  // of this set.
  const std::set<VornSuiteApp::Case> without{gorlan, sorvik, sevrin, lesvane, korrel, dresk, tarvel, noxley, yonvel};
  for (const auto app : VornSuiteApp::allCases()) {
    // Works as an exclusive or: a sibling must be in exactly one of the two sets. For tindle the
    // sides are true and false, for gorlan false and true; a sibling in both sets or in neither
    // makes them equal and fails.
    EXPECT_NE(withKinds.contains(app), without.contains(app)) << app.rawValue();
  }
}

// Lookup does no trimming, case folding or completion, so a near miss must give nothing rather
// than the closest kind.
TEST(VornSuiteCommandKindTest, RawValuesMatchExactly) {
  // Near misses of tindleSmartOffload, one slip at a time: a capital first letter, all lower case,
  // a trailing space, no text at all, and the sibling's name left off.
  for (const char* text : {"TindleSmartOffload", "tindlesmartoffload", "tindleSmartOffload ", "", "smartOffload"}) {
    EXPECT_FALSE(VornSuiteCommandKind::fromRawValue(text)) << text;
  }
  // A JSON value of the wrong type must come back empty, not throw.
  EXPECT_FALSE(VornSuiteCommandKind::decode(nlohmann::json(3)));
  EXPECT_EQ(VornSuiteCommandKind(VornSuiteCommandKind::tindleToggleHUD).executionStyle(),
            VornSuiteCommandExecutionStyle::overlayOrMiniUI);
  EXPECT_FALSE(VornSuiteCommandKind(VornSuiteCommandKind::quenbyStartTaskSession).isHeadlessFeature());
  // Each style must survive the trip to its text and back, so two styles sharing one text would
  // fail here.
  for (const auto style : {VornSuiteCommandExecutionStyle::headlessFeature, VornSuiteCommandExecutionStyle::overlayOrMiniUI,
                           VornSuiteCommandExecutionStyle::openUI}) {
    EXPECT_EQ(executionStyleFromRawValue(rawValue(style)), style);
  }
  // Pins the spelling itself, which the round trip above cannot do: a renamed text would still
  // come back to the same style.
  EXPECT_EQ(rawValue(VornSuiteCommandExecutionStyle::overlayOrMiniUI), "overlayOrMiniUI");
  EXPECT_FALSE(executionStyleFromRawValue("OpenUI"));
}

}  // namespace
}  // namespace vorn
