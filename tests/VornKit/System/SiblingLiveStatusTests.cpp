/*
 * Checks how the status records survive the trip between C++ structs and JSON, and what happens to
 * values that don't fit. Most tests start from one shared timestamp and sender, lay extra fields
 * over them and pass the result to decode, which gives an empty result when it refuses a record.
 * Where a type has make, the tests feed it out-of-range values to show which ones it corrects.
 * Round trips then compare a struct with what decode reads back from its encoded form, so both
 * directions must agree on field names, defaults and absent values.
 */
#include "VornKit/System/KalvernLiveStatus.h"
#include "VornKit/System/LunderLiveStatus.h"
#include "VornKit/System/QuenbyLiveStatus.h"
#include "VornKit/System/RilmorLiveStatus.h"
#include "VornKit/System/SuiteRecordJson.h"
#include "VornKit/System/VastrelLiveStatus.h"
#include "VornKit/System/VornLiveActivityTile.h"
#include "VornKit/System/VornScreenRect.h"
#include "VornKit/System/WendropLiveStatus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace vorn {
namespace {

using namespace std::chrono;
using nlohmann::json;

// The same instant as the text in stamp, since sys_days counts in UTC. Change one without the
// other and the comparison of the minimal Quenby record fails.
const Date morning = sys_days{2026y / 1 / 31} + 9h + 15min;
const json stamp = {{"timestamp", "2026-01-31T09:15:00Z"}, {"senderPID", 4242}};

// Takes base by value, so the shared stamp stays untouched. update replaces a key that is already
// there and stores a null as a null instead of erasing the key, which is how the null cases reach
// decode.
json with(json base, const json& more) {
  base.update(more);
  return base;
}

TEST(QuenbyLiveStatusTest, OnlyTheStampIsRequiredAndEverythingElseHasItsDefault) {
  const auto minimal = QuenbyLiveStatus::decode(stamp);
  ASSERT_TRUE(minimal);
  // The expected value names two fields and leaves the rest to the struct's own member
  // initialisers, so those must match what decode fills in for missing keys.
  EXPECT_EQ(*minimal, (QuenbyLiveStatus{.timestamp = morning, .senderPID = 4242}));
  EXPECT_FALSE(minimal->isRunning);
  EXPECT_EQ(minimal->sessionModeRaw, "pomodoro25");
  EXPECT_EQ(minimal->remainingSeconds, 1500);
  EXPECT_EQ(minimal->totalSeconds, 1500);
  EXPECT_EQ(minimal->currentIntention, "");
  EXPECT_FALSE(minimal->activeTaskID);
  EXPECT_EQ(minimal->focusScorePercent, 0);
  // Progress is the share already used up: with 1500 of 1500 seconds remaining, nothing is.
  EXPECT_EQ(minimal->progress(), 0);

  // A null counts as missing.
  EXPECT_EQ(QuenbyLiveStatus::decode(with(stamp, {{"isRunning", nullptr}, {"totalSeconds", nullptr}})), minimal);
}

TEST(QuenbyLiveStatusTest, PresentNumbersAreHeldToTheirRangesAndWrongTypesSpoilTheRecord) {
  // A number of the right type but outside its range is moved to the nearest bound, not refused:
  // -5 becomes 0 and 140 becomes 100. totalSeconds has a floor of 1, which keeps it usable as a
  // divisor.
  const auto read = QuenbyLiveStatus::decode(with(
      stamp, {{"remainingSeconds", -5}, {"totalSeconds", 0}, {"focusScorePercent", 140}, {"todayProductiveSeconds", -3},
              {"lockedAppsCount", -1}, {"currentStreakDays", 4}, {"activeTaskID", "T-1"}, {"isBreak", true}}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->remainingSeconds, 0);
  EXPECT_EQ(read->totalSeconds, 1);
  EXPECT_EQ(read->focusScorePercent, 100);
  EXPECT_EQ(read->todayProductiveSeconds, 0);
  EXPECT_EQ(read->lockedAppsCount, 0);
  EXPECT_EQ(read->currentStreakDays, 4);
  EXPECT_EQ(read->activeTaskID, "T-1");
  EXPECT_TRUE(read->isBreak);
  // Follows from the corrected values, not the ones sent: 0 of 1 second remaining is (1 - 0) / 1 =
  // 1.
  EXPECT_EQ(read->progress(), 1);

  // The first two lack one half of the stamp. The others show that an optional field of the wrong
  // type refuses the whole record, where a null would have given the default.
  for (const json& broken : {json{{"timestamp", "2026-01-31T09:15:00Z"}}, json{{"senderPID", 1}},
                             with(stamp, {{"isRunning", 1}}), with(stamp, {{"totalSeconds", "1500"}}),
                             with(stamp, {{"activeTaskID", 7}}), with(stamp, {{"todayProductiveSeconds", "x"}})}) {
    EXPECT_FALSE(QuenbyLiveStatus::decode(broken)) << broken.dump();
  }
}

TEST(QuenbyLiveStatusTest, RoundTripsAndClampsWhenMade) {
  const auto made = QuenbyLiveStatus::make({.timestamp = morning,
                                            .senderPID = 9,
                                            .isRunning = true,
                                            .remainingSeconds = 300,
                                            .totalSeconds = 1200,
                                            .currentIntention = "write",
                                            .activeProjectName = "Book",
                                            .focusScorePercent = -4,
                                            .todayProductiveSeconds = 1800.5,
                                            .isDockedInsideRilmor = true});
  EXPECT_EQ(made.focusScorePercent, 0);
  // (1200 - 300) / 1200 is 0.75, which a double holds exactly, so plain equality is enough.
  EXPECT_EQ(made.progress(), 0.75);
  EXPECT_EQ(QuenbyLiveStatus::decode(*made.encoded()), made);
}

TEST(RilmorLiveStatusTest, TolerantReadingWithItsDefaultsAndFloors) {
  const auto minimal = RilmorLiveStatus::decode(stamp);
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->openTodayCount, 0);
  EXPECT_EQ(minimal->dailyCapacityMinutes, 360);
  EXPECT_EQ(minimal->nextBestTaskMinutes, 25);
  EXPECT_FALSE(minimal->miniPanelFrame);
  EXPECT_FALSE(minimal->studioWindowFrame);
  EXPECT_FALSE(minimal->isFocusDockedInside);

  // A value that is too small is raised to its floor, not replaced by the default: 10 minutes
  // becomes 30, not 360, and 2 becomes 5, not 25.
  const auto floored = RilmorLiveStatus::decode(
      with(stamp, {{"dailyCapacityMinutes", 10}, {"nextBestTaskMinutes", 2}, {"overdueCount", -2},
                   {"miniPanelFrame", {{"x", 10}, {"y", 20}, {"width", -10}, {"height", 50.5}}}}));
  ASSERT_TRUE(floored);
  EXPECT_EQ(floored->dailyCapacityMinutes, 30);
  EXPECT_EQ(floored->nextBestTaskMinutes, 5);
  EXPECT_EQ(floored->overdueCount, 0);
  EXPECT_EQ(floored->miniPanelFrame, (VornScreenRect{10, 20, -10, 50.5}));  // a frame is kept as read

  // A frame may be absent, but one that is present must be complete: the missing height costs the
  // whole record, not just the frame.
  EXPECT_FALSE(RilmorLiveStatus::decode(with(stamp, {{"miniPanelFrame", {{"x", 1}, {"y", 2}, {"width", 3}}}})));
  EXPECT_FALSE(RilmorLiveStatus::decode(with(stamp, {{"studioWindowFrame", "0 0 10 10"}})));
  EXPECT_FALSE(RilmorLiveStatus::decode(with(stamp, {{"isFocusDockedInside", "yes"}})));
  EXPECT_FALSE(RilmorLiveStatus::decode(json{{"timestamp", "2026-01-31T09:15:00Z"}}));

  // miniPanelFrame stays unset, so this round trip covers an absent frame beside a present one.
  const auto made = RilmorLiveStatus::make({.timestamp = morning,
                                            .senderPID = 5,
                                            .openTodayCount = 3,
                                            .nextBestTaskTitle = "Taxes",
                                            .studioWindowFrame = VornScreenRect::make(0, 0, 1440, 900),
                                            .isFocusDockedInside = true});
  EXPECT_EQ(RilmorLiveStatus::decode(*made.encoded()), made);
}

TEST(VornScreenRectTest, TheInitialiserKeepsSizesPositive) {
  // Only the sizes are corrected; a negative origin is kept. The NaN must really become 0, because
  // a NaN left in place would not compare equal to anything.
  EXPECT_EQ(VornScreenRect::make(-5, 7, -10, std::nan("")), (VornScreenRect{-5, 7, 0, 0}));
  EXPECT_EQ(VornScreenRect::decode(json{{"x", -5}, {"y", 7}, {"width", -10}, {"height", 3}}),
            (VornScreenRect{-5, 7, -10, 3}));
  EXPECT_FALSE(VornScreenRect::decode(json{{"x", 1}, {"y", 2}, {"width", 3}, {"height", "4"}}));
}

TEST(KalvernLiveStatusTest, ClampsChannelsAndCounts) {
  struct Case {
    double volume;
    float rms;
    double storedVolume;
    float storedRms;
  };
  // A channel's volume is held between 0 and 2, so 1.5 passes unchanged. A level that is negative
  // or not a number is stored as 0.
  for (const auto& [volume, rms, storedVolume, storedRms] :
       {Case{3, 0.2f, 2, 0.2f}, Case{-1, -0.5f, 0, 0}, Case{1.5, std::nanf(""), 1.5, 0}}) {
    const auto item = KalvernAudioAppItem::make({.id = "a", .volume = volume, .rmsLevel = rms});
    EXPECT_EQ(item.volume, storedVolume);
    EXPECT_EQ(item.rmsLevel, storedRms);
  }
  const auto status = KalvernLiveStatus::make(
      {.timestamp = morning,
       .senderPID = 7,
       .masterVolume = 1.4,
       .outputDeviceName = "Speakers",
       .channels = {KalvernAudioAppItem::make({.id = "1", .isPlayingAudio = true, .isMuted = false, .rmsLevel = 0.3f}),
                    KalvernAudioAppItem::make({.id = "2", .isPlayingAudio = true, .isMuted = true}),
                    KalvernAudioAppItem::make({.id = "3", .isPlayingAudio = false, .isMuted = true})}});
  // The master volume stops at 1, unlike a channel's, which may go up to 2.
  EXPECT_EQ(status.masterVolume, 1);
  // Channels 1 and 2 are playing, but 2 is muted and does not count. The muted count takes in 2
  // and 3, whether they play or not.
  EXPECT_EQ(status.activePlayingCount(), 1);
  EXPECT_EQ(status.mutedCount(), 2);

  // A 32-bit level is written as the writer rounded it.
  const auto encoded = *status.encoded();
  // Widened to a double, 0.3f would print as 0.30000001192092896, so the text must read 0.3. The
  // keys come out in alphabetical order because nlohmann's default object is a sorted map.
  EXPECT_EQ(encoded["channels"][0].dump(),
            R"({"appName":"","bundleID":"","id":"1","isMuted":false,"isPlayingAudio":true,"rmsLevel":0.3,"volume":1.0})");
  EXPECT_EQ(KalvernLiveStatus::decode(encoded), status);

  // One faulty channel refuses the whole status; the good ones are not kept on their own.
  auto incomplete = encoded;
  incomplete["channels"][1].erase("rmsLevel");
  EXPECT_FALSE(KalvernLiveStatus::decode(incomplete));
  auto loud = encoded;
  loud["channels"][0]["rmsLevel"] = 1e300;  // beyond any 32-bit float
  EXPECT_FALSE(KalvernLiveStatus::decode(loud));
}

TEST(LunderLiveStatusTest, ProgressAndClamps) {
  auto status = LunderLiveStatus::make({.timestamp = morning, .senderPID = 3, .title = "Song", .isPlaying = true,
                                        .elapsedSeconds = -4, .durationSeconds = 0, .volume = 1.2});
  EXPECT_EQ(status.elapsedSeconds, 0);
  EXPECT_EQ(status.volume, 1);
  // With a duration of 0, progress gives 0 instead of dividing by it.
  EXPECT_EQ(status.progress(), 0);
  // Assigning fields directly goes past make, so progress has to cap the result itself: 300 / 200
  // would be 1.5.
  status.elapsedSeconds = 300;
  status.durationSeconds = 200;
  EXPECT_EQ(status.progress(), 1);
  status.elapsedSeconds = 50;
  EXPECT_EQ(status.progress(), 0.25);
  EXPECT_EQ(LunderLiveStatus::decode(*status.encoded()), status);
  auto missing = *status.encoded();
  // qualityBadge was never set above, yet it is written out and required on reading, unlike the
  // fields of a Quenby record.
  missing.erase("qualityBadge");
  EXPECT_FALSE(LunderLiveStatus::decode(missing));
}

TEST(VastrelLiveStatusTest, AbsentSensorsAreLeftOutAndComeBackAbsent) {
  const VastrelLiveStatus bare{.timestamp = morning, .senderPID = 8, .cpuTotalPercent = 12.5, .gpuTotalPercent = 3,
                               .memoryUsedPercent = 40, .swapUsedBytes = 0, .healthScore = 90, .thermalState = "nominal"};
  const auto encoded = *bare.encoded();
  for (const char* key : {"cpuTempCelsius", "gpuTempCelsius", "socTempCelsius", "fanMaxRPM", "systemWatts",
                          "nvmeHealthPercent"}) {
    EXPECT_FALSE(encoded.contains(key)) << key;
  }
  // The eight fields set in bare and nothing else, so an optional reading added later must also be
  // left out when it is absent.
  EXPECT_EQ(encoded.size(), 8u);
  EXPECT_EQ(VastrelLiveStatus::decode(encoded), bare);
  EXPECT_FALSE(bare.headlineTempCelsius());

  auto sensors = bare;
  // The headline follows an order of preference, not the highest reading: 48 from the SoC wins
  // over 55 from the GPU, and a CPU reading, once there, wins over the SoC's.
  sensors.socTempCelsius = 48;
  sensors.gpuTempCelsius = 55;
  EXPECT_EQ(sensors.headlineTempCelsius(), 48);
  sensors.cpuTempCelsius = 61;
  EXPECT_EQ(sensors.headlineTempCelsius(), 61);
  sensors.fanMaxRPM = 2400;
  EXPECT_EQ(VastrelLiveStatus::decode(*sensors.encoded()), sensors);
  // The fan speed must be a whole number; 2400.5 is refused, not rounded.
  EXPECT_FALSE(VastrelLiveStatus::decode(with(encoded, {{"fanMaxRPM", 2400.5}})));
}

TEST(WendropLiveStatusTest, RoundTripsWithTheOptionalProfile) {
  WendropLiveStatus status{.timestamp = morning, .senderPID = 11, .totalProcessCount = 412, .unresponsiveCount = 1,
                           .problematicCount = 2, .unresponsiveAppNames = {"Pages"}, .memoryLeakCount = 0,
                           .autoFrozenPIDs = {900}, .reclaimedFocusBytes = 0, .listeningPortCount = 14};
  // Compared once without a profile name and once with it, so both forms of the optional field
  // have to survive.
  EXPECT_EQ(WendropLiveStatus::decode(*status.encoded()), status);
  status.activeFocusProfileName = "Deep work";
  EXPECT_EQ(WendropLiveStatus::decode(*status.encoded()), status);
  auto missing = *status.encoded();
  missing.erase("listeningPortCount");
  EXPECT_FALSE(WendropLiveStatus::decode(missing));
}

TEST(VornLiveActivityTileTest, TheInitialiserAndTheStrictReading) {
  // The progress of 1.5 is cut to 1, and the missing symbol is filled in with one that suits the
  // app. An explicit symbol, as in the "bolt" case below, takes precedence.
  const auto tile = VornLiveActivityTile::make(VornSuiteApp::tindle, morning, 5, "Memory", "Bellek", "12 GB",
                                               std::nullopt, 1.5, std::nullopt, VornLiveActivityTile::Tone::warning, 3);
  EXPECT_EQ(tile.progress, 1);
  EXPECT_EQ(tile.symbolName, "memorychip.fill");
  EXPECT_EQ(tile.id(), "Tindle");
  EXPECT_EQ(VornLiveActivityTile::make(VornSuiteApp::tindle, morning, 5, "", "", "", std::nullopt, std::nullopt, "bolt",
                                       VornLiveActivityTile::Tone::neutral, 0)
                .symbolName,
            "bolt");
  // A progress that is not a number becomes 0.
  EXPECT_EQ(VornLiveActivityTile::make(VornSuiteApp::tindle, morning, 5, "", "", "", std::nullopt, std::nan(""),
                                       std::nullopt, VornLiveActivityTile::Tone::neutral, 0)
                .progress,
            0);

  const auto encoded = *tile.encoded();
  EXPECT_EQ(encoded["app"], "Tindle");
  EXPECT_EQ(encoded["tone"], "warning");
  EXPECT_EQ(VornLiveActivityTile::decode(encoded), tile);
  // Names must match exactly, case included: "Tindle" is the stored form, so the enumerator's
  // spelling "tindle" is refused. A null symbol fails too, although make accepts a missing one,
  // because make settles the symbol before the tile is stored.
  for (const auto& [key, value] : {std::pair<const char*, json>{"tone", "alarm"}, {"tone", "Warning"}, {"app", "tindle"},
                                   {"app", "Finder"}, {"priority", "3"}, {"symbolName", nullptr}}) {
    EXPECT_FALSE(VornLiveActivityTile::decode(with(encoded, {{key, value}}))) << key << " " << value.dump();
  }
  // The tones are listed by hand, so a new one is not checked until it is added here.
  for (const auto tone : {VornLiveActivityTile::Tone::neutral, VornLiveActivityTile::Tone::active,
                          VornLiveActivityTile::Tone::success, VornLiveActivityTile::Tone::warning,
                          VornLiveActivityTile::Tone::danger}) {
    EXPECT_EQ(liveTileToneFromRawValue(rawValue(tone)), tone);
  }
}

}  // namespace
}  // namespace vorn
