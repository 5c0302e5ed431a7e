/*
 * Turns memory summaries, offload progress and sibling presence into ready-to-draw values:
 * colours, localized texts, fractions and button lists. Each look function fills one struct from
 * its arguments, picking a status colour by a fixed priority and leaving optional fields empty
 * where there is nothing to show. The strip's chips come from a static table, filtered by host,
 * presence, compactness and counts; the card's buttons depend on presence and the frozen count.
 * Two message functions later turn a finished command's outcome into the line handed to the host.
 * Nothing is kept between calls, so no order of calls is needed.
 */
#include "VornKit/Design/VornSuiteWidgetPresenters.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// English comes first and Turkish second; both have the same type, so swapped arguments would
// compile and show the wrong language.
std::string text(std::string_view en, std::string_view tr, VornLanguage language) {
  return vornText(en, tr, language);
}

// The table fills this struct by position, so a field added or moved here must be matched in each
// row. Neighbouring strings share a type, and the compiler won't notice two of them exchanged.
struct ChipRow {
  VornSuiteApp sibling;
  VornSuiteCommandKind::Case kind;
  bool isCommand;
  // Left out of the compact strip; suiteStripChips skips such a row when the input is compact.
  bool fullOnly;
  const char* titleEN;
  const char* titleTR;
  const char* symbol;
  VornColor tint;
  const char* helpEN;
  const char* helpTR;
  const char* successEN;
  const char* successTR;
};

// In display order; the thaw and kill counts are added below.
const ChipRow chipRows[] = {
    {VornSuiteApp::tindle, VornSuiteCommandKind::tindleSmartOffload, true, false, "Smart RAM Offload", "Akıllı RAM Aç",
     "bolt.fill", suiteViolet, "Trigger Tindle smart memory offload in the background",
     "Arka planda Tindle akıllı bellek rahatlatmayı çalıştır", "Sent Smart RAM Offload to Tindle",
     "Tindle Akıllı RAM Açma tetiklendi"},
    {VornSuiteApp::tindle, VornSuiteCommandKind::tindleThawAll, true, false, "Thaw Apps", "Donukları Uyandır",
     "sun.max.fill", VornGlassTokens::warning, "Resume all apps frozen by Tindle",
     "Tindle tarafından dondurulan tüm uygulamaları uyandır", "Sent Thaw All command to Tindle",
     "Tindle tüm donukları uyandırma komutu gönderildi"},
    {VornSuiteApp::tindle, VornSuiteCommandKind::tindleOpenDiskLab, false, true, "Virtual Disk Lab", "Sanal Disk Lab",
     "externaldrive.badge.timemachine", suiteViolet, "Open Tindle Virtual Disk & mmap Pool Lab",
     "Tindle Sanal Disk ve Bellek Havuzu Laboratuvarını aç", "Opening Tindle Virtual Disk Lab",
     "Tindle Sanal Disk Laboratuvarı açılıyor"},
    {VornSuiteApp::wendrop, VornSuiteCommandKind::wendropAllFrozen, true, false, "Kill Frozen", "Donmuşları Öldür",
     "xmark.octagon.fill", VornGlassTokens::danger, "Terminate unresponsive or frozen apps via Wendrop",
     "Yanıt vermeyen/donmuş uygulamaları Wendrop ile sonlandır", "Sent Kill All Frozen command to Wendrop",
     "Wendrop'e donmuş uygulamaları öldürme komutu gönderildi"},
    {VornSuiteApp::wendrop, VornSuiteCommandKind::wendropOpenCrosshair, false, false, "Target Window",
     "Pencere Hedefle", "scope", suiteCoral, "Activate Wendrop crosshair to click-kill any frozen window",
     "Herhangi bir donmuş pencereyi tıklayıp öldürmek için Wendrop nişangahını aç",
     "Wendrop window targeter activated", "Wendrop pencere hedefleme nişangahı açıldı"},
    {VornSuiteApp::wendrop, VornSuiteCommandKind::wendropToggleQuickHUD, false, false, "Quick Kill HUD",
     "Hızlı Öldür HUD", "bolt.circle.fill", suiteCoral, "Toggle Wendrop floating Quick Kill HUD",
     "Wendrop yüzen Hızlı Öldürme panelini aç/kapat", "Toggled Wendrop Quick HUD",
     "Wendrop Hızlı Öldür HUD açıldı/kapatıldı"},
    {VornSuiteApp::wendrop, VornSuiteCommandKind::wendropOpenAnalytics24h, false, true, "24h Usage", "24s Analiz",
     "chart.bar.xaxis", suiteCoral, "Open Wendrop 24h CPU / RAM / Disk analytics",
     "Wendrop 24 saatlik CPU / RAM / Disk analizini aç", "Opening Wendrop 24h Analytics",
     "Wendrop 24 Saatlik Analiz açılıyor"},
    {VornSuiteApp::vastrel, VornSuiteCommandKind::vastrelToggleHUD, false, false, "Vastrel HUD", "Vastrel HUD",
     "rectangle.inset.topright.filled", suiteCyan, "Show or hide the Vastrel floating desktop telemetry HUD",
     "Vastrel masaüstü yüzen sensör HUD'unu aç/kapat", "Toggled Vastrel Floating HUD",
     "Vastrel Masaüstü HUD açıldı/kapatıldı"},
    {VornSuiteApp::vastrel, VornSuiteCommandKind::vastrelOpenThermalsPower, false, true, "Thermals & Fan",
     "Sıcaklık & Fan", "thermometer.medium", suiteCyan, "Open Vastrel live thermal sensors, fan RPM & power view",
     "Vastrel canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç", "Opening Vastrel Thermals & Power",
     "Vastrel Sıcaklık ve Fan ekranı açılıyor"},
};

}  // namespace

// The colour is the first match of critical pressure, active expansion, warning pressure, then
// cyan. A warning while expansion is active therefore stays violet, while critical pressure
// overrides the violet.
VornVirtualMemoryPillLook virtualMemoryPillLook(const VornVirtualMemorySummary& summary, VornLanguage language) {
  const bool expansion = summary.isTindleVirtualExpansionActive();
  VornVirtualMemoryPillLook look;
  if (summary.pressureLevel == "critical") {
    look.status = VornGlassTokens::danger;
  } else if (expansion) {
    look.status = suiteViolet;
  } else if (summary.pressureLevel == "warning") {
    look.status = VornGlassTokens::warning;
  } else {
    look.status = suiteCyan;
  }
  // Chosen by expansion alone, apart from the colour: under critical pressure an active expansion
  // still shows the drive symbol, in the danger colour.
  look.symbol = expansion ? "externaldrive.badge.timemachine" : "memorychip";
  const std::string word = text("VM", "Sanal Bellek", language);
  const std::string badge = summary.compactBadgeText();
  look.title = badge.empty() ? word + " ON" : word + ": " + badge;
  look.tooltip = text("Virtual Memory active — click to open Tindle",
                      "Sanal Bellek aktif — Tindle ile yönetmek için tıklayın", language);
  return look;
}

// Two flags steer the result separately: isCompletedSummary decides the accent, the badge and
// whether all pills are done, while isRunning decides the spinner, the byte progress and which
// button is offered. Both may be set at once, and then the banner reads as done and still spins.
VornOffloadBannerLook offloadBannerLook(const TindleOffloadLiveProgress& progress, VornLanguage language,
                                        bool hasCancel, bool hasDismiss) {
  VornOffloadBannerLook look;
  // Tested before the pressure, so a finished offload shows success even if the last pressure
  // reading was critical.
  if (progress.isCompletedSummary) {
    look.accent = VornGlassTokens::success;
  } else if (progress.livePressure == "critical") {
    look.accent = VornGlassTokens::danger;
  } else if (progress.livePressure == "warning") {
    look.accent = VornGlassTokens::warning;
  } else {
    look.accent = suiteViolet;
  }
  look.showsSpinner = progress.isRunning;
  // The addition binds tighter than the conditional, so the step numbers belong to the second
  // branch alone: step 2 of 4 gives "STEP 2/4", a completed summary just "DONE".
  look.badge = progress.isCompletedSummary ? text("DONE", "TAMAMLANDI", language)
                                           : text("STEP ", "ADIM ", language) + std::to_string(progress.stepIndex) +
                                                 "/" + std::to_string(progress.totalSteps);
  look.phaseTitle = text(progress.phaseTitleEN, progress.phaseTitleTR, language);
  // Without a target there is no meaningful "x / y", and once the run stops the figures are no
  // longer live; in both cases the field stays empty.
  if (progress.targetBytes > 0 && progress.isRunning) {
    look.byteProgress = VornByteFormatter::format(progress.allocatedBytes, language) + " / " +
                        VornByteFormatter::format(progress.targetBytes, language);
  }
  // Half away from zero, as std::round does. A decoded fraction is shown as
  // sent (1.7 as 170%); one whose percentage no whole number holds is shown
  // taken to 0 to 1.
  double percent = std::round(progress.fractionCompleted * 100);
  // Written as a negated comparison so that NaN, for which each ordered comparison is false,
  // enters the branch too. The bound also keeps the cast below within long long, since converting
  // an out-of-range double is undefined.
  if (!(std::abs(percent) < 1e15)) {
    // NaN needs its own test because NaN < 0 is false and would give 100. Negative infinity
    // becomes 0 and positive infinity 100, while an ordinary -0.5 never gets here and shows as
    // -50%.
    percent = std::isnan(percent) || percent < 0 ? 0 : 100;
  }
  look.percent = std::to_string(static_cast<long long>(percent)) + "%";
  // An empty text leaves the optional unset, so the widget can tell no detail from a detail to
  // draw.
  if (std::string detail = text(progress.detailEN, progress.detailTR, language); !detail.empty()) {
    look.detail = std::move(detail);
  }
  // Cancel and dismiss test opposite values of isRunning, so at most one is offered, and neither
  // when the host lacks the matching handler.
  look.offersCancel = progress.isRunning && hasCancel;
  look.offersDismiss = !progress.isRunning && hasDismiss;
  look.cancelText = text("Cancel", "İptal", language);
  look.dismissText = text("Dismiss", "Kapat", language);
  const std::pair<const char*, const char*> titles[] = {{"1. Measure RAM", "1. Bellek Ölçümü"},
                                                        {"2. Freeze Idle Apps", "2. Pasifleri Dondur"},
                                                        {"3. Swap Wave", "3. Swap Dalgası"},
                                                        {"4. Release & Verify", "4. İade & Sonuç"}};
  // Counts from 1 to compare directly with stepIndex, hence the index - 1 into the titles. The
  // four pills are fixed; totalSteps reaches just the badge.
  for (int64_t index = 1; index <= 4; ++index) {
    VornOffloadStepPill pill{text(titles[index - 1].first, titles[index - 1].second, language),
                             VornOffloadStepState::pending};
    if (progress.isCompletedSummary) {
      pill.state = VornOffloadStepState::done;
      // Keeps the running step highlighted although its state is done; offloadStepFillOpacity
      // reads this mark.
      pill.markedCurrent = progress.isRunning && index == progress.stepIndex;
    } else if (progress.isRunning) {
      // With stepIndex 3 the pills are done, done, current, pending. A stepIndex of 0 leaves all
      // four pending.
      pill.state = index < progress.stepIndex    ? VornOffloadStepState::done
                   : index == progress.stepIndex ? VornOffloadStepState::current
                                                 : VornOffloadStepState::pending;
    } else {
      // Stopped without completing: the step it had reached counts as pending, not current, so
      // stepIndex 3 gives done, done, pending, pending.
      pill.state = index < progress.stepIndex ? VornOffloadStepState::done : VornOffloadStepState::pending;
    }
    look.pills.push_back(std::move(pill));
  }
  return look;
}

std::string_view offloadStepSymbol(VornOffloadStepState state) {
  switch (state) {
    case VornOffloadStepState::done:
      return "checkmark.circle.fill";
    case VornOffloadStepState::current:
      return "bolt.circle.fill";
    case VornOffloadStepState::pending:
      return "circle";
  }
  // Reached just for a value outside the enumerators. With no default case, compilers can warn
  // when a new state is not handled above.
  return "circle";
}

double offloadStepFillOpacity(const VornOffloadStepPill& pill) {
  switch (pill.state) {
    case VornOffloadStepState::done:
      // A completed step that is also marked current gets the same fill as the current state, so
      // it stands out from its done neighbours.
      return pill.markedCurrent ? 0.22 : 0.14;
    case VornOffloadStepState::current:
      return 0.22;
    case VornOffloadStepState::pending:
      return 0.06;
  }
  return 0.06;
}

// On a 200 pixel track 0.01 would give 2 and is raised to 6, while 1.7 gives 340, so the caller
// must clip. A zero or negative fraction gives 0.
double offloadBarFillWidth(double fractionCompleted, double trackWidth) {
  return std::max(fractionCompleted > 0 ? 6.0 : 0.0, fractionCompleted * trackWidth);
}

// Walks the table once, remembering the presence answer for the sibling of the preceding rows.
// Since the rows of one sibling stand together, isPresent is asked at most once per sibling; a
// scattered row would cause a repeated question.
std::vector<VornSuiteChip> suiteStripChips(const VornSuiteStripInput& input) {
  std::vector<VornSuiteChip> chips;
  std::optional<VornSuiteApp> checked;
  bool present = false;
  for (const ChipRow& row : chipRows) {
    // The empty optional makes the first row ask, whatever its sibling is.
    if (!checked || *checked != row.sibling) {
      checked = row.sibling;
      // The order of the tests matters: the host is ruled out before any question is asked, and an
      // empty isPresent is caught before the call, which would otherwise throw
      // std::bad_function_call. Without that function the strip is simply empty.
      present = row.sibling != input.currentApp && input.isPresent && input.isPresent(row.sibling);
    }
    if (!present || (row.fullOnly && input.compact)) {
      continue;
    }
    // Filled by position; the lone false is emphasized, which the kill chip may set below.
    VornSuiteChip chip{row.sibling,
                       row.kind,
                       row.isCommand,
                       text(row.titleEN, row.titleTR, input.language),
                       row.symbol,
                       row.tint,
                       text(row.helpEN, row.helpTR, input.language),
                       false,
                       text(row.successEN, row.successTR, input.language),
                       std::string(row.sibling.rawValue()) + text(" is not installed", " kurulu değil", input.language)};
    // Thawing makes sense just with something frozen, so an unknown count or one below 1 drops the
    // chip altogether. A count of 3 gives "Thaw Apps (3)".
    if (row.kind == VornSuiteCommandKind::tindleThawAll) {
      if (!input.frozenAppCount || *input.frozenAppCount < 1) {
        continue;
      }
      chip.title += " (" + std::to_string(*input.frozenAppCount) + ")";
    }
    // Unlike the thaw chip this one stays without a count, because the command can still be sent.
    // A count of 2 gives "Kill Frozen (2)" and emphasizes the chip; unknown or 0 leaves the plain
    // title.
    if (row.kind == VornSuiteCommandKind::wendropAllFrozen && input.problematicCount &&
        *input.problematicCount >= 1) {
      chip.title += " (" + std::to_string(*input.problematicCount) + ")";
      chip.emphasized = true;
    }
    chips.push_back(std::move(chip));
  }
  return chips;
}

// The bus's summary wins on failure as well as on success. The chip's own failureMessage is not
// read here, and language matters just for the last fallback, as the success text was localized
// when the chip was built.
std::string suiteCommandMessage(const VornSuiteChip& chip, bool succeeded, const std::string& summary,
                                VornLanguage language) {
  if (!summary.empty()) {
    return summary;
  }
  if (succeeded) {
    return chip.successMessage;
  }
  return std::string(chip.sibling.rawValue()) + text(" CLI is unavailable", " CLI bulunamadı", language);
}

namespace {

// Rounds halves away from zero, so 37.5 gives "38". The value must be finite and fit a long long,
// as nothing here limits it.
std::string wholePercent(double percent) { return std::to_string(static_cast<long long>(std::round(percent))); }

// Returns no value instead of an empty string for an empty list, so a tile gets no detail line.
// Two names "A" and "B" give "A, B".
std::optional<std::string> joined(const std::vector<std::string>& names) {
  if (names.empty()) {
    return std::nullopt;
  }
  std::string result;
  for (const std::string& name : names) {
    result += (result.empty() ? "" : ", ") + name;
  }
  return result;
}

}  // namespace

// The presence affects just the buttons; the gauges and tiles are built from the summary even when
// the sibling is not there.
VornVirtualMemoryCardLook virtualMemoryCardLook(const VornVirtualMemorySummary& summary, VornLanguage language,
                                                VornColor accent, VornMemorySiblingPresence presence) {
  const auto bytes = [language](int64_t count) { return VornByteFormatter::format(count, language); };
  // Judged by mounted or active counts, not by isTindleRunning, which here feeds just the live
  // badge.
  const bool expansion =
      summary.activeDiskPoolCount >= 1 || summary.mountedSparseDiskCount >= 1 || summary.mountedRAMDiskCount >= 1;
  VornVirtualMemoryCardLook look;
  // A warning pressure does not colour the card: its gauges say as much.
  if (summary.pressureLevel == "critical") {
    look.status = VornGlassTokens::danger;
  } else if (expansion) {
    look.status = suiteViolet;
  } else if (summary.swapUsedBytes >= 1) {
    // Swap in use colours the card just when no pool or disk is active; with neither, the card
    // shows success.
    look.status = suiteCyan;
  } else {
    look.status = VornGlassTokens::success;
  }
  look.title = text("Virtual Memory & Tindle Pools", "Sanal Bellek & Tindle Havuzları", language);
  look.stateBadge = summary.isAnyVirtualMemoryActive() ? text("ACTIVE", "AÇIK", language)
                                                       : text("STANDBY", "HAZIR", language);
  look.showsLiveBadge = summary.isTindleRunning;
  const int64_t allocated = summary.totalVirtualAllocatedBytes();
  // The same threshold removes the badge here and turns the virtual gauge's value into "0 B
  // (Standby)" below, so both agree on when nothing is allocated.
  if (allocated >= 1) {
    look.effectiveBadge = text("Effective: ", "Efektif: ", language) + bytes(summary.totalEffectiveMemoryCapacityBytes());
  }

  const double physicalPercent = summary.physicalUsedPercent();
  // The text takes a percentage and the bar a fraction, hence the division by 100. This gauge has
  // the caller's accent, while the virtual one follows the card's status and so turns to the
  // danger colour under critical pressure.
  look.physical = {text("Physical RAM", "Fiziksel RAM", language),
                   bytes(summary.physicalUsedBytes) + " / " + bytes(summary.physicalTotalBytes) + " (" +
                       wholePercent(physicalPercent) + "%)",
                   physicalPercent / 100, accent};
  look.virtualArea = {text("Virtual RAM Area (Swap + Tindle)", "Sanal RAM Alanı (Swap + Tindle)", language),
                      allocated < 1 ? text("0 B (Standby)", "0 B (Boşta)", language)
                                    : bytes(summary.totalVirtualUsedBytes()) + " / " + bytes(allocated) + " (" +
                                          wholePercent(summary.virtualUsedPercent()) + "%)",
                      summary.virtualUsedPercent() / 100, look.status};

  // The kernel's swap: named plainly, since the swap of this desktop is
  // what the tile measures.
  VornMemoryStatTileLook swap{summary.swapFileCount < 1 ? "Swap" : "Swap (" + std::to_string(summary.swapFileCount) + ")",
                              bytes(summary.swapUsedBytes) + " / " + bytes(summary.swapTotalBytes), std::nullopt,
                              summary.swapUsedBytes < 1 ? VornGlassTokens::textSecondary : suiteCyan};
  // Guards the division: without a swap total there is no share, and the detail stays empty. The
  // casts avoid integer division, which would turn 3 of 4 GB into 0 instead of 75%, and the clamp
  // holds a used figure above the total at 100%.
  if (summary.swapTotalBytes >= 1) {
    const double share = std::clamp(static_cast<double>(summary.swapUsedBytes) /
                                        static_cast<double>(summary.swapTotalBytes) * 100,
                                    0.0, 100.0);
    swap.detail = wholePercent(share) + "% \u2022 " + (summary.swapEncrypted ? "AES-XTS" : "Plain");
  }
  const std::string off = text("Off", "Kapalı", language);
  // The count decides value and tint, but the detail depends on the name list alone, so names
  // would still show beside "Off" if the summary carried them. The sparse disk tile works alike.
  VornMemoryStatTileLook pools{text("mmap Disk Pools", "Disk Bellek Havuzu", language),
                               summary.activeDiskPoolCount < 1 ? off
                                                               : bytes(summary.diskPoolActualDiskBytes) + " / " +
                                                                     bytes(summary.diskPoolVirtualBytes),
                               joined(summary.diskPoolNames),
                               summary.activeDiskPoolCount < 1 ? VornGlassTokens::textMuted : suiteViolet};
  VornMemoryStatTileLook sparse{text("Virtual Sparse Disk", "Sanal Seyrek Disk", language),
                                summary.mountedSparseDiskCount < 1 ? off
                                                                   : bytes(summary.sparseDiskActualBytes) + " / " +
                                                                         bytes(summary.sparseDiskVirtualBytes),
                                joined(summary.sparseDiskNames),
                                summary.mountedSparseDiskCount < 1 ? VornGlassTokens::textMuted : suiteTeal};
  // Two subjects share this tile. A mounted RAM disk's size takes the value, else the frozen
  // count; reclaimed bytes take the detail, else the disk names. With no disk and 3 frozen apps it
  // reads "3 frozen" in the warning colour, with 0 it reads "0 frozen" and is muted.
  VornMemoryStatTileLook ramDisk{
      text("RAM-Disk / Frozen", "RAM-Disk / Donuk", language),
      summary.mountedRAMDiskCount < 1
          ? std::to_string(summary.frozenAppCount) + " " + text("frozen", "donuk", language)
          : bytes(summary.ramDiskTotalBytes),
      summary.reclaimedFromFrozenBytes >= 1 ? std::optional<std::string>("\u2193 " + bytes(summary.reclaimedFromFrozenBytes))
                                            : joined(summary.ramDiskNames),
      summary.mountedRAMDiskCount >= 1 || summary.frozenAppCount >= 1 ? VornGlassTokens::warning
                                                                      : VornGlassTokens::textMuted};
  look.tiles = {std::move(swap), std::move(pools), std::move(sparse), std::move(ramDisk)};

  // Either form of presence is enough to offer the commands.
  if (presence.cliAvailable || presence.installed) {
    look.buttons.push_back({VornSuiteCommandKind::tindleSmartOffload, true,
                            text("Smart Offload", "Akıllı RAM Aç", language), "bolt.fill", true,
                            text("Completed Tindle Smart RAM Offload", "Tindle Akıllı RAM Açma tamamlandı", language),
                            text("Tindle Smart RAM Offload did not complete", "Tindle Akıllı RAM Açma tamamlanmadı",
                                 language)});
    if (summary.frozenAppCount >= 1) {
      const std::string count = "(" + std::to_string(summary.frozenAppCount) + ")";
      look.buttons.push_back({VornSuiteCommandKind::tindleThawAll, true,
                              text("Thaw " + count, "Uyandır " + count, language), "sun.max.fill", false,
                              text("Thawed all frozen apps via Tindle CLI",
                                   "Tindle CLI ile donuk uygulamalar uyandırıldı", language),
                              text("Tindle could not thaw the frozen apps", "Tindle donuk uygulamaları uyandıramadı",
                                   language)});
    }
    // The lab is a window, so a command-line tool alone does not offer it. Its messages stay
    // empty, which is why memoryCardCommandMessage suits just the command buttons.
    if (presence.installed) {
      look.buttons.push_back({VornSuiteCommandKind::tindleOpenDiskLab, false, "Disk Lab",
                              "externaldrive.badge.timemachine", false, {}});
    }
  }
  return look;
}

double memoryGaugeFillWidth(double fraction, double trackWidth) {
  return std::max(fraction > 0 ? 4.0 : 0.0, std::clamp(fraction, 0.0, 1.0) * trackWidth);
}

std::string memoryCardCommandMessage(const VornMemoryCardButton& button, bool succeeded, const std::string& summary) {
  if (summary.empty()) {
    return succeeded ? button.successMessage : button.failureMessage;
  }
  return summary;
}

}  // namespace vorn
