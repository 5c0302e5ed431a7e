/*
 * These tests pin down how a machine's state becomes a health score out of 100. Each case starts
 * from a healthy machine, changes one input or a few, and sends them through fixture-built reports
 * into the engine's health computation. Four pillars lose points separately, and the overall score
 * must be their sum. The later tests build a breakdown directly to check grades, colours and the
 * limits of each pillar.
 */
#include "SorvikCore/SmartCare/SmartCareEngine.h"

#include "SorvikCore/SmartCare/SmartCareFixtures.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using namespace sorvik::testing;

// The inputs of one health computation; each defaults to a healthy machine.
struct Inputs {
  // Left unset, the volume costs no storage points, so the other inputs can be tested without one.
  std::optional<VolumeTelemetry> volume;
  std::vector<SystemJunkItem> junk;
  std::vector<DevArtifactItem> devItems;
  int64_t securityScore = 100;
  MemoryPressureLevel pressure = MemoryPressureLevel::nominal;
  int enabledAgents = 0;
  int snapshots = 0;
  std::vector<OrphanedLeftoverItem> orphans;

  // Wraps the plain values in the report types the engine expects. The volume, artefacts and
  // orphans go in as they are.
  SmartCareHealthBreakdown health() const {
    return SmartCareEngine::computeHealthBreakdown(volume, junkReport(junk), devItems, protectionReport(securityScore),
                                                   performanceReport(pressure, enabledAgents, snapshots), orphans);
  }
};

// The defaults are the full points of each pillar, 35 + 30 + 20 + 15 = 100. The rows are filled by
// position, so a row needs to spell out the points only up to the last pillar that changes, and a
// new field must not be put between these.
struct PillarCase {
  std::string name;
  Inputs inputs;
  int storage = 35;
  int security = 30;
  int performance = 20;
  int hygiene = 15;
};

class HealthPillarTest : public ::testing::TestWithParam<PillarCase> {};

// Checking the four pillars as well as the sum shows that a change in one input does not leak into
// another pillar.
TEST_P(HealthPillarTest, Points) {
  const PillarCase& testCase = GetParam();
  const SmartCareHealthBreakdown health = testCase.inputs.health();
  EXPECT_EQ(health.storageScore, testCase.storage);
  EXPECT_EQ(health.securityScore, testCase.security);
  EXPECT_EQ(health.performanceScore, testCase.performance);
  EXPECT_EQ(health.appHygieneScore, testCase.hygiene);
  EXPECT_EQ(health.overallScore, testCase.storage + testCase.security + testCase.performance + testCase.hygiene);
}

// Gives the table rows a changed copy of the healthy inputs within one expression. The parameter
// is "auto", so each lambda is taken as its own type.
Inputs with(auto change) {
  Inputs inputs;
  change(inputs);
  return inputs;
}

const SystemJunkItem safeCache(int64_t bytes) {
  return junkItem(SystemJunkCategory::userCaches, bytes, JunkSafetyLevel::safe);
}

// Storage loses 5 points from 75 % full, 10 from 85 % and 16 from 92 %, and separately 3, 7 or 12
// for 2, 8 or 20 GiB to reclaim. Security is 30 % of its score, rounded half up: 15 gives 4.5 and
// so 5, 95 gives 28.5 and so 29. Performance loses 4 or 9 for memory pressure, 3 from six
// snapshots, and 3 or 6 from 8 or 15 agents. The rows sit on both sides of many of these limits.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, HealthPillarTest,
    ::testing::Values(
        PillarCase{"HealthyMachineWithoutVolume", {}},
        PillarCase{"VolumeBelowSeventyFivePercent", with([](Inputs& in) { in.volume = volume(74); })},
        PillarCase{"VolumeSeventyFivePercent", with([](Inputs& in) { in.volume = volume(75); }), 30},
        PillarCase{"VolumeEightyFivePercent", with([](Inputs& in) { in.volume = volume(85); }), 25},
        PillarCase{"VolumeNinetyTwoPercent", with([](Inputs& in) { in.volume = volume(92); }), 19},
        PillarCase{"VolumeOverfull", with([](Inputs& in) { in.volume = volume(130); }), 19},
        PillarCase{"VolumeWithoutCapacity", with([](Inputs& in) { in.volume = volume(99, 0); })},
        PillarCase{"JustUnderTwoGiBReclaimable", with([](Inputs& in) { in.junk = {safeCache(2 * GiB - 1)}; })},
        PillarCase{"TwoGiBOfJunkAndArtefacts",
                   with([](Inputs& in) { in.junk = {safeCache(GiB)}; in.devItems = {devItem(GiB)}; }), 32},
        // 1.5 GiB of safe junk holding 1 GiB of artefacts is 1.5 GiB to reclaim, not 2.5.
        PillarCase{"ArtefactsInsideSafeJunkCountOnce",
                   with([](Inputs& in) {
                     // The outer size stays under the 2 GiB limit, so the full 35 points are kept.
                     // Added up twice it would pass the limit and cost 3. The artefact's path must
                     // lie below this one for the case to mean anything.
                     in.junk = {junkItem(SystemJunkCategory::userCaches, GiB + GiB / 2, JunkSafetyLevel::safe,
                                         "/home/u/.cache/app")};
                     in.devItems = {devItem(GiB, "/home/u/.cache/app/node_modules")};
                   })},
        // Two caches holding the two names of a 3 GiB file: neither frees it
        // alone, cleaning both does.
        PillarCase{"AFileTwoCachesShareCountsOnce",
                   with([](Inputs& in) {
                     for (const char* cache : {"/home/u/.cache/one", "/home/u/.cache/two"}) {
                       SystemJunkItem item = junkItem(SystemJunkCategory::userCaches, 0, JunkSafetyLevel::safe, cache);
                       // The item is created with 0 bytes, and both items carry this same block
                       // entry. The 3 GiB become visible only when the items are looked at
                       // together; they pass the 2 GiB limit and bring 35 down to 32.
                       item.setBlocks({0, {{1, 42, 2, 3 * GiB, 3 * GiB, 0}}});
                       in.junk.push_back(item);
                     }
                   }),
                   32},
        PillarCase{"EightGiB", with([](Inputs& in) { in.devItems = {devItem(8 * GiB)}; }), 28},
        PillarCase{"TwentyGiB", with([](Inputs& in) { in.devItems = {devItem(20 * GiB)}; }), 23},
        PillarCase{"SafeTrashAndCloudCopiesCount",
                   with([](Inputs& in) {
                     // Each item is 1 GiB, so the 3 points are lost only if both categories count.
                     // The separate paths keep one from being taken for the other.
                     in.junk = {junkItem(SystemJunkCategory::trashBins, GiB, JunkSafetyLevel::safe, "/t"),
                                junkItem(SystemJunkCategory::cloudLocalCaches, GiB, JunkSafetyLevel::safe, "/c")};
                   }),
                   32},
        PillarCase{"ReviewAndCautionJunkDoesNot",
                   with([](Inputs& in) {
                     // Together 100 GiB, far past the highest limit, and still no points are lost:
                     // the safety level decides, not the size.
                     in.junk = {junkItem(SystemJunkCategory::userCaches, 50 * GiB, JunkSafetyLevel::review, "/r"),
                                junkItem(SystemJunkCategory::iosBackups, 50 * GiB, JunkSafetyLevel::caution, "/b")};
                   })},
        PillarCase{"SecurityZero", with([](Inputs& in) { in.securityScore = 0; }), 35, 0},
        PillarCase{"SecurityFifteenRoundsHalfUp", with([](Inputs& in) { in.securityScore = 15; }), 35, 5},
        PillarCase{"SecurityNinetyFive", with([](Inputs& in) { in.securityScore = 95; }), 35, 29},
        PillarCase{"PressureWarning", with([](Inputs& in) { in.pressure = MemoryPressureLevel::warning; }), 35, 30, 16},
        PillarCase{"PressureCritical", with([](Inputs& in) { in.pressure = MemoryPressureLevel::critical; }), 35, 30,
                   11},
        PillarCase{"FiveSnapshots", with([](Inputs& in) { in.snapshots = 5; })},
        PillarCase{"SixSnapshots", with([](Inputs& in) { in.snapshots = 6; }), 35, 30, 17},
        PillarCase{"SevenAgents", with([](Inputs& in) { in.enabledAgents = 7; })},
        PillarCase{"EightAgents", with([](Inputs& in) { in.enabledAgents = 8; }), 35, 30, 17},
        PillarCase{"FourteenAgents", with([](Inputs& in) { in.enabledAgents = 14; }), 35, 30, 17},
        PillarCase{"FifteenAgents", with([](Inputs& in) { in.enabledAgents = 15; }), 35, 30, 14},
        PillarCase{"OneBrokenPreference",
                   with([](Inputs& in) {
                     // Only 10 bytes, so the storage pillar does not move. App hygiene loses 2
                     // points for the number of such items, not for their size.
                     in.junk = {junkItem(SystemJunkCategory::brokenPreferences, 10, JunkSafetyLevel::safe)};
                   }),
                   35, 30, 20, 13},
        PillarCase{"ThreeBrokenPreferencesCostFour",
                   with([](Inputs& in) {
                     // At 2 points each, three would cost 6, but the deduction stops at 4 and
                     // leaves 11. The paths differ so that they count as three separate items.
                     in.junk = {junkItem(SystemJunkCategory::brokenPreferences, 10, JunkSafetyLevel::safe, "/1"),
                                junkItem(SystemJunkCategory::brokenPreferences, 10, JunkSafetyLevel::safe, "/2"),
                                junkItem(SystemJunkCategory::brokenPreferences, 10, JunkSafetyLevel::safe, "/3")};
                   }),
                   35, 30, 20, 11},
        PillarCase{"TwoOrphans", with([](Inputs& in) { in.orphans = orphans(2); })},
        PillarCase{"ThreeOrphans", with([](Inputs& in) { in.orphans = orphans(3); }), 35, 30, 20, 12},
        PillarCase{"TenOrphans", with([](Inputs& in) { in.orphans = orphans(10); }), 35, 30, 20, 9},
        PillarCase{"OneOrphanOfTwoGiB", with([](Inputs& in) { in.orphans = {orphan(2 * GiB)}; }), 35, 30, 20, 11},
        PillarCase{"OneOrphanJustUnderTwoGiB", with([](Inputs& in) { in.orphans = {orphan(2 * GiB - 1)}; })},
        // 10 overall: grade "D" with the red accent.
        PillarCase{"TheLowestReachableScore",
                   with([](Inputs& in) {
                     // The deductions add up within each pillar. Storage is 35 − 16 − 12 = 7, with
                     // 95 % full and 25 GiB to reclaim. Security is 0. Performance is 20 − 9 − 6 −
                     // 3 = 2, for critical pressure, 20 agents and 9 snapshots.
                     in.volume = volume(95);
                     in.devItems = {devItem(25 * GiB)};
                     in.securityScore = 0;
                     in.pressure = MemoryPressureLevel::critical;
                     in.enabledAgents = 20;
                     in.snapshots = 9;
                     in.junk = {junkItem(SystemJunkCategory::brokenPreferences, 10, JunkSafetyLevel::safe, "/1"),
                                junkItem(SystemJunkCategory::brokenPreferences, 10, JunkSafetyLevel::safe, "/2")};
                     // Number and size of the orphans are charged separately: 6 points from ten
                     // orphans on and 4 for reaching 2 GiB. With 4 for the broken preferences,
                     // hygiene is 15 − 4 − 6 − 4 = 1.
                     in.orphans = orphans(12, GiB);
                   }),
                   7, 0, 2, 1}),
    [](const ::testing::TestParamInfo<PillarCase>& info) { return info.param.name; });

// Grades change at 90, 80, 68 and 50, colours at 82 and 62. The two scales are independent, so 82
// and 81 are both an "A" in different colours, and 62 and 61 both a "C".
TEST(HealthBreakdownTest, GradesAndColoursByTheOverallScore) {
  struct Row {
    int overall;
    std::string grade;
    uint32_t accent;
  };
  // The rows come mostly in neighbouring pairs, so that a limit moved by one point fails a row.
  for (const Row& row : {Row{100, "A+", 0x47E6C1}, Row{90, "A+", 0x47E6C1}, Row{89, "A", 0x47E6C1},
                         Row{82, "A", 0x47E6C1}, Row{81, "A", 0xFBBF24}, Row{80, "A", 0xFBBF24},
                         Row{79, "B", 0xFBBF24}, Row{68, "B", 0xFBBF24}, Row{67, "C", 0xFBBF24},
                         Row{62, "C", 0xFBBF24}, Row{61, "C", 0xFB7185}, Row{50, "C", 0xFB7185},
                         Row{49, "D", 0xFB7185}, Row{10, "D", 0xFB7185}, Row{0, "D", 0xFB7185}}) {
    // Any split of the overall score within the pillars' ranges.
    const int storage = std::min(row.overall, 35);
    // Each pillar takes as much as it can hold and passes on the rest: 89 becomes 35, 30, 20 and
    // 4. Up to 100 overall, the last remainder is at most 15.
    const int security = std::min(row.overall - storage, 30);
    const int performance = std::min(row.overall - storage - security, 20);
    const SmartCareHealthBreakdown health(storage, security, performance, row.overall - storage - security - performance);
    // Stops the test if the split was clamped on the way, since the grade would then belong to
    // another score than the row's.
    ASSERT_EQ(health.overallScore, row.overall);
    EXPECT_EQ(health.gradeLabel(), row.grade) << row.overall;
    EXPECT_EQ(health.accentHex(), row.accent) << row.overall;
  }
}

TEST(HealthBreakdownTest, ClampsEachPillarToItsRange) {
  // One value too high for its pillar in three places and one below zero. The overall score comes
  // from the clamped values, 35 + 0 + 20 + 15 = 70, not from the raw sum of 80.
  const SmartCareHealthBreakdown health(40, -5, 25, 20);
  EXPECT_EQ(health, SmartCareHealthBreakdown(35, 0, 20, 15));
  EXPECT_EQ(health.overallScore, 70);
  // Ties the defaults of the input struct to a full score, on which the rows of the table above
  // rely.
  EXPECT_EQ(Inputs{}.health().overallScore, 100);
  EXPECT_EQ(Inputs{}.health().gradeLabel(), "A+");
}

}  // namespace
}  // namespace sorvik
