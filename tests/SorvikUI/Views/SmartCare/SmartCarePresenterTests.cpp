/*
 * Checks the texts, colours and figures that the smart-care presenter derives from plain input
 * structs, with no widget involved. The hero tests set up a health report, a remembered score or a
 * running scan and read back gauge, badge, buttons and summary. The dashboard tests do the same
 * for the pillar cards, grid, storage bar and cleanup history. Expected strings are spelled out in
 * English and Turkish, so a change of wording, rounding or number format in the presenter has to
 * be matched here.
 */
#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"
#include "SorvikCore/SmartCare/SmartCareHealthBreakdown.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornQtColor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvik {
namespace {

namespace presenter = SmartCarePresenter;
using presenter::BadgeKind;
using presenter::HeroInputs;
using presenter::HeroState;
using vorn::VornLanguage;

constexpr VornLanguage en = VornLanguage::en;
constexpr VornLanguage tr = VornLanguage::tr;

// A breakdown whose overall score is `overall` (pillars filled in order).
SmartCareHealthBreakdown breakdownOf(int overall) {
  // The rest runs down pillar by pillar, each taking at most its maximum. For 77: storage takes 35
  // and leaves 42, security 30 and leaves 12, performance takes those 12, and the last pillar gets
  // 0. The maxima add up to 100, so anything above that would be dropped.
  int rest = overall;
  const auto take = [&rest](int maximum) {
    const int part = std::clamp(rest, 0, maximum);
    rest -= part;
    return part;
  };
  const int storage = take(35);
  const int security = take(30);
  const int performance = take(20);
  // The first three shares are taken in separate statements because C++ leaves the evaluation
  // order of call arguments open, and each call of take changes what the next one gets. One call
  // inside the argument list is harmless, as it has no rival there.
  return SmartCareHealthBreakdown(storage, security, performance, take(15));
}

// The reclaimable total is fixed at 5 GB, since the tests built on this vary the score, the safe
// bytes or the duration. The default of 12.34 s is what the report's badge shows as "12.3s".
HeroInputs withReport(int overall, int64_t safeBytes = 0, double duration = 12.34) {
  HeroInputs inputs;
  inputs.report = presenter::heroReport(breakdownOf(overall), duration, 5'000'000'000, safeBytes);
  return inputs;
}

// Built from the palette on each call, so the comparisons below follow the theme's accent instead
// of a copied hex value.
QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

TEST(SmartCareHeroPresenter, ScoreBandsAndGradesFollowTheOverallScore) {
  // Colour and grade are cut at different scores, which is why the table holds both sides of each
  // step. The colour changes at 82 and 62, the grade at 90, 80, 68 and 50. So 81 is already amber
  // but still an A, and 61 is already in the lowest colour but still a C.
  const struct {
    int score;
    QRgb colour;
    const char* grade;
  } cases[] = {
      {100, 0x47E6C1, "A+"}, {90, 0x47E6C1, "A+"}, {89, 0x47E6C1, "A"}, {82, 0x47E6C1, "A"}, {81, 0xFBBF24, "A"},
      {80, 0xFBBF24, "A"},   {79, 0xFBBF24, "B"},  {68, 0xFBBF24, "B"}, {67, 0xFBBF24, "C"}, {62, 0xFBBF24, "C"},
      {61, 0xFB7185, "C"},   {50, 0xFB7185, "C"},  {49, 0xFB7185, "D"}, {0, 0xFB7185, "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    const HeroInputs inputs = withReport(c.score);
    // An assertion rather than an expectation: if the score itself is wrong, the colour and grade
    // checks after it would only repeat that failure.
    ASSERT_EQ(presenter::displayedScore(inputs), c.score);
    // A QRgb carries alpha in its top byte, so the mask leaves the three colour channels to
    // compare with the table. Opacity is checked separately on the next line.
    EXPECT_EQ(presenter::scoreColor(inputs).rgb() & 0xFFFFFF, c.colour);
    EXPECT_EQ(presenter::scoreColor(inputs).alpha(), 255);
    const presenter::GaugeCentre centre = presenter::gaugeCentre(inputs, en);
    EXPECT_EQ(centre.value, QString::number(c.score));
    EXPECT_EQ(centre.label, c.grade);
  }
}

TEST(SmartCareHeroPresenter, FourStatesInBothLanguages) {
  // Running has to win over everything else that is set here: the report of 91, the 4096 safe
  // bytes and the due reminder are all present, yet the table expects no badge and no clean
  // button.
  HeroInputs running = withReport(91, 4096);
  running.isRunning = true;
  running.progressFraction = 0.479;
  running.completedCount = 3;
  running.stageText = "Protection";
  running.trashBinBytes = 0;
  running.isReminderDue = true;

  // Zero is a real score and must not be taken for a missing one. The state stays "report", the
  // grade is D, and the duration badge takes precedence over the reminder that is also due.
  HeroInputs reportZero = withReport(0, 0);
  reportZero.isReminderDue = true;
  reportZero.trashBinBytes = 2048;

  // With no report, the score kept from earlier is shown under the word SCORE instead of a grade,
  // and the due reminder gets the badge.
  HeroInputs remembered;
  remembered.lastHealthScore = 73;
  remembered.isReminderDue = true;

  HeroInputs ready;

  // The ring and the centre text round differently: a progress of 0.479 fills the ring by exactly
  // that much, while the text is cut to "47%". The ring also has a floor of 0.03, seen for a score
  // of 0 and for the ready state, so that a short arc stays visible.
  const struct {
    const char* name;
    HeroInputs inputs;
    HeroState state;
    double ring;
    QString centreEn, labelEn, labelTr;
    bool spinner, symbol;
    BadgeKind badge;
    QString badgeEn, badgeTr;
    QString scanEn, scanTr;
    bool hasSafeClean;
    bool hasEmptyTrash;
  } cases[] = {
      {"running", running, HeroState::running, 0.479, "47%", "", "", true, false, BadgeKind::none, "", "",
       "Scanning System…", "Sistem Taranıyor…", false, false},
      {"report with score 0", reportZero, HeroState::report, 0.03, "0", "D", "D", false, false, BadgeKind::duration,
       "12.3s", "12.3s", "Rescan System", "Yeniden Tara", false, true},
      {"remembered 73", remembered, HeroState::rememberedScore, 0.73, "73", "SCORE", "SKOR", false, false,
       BadgeKind::reminder, "Scan Recommended", "Tarama Önerilir", "Scan My System", "Sistemimi Tara", false, false},
      {"ready", ready, HeroState::ready, 0.03, "", "READY", "HAZIR", false, true, BadgeKind::none, "", "",
       "Scan My System", "Sistemimi Tara", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(presenter::heroState(c.inputs), c.state);
    EXPECT_DOUBLE_EQ(presenter::ringFraction(c.inputs), c.ring);
    const presenter::GaugeCentre centre = presenter::gaugeCentre(c.inputs, en);
    EXPECT_EQ(centre.value, c.centreEn);
    EXPECT_EQ(centre.label, c.labelEn);
    EXPECT_EQ(presenter::gaugeCentre(c.inputs, tr).label, c.labelTr);
    EXPECT_EQ(centre.showsSpinner, c.spinner);
    EXPECT_EQ(centre.showsSymbol, c.symbol);
    EXPECT_EQ(presenter::badge(c.inputs, en).kind, c.badge);
    EXPECT_EQ(presenter::badge(c.inputs, en).text, c.badgeEn);
    EXPECT_EQ(presenter::badge(c.inputs, tr).text, c.badgeTr);
    EXPECT_EQ(presenter::scanTitle(c.inputs, en), c.scanEn);
    EXPECT_EQ(presenter::scanTitle(c.inputs, tr), c.scanTr);
    // The clean button needs a report with safe bytes and no running scan, so it is absent in all
    // four rows: the running one has bytes but is busy, and the report with score 0 has none.
    EXPECT_EQ(presenter::safeCleanLabel(c.inputs, en).has_value(), c.hasSafeClean);
    EXPECT_EQ(presenter::emptyTrashLabel(c.inputs.trashBinBytes, en).has_value(), c.hasEmptyTrash);
  }
  // A remembered score is drawn in the palette's accent, a report's in its band.
  EXPECT_EQ(presenter::scoreColor(remembered), accent());
  EXPECT_EQ(presenter::scoreColor(ready), accent());
  // While running, the ring's colour stays the report's.
  EXPECT_EQ(presenter::scoreColor(running).rgb() & 0xFFFFFF, 0x47E6C1u);
}

TEST(SmartCareHeroPresenter, ButtonsSummaryAndPills) {
  // A single byte is enough for the button to appear. Sizes are decimal: bytes have no decimals,
  // KB and MB one, GB two, and Turkish writes a comma where English has a point.
  HeroInputs inputs = withReport(77, 1);
  EXPECT_EQ(presenter::safeCleanLabel(inputs, en), "Safe Smart Clean (1 B)");
  inputs.report->safeAutoCleanBytes = 1'500'000;
  EXPECT_EQ(presenter::safeCleanLabel(inputs, tr), "Güvenli Akıllı Temizlik (1,5 MB)");
  // An empty Trash gives no label at all, which is how the caller knows to offer no button.
  EXPECT_EQ(presenter::emptyTrashLabel(0, en), std::nullopt);
  EXPECT_EQ(presenter::emptyTrashLabel(2'500'000'000, en), "Empty Trash (2.50 GB)");
  EXPECT_EQ(presenter::emptyTrashLabel(1, tr), "Çöpü Boşalt (1 B)");

  // The summary takes the total first and the safe part second. Swapping them would still compile,
  // as both are byte counts, so the two figures differ clearly here.
  EXPECT_EQ(presenter::summary(5'000'000'000, 1'500'000, en),
            "5.00 GB total reclaimable across System, AI & Dev caches · 1.5 MB ready for 1-click Safe Clean.");
  EXPECT_EQ(presenter::summary(5'000'000'000, 1'500'000, tr),
            "Sistem, AI ve Geliştirici önbelleklerinde toplam 5,00 GB kazanılabilir · 1,5 MB tek tıkla Güvenli "
            "Temizliğe hazır.");
  EXPECT_EQ(presenter::summary(5'000'000'000, 1'500'000, en, "~/Documents/web"),
            "5.00 GB total reclaimable across System & AI junk and the developer caches of ~/Documents/web · 1.5 MB "
            "ready for 1-click Safe Clean.");
  // A Trash that could not be read is missing from the figures and the
  // score, which count the Trash: said as such.
  EXPECT_EQ(presenter::summary(5'000'000'000, 1'500'000, en, std::nullopt, true),
            "5.00 GB total reclaimable across System, AI & Dev caches · 1.5 MB ready for 1-click Safe Clean. The "
            "Trash could not be read: what it holds is missing from these figures and the score.");
  EXPECT_EQ(presenter::summary(5'000'000'000, 1'500'000, tr, "~/Documents/web", true),
            "Sistem ve AI çöplerinde ve ~/Documents/web içindeki geliştirici önbelleklerinde toplam 5,00 GB "
            "kazanılabilir · 1,5 MB tek tıkla Güvenli Temizliğe hazır. Çöp Sepeti okunamadı: içindekiler bu "
            "rakamlarda ve skorda yok.");
  EXPECT_TRUE(presenter::description(tr).startsWith("Tek tıkla 5 katmanlı tam tarama"));

  EXPECT_EQ(presenter::progressLine(3, "Protection"), "3/5 · Protection");

  // A score of 77 fills the pillars unevenly through breakdownOf: two full, one at 12 of 20 and
  // one at 0 of 15. A full, a partial and an empty pill are thus covered by one report.
  const auto english = presenter::pills(*withReport(77).report, en);
  const auto turkish = presenter::pills(*withReport(77).report, tr);
  const char* titlesEn[] = {"Storage", "Security", "Speed", "Apps"};
  const char* titlesTr[] = {"Depolama", "Güvenlik", "Hız", "Uygulama"};
  const char* values[] = {"35/35", "30/30", "12/20", "0/15"};
  for (size_t index = 0; index < 4; ++index) {
    EXPECT_EQ(english[index].title, titlesEn[index]);
    EXPECT_EQ(turkish[index].title, titlesTr[index]);
    EXPECT_EQ(english[index].value, values[index]);
  }
  // The duration keeps a point in every language and one decimal.
  EXPECT_EQ(presenter::badge(withReport(50, 0, 0.04), tr).text, "0.0s");
  // 100.25 has an exact binary form, so it lies right on the tie between 100.2 and 100.3, and the
  // lower one is expected. The 0.04 above shows that a very short scan still gets a figure.
  EXPECT_EQ(presenter::badge(withReport(50, 0, 100.25), tr).text, "100.2s");
}

TEST(SmartCareDashboardPresenter, PillarsBeforeAnythingWasScanned) {
  presenter::DashboardInputs nothing;
  // Just below one half, to show that the percentage is cut and not rounded: 0.4999 gives "49%
  // RAM". Memory needs no scan, so its card has a figure while most others show a dash.
  nothing.memoryUsageFraction = 0.4999;
  const auto cards = presenter::pillarCards(nothing, en);
  const char* metrics[] = {"—", "—", "—", "49% RAM", "—", "Turbo"};
  const char* subtitles[] = {"Caches, logs, installers, AI models",
                             "0 build & package caches",
                             "Secure Boot, AppArmor, Persistence & Extensions",
                             "RAM, Autostart, DNS & btrfs snapshots",
                             "Complete uninstaller, App Reset & orphans",
                             "60fps Sunburst/Treemap + SHA-256 & Similar Photos"};
  const CleanModuleTab targets[] = {CleanModuleTab::systemJunk,  CleanModuleTab::vadUdara,
                                    CleanModuleTab::protection,  CleanModuleTab::performance,
                                    CleanModuleTab::uninstaller, CleanModuleTab::diskMap};
  const QRgb tints[] = {0x47E6C1, 0xFBBF24, 0x38BDF8, 0x47E6C1, 0xA78BFA, 0x2DD4BF};
  // The loop runs over the presenter's cards, so each expected array above needs one entry per
  // card, in the same order. A card added, removed or moved means changing all four arrays.
  for (size_t index = 0; index < cards.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(cards[index].metric, metrics[index]);
    EXPECT_EQ(cards[index].subtitle, subtitles[index]);
    EXPECT_EQ(cards[index].target, targets[index]);
    EXPECT_EQ(cards[index].tint.rgb() & 0xFFFFFF, tints[index]);
  }
  const auto turkish = presenter::pillarCards(nothing, tr);
  const char* titlesTr[] = {"Sistem & AI Çöpleri",  "VadUdara Pro",           "Güvenlik & Gizlilik",
                            "Performans & Bakım", "Uygulamalar & Hayaletler", "Disk Haritası & Kopyalar"};
  for (size_t index = 0; index < turkish.size(); ++index) {
    EXPECT_EQ(turkish[index].title, titlesTr[index]);
  }
  EXPECT_EQ(turkish[1].subtitle, "0 derleme ve paket önbelleği");
  EXPECT_EQ(turkish[5].metric, "Turbo");
}

TEST(SmartCareDashboardPresenter, PillarsWithResults) {
  using Inputs = presenter::DashboardInputs;
  Inputs in;
  // The three figures are the item count, all bytes and the safe bytes among them, as the card's
  // "3.0 MB" and "12 items · 1.0 MB safe" show.
  in.systemJunk = Inputs::Junk{12, 3'000'000, 1'000'000};
  in.devArtifactCount = 4;
  in.devReclaimableBytes = 7'000'000;
  // In order: the score, the findings, how many of those are high, and the extensions. The one
  // high finding is what turns the card's tint to danger; with findings present, the extension
  // count is not shown.
  in.protection = Inputs::Protection{73, 2, 1, 9};
  in.memoryUsageFraction = 0.0;
  in.memoryPressure = MemoryPressureLevel::critical;
  in.performance = Inputs::Performance{5, 2};
  in.appCount = 30;
  // Zero orphans among 30 applications is a result, unlike the dash shown before a scan, so the
  // card has to print a formatted zero.
  in.orphanCount = 0;
  in.unusedAppCount = 6;
  in.diskRootBytes = 9'000'000'000;

  const auto cards = presenter::pillarCards(in, en);
  EXPECT_EQ(cards[0].metric, "3.0 MB");
  EXPECT_EQ(cards[0].subtitle, "12 items · 1.0 MB safe");
  EXPECT_EQ(cards[1].metric, "7.0 MB");
  EXPECT_EQ(cards[1].subtitle, "4 build & package caches");
  EXPECT_EQ(cards[2].metric, "73/100");
  EXPECT_EQ(cards[2].subtitle, "2 finding(s) require review");
  EXPECT_EQ(cards[2].tint, vorn::qColor(vorn::VornGlassTokens::danger));
  EXPECT_EQ(cards[3].metric, "0% RAM");
  EXPECT_EQ(cards[3].subtitle, "5 agents · 2 btrfs snapshots");
  // The memory tint follows the pressure level and not the fraction: usage is 0 here, yet critical
  // pressure gives the alarm colour. Further down, warning pressure gives amber with the same
  // usage.
  EXPECT_EQ(cards[3].tint.rgb() & 0xFFFFFF, 0xFB7185u);
  EXPECT_EQ(cards[4].metric, "0 B");  // applications but no orphans: the formatted zero
  EXPECT_EQ(cards[4].subtitle, "30 apps · 0 ghost · 6 unused");
  EXPECT_EQ(cards[5].metric, "9.00 GB");

  const auto turkish = presenter::pillarCards(in, tr);
  EXPECT_EQ(turkish[0].subtitle, "12 öğe · 1,0 MB güvenli");
  EXPECT_EQ(turkish[2].subtitle, "2 bulgu inceleme bekliyor");
  EXPECT_EQ(turkish[3].subtitle, "5 ajan · 2 btrfs görüntü");
  EXPECT_EQ(turkish[4].subtitle, "30 uygulama · 0 hayalet · 6 pasif");

  // The Trash among the safe junk is said (the safe clean leaves it), and a
  // developer figure of another folder says which.
  in.systemJunk->trashBytes = 400'000;
  in.devFolder = "~/Documents/web";
  const auto said = presenter::pillarCards(in, en);
  EXPECT_EQ(said[0].subtitle, "12 items · 1.0 MB safe (400.0 KB of it in the Trash)");
  EXPECT_EQ(said[1].subtitle, "4 build & package caches in ~/Documents/web");
  const auto saidInTurkish = presenter::pillarCards(in, tr);
  EXPECT_EQ(saidInTurkish[0].subtitle, "12 öğe · 1,0 MB güvenli (400,0 KB Çöp Sepetinde)");
  EXPECT_EQ(saidInTurkish[1].subtitle, "~/Documents/web içinde 4 derleme ve paket önbelleği");
  // A Trash not read is no empty Trash: the card says so.
  in.systemJunk->trashUnreadable = true;
  EXPECT_EQ(presenter::pillarCards(in, en)[0].subtitle,
            "12 items · 1.0 MB safe (400.0 KB of it in the Trash) · the Trash could not be read");
  EXPECT_EQ(presenter::pillarCards(in, tr)[0].subtitle,
            "12 öğe · 1,0 MB güvenli (400,0 KB Çöp Sepetinde) · Çöp Sepeti okunamadı");
  in.systemJunk->trashUnreadable = false;

  // No threats: the extension count, and the calm tint whatever the score.
  in.protection = Inputs::Protection{12, 0, 0, 4};
  in.memoryPressure = MemoryPressureLevel::warning;
  const auto calm = presenter::pillarCards(in, en);
  EXPECT_EQ(calm[2].subtitle, "No active threats · 4 ext.");
  EXPECT_EQ(calm[2].tint.rgb() & 0xFFFFFF, 0x38BDF8u);
  EXPECT_EQ(presenter::pillarCards(in, tr)[2].subtitle, "Tehdit yok · 4 eklenti");
  EXPECT_EQ(calm[3].tint.rgb() & 0xFFFFFF, 0xFBBF24u);
  // Threats found, none of them high: the count, still the calm tint.
  in.protection = Inputs::Protection{90, 3, 0, 0};
  EXPECT_EQ(presenter::pillarCards(in, en)[2].tint.rgb() & 0xFFFFFF, 0x38BDF8u);
}

TEST(SmartCareDashboardPresenter, GridColumnsFollowTheWidth) {
  // The steps fit columns at least 220 wide with gaps of 12: two need 2 × 220 + 12 = 452 and six
  // need 6 × 220 + 5 × 12 = 1380. One pixel less gives one column fewer, and a width below a
  // single column still gives one.
  const struct {
    int width;
    int columns;
  } cases[] = {{100, 1}, {220, 1}, {451, 1}, {452, 2}, {1000, 4}, {1400, 6}, {1379, 5}, {1380, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(presenter::gridColumns(c.width), c.columns) << c.width;
  }
}

TEST(SmartCareDashboardPresenter, StorageBarAndFigures) {
  // A 64-bit constant, so the products in the table are computed in 64 bits; 1000 GiB would not
  // fit into a 32-bit int.
  constexpr int64_t gib = 1LL << 30;
  const QColor warning = vorn::qColor(vorn::VornGlassTokens::warning);
  // Two separate conditions lead to the warning colour: a high share in use, or little space left
  // in absolute terms. The 60 % case warns for its 10 GiB free, while 87 % with 20 GiB free does
  // not. The bar itself never falls below 0.02 in these cases, and a total of 0 must not lead to a
  // division.
  const struct {
    const char* name;
    int64_t total;
    int64_t available;
    double fraction;
    QColor colour;
  } cases[] = {
      {"no total", 0, 0, 0.02, accent()},
      {"90 % full", 1000 * gib, 100 * gib, 0.9, warning},
      {"60 % full, 10 GiB free", 25 * gib, 10 * gib, 0.6, warning},
      {"87 % full, 20 GiB free", 20 * gib * 100 / 13, 20 * gib, 0.87, accent()},
      {"nearly empty", 1000 * gib, 999 * gib, 0.02, accent()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VolumeTelemetry volume("Disk", "/", c.total, c.available, 0, true, true);
    // Compared with a tolerance because the 87 % total comes from an integer division, 20 GiB ×
    // 100 / 13, which drops the remainder.
    EXPECT_NEAR(presenter::usageBarFraction(volume), c.fraction, 0.001);
    EXPECT_EQ(presenter::usageBarColor(volume), c.colour);
  }
  EXPECT_EQ(presenter::volumeFigures(40'000'000'000, 500'000'000'000, en), "40.00 GB free / 500.00 GB");
  EXPECT_EQ(presenter::volumeFigures(40'000'000'000, 500'000'000'000, tr), "40,00 GB boş / 500,00 GB");
  EXPECT_EQ(presenter::purgeableLine(0, en), std::nullopt);
  // The optional is asserted first, since the next line reads through it. Only the start of the
  // text is fixed; what follows the figure may vary.
  ASSERT_TRUE(presenter::purgeableLine(2'000'000, tr).has_value());
  EXPECT_TRUE(presenter::purgeableLine(2'000'000, tr)->startsWith("Temizlenebilir Alan: 2,0 MB"));
}

TEST(SmartCareDashboardPresenter, HistoryListsTheFiveNewest) {
  std::vector<CleanupHistoryEntry> entries;
  // Each entry is one minute older than the one before, so index 0 is the newest and the two left
  // out are the oldest, 5 and 6.
  for (int index = 0; index < 7; ++index) {
    entries.emplace_back("ID" + std::to_string(index), vorn::dateFromTimeInterval(1'800'000'000 - index * 60),
                         "systemJunk", 1, 100, "entry " + std::to_string(index));
  }
  const std::vector<CleanupHistoryEntry> rows = presenter::historyRows(entries);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.front().summary, "entry 0");
  EXPECT_EQ(rows.back().summary, "entry 4");
  // An empty history gives no rows; the text checked next is what explains the empty list to the
  // user.
  EXPECT_TRUE(presenter::historyRows({}).empty());
  EXPECT_EQ(presenter::historyEmptyText(tr),
            "Tamamlanan temizlikler, çöp boşaltmaları ve öğütülen dosyalar burada kayıt altına alınır.");
  // Dates follow the interface language, whatever the system locale
  // (1,800,000,000 s is in the middle of January 2027).
  EXPECT_TRUE(presenter::historyTimestamp(entries.front(), tr).contains(QString::fromUtf8("Oca 2027")))
      << presenter::historyTimestamp(entries.front(), tr).toStdString();
  EXPECT_TRUE(presenter::historyTimestamp(entries.front(), vorn::VornLanguage::en).contains(QLatin1String("Jan")));

  // An undo's entry holds what it took back from the totals: shown as such.
  CleanupHistoryEntry undo("ID", vorn::dateFromTimeInterval(1'800'000'000), "undo", 0, 0, "Undo");
  // The counts are set after construction to negative values, the form in which an undo is
  // recorded. The expected text uses the real minus sign U+2212, not a hyphen, so a plain number
  // conversion would not match.
  undo.itemCount = -2;
  undo.reclaimedBytes = -1'500'000;
  EXPECT_EQ(presenter::historyBytes(undo, VornLanguage::en), QString::fromUtf8("\u22121.5 MB"));
  EXPECT_EQ(presenter::historyBytes(undo, VornLanguage::tr), QString::fromUtf8("\u22121,5 MB"));
  EXPECT_EQ(presenter::historyBytes(entries.front(), VornLanguage::en), "100 B");

  // A move that freed nothing says why; one that freed something, an undo
  // and an entry of no item say nothing more.
  CleanupHistoryEntry keptByNames("ID", vorn::dateFromTimeInterval(1'800'000'000), "Large & Old", 1, 0, "Moved");
  EXPECT_EQ(presenter::historyBytes(keptByNames, VornLanguage::en), "0 B");
  EXPECT_TRUE(presenter::historyBytesNote(keptByNames, VornLanguage::en).contains(QLatin1String("another name")));
  EXPECT_TRUE(presenter::historyBytesNote(keptByNames, tr).startsWith(QString::fromUtf8("Yer açılmadı")));
  EXPECT_TRUE(presenter::historyBytesNote(entries.front(), VornLanguage::en).isEmpty());
  EXPECT_TRUE(presenter::historyBytesNote(undo, VornLanguage::en).isEmpty());
  CleanupHistoryEntry nothing("ID", vorn::dateFromTimeInterval(1'800'000'000), "trash", 0, 0, "Emptied");
  EXPECT_TRUE(presenter::historyBytesNote(nothing, VornLanguage::en).isEmpty());
}

TEST(SmartCareDashboardPresenter, AccessNoticeOnlyWithoutAccessAndUndismissed) {
  // The first argument says whether access is granted, the second whether the notice was
  // dismissed. Either one being true is enough to hide it.
  EXPECT_TRUE(presenter::showsAccessNotice(false, false));
  EXPECT_FALSE(presenter::showsAccessNotice(false, true));
  EXPECT_FALSE(presenter::showsAccessNotice(true, false));
  // Checks that the title is translated without fixing its wording.
  EXPECT_NE(presenter::noticeTitle(en), presenter::noticeTitle(tr));
}

}  // namespace
}  // namespace sorvik
