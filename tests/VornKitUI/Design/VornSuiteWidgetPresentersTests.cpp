/*
 * Checks the functions that turn memory summaries, offload progress and sibling presence into
 * plain descriptions of what a widget shows: texts, colours, symbols, buttons and bar widths. No
 * widget or application is created; a test fills an input struct, calls one function and compares
 * the fields it returns. Presence comes in as a callback or a pair of flags, so the results don't
 * depend on what is installed on the machine. Most expectations are exact strings, which ties the
 * tests to wording, number format and order in English and Turkish.
 */
#include "VornKit/Design/VornSuiteWidgetPresenters.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(VornVirtualMemoryPillTest, StatusColourSymbolAndTitle) {
  // Title is left empty where a case is about colour and symbol; the loop then checks only that
  // the title begins with the English prefix, so such a case has to be in English.
  struct Case {
    const char* name;
    std::string pressure;
    int64_t pools, swapUsed, swapTotal;
    VornLanguage language;
    VornColor status;
    std::string symbol;
    std::string title;
  };
  // The order of the colours can be read from the cases: critical pressure turns a pool's violet
  // into the danger colour, a pool beats warning, and warning shows only without a pool. So
  // warning with one pool is violet, while warning with none has the warning colour. The symbol
  // follows the pool alone and ignores the pressure.
  const Case cases[] = {
      {"nothing at all", "normal", 0, 0, 0, VornLanguage::en, suiteCyan, "memorychip", "VM ON"},
      {"nothing, in Turkish", "normal", 0, 0, 0, VornLanguage::tr, suiteCyan, "memorychip", "Sanal Bellek ON"},
      {"swap in use", "normal", 0, 1'500'000'000, 2'000'000'000, VornLanguage::en, suiteCyan, "memorychip",
       "VM: Swap 1.50 GB"},
      {"a pool under critical pressure", "critical", 1, 0, 0, VornLanguage::en, VornGlassTokens::danger,
       "externaldrive.badge.timemachine", ""},
      {"a pool wins over warning", "warning", 1, 0, 0, VornLanguage::en, suiteViolet,
       "externaldrive.badge.timemachine", ""},
      {"warning without expansion", "warning", 0, 0, 0, VornLanguage::en, VornGlassTokens::warning, "memorychip",
       "VM ON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VornVirtualMemorySummary summary;
    summary.pressureLevel = c.pressure;
    summary.activeDiskPoolCount = c.pools;
    // Each pool stands for 8 GB, so a case without pools has no pool bytes either.
    summary.diskPoolVirtualBytes = c.pools * 8'000'000'000;
    summary.swapUsedBytes = c.swapUsed;
    summary.swapTotalBytes = c.swapTotal;
    const VornVirtualMemoryPillLook look = virtualMemoryPillLook(summary, c.language);
    EXPECT_EQ(look.status, c.status);
    EXPECT_EQ(look.symbol, c.symbol);
    if (!c.title.empty()) {
      EXPECT_EQ(look.title, c.title);
    } else {
      EXPECT_TRUE(look.title.starts_with("VM: ")) << look.title;
    }
  }
}

// The word before the badge is the interface language's; the badge reads
// the same in every language, as the memory sibling's own does.
TEST(VornVirtualMemoryPillTest, TheTitleNamesEveryPartInTheLanguageShown) {
  // All four kinds of memory are in use at once, which fixes their order in the title: pool,
  // virtual disk, RAM disk, swap. Units are decimal, with two places for GB and one for MB, so
  // 500'000'000 bytes read 500.0 MB. The swap total stays unset, since the title needs only the
  // bytes in use.
  VornVirtualMemorySummary summary;
  summary.activeDiskPoolCount = 1;
  summary.diskPoolVirtualBytes = 8'000'000'000;
  summary.mountedSparseDiskCount = 1;
  summary.sparseDiskVirtualBytes = 500'000'000;
  summary.mountedRAMDiskCount = 1;
  summary.ramDiskTotalBytes = 2'000'000'000;
  summary.swapUsedBytes = 1'500'000'000;
  EXPECT_EQ(virtualMemoryPillLook(summary, VornLanguage::en).title,
            "VM: Pool 8.00 GB + vDisk 500.0 MB + RAMDisk 2.00 GB + Swap 1.50 GB");
  // The pill keeps the decimal point in Turkish; the memory card further down writes a comma
  // there.
  EXPECT_EQ(virtualMemoryPillLook(summary, VornLanguage::tr).title,
            "Sanal Bellek: Pool 8.00 GB + vDisk 500.0 MB + RAMDisk 2.00 GB + Swap 1.50 GB");
  // A language without texts of its own reads as English.
  EXPECT_EQ(virtualMemoryPillLook(summary, VornLanguage::de).title.substr(0, 12), "VM: Pool 8.0");
}

// Builds a run in progress with four steps and 1.2 of 4.0 GB allocated. The fraction is set apart
// from the bytes, which alone would give 30 %; a test that expects 37% therefore shows that the
// percentage comes from the fraction. Only the English phase title is filled in.
TindleOffloadLiveProgress running(int64_t step, double fraction, std::string pressure) {
  TindleOffloadLiveProgress progress;
  progress.isRunning = true;
  progress.stepIndex = step;
  progress.totalSteps = 4;
  progress.fractionCompleted = fraction;
  progress.livePressure = std::move(pressure);
  progress.phaseTitleEN = "Freezing idle apps";
  progress.allocatedBytes = 1'200'000'000;
  progress.targetBytes = 4'000'000'000;
  return progress;
}

// Reduces the pills to their states, in step order, so that one comparison covers the whole row.
std::vector<VornOffloadStepState> states(const VornOffloadBannerLook& look) {
  std::vector<VornOffloadStepState> result;
  for (const auto& pill : look.pills) {
    result.push_back(pill.state);
  }
  return result;
}

// Takes one offload through its phases: running, completed, stopped before the end, and running
// without a target. Each phase changes the badge, the pills or what is offered to the user.
TEST(VornOffloadBannerTest, RunningCompletedAndStopped) {
  using S = VornOffloadStepState;
  // The two flags say whether cancelling and dismissing are possible at all. A running offload
  // with both set offers only the cancel button; dismissing has to wait for the completed summary.
  VornOffloadBannerLook look = offloadBannerLook(running(2, 0.37, "normal"), VornLanguage::en, true, true);
  EXPECT_TRUE(look.showsSpinner);
  EXPECT_EQ(look.badge, "STEP 2/4");
  EXPECT_EQ(look.accent, suiteViolet);
  EXPECT_EQ(look.byteProgress, "1.20 GB / 4.00 GB");
  EXPECT_EQ(look.percent, "37%");
  // At step 2 of 4 the step before it is done, the step itself is current and the later ones are
  // pending.
  EXPECT_EQ(states(look), (std::vector<S>{S::done, S::current, S::pending, S::pending}));
  EXPECT_TRUE(look.offersCancel);
  EXPECT_FALSE(look.offersDismiss);
  EXPECT_FALSE(look.detail.has_value());
  EXPECT_EQ(look.phaseTitle, "Freezing idle apps");

  // While the offload runs, the accent follows the live pressure: danger for critical, the warning
  // colour for warning, and violet for normal as above.
  EXPECT_EQ(offloadBannerLook(running(2, 0.37, "critical"), VornLanguage::en, true, true).accent,
            VornGlassTokens::danger);
  EXPECT_EQ(offloadBannerLook(running(2, 0.37, "warning"), VornLanguage::en, true, true).accent,
            VornGlassTokens::warning);
  EXPECT_FALSE(offloadBannerLook(running(2, 0.37, "normal"), VornLanguage::en, false, true).offersCancel);

  // The pressure stays critical on purpose here: a completed run shows the success colour whatever
  // the pressure was. The byte counts are still filled in too, yet the byte progress goes away.
  TindleOffloadLiveProgress done = running(4, 1, "critical");
  done.isRunning = false;
  done.isCompletedSummary = true;
  look = offloadBannerLook(done, VornLanguage::tr, true, true);
  EXPECT_FALSE(look.showsSpinner);
  EXPECT_EQ(look.badge, "TAMAMLANDI");
  EXPECT_EQ(look.accent, VornGlassTokens::success);
  EXPECT_FALSE(look.byteProgress.has_value());
  EXPECT_EQ(states(look), (std::vector<S>{S::done, S::done, S::done, S::done}));
  EXPECT_TRUE(look.offersDismiss);
  EXPECT_EQ(look.pills[3].title, "4. İade & Sonuç");
  EXPECT_FALSE(offloadBannerLook(done, VornLanguage::tr, true, false).offersDismiss);

  // Neither running nor completed: the steps before the third stay done, but the third falls back
  // to pending, because a step is current only while the offload runs. The badge still names the
  // step it stopped at.
  TindleOffloadLiveProgress stopped = running(3, 0.6, "normal");
  stopped.isRunning = false;
  look = offloadBannerLook(stopped, VornLanguage::en, true, true);
  EXPECT_EQ(look.badge, "STEP 3/4");
  EXPECT_EQ(states(look), (std::vector<S>{S::done, S::done, S::pending, S::pending}));

  // Without a target there is nothing to measure against, so the byte progress is absent although
  // 1.2 GB are allocated. The badge and the cancel text are Turkish, while the detail falls back
  // to the only language it was given in.
  TindleOffloadLiveProgress noTarget = running(1, 0, "normal");
  noTarget.targetBytes = 0;
  noTarget.detailEN = "Measuring";
  look = offloadBannerLook(noTarget, VornLanguage::tr, true, true);
  EXPECT_FALSE(look.byteProgress.has_value());
  EXPECT_EQ(look.percent, "0%");
  EXPECT_EQ(look.detail, "Measuring");  // no Turkish detail: the English one
  EXPECT_EQ(look.badge, "ADIM 1/4");
  EXPECT_EQ(look.cancelText, "İptal");
}

// A decoded fraction is shown as sent; one whose percentage no whole number
// holds shows 0% or 100%, its bar full or empty.
TEST(VornOffloadBannerTest, PercentageAndBarAreNotClamped) {
  // Percent and fill are worked out apart from each other, so the two can disagree at the ends:
  // -0.2 reads -20% over an empty bar.
  struct Case {
    double fraction;
    std::string percent;
    double fill;  // of a 200-pixel track
  };
  // On the 200-pixel track 0.37 fills 74 pixels. A fraction of 0.01 would fill 2 and 0.005 only 1,
  // so both are raised to 6 to stay visible, while exactly 0 stays at 0. Half a percent rounds up
  // to 1%. A fraction of 1.7 gives 340 pixels, beyond the track, so the result of the width
  // function is not limited to the track.
  for (const Case& c : {Case{0, "0%", 0}, Case{0.01, "1%", 6}, Case{0.005, "1%", 6}, Case{0.37, "37%", 74},
                        Case{1.7, "170%", 340}, Case{-0.2, "-20%", 0}, Case{1e300, "100%", 2e302},
                        Case{-1e300, "0%", 0}}) {
    SCOPED_TRACE(c.fraction);
    TindleOffloadLiveProgress progress = running(2, 0, "normal");
    progress.fractionCompleted = c.fraction;
    EXPECT_EQ(offloadBannerLook(progress, VornLanguage::en, false, false).percent, c.percent);
    EXPECT_DOUBLE_EQ(offloadBarFillWidth(c.fraction, 200), c.fill);
  }
}

std::vector<std::string> titles(const std::vector<VornSuiteChip>& chips) {
  std::vector<std::string> result;
  for (const auto& chip : chips) {
    result.push_back(chip.title);
  }
  return result;
}

// Covers which chips appear for a host, a set of siblings, a form and two counts, without a strip
// widget. The titles are compared in order.
TEST(VornSuiteStripTest, ChipsBySiblingPresenceFormAndCounts) {
  struct Case {
    const char* name;
    VornSuiteApp current;
    std::set<VornSuiteApp::Case> present;
    std::optional<int64_t> frozen, problematic;
    bool compact;
    std::vector<std::string> titles;
  };
  // Counts alone bring up no chip: 3 and 2 with no sibling present give an empty strip. With all
  // three present, the full form has nine chips in the order tindle, wendrop, vastrel. The compact
  // form leaves out the disk lab, the 24-hour usage and the thermals chip, and an absent count
  // leaves the title without a number.
  const Case cases[] = {
      {"nothing present: nothing at all", VornSuiteApp::sorvik, {}, 3, 2, false, {}},
      {"only the sensors sibling, full form", VornSuiteApp::sorvik, {VornSuiteApp::vastrel}, {}, {}, false,
       {"Vastrel HUD", "Thermals & Fan"}},
      {"the memory sibling hosting: its chips never show", VornSuiteApp::tindle,
       {VornSuiteApp::tindle, VornSuiteApp::vastrel}, 3, {}, false, {"Vastrel HUD", "Thermals & Fan"}},
      {"all, full form, with counts", VornSuiteApp::sorvik,
       {VornSuiteApp::tindle, VornSuiteApp::wendrop, VornSuiteApp::vastrel}, 3, 2, false,
       {"Smart RAM Offload", "Thaw Apps (3)", "Virtual Disk Lab", "Kill Frozen (2)", "Target Window",
        "Quick Kill HUD", "24h Usage", "Vastrel HUD", "Thermals & Fan"}},
      {"all, compact, nothing frozen", VornSuiteApp::sorvik,
       {VornSuiteApp::tindle, VornSuiteApp::wendrop, VornSuiteApp::vastrel}, 0, std::nullopt, true,
       {"Smart RAM Offload", "Kill Frozen", "Target Window", "Quick Kill HUD", "Vastrel HUD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VornSuiteStripInput input;
    input.currentApp = c.current;
    input.frozenAppCount = c.frozen;
    input.problematicCount = c.problematic;
    input.compact = c.compact;
    // The lambda refers to the current case, which is fine because the input is used up within the
    // same round of the loop.
    input.isPresent = [&](VornSuiteApp app) { return c.present.contains(app); };
    const auto chips = suiteStripChips(input);
    EXPECT_EQ(titles(chips), c.titles);
    for (const auto& chip : chips) {
      // Emphasis belongs to the kill chip with a count behind it. A plain "Kill Frozen" stays
      // unemphasised, and so does "Thaw Apps (3)" in spite of its number.
      EXPECT_EQ(chip.emphasized, chip.title == "Kill Frozen (2)") << chip.title;
    }
  }
}

TEST(VornSuiteStripTest, MessagesOfCommandAndWindowChips) {
  VornSuiteStripInput input;
  input.isPresent = [](VornSuiteApp) { return true; };
  // One frozen application is enough to bring up the thaw chip, which puts the disk lab at index
  // 2. The fixed indexes below depend on this count and on the default host and form.
  input.frozenAppCount = 1;
  auto chips = suiteStripChips(input);
  // Refers into the vector, as lab does below, so neither may be used once chips has been assigned
  // again for the Turkish texts.
  const VornSuiteChip& offload = chips.front();
  ASSERT_TRUE(offload.isCommand);
  // The summary decides first: if there is one it is the message, for success and failure alike.
  // Only an empty summary leads to the prepared texts, chosen by outcome and language.
  EXPECT_EQ(suiteCommandMessage(offload, true, "", VornLanguage::en), "Sent Smart RAM Offload to Tindle");
  EXPECT_EQ(suiteCommandMessage(offload, true, "Freed 2 GB", VornLanguage::en), "Freed 2 GB");
  EXPECT_EQ(suiteCommandMessage(offload, false, "", VornLanguage::en), "Tindle CLI is unavailable");
  EXPECT_EQ(suiteCommandMessage(offload, false, "", VornLanguage::tr), "Tindle CLI bulunamadı");
  EXPECT_EQ(suiteCommandMessage(offload, false, "timed out", VornLanguage::en), "timed out");
  const VornSuiteChip& lab = chips[2];
  // A window chip has no summary to show, so it carries its own failure text, made in the strip's
  // language together with the chip.
  EXPECT_FALSE(lab.isCommand);
  EXPECT_EQ(lab.failureMessage, "Tindle is not installed");

  input.language = VornLanguage::tr;
  // The language is fixed when the chips are made, so new texts need a new call; the chips made
  // before keep their English ones.
  chips = suiteStripChips(input);
  EXPECT_EQ(chips[1].title, "Donukları Uyandır (1)");
  EXPECT_EQ(chips[2].failureMessage, "Tindle kurulu değil");
  EXPECT_EQ(chips.back().help, "Vastrel canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç");
}

// Sets the pressure and leaves the rest at the defaults, which the card shows as zero bytes and
// nothing frozen.
VornVirtualMemorySummary memorySummary(std::string pressure) {
  VornVirtualMemorySummary summary;
  summary.pressureLevel = std::move(pressure);
  return summary;
}

// Checks the whole memory card for one summary at a time: the status colour and badges, the two
// gauges, and four tiles with value, detail and tint.
TEST(VornVirtualMemoryCardTest, StatusBadgesGaugesAndTiles) {
  struct Case {
    const char* name;
    VornVirtualMemorySummary summary;
    VornLanguage language;
    VornColor status;
    std::string state;
    std::optional<std::string> effective;
    std::string physical;
    std::string virtualArea;
    // The three tile lists run in parallel. Index 0 is swap, 1 the disk pool and 3 the frozen
    // applications; the tile at index 2 stays off in all the cases here. An absent detail means
    // the tile has no second line.
    std::vector<std::string> tileValues;
    std::vector<std::optional<std::string>> tileDetails;
    std::vector<VornColor> tileTints;
  };
  VornVirtualMemorySummary idle = memorySummary("normal");
  VornVirtualMemorySummary swap = memorySummary("warning");  // warning leaves the card alone
  // Worked through: 4 of 16 GB gives 25% on the physical gauge, 1.5 of 2 GB gives 75% on the
  // virtual one, and the effective size is the two totals added, 16 + 2 = 18 GB.
  swap.physicalTotalBytes = 16'000'000'000;
  swap.physicalUsedBytes = 4'000'000'000;
  swap.swapUsedBytes = 1'500'000'000;
  swap.swapTotalBytes = 2'000'000'000;
  swap.swapFileCount = 2;
  VornVirtualMemorySummary encrypted = swap;
  // Only the flag changes, so the swap tile's detail is what tells the two cases apart: "Plain"
  // becomes "AES-XTS" after the same 75%.
  encrypted.swapEncrypted = true;
  VornVirtualMemorySummary pool = memorySummary("critical");
  pool.activeDiskPoolCount = 1;
  pool.diskPoolVirtualBytes = 8'000'000'000;
  // With a pool the virtual gauge sets the bytes really on disk against the virtual size, 2 of 8
  // GB or 25%. The effective size is again the sum of the totals, 8 + 8 = 16 GB.
  pool.diskPoolActualDiskBytes = 2'000'000'000;
  pool.diskPoolNames = {"alpha", "beta"};
  pool.physicalTotalBytes = 8'000'000'000;
  // 9 of 8 GB would be 112.5 %. The percentage stops at 100%, but the text still shows both byte
  // counts as they are.
  pool.physicalUsedBytes = 9'000'000'000;  // above the total: capped
  // The same pool under mere warning, to show that the danger colour comes from critical pressure
  // and not from the pool.
  VornVirtualMemorySummary warningPool = pool;
  warningPool.pressureLevel = "warning";
  // Frozen applications don't make the card active: the badge stays on standby and the status
  // colour on success. Only the last tile changes, with the warning tint and the reclaimed bytes
  // as its detail.
  VornVirtualMemorySummary frozen = memorySummary("normal");
  frozen.frozenAppCount = 3;
  frozen.reclaimedFromFrozenBytes = 600'000'000;
  const auto muted = VornGlassTokens::textMuted;
  // The status moves from the success colour when idle to cyan with swap in use, violet with a
  // pool, and danger with a pool under critical pressure. Turkish cases write their numbers with a
  // comma, so 18.00 GB becomes 18,00 GB.
  const Case cases[] = {
      {"all zero", idle, VornLanguage::en, VornGlassTokens::success, "STANDBY", std::nullopt, "0 B / 0 B (0%)",
       "0 B (Standby)", {"0 B / 0 B", "Off", "Off", "0 frozen"}, {std::nullopt, std::nullopt, std::nullopt,
       std::nullopt}, {VornGlassTokens::textSecondary, muted, muted, muted}},
      {"all zero, Turkish", idle, VornLanguage::tr, VornGlassTokens::success, "HAZIR", std::nullopt, "0 B / 0 B (0%)",
       "0 B (Boşta)", {"0 B / 0 B", "Kapalı", "Kapalı", "0 donuk"}, {std::nullopt, std::nullopt, std::nullopt,
       std::nullopt}, {VornGlassTokens::textSecondary, muted, muted, muted}},
      {"swap in use", swap, VornLanguage::en, suiteCyan, "ACTIVE", "Effective: 18.00 GB", "4.00 GB / 16.00 GB (25%)",
       "1.50 GB / 2.00 GB (75%)", {"1.50 GB / 2.00 GB", "Off", "Off", "0 frozen"},
       {"75% \u2022 Plain", std::nullopt, std::nullopt, std::nullopt}, {suiteCyan, muted, muted, muted}},
      {"encrypted swap", encrypted, VornLanguage::tr, suiteCyan, "AÇIK", "Efektif: 18,00 GB",
       "4,00 GB / 16,00 GB (25%)", "1,50 GB / 2,00 GB (75%)", {"1,50 GB / 2,00 GB", "Kapalı", "Kapalı", "0 donuk"},
       {"75% \u2022 AES-XTS", std::nullopt, std::nullopt, std::nullopt}, {suiteCyan, muted, muted, muted}},
      {"a pool under critical pressure", pool, VornLanguage::en, VornGlassTokens::danger, "ACTIVE",
       "Effective: 16.00 GB", "9.00 GB / 8.00 GB (100%)", "2.00 GB / 8.00 GB (25%)",
       {"0 B / 0 B", "2.00 GB / 8.00 GB", "Off", "0 frozen"}, {std::nullopt, "alpha, beta", std::nullopt, std::nullopt},
       {VornGlassTokens::textSecondary, suiteViolet, muted, muted}},
      {"a pool under warning is violet", warningPool, VornLanguage::en, suiteViolet, "ACTIVE", "Effective: 16.00 GB",
       "9.00 GB / 8.00 GB (100%)", "2.00 GB / 8.00 GB (25%)", {"0 B / 0 B", "2.00 GB / 8.00 GB", "Off", "0 frozen"},
       {std::nullopt, "alpha, beta", std::nullopt, std::nullopt},
       {VornGlassTokens::textSecondary, suiteViolet, muted, muted}},
      {"three frozen", frozen, VornLanguage::tr, VornGlassTokens::success, "HAZIR", std::nullopt, "0 B / 0 B (0%)",
       "0 B (Boşta)", {"0 B / 0 B", "Kapalı", "Kapalı", "3 donuk"},
       {std::nullopt, std::nullopt, std::nullopt, "\u2193 600,0 MB"},
       {VornGlassTokens::textSecondary, muted, muted, VornGlassTokens::warning}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The accent colour is the caller's and tints just the physical gauge; the virtual gauge takes
    // the status colour. Empty presence flags stand for a sibling that isn't there, hence no
    // buttons.
    const auto look = virtualMemoryCardLook(c.summary, c.language, suiteTeal, {});
    EXPECT_EQ(look.status, c.status);
    EXPECT_EQ(look.stateBadge, c.state);
    EXPECT_EQ(look.effectiveBadge, c.effective);
    EXPECT_EQ(look.physical.value, c.physical);
    EXPECT_EQ(look.physical.tint, suiteTeal);
    EXPECT_EQ(look.virtualArea.value, c.virtualArea);
    EXPECT_EQ(look.virtualArea.tint, c.status);
    // Stops here on a wrong count, because the loop below indexes four tiles.
    ASSERT_EQ(look.tiles.size(), 4u);
    for (size_t index = 0; index < 4; ++index) {
      SCOPED_TRACE(index);
      EXPECT_EQ(look.tiles[index].value, c.tileValues[index]);
      EXPECT_EQ(look.tiles[index].detail, c.tileDetails[index]);
      EXPECT_EQ(look.tiles[index].tint, c.tileTints[index]);
    }
    EXPECT_TRUE(look.buttons.empty()) << "the memory sibling is not there";
  }
}

TEST(VornVirtualMemoryCardTest, ButtonsFollowTheSiblingAndTheFrozenCount) {
  struct Case {
    const char* name;
    VornMemorySiblingPresence presence;
    int64_t frozen;
    VornLanguage language;
    std::vector<std::string> titles;
  };
  // The first flag is the tool, the second the application. Either one brings the offload button,
  // but the disk lab needs the application. The thaw button needs a count above zero as well as
  // the sibling: three frozen applications with neither flag set give no buttons.
  const Case cases[] = {
      {"neither tool nor application", {false, false}, 3, VornLanguage::en, {}},
      {"tool only: no lab", {true, false}, 0, VornLanguage::en, {"Smart Offload"}},
      {"installed, nothing frozen", {false, true}, 0, VornLanguage::en, {"Smart Offload", "Disk Lab"}},
      {"installed, three frozen", {false, true}, 3, VornLanguage::en, {"Smart Offload", "Thaw (3)", "Disk Lab"}},
      {"installed, three frozen, Turkish", {true, true}, 3, VornLanguage::tr,
       {"Akıllı RAM Aç", "Uyandır (3)", "Disk Lab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VornVirtualMemorySummary summary;
    summary.frozenAppCount = c.frozen;
    const auto look = virtualMemoryCardLook(summary, c.language, suiteViolet, c.presence);
    std::vector<std::string> titles;
    for (const auto& button : look.buttons) {
      titles.push_back(button.title);
    }
    EXPECT_EQ(titles, c.titles);
    // Where there are buttons, the offload comes first and is the active one; the guard is for the
    // case without a sibling, where front() would have no element.
    if (!look.buttons.empty()) {
      EXPECT_TRUE(look.buttons.front().active);
      EXPECT_EQ(look.buttons.front().kind, VornSuiteCommandKind::tindleSmartOffload);
    }
  }
}

TEST(VornVirtualMemoryCardTest, CommandMessagesAndGaugeFill) {
  VornVirtualMemorySummary summary;
  // One frozen application adds the thaw button at index 1; without it the disk lab would move up
  // and the messages below would be asked of the wrong button.
  summary.frozenAppCount = 1;
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    const auto look = virtualMemoryCardLook(summary, language, suiteViolet, {true, true});
    ASSERT_EQ(look.buttons.size(), 3u);
    const auto& offload = look.buttons[0];
    const auto& thaw = look.buttons[1];
    const bool tr = language == VornLanguage::tr;
    // An empty summary after a success gives a text that belongs to the button, so offload and
    // thaw differ. The card says "Completed" where the strip says "Sent".
    EXPECT_EQ(memoryCardCommandMessage(offload, true, ""),
              tr ? "Tindle Akıllı RAM Açma tamamlandı" : "Completed Tindle Smart RAM Offload");
    EXPECT_EQ(memoryCardCommandMessage(thaw, true, ""),
              tr ? "Tindle CLI ile donuk uygulamalar uyandırıldı" : "Thawed all frozen apps via Tindle CLI");
    EXPECT_EQ(memoryCardCommandMessage(offload, true, "Freed 2 GB"), "Freed 2 GB");
    EXPECT_EQ(memoryCardCommandMessage(offload, false, "tool failed"), "tool failed");
    // A failure is never handed over as nothing.
    EXPECT_EQ(memoryCardCommandMessage(offload, false, ""),
              tr ? "Tindle Akıllı RAM Açma tamamlanmadı" : "Tindle Smart RAM Offload did not complete");
    EXPECT_EQ(memoryCardCommandMessage(thaw, false, ""),
              tr ? "Tindle donuk uygulamaları uyandıramadı" : "Tindle could not thaw the frozen apps");
  }
  struct Fill {
    double fraction, width, expected;
  };
  // On a 300-pixel gauge 0.001 would fill 0.3 pixels and is raised to 4, while 0 and negative
  // fractions stay empty. Unlike the offload bar, this one stops at its full width: 1.7 gives 300
  // and not 510.
  for (const Fill& f : {Fill{0, 300, 0}, Fill{0.001, 300, 4}, Fill{0.5, 300, 150}, Fill{1.7, 300, 300},
                        Fill{-0.2, 300, 0}}) {
    EXPECT_DOUBLE_EQ(memoryGaugeFillWidth(f.fraction, f.width), f.expected) << f.fraction;
  }
}

}  // namespace
}  // namespace vorn
