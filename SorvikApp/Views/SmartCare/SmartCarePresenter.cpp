/*
 * Works out what the Smart Care panel shows, as text, colours, fractions and small structs; it
 * touches no widget and keeps no state. Two functions, heroInputs and dashboardInputs, copy the
 * view model's present values into plain structs. The others derive the hero card, the six pillar
 * cards and the live row from those structs or from figures passed in. A change in the view model
 * therefore shows only after the inputs are gathered again. Absent optionals carry meaning
 * throughout: no report, no score, no label to offer. Texts are given in English and Turkish, and
 * the language argument picks one.
 */
#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/CleanupSummaryText.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornDateText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

namespace sorvik::SmartCarePresenter {
namespace {

using shellWidgets::qs;
using shellWidgets::localized;

using vorn::VornLanguage;
using vorn::vornText;

// Sizes in the cards, the button labels and the history all pass through here, so equal figures
// read alike across the panel.
std::string bytes(int64_t value, vorn::VornLanguage language) { return vorn::VornByteFormatter::format(value, language); }
std::string number(int64_t value) { return std::to_string(value); }
// Takes 0xRRGGBB. QColor::fromRgb ignores the top byte, so the colour is opaque although these
// constants carry no alpha.
QColor hex(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }
QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

// One decimal with a point, whatever the C locale says.
std::string oneDecimal(double seconds) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 1);
  // to_chars writes no terminating null, so the end comes from the pointer it returns. 12.34 gives
  // "12.3".
  return std::string(buffer, written.ptr);
}

// Rounds down, so 100 appears only once the fraction reaches 1: 0.999 gives 99. Values outside 0
// to 1 are clamped to the nearer end.
int truncatedPercent(double fraction) {
  // Must come before the clamp: NaN passes through std::clamp unchanged, and converting it to int
  // is undefined. Infinity gives 0 here too, not 100.
  if (!std::isfinite(fraction)) {
    return 0;
  }
  return static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
}

}  // namespace

// ---- The hero card ----

HeroInputs::Report heroReport(const SmartCareHealthBreakdown& health, double durationSeconds,
                              int64_t totalReclaimableBytes, int64_t safeAutoCleanBytes) {
  // The initialiser is positional, so it has to follow the field order of HeroInputs::Report. Two
  // sub-scores swapped here would still compile and end up under each other's pill.
  return {health.overallScore, health.storageScore, health.securityScore, health.performanceScore,
          health.appHygieneScore, health.gradeLabel(), health.accentHex(), durationSeconds, totalReclaimableBytes,
          safeAutoCleanBytes};
}

// Reads the view model once into one struct, so that the gauge, badge and buttons derived from it
// agree with each other. With no report in the view model, inputs.report stays empty, and the
// functions below take that as "not scanned yet".
HeroInputs heroInputs(const CleanWorkspaceViewModel& vm) {
  HeroInputs inputs;
  const SmartCareProgressMonitor& monitor = vm.smartCareMonitor;
  inputs.isRunning = monitor.isRunning.get();
  inputs.progressFraction = monitor.progressFraction.get();
  inputs.completedCount = monitor.completedCount.get();
  inputs.stageText = monitor.stageText.get();
  if (const Shared<SmartCareReport>& report = vm.smartCareReport.get()) {
    // The totals as the view model counts them: the reclaimable total of
    // the junk and developer figures the cards show, and what the safe
    // clean offers.
    inputs.report = heroReport(report->health, report->durationSeconds, vm.smartCareReclaimableBytes(),
                               vm.smartCareSafeCleanBytes());
  }
  inputs.devFolder = vm.smartCareDevFolder();
  inputs.lastHealthScore = vm.lifetimeStats.get().lastHealthScore;
  inputs.trashBinBytes = vm.trashBinBytes();
  // Kept apart from the byte count, because a zero there cannot tell an empty Trash from one that
  // was not read.
  inputs.trashUnreadable = !vm.unreadableTrashPlaces().empty();
  inputs.isTrashing = vm.isTrashing.get();
  inputs.isReminderDue = vm.isSmartCareReminderDue();
  return inputs;
}

// The first match wins. A rescan shows as running although the earlier report is still held, and
// the remembered score counts only while there is no report.
HeroState heroState(const HeroInputs& inputs) {
  if (inputs.isRunning) {
    return HeroState::running;
  }
  if (inputs.report) {
    return HeroState::report;
  }
  return inputs.lastHealthScore ? HeroState::rememberedScore : HeroState::ready;
}

// Does not look at isRunning; callers that show progress test for a run first. An empty result
// means neither a report nor a remembered score, which gaugeCentre shows as READY and ringFraction
// as its shortest arc.
std::optional<int> displayedScore(const HeroInputs& inputs) {
  if (inputs.report) {
    return inputs.report->overallScore;
  }
  return inputs.lastHealthScore;
}

// Only a report brings a colour of its own; a remembered score is a bare number and takes the
// product accent.
QColor scoreColor(const HeroInputs& inputs) { return inputs.report ? hex(inputs.report->accentHex) : accent(); }

double ringFraction(const HeroInputs& inputs) {
  if (inputs.isRunning) {
    // NaN would pass through the clamp and reach the ring, so a fraction that is not finite counts
    // as no progress. Unlike the score below, progress has no minimum and may start at an empty
    // ring.
    return std::isfinite(inputs.progressFraction) ? std::clamp(inputs.progressFraction, 0.0, 1.0) : 0.0;
  }
  // A score of 72 gives 0.72. No score, or one below 3, is raised to 0.03, about 11 degrees of
  // arc, so the ring still shows a trace of colour.
  return std::max(displayedScore(inputs).value_or(0) / 100.0, 0.03);
}

// The last two values of the result mark the run and the missing score. At most one of them is
// set, and neither is when a score is shown.
GaugeCentre gaugeCentre(const HeroInputs& inputs, VornLanguage language) {
  if (inputs.isRunning) {
    // Truncated like the memory figure: a progress of 0.456 reads 45%. The label stays empty
    // during a run.
    return {QString::number(truncatedPercent(inputs.progressFraction)) + QLatin1Char('%'), QString(), true, false};
  }
  const std::optional<int> score = displayedScore(inputs);
  if (!score) {
    return {QString(), localized("READY", "HAZIR", language), false, true};
  }
  // The remembered score comes without a grade, so a plain word stands in its place. The report's
  // grade is shown as it comes, whatever the language.
  const QString label = inputs.report ? qs(inputs.report->gradeLabel) : localized("SCORE", "SKOR", language);
  return {QString::number(*score), label, false, false};
}

// One badge at most. The duration of a report hides a reminder that is due, and a run hides both;
// when nothing applies the result is a default Badge.
Badge badge(const HeroInputs& inputs, VornLanguage language) {
  if (inputs.isRunning) {
    return {};
  }
  if (inputs.report) {
    // 3.27 seconds reads "3.3s", with a decimal point in Turkish too.
    return {BadgeKind::duration, qs(oneDecimal(inputs.report->durationSeconds) + "s")};
  }
  if (inputs.isReminderDue) {
    return {BadgeKind::reminder, localized("Scan Recommended", "Tarama Önerilir", language)};
  }
  return {};
}

// The 5 is fixed text and has to change with the number of stages the monitor counts. Two
// completed stages read "2/5 · " and then the stage text, which is shown as given; no language is
// taken here.
QString progressLine(int64_t completedCount, const std::string& stageText) {
  return qs(number(completedCount) + "/5 · " + stageText);
}

// Both languages are composed on each call and one is returned. The sizes are already formatted
// for the requested language, so only the sentence of that language has matching figures.
QString summary(int64_t totalReclaimableBytes, int64_t safeAutoCleanBytes, VornLanguage language,
                const std::optional<std::string>& devFolder, bool trashUnreadable) {
  const std::string total = bytes(totalReclaimableBytes, language);
  const std::string safe = bytes(safeAutoCleanBytes, language);
  // An unreadable Trash is no empty one: the figures and the score, which
  // count the Trash, say that they leave it out.
  const std::string unreadEnglish =
      trashUnreadable ? " The Trash could not be read: what it holds is missing from these figures and the score."
                      : "";
  // Each warning starts with its own space and is empty when the Trash was read, so the sentences
  // below append it without another test.
  const std::string unreadTurkish =
      trashUnreadable ? " Çöp Sepeti okunamadı: içindekiler bu rakamlarda ve skorda yok." : "";
  // With a folder set, the sentence names it, so that the developer part of the total is not taken
  // for a figure covering other places as well.
  if (devFolder) {
    const std::string english = total + " total reclaimable across System & AI junk and the developer caches of " +
                                *devFolder + " · " + safe + " ready for 1-click Safe Clean." + unreadEnglish;
    const std::string turkish = "Sistem ve AI çöplerinde ve " + *devFolder +
                                " içindeki geliştirici önbelleklerinde toplam " + total + " kazanılabilir · " + safe +
                                " tek tıkla Güvenli Temizliğe hazır." + unreadTurkish;
    return localized(english, turkish, language);
  }
  const std::string english = total + " total reclaimable across System, AI & Dev caches · " + safe +
                              " ready for 1-click Safe Clean." + unreadEnglish;
  const std::string turkish = "Sistem, AI ve Geliştirici önbelleklerinde toplam " + total + " kazanılabilir · " + safe +
                              " tek tıkla Güvenli Temizliğe hazır." + unreadTurkish;
  return localized(english, turkish, language);
}

QString description(VornLanguage language) {
  return localized(
      "Run a single 5-pillar sweep across System & AI Junk, Developer Caches, Linux Security & Malware Radar, "
      "RAM/Startup Performance, and Ghost App Leftovers.",
      "Tek tıkla 5 katmanlı tam tarama: Sistem & AI Çöpleri, Geliştirici Önbellekleri, Linux Güvenlik & Tehdit "
      "Radarı, RAM/Başlangıç Performansı ve Hayalet Uygulama Artıkları.",
      language);
}

// The maxima 35, 30, 20 and 15 add up to 100, the full overall score. They are written out here,
// so they must change together with the weights the scores are computed from. A storage score of
// 28 reads "28/35"; values are not clamped.
std::array<Pill, 4> pills(const HeroInputs::Report& report, VornLanguage language) {
  const auto pill = [language](std::string_view en, std::string_view tr, int value, int maximum) {
    return Pill{localized(en, tr, language), QString::number(value) + QLatin1Char('/') + QString::number(maximum)};
  };
  return {pill("Storage", "Depolama", report.storageScore, 35), pill("Security", "Güvenlik", report.securityScore, 30),
          pill("Speed", "Hız", report.performanceScore, 20), pill("Apps", "Uygulama", report.appHygieneScore, 15)};
}

// "Rescan" needs a report. A score remembered from before still offers the first scan title, as
// there are no current results to replace.
QString scanTitle(const HeroInputs& inputs, VornLanguage language) {
  if (inputs.isRunning) {
    return localized("Scanning System…", "Sistem Taranıyor…", language);
  }
  if (!inputs.report) {
    return localized("Scan My System", "Sistemimi Tara", language);
  }
  return localized("Rescan System", "Yeniden Tara", language);
}

// No value means there is nothing to offer now: during a run, before a report, or when the safe
// amount is zero or negative. The test for the report has to stand before the read of its bytes,
// since the report is optional.
std::optional<QString> safeCleanLabel(const HeroInputs& inputs, VornLanguage language) {
  if (inputs.isRunning || !inputs.report || inputs.report->safeAutoCleanBytes < 1) {
    return std::nullopt;
  }
  return localized("Safe Smart Clean", "Güvenli Akıllı Temizlik", language) +
         qs(" (" + bytes(inputs.report->safeAutoCleanBytes, language) + ")");
}

// Depends on the byte count alone, so unlike the safe clean it can be offered without a report.
// Zero and negative counts give no label.
std::optional<QString> emptyTrashLabel(int64_t trashBinBytes, VornLanguage language) {
  if (trashBinBytes < 1) {
    return std::nullopt;
  }
  return localized("Empty Trash", "Çöpü Boşalt", language) + qs(" (" + bytes(trashBinBytes, language) + ")");
}

// ---- The dashboard ----

bool showsAccessNotice(bool hasFullDiskAccess, bool dismissed) { return !hasFullDiskAccess && !dismissed; }

QString noticeTitle(VornLanguage language) {
  return localized("Let Sorvik Read Your Home Folder for Complete Trash, Browser & Mail Cleanup",
              "Çöp Sepeti, Tarayıcı ve Posta Temizliğinin Tamamı için Sorvik'in Ana Klasörünüzü Okumasına İzin Verin",
              language);
}

QString noticeDetail(VornLanguage language) {
  return localized("The sandbox hides the Trash, browser & mail caches until Sorvik may read your whole home folder.",
              "Korumalı alan, Sorvik ana klasörünüzün tamamını okuyana dek bazı konumları gizli tutar.", language);
}

// Groups that come from a scan are optional and stay empty until their report exists. This lets
// pillarCards tell "not scanned" from "scanned and found nothing".
DashboardInputs dashboardInputs(const CleanWorkspaceViewModel& vm) {
  DashboardInputs inputs;
  if (vm.systemJunkReport.get()) {
    // The report only decides whether the card has figures. The figures themselves come from the
    // totals the view model shows, and the Trash bytes are carried beside them so that the card
    // can name that share.
    const JunkTotals& junk = vm.shownJunkTotals();
    inputs.systemJunk = DashboardInputs::Junk{static_cast<size_t>(junk.count), junk.bytes, junk.safeBytes,
                                              vm.trashBinBytes(), !vm.unreadableTrashPlaces().empty()};
  }
  // The count and the figure of one set: every artefact of the home not
  // ignored, not the few the sweep's panel filters to, nor another folder's
  // the sweep lists since.
  const CleanWorkspaceViewModel::DevSweepFigure dev = vm.smartCareDevFigure();
  inputs.devArtifactCount = dev.count;
  inputs.devReclaimableBytes = dev.bytes;
  inputs.devFolder = vm.smartCareDevFolder();
  if (const Shared<ProtectionScanReport>& protection = vm.protectionReport.get()) {
    inputs.protection = DashboardInputs::Protection{protection->securityScore, protection->threats.size(),
                                                    protection->highRiskCount(), protection->browserExtensions.size()};
  }
  // Without a memory reading, the fraction and the pressure keep the defaults of DashboardInputs.
  if (const Shared<MemoryTelemetrySnapshot>& memory = vm.memoryTelemetry.get()) {
    inputs.memoryUsageFraction = memory->usageFraction();
    inputs.memoryPressure = memory->pressure;
  }
  if (const Shared<PerformanceAuditReport>& performance = vm.performanceReport.get()) {
    inputs.performance =
        DashboardInputs::Performance{performance->enabledThirdPartyAgentsCount(), performance->localSnapshots.size()};
  }
  inputs.appCount = vm.installedApps.get().size();
  // Taken once before the loop, so that every application is measured against the same moment.
  const auto now = std::chrono::system_clock::now();
  for (const Shared<InstalledAppInfo>& app : vm.installedApps.get()) {
    // A null entry is passed over here, though it is still part of appCount above.
    inputs.unusedAppCount += app && app->isUnusedOver90Days(now) ? 1 : 0;
  }
  // What cleaning them all frees, asked of the rule as the Ghost Leftovers
  // view's "Clean Selected" asks it: two orphans that hold the names of one
  // file free it together, though neither does alone.
  inputs.orphanCount = vm.orphanedLeftovers.get().size();
  inputs.orphanBytes = vm.orphansOfAllBytes();
  // Left empty until a disk scan has a result; the disk card then shows a word in place of a size.
  if (const std::optional<DiskScanResult>& disk = vm.diskScanResult.get()) {
    inputs.diskRootBytes = disk->root.effectiveSize();
  }
  return inputs;
}

// Each card is first built in the form it has without results, and then its metric, subtitle or
// tint is replaced where the inputs hold a result. The initialisers are positional: title, metric,
// subtitle, symbol, tint and the module tab.
std::array<PillarCard, 6> pillarCards(const DashboardInputs& in, VornLanguage language) {
  const QString none = QStringLiteral("—");

  PillarCard junk{localized("System & AI Junk", "Sistem & AI Çöpleri", language), none,
                  localized("Caches, logs, installers, AI models", "Önbellek, log, kurucu, AI modelleri", language),
                  "wand.and.stars", hex(0x47E6C1), CleanModuleTab::systemJunk};
  // A scan that found nothing still enters here and shows a size and "0 items"; the dash is left
  // for a scan not made.
  if (in.systemJunk) {
    const std::string n = number(static_cast<int64_t>(in.systemJunk->itemCount));
    const std::string safe = bytes(in.systemJunk->safeBytes, language);
    junk.metric = qs(bytes(in.systemJunk->totalBytes, language));
    // The English noun follows the count, "1 item" but "2 items". The Turkish text needs one form
    // only, since a noun after a number stays singular.
    junk.subtitle = localized(n + " " + vorn::englishNoun(static_cast<int64_t>(in.systemJunk->itemCount), "item", "items") +
                             " · " + safe + " safe",
                         n + " öğe · " + safe + " güvenli", language);
    // The Trash is emptied, not cleaned: the safe clean leaves it, which
    // the card says.
    if (in.systemJunk->trashBytes > 0) {
      const std::string trash = bytes(in.systemJunk->trashBytes, language);
      junk.subtitle += localized(" (" + trash + " of it in the Trash)", " (" + trash + " Çöp Sepetinde)", language);
    }
    // A Trash not read is no empty Trash: the figure leaves it out.
    if (in.systemJunk->trashUnreadable) {
      // Both notes can stand together: some places of the Trash may give bytes while another
      // cannot be read.
      junk.subtitle += localized(" · the Trash could not be read", " · Çöp Sepeti okunamadı", language);
    }
  }

  const std::string devCount = number(static_cast<int64_t>(in.devArtifactCount));
  // A count of zero turns the metric into a dash, while the subtitle still gives the 0. The folder
  // comes last in English and first in Turkish, so each language adds it at its own end of the
  // text.
  PillarCard dev{localized("VadUdara Pro", "VadUdara Pro", language),
                 in.devArtifactCount == 0 ? none : qs(bytes(in.devReclaimableBytes, language)),
                 // What the sweep finds here: build folders and package caches.
                 localized(devCount + " build & package " +
                               vorn::englishNoun(static_cast<int64_t>(in.devArtifactCount), "cache", "caches") +
                               (in.devFolder ? " in " + *in.devFolder : std::string()),
                           (in.devFolder ? *in.devFolder + " içinde " : std::string()) + devCount +
                               " derleme ve paket önbelleği",
                           language),
                 "hammer.fill", hex(0xFBBF24), CleanModuleTab::vadUdara};

  PillarCard protection{localized("Protection & Privacy", "Güvenlik & Gizlilik", language), none,
                        localized("Secure Boot, AppArmor, Persistence & Extensions",
                             "Güvenli Önyükleme, AppArmor, Kalıcılık ve Eklentiler", language),
                        "checkmark.shield.fill", hex(0x38BDF8), CleanModuleTab::protection};
  if (in.protection) {
    protection.metric = QString::number(in.protection->score) + QStringLiteral("/100");
    // The subtitle follows all findings and the tint below only the high-risk ones. A score of 82
    // with three findings, one of them high risk, gives "82/100", "3 finding(s) require review"
    // and the danger colour.
    if (in.protection->threatCount > 0) {
      const std::string t = number(static_cast<int64_t>(in.protection->threatCount));
      protection.subtitle = localized(t + " finding(s) require review", t + " bulgu inceleme bekliyor", language);
    } else {
      const std::string e = number(static_cast<int64_t>(in.protection->extensionCount));
      protection.subtitle = localized("No active threats · " + e + " ext.", "Tehdit yok · " + e + " eklenti", language);
    }
    if (in.protection->highRiskCount > 0) {
      protection.tint = vorn::qColor(vorn::VornGlassTokens::danger);
    }
  }

  // Metric and tint come from the memory reading, the subtitle from the audit, so either can be
  // present without the other. A usage of 0.637 reads "63% RAM".
  PillarCard performance{localized("Performance & Speed", "Performans & Bakım", language),
                         QString::number(truncatedPercent(in.memoryUsageFraction)) + QStringLiteral("% RAM"),
                         localized("RAM, Autostart, DNS & btrfs snapshots", "RAM, Başlangıç Ajanları, DNS & btrfs", language),
                         "gauge.with.dots.needle.67percent", hex(accentHex(in.memoryPressure)),
                         CleanModuleTab::performance};
  if (in.performance) {
    const std::string a = number(in.performance->agents);
    const std::string s = number(static_cast<int64_t>(in.performance->snapshots));
    performance.subtitle =
        localized(a + " " + vorn::englishNoun(in.performance->agents, "agent", "agents") + " · " + s + " btrfs " +
                 vorn::englishNoun(static_cast<int64_t>(in.performance->snapshots), "snapshot", "snapshots"),
             a + " ajan · " + s + " btrfs görüntü", language);
  }

  PillarCard apps{localized("Apps & Ghost Leftovers", "Uygulamalar & Hayaletler", language), none,
                  localized("Complete uninstaller, App Reset & orphans", "Tam kaldırıcı, Sıfırlama ve yetim artıklar", language),
                  "square.grid.2x2.fill", hex(0xA78BFA), CleanModuleTab::uninstaller};
  // The catalogue lists the ghosts of applications no longer there on a
  // home where it finds none installed (the system's packages are not its).
  if (in.appCount > 0 || in.orphanCount > 0) {
    const std::string a = number(static_cast<int64_t>(in.appCount));
    const std::string g = number(static_cast<int64_t>(in.orphanCount));
    const std::string u = number(static_cast<int64_t>(in.unusedAppCount));
    // This is what removing the leftovers frees, not the size of the installed applications. The
    // dash therefore gives way to a size as soon as one application is listed, even with no
    // leftovers.
    apps.metric = qs(bytes(in.orphanBytes, language));
    apps.subtitle = localized(a + " " + vorn::englishNoun(static_cast<int64_t>(in.appCount), "app", "apps") + " · " + g +
                             " ghost · " + u + " unused",
                         a + " uygulama · " + g + " hayalet · " + u + " pasif", language);
  }

  PillarCard disk{localized("Disk Map & Duplicates", "Disk Haritası & Kopyalar", language),
                  in.diskRootBytes ? qs(bytes(*in.diskRootBytes, language)) : localized("Turbo", "Turbo", language),
                  localized("60fps Sunburst/Treemap + SHA-256 & Similar Photos",
                       "60fps Sunburst/Treemap + SHA-256 & Benzer Foto", language),
                  "chart.pie.fill", hex(0x2DD4BF), CleanModuleTab::diskMap};

  return {junk, dev, protection, performance, apps, disk};
}

int gridColumns(int width) { return shellWidgets::adaptiveColumns(width, pillarMinimumWidth, pillarSpacing); }

// ---- The live row ----

// A volume here has no purgeable space (its free space is its plain free
// space): the card shows what is free.
QString storageTitle(VornLanguage language) {
  return localized("Storage & Free Space", "Depolama & Boş Alan", language);
}

// Available comes first and total second. Both are int64_t, so swapped arguments would compile and
// show the wrong figure as free.
QString volumeFigures(int64_t availableBytes, int64_t totalBytes, VornLanguage language) {
  return qs(bytes(availableBytes, language) + " " + vornText("free", "boş", language) + " / " + bytes(totalBytes, language));
}

// Keeps a sliver visible on a nearly empty volume: a usage of 0.005 is drawn as 0.02, which is 4
// pixels at the bar's hinted width of 200.
double usageBarFraction(const VolumeTelemetry& volume) { return std::max(volume.usageFraction(), 0.02); }

QColor usageBarColor(const VolumeTelemetry& volume) {
  return volume.isLowSpace() ? vorn::qColor(vorn::VornGlassTokens::warning) : accent();
}

// An empty result means there is no line to show; a volume without purgeable space, reported as
// zero, ends here.
std::optional<QString> purgeableLine(int64_t purgeableBytes, VornLanguage language) {
  if (purgeableBytes < 1) {
    return std::nullopt;
  }
  const std::string size = bytes(purgeableBytes, language);
  return localized("Purgeable Space: " + size + " (freed on demand by the file system & snapshot thinning)",
              "Temizlenebilir Alan: " + size + " (dosya sistemi ve anlık görüntü seyreltme ile boşaltılır)", language);
}

// Takes entries from the front and does not sort, so the caller must pass them newest first. The
// same limit sizes the panel's array of row widgets, so the result cannot outgrow it; a shorter or
// empty list is returned whole.
std::vector<CleanupHistoryEntry> historyRows(const std::vector<CleanupHistoryEntry>& entries) {
  const size_t count = std::min(entries.size(), historyRowLimit);
  return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count)};
}

QString historyEmptyText(VornLanguage language) {
  return localized("Completed cleanups, trash purges, and shredded items are logged here.",
              "Tamamlanan temizlikler, çöp boşaltmaları ve öğütülen dosyalar burada kayıt altına alınır.", language);
}

// The stored summary is put into the display language on each call, and the entry itself stays
// unchanged.
QString historySummary(const CleanupHistoryEntry& entry, VornLanguage language) {
  return qs(cleanupSummary::inLanguage(entry.summary, language));
}

QString historyTimestamp(const CleanupHistoryEntry& entry, VornLanguage language) {
  return qs(vorn::vornDateTimeText(entry.timestamp, language));
}

QString historyBytes(const CleanupHistoryEntry& entry, VornLanguage language) {
  // A negative amount is formatted as its positive size with the sign put in front, so -2048 shows
  // a minus sign and then the size of 2048 bytes.
  if (entry.reclaimedBytes < 0) {
    // The lowest int64_t has no positive counterpart and negating it would overflow, so the
    // highest value is used, one byte short of the exact amount.
    const int64_t back = entry.reclaimedBytes == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                                      : -entry.reclaimedBytes;
    // U+2212 is the typographic minus sign, not the ASCII hyphen; text compared with this result
    // has to use the same character.
    return QString(QChar(0x2212)) + qs(bytes(back, language));
  }
  return qs(bytes(entry.reclaimedBytes, language));
}

QString historyBytesNote(const CleanupHistoryEntry& entry, VornLanguage language) {
  // The note explains a zero only where items were removed. An entry with three items and 0 bytes
  // gets it; one that freed or took back space, one without items, or an undo gets an empty
  // string.
  if (entry.reclaimedBytes != 0 || entry.itemCount <= 0 || entry.module == "undo") {
    return {};
  }
  return qs(vorn::vornText("Nothing was freed: what it removed still has another name outside the Trash, shares its "
                           "blocks with a copy, or takes no blocks.",
                           "Yer açılmadı: kaldırılanların Çöp Sepeti dışında başka bir adı var, blokları bir kopyayla "
                           "paylaşılıyor ya da hiç blok kaplamıyor.",
                           language));
}

}  // namespace sorvik::SmartCarePresenter
