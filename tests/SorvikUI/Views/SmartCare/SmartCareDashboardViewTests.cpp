#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/SmartCare/SmartCareDashboardView.h"
#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "support/FileFixtures.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/TemporaryFolder.h"

#include <QGuiApplication>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include <cmath>

namespace sorvik {
namespace {

using testing::PanelViewTest;

const vorn::Date someDate = vorn::dateFromTimeInterval(1'800'000'000);

class SmartCareDashboardViewTest : public PanelViewTest {
 protected:
  std::unique_ptr<SmartCareDashboardView> makeView(int width = 1100) {
    auto view = std::make_unique<SmartCareDashboardView>(*viewModel);
    view->resize(width, 900);
    view->show();
    settle();
    return view;
  }

  // A report of score 65 + `performance` (84 by default, in the first band)
  // with 1,000,000 bytes of safe junk.
  Shared<SmartCareReport> report(int performance = 19) const {
    const std::string cache = (bed.home() / ".cache/app").native();
    return std::make_shared<const SmartCareReport>(SmartCareReport{
        SmartCareHealthBreakdown(35, 30, performance, 0),
        testing::junkReport({testing::junkItem(SystemJunkCategory::userCaches, cache, 1'000'000)}),
        {},
        ProtectionScanReport({}, {}, {}, {}, 90, someDate, 0.1),
        PerformanceAuditReport{MemoryTelemetrySnapshot(16LL << 30, 4LL << 30, 0, 0, 0, 12LL << 30, 0, 0,
                                                       MemoryPressureLevel::nominal, someDate),
                               {},
                               {},
                               someDate},
        {},
        {},
        std::nullopt,
        someDate,
        12.34});
  }
};

TEST_F(SmartCareDashboardViewTest, BeforeAnyRunTheCardInvitesAScanAndThePillarsAreEmpty) {
  auto view = makeView();
  SmartCareHeroCard& hero = *view->heroCard();
  EXPECT_TRUE(hero.gauge()->centre().showsSymbol);
  EXPECT_EQ(hero.gauge()->centre().label, "READY");
  EXPECT_DOUBLE_EQ(hero.gauge()->fraction(), 0.03);
  EXPECT_TRUE(hero.descriptionLabel()->isVisible());
  EXPECT_FALSE(hero.reportBox()->isVisible());
  EXPECT_FALSE(hero.progressBox()->isVisible());
  EXPECT_FALSE(hero.safeCleanButton()->isVisible());
  EXPECT_FALSE(hero.emptyTrashButton()->isVisible());
  EXPECT_TRUE(hero.scanButton()->isEnabled());
  EXPECT_EQ(hero.scanButton()->label(), "Scan My System");
  // The reminder is due at once without any run so far.
  EXPECT_TRUE(hero.badge()->isVisible());
  EXPECT_EQ(hero.badgeLabel()->text(), "Scan Recommended");

  const char* metrics[] = {"—", "—", "—", nullptr, "—", "Turbo"};
  for (int index = 0; index < 6; ++index) {
    if (metrics[index]) {
      EXPECT_EQ(view->pillarMetric(index)->text(), metrics[index]) << index;
    }
  }
  EXPECT_TRUE(view->pillarMetric(3)->text().endsWith("% RAM"));
  EXPECT_EQ(view->pillarSubtitle(1)->text(), "0 build & package caches");
  EXPECT_TRUE(view->historyEmptyLabel()->isVisible());
  EXPECT_TRUE(view->historySummaries().isEmpty());
  EXPECT_FALSE(view->notice()->isVisible());
  expectAccessibleNames(*view);
}

TEST_F(SmartCareDashboardViewTest, ARunShowsItsProgressAndTheReportItsScore) {
  auto view = makeView();
  SmartCareHeroCard& hero = *view->heroCard();
  viewModel->smartCareMonitor.begin("launch");
  viewModel->smartCareMonitor.update(3, 5, "Protection");
  settle();
  EXPECT_TRUE(hero.progressBox()->isVisible());
  EXPECT_EQ(hero.progressLineLabel()->text(), "3/5 · Protection");
  EXPECT_DOUBLE_EQ(hero.progressBar()->fraction(), 0.6);
  EXPECT_EQ(hero.gauge()->centre().value, "60%");
  EXPECT_TRUE(hero.gauge()->spinner()->isVisible());
  EXPECT_FALSE(hero.scanButton()->isEnabled());
  EXPECT_EQ(hero.scanButton()->label(), "Scanning System…");
  EXPECT_FALSE(hero.badge()->isVisible());

  viewModel->smartCareMonitor.finish();
  viewModel->smartCareReport.set(report());
  settle();
  EXPECT_FALSE(hero.progressBox()->isVisible());
  EXPECT_FALSE(hero.gauge()->spinner()->isVisible());
  EXPECT_TRUE(hero.reportBox()->isVisible());
  EXPECT_FALSE(hero.descriptionLabel()->isVisible());
  EXPECT_EQ(hero.gauge()->centre().value, "84");
  EXPECT_EQ(hero.gauge()->centre().label, "A");
  EXPECT_EQ(hero.gauge()->colour().rgb() & 0xFFFFFF, 0x47E6C1u);
  EXPECT_EQ(hero.badgeLabel()->text(), "12.3s");
  EXPECT_EQ(hero.pillValue(2)->text(), "19/20");
  EXPECT_EQ(hero.scanButton()->label(), "Rescan System");
  ASSERT_TRUE(hero.safeCleanButton()->isVisible());
  EXPECT_EQ(hero.safeCleanButton()->label(), "Safe Smart Clean (1.0 MB)");

  // A move to the Trash disables only the safe clean.
  viewModel->isTrashing.set(true);
  settle();
  EXPECT_FALSE(hero.safeCleanButton()->isEnabled());
  EXPECT_TRUE(hero.scanButton()->isEnabled());
}

TEST_F(SmartCareDashboardViewTest, ActionsReachTheViewModel) {
  auto view = makeView();
  // The empty-Trash button asks for the window's confirmation, but not while
  // the Trash is being emptied.
  SmartCareHeroCard& hero = *view->heroCard();
  viewModel->isEmptyingTrash.set(true);
  hero.onEmptyTrash();
  EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get());
  viewModel->isEmptyingTrash.set(false);
  hero.onEmptyTrash();
  EXPECT_TRUE(viewModel->showEmptyTrashConfirmation.get());

  // A pillar card opens its module.
  const CleanModuleTab targets[] = {CleanModuleTab::systemJunk,  CleanModuleTab::vadUdara,
                                    CleanModuleTab::protection,  CleanModuleTab::performance,
                                    CleanModuleTab::uninstaller, CleanModuleTab::diskMap};
  for (int index = 0; index < 6; ++index) {
    QWidget* card = view->pillarCards()[static_cast<size_t>(index)];
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    EXPECT_EQ(viewModel->selectedTab.get(), targets[index]) << index;
  }

  // The notice: shown without access, closed for this run by its button.
  bed.fullDiskAccess->granted = false;
  QTest::mouseClick(view->noticeRecheckButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(viewModel->hasFullDiskAccess.get());
  ASSERT_TRUE(view->notice()->isVisible());
  expectAccessibleNames(*view);
  bed.fullDiskAccess->granted = true;
  QTest::mouseClick(view->noticeRecheckButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(view->notice()->isVisible());
  bed.fullDiskAccess->granted = false;
  viewModel->refreshFullDiskAccessStatus();
  settle();
  ASSERT_TRUE(view->notice()->isVisible());
  QTest::mouseClick(view->noticeCloseButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(viewModel->dismissedFDABanner.get());
  EXPECT_FALSE(view->notice()->isVisible());

  // Coming back to the application checks the access again.
  viewModel->dismissedFDABanner.set(false);
  bed.fullDiskAccess->granted = true;
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  settle();
  EXPECT_TRUE(viewModel->hasFullDiskAccess.get());
  EXPECT_FALSE(view->notice()->isVisible());
}

TEST_F(SmartCareDashboardViewTest, TheRingIsDrawnInTheScoreColour) {
  // The colour a pixel of the ring shows, at a quarter turn (the right
  // edge's middle), against the track's grey at three quarters when the
  // ring is short.
  const auto ringPixel = [](SmartCareHealthGauge& gauge, double turn) {
    const QImage image = gauge.grab().toImage();
    const double radius = (SmartCareHealthGauge::side - SmartCareHealthGauge::lineWidth) / 2.0;
    const double angle = turn * 2 * 3.141592653589793;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const QPointF at = centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle)) * image.devicePixelRatio();
    return image.pixelColor(at.toPoint());
  };
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  auto view = makeView();
  // Score 70 (band #FBBF24, not the palette's accent): a quarter turn is on the ring.
  viewModel->smartCareReport.set(report(5));
  settle();
  SmartCareHealthGauge& gauge = *view->heroCard()->gauge();
  QTest::qWait(450);  // the ring eases to its score
  const QColor band(0xFB, 0xBF, 0x24);
  const QColor quarter = ringPixel(gauge, 0.25);
  EXPECT_LT(distance(quarter, band), 120) << quarter.name().toStdString();
  EXPECT_LT(distance(quarter, band), distance(quarter, shellWidgets::accent())) << quarter.name().toStdString();
  // Before any run the ring is a 3 % sliver: a quarter turn shows the track.
  auto fresh = std::make_unique<SmartCareHeroCard>();
  fresh->setInputs(SmartCarePresenter::HeroInputs{}, vorn::VornLanguage::en);
  fresh->show();
  settle();
  const QColor track = ringPixel(*fresh->gauge(), 0.25);
  EXPECT_GT(distance(track, band), distance(quarter, band) + 80) << track.name().toStdString();
}

TEST_F(SmartCareDashboardViewTest, GridColumnsAtTheWindowsWidths) {
  const struct {
    int width;
    int columns;
  } cases[] = {{1000, 4}, {1400, 6}, {600, 2}};
  for (const auto& c : cases) {
    auto view = makeView(c.width);
    settle();
    // The grid spans the scroll area's viewport (no scroll bar at this height or a narrow one).
    const int gridWidth = view->pillarCards()[0]->parentWidget()->width();
    EXPECT_EQ(view->gridColumnCount(), SmartCarePresenter::gridColumns(gridWidth)) << c.width;
    EXPECT_GE(view->gridColumnCount(), c.columns - 1) << c.width;
    EXPECT_LE(view->gridColumnCount(), c.columns) << c.width;
    // Cards of one row share their top edge; the next row starts below.
    const int columns = view->gridColumnCount();
    const auto& cards = view->pillarCards();
    EXPECT_EQ(cards[0]->y(), cards[static_cast<size_t>(columns - 1)]->y());
    if (columns < 6) {
      EXPECT_GT(cards[static_cast<size_t>(columns)]->y(), cards[0]->y() + cards[0]->height());
    }
    EXPECT_GE(cards[0]->width(), SmartCarePresenter::pillarMinimumWidth);
  }
}

TEST_F(SmartCareDashboardViewTest, StorageCardFollowsTheVolumeAndTheHistory) {
  constexpr int64_t gib = 1LL << 30;
  bed.volumes->setVolumes({VolumeTelemetry("System", "/", 1000 * gib, 100 * gib, 0, true, true)});
  viewModel->refreshVolumes();
  bed.finishWork();
  std::vector<CleanupHistoryEntry> entries;
  for (int index = 0; index < 7; ++index) {
    entries.emplace_back("ID" + std::to_string(index), someDate, "systemJunk", 1, 2'000'000,
                         "cleanup " + std::to_string(index));
  }
  viewModel->lifetimeStats.set(CleanupLifetimeStats(3'000'000'000, 1234, std::nullopt, std::nullopt, entries));
  auto view = makeView();
  ASSERT_TRUE(view->volumeBox()->isVisible());
  EXPECT_EQ(view->volumeFiguresLabel()->text(), "107.37 GB free / 1.07 TB");
  EXPECT_NEAR(view->usageBar()->fraction(), 0.9, 1e-9);
  EXPECT_EQ(view->usageBar()->fill(), vorn::qColor(vorn::VornGlassTokens::warning));
  EXPECT_FALSE(view->purgeableRow()->isVisible());
  EXPECT_EQ(view->lifetimeBytesLabel()->text(), "3.00 GB");
  EXPECT_EQ(view->historySummaries(),
            QStringList({"cleanup 0", "cleanup 1", "cleanup 2", "cleanup 3", "cleanup 4"}));
  EXPECT_FALSE(view->historyEmptyLabel()->isVisible());
  // The bar as drawn: the warning colour at its leading edge.
  const QImage bar = view->usageBar()->grab().toImage();
  const QColor drawn = bar.pixelColor(bar.width() / 4, bar.height() / 2);
  EXPECT_EQ(drawn.rgb() & 0xFFFFFF, vorn::qColor(vorn::VornGlassTokens::warning).rgb() & 0xFFFFFF);

  // Plenty of room: the accent.
  bed.volumes->setVolumes({VolumeTelemetry("System", "/", 1000 * gib, 800 * gib, 0, true, true)});
  QTest::mouseClick(view->storageRefreshButton(), Qt::LeftButton);
  bed.finishWork();
  settle();
  EXPECT_EQ(view->usageBar()->fill(), shellWidgets::accent());
}

// The items cleaned are grouped as the interface language groups counts,
// whatever the process's locale: a Turkish panel reads "1.275" under any
// system locale, an English one "1,275".
TEST_F(SmartCareDashboardViewTest, TheItemsCleanedGroupAsTheInterfaceLanguageDoes) {
  testing::ScopedEnvironment all("LC_ALL", std::nullopt);
  testing::ScopedEnvironment numeric("LC_NUMERIC", std::nullopt);
  testing::ScopedEnvironment lang("LANG", "C");
  viewModel->lifetimeStats.set(CleanupLifetimeStats(3'000'000'000, 1275, std::nullopt, std::nullopt, {}));
  auto view = makeView();
  EXPECT_EQ(view->itemsCleanedLabel()->text(), "1,275");
  viewModel->language.set(vorn::VornLanguage::tr);
  settle();
  EXPECT_EQ(view->itemsCleanedLabel()->text(), "1.275");
  viewModel->language.set(vorn::VornLanguage::en);
}

// Scrolled with the wheel in a short window, the panel shows what a fresh
// paint shows. The scroll area once filled its content's background by
// itself, which made the (glass) content count as opaque: each step moved
// the old picture and painted the uncovered strip without what lies under
// the panel, and the storage and history cards piled up over their old
// pixels for good.
TEST_F(SmartCareDashboardViewTest, WheelScrollingRepaintsWhatItUncovers) {
  constexpr int64_t gib = 1LL << 30;
  bed.volumes->setVolumes({VolumeTelemetry("System", "/", 1000 * gib, 100 * gib, 0, true, true)});
  viewModel->refreshVolumes();
  bed.finishWork();
  std::vector<CleanupHistoryEntry> entries;
  for (int index = 0; index < 5; ++index) {
    entries.emplace_back("ID" + std::to_string(index), someDate, "systemJunk", 1, 2'000'000,
                         "cleanup " + std::to_string(index));
  }
  viewModel->lifetimeStats.set(CleanupLifetimeStats(3'000'000'000, 1234, std::nullopt, std::nullopt, entries));
  QWidget host;
  auto* view = new SmartCareDashboardView(*viewModel, &host);
  view->setGeometry(0, 0, 740, 440);
  host.resize(740, 440);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  settle();
  auto* scroll = view->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 150);
  for (int step = 0; step < 3; ++step) {
    const QPoint at = scroll->viewport()->rect().center();
    QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    settle();
  }
  ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
  const QImage shown = host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage fresh = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, fresh);
}

TEST_F(SmartCareDashboardViewTest, TheHistoryReadsInTheLanguageShownWhicheverItWasRecordedIn) {
  std::vector<CleanupHistoryEntry> entries;
  for (const char* summary : {"Undo: 3 items restored from the Trash", "3 duplicate file(s)",
                              "Securely shredded 1 file(s) (3-pass)", "Empty the Trash (2 items counted when moved there)",
                              "node_modules"}) {
    entries.emplace_back("ID", someDate, "duplicates", 1, 1'000, summary);
  }
  viewModel->lifetimeStats.set(CleanupLifetimeStats(5'000, 5, std::nullopt, std::nullopt, entries));
  viewModel->language.set(vorn::VornLanguage::tr);
  auto view = makeView();
  settle();
  EXPECT_EQ(view->historySummaries(),
            QStringList({QString::fromUtf8("Geri alma: 3 öğe Çöp Sepetinden geri yüklendi"),
                         QString::fromUtf8("3 kopya dosya"), QString::fromUtf8("1 dosya kalıcı öğütüldü (3 geçiş)"),
                         QString::fromUtf8("Çöp Sepeti Boşaltma (2 öğe taşındığında sayılmıştı)"),
                         "node_modules"}));

  viewModel->language.set(vorn::VornLanguage::en);
  settle();
  EXPECT_EQ(view->historySummaries().at(1), "3 duplicate file(s)");
}

// A summary that begins with a name in a right-to-left script is drawn at
// the column's left edge, as every other row, and laid out left to right
// with the name right to left within its own span; Qt would align it to the
// right edge and lay the whole sentence out right to left.
TEST_F(SmartCareDashboardViewTest, AHebrewNameInAHistoryRowKeepsTheColumnsAlignment) {
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";
  viewModel->lifetimeStats.set(CleanupLifetimeStats(
      5'000, 2, std::nullopt, std::nullopt,
      {CleanupHistoryEntry("ID1", someDate, "uninstaller", 3, 1'000, hebrew + " leftovers (3 items)"),
       CleanupHistoryEntry("ID2", someDate, "duplicates", 1, 1'000, "3 duplicate file(s)")}));
  auto view = makeView();
  settle();
  const auto leftmostInk = [](QLabel& label) {
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) > 128) {
          return static_cast<int>(x / image.devicePixelRatio());
        }
      }
    }
    return -1;
  };
  QLabel& named = *view->historySummaryLabel(0);
  QLabel& plain = *view->historySummaryLabel(1);
  ASSERT_GT(named.width(), named.fontMetrics().horizontalAdvance(named.text()) + 40) << "no room to tell the edges";
  EXPECT_FALSE(named.text().isRightToLeft());
  EXPECT_TRUE(named.text().contains(QString::fromStdString(hebrew)));
  const int named0 = leftmostInk(named);
  EXPECT_GE(named0, 0);
  EXPECT_LE(named0, leftmostInk(plain) + 4) << "drawn against the right edge";
}

TEST_F(SmartCareDashboardViewTest, TurkishLeavesNoEnglish) {
  viewModel->language.set(vorn::VornLanguage::tr);
  // The root volume without a name of its own.
  bed.volumes->setVolumes({VolumeTelemetry(std::string(VolumeTelemetryService::rootVolumeFallbackName), "/",
                                           1LL << 40, 1LL << 39, 0, true, true)});
  viewModel->refreshVolumes();
  bed.finishWork();
  auto view = makeView();
  viewModel->smartCareReport.set(report());
  bed.fullDiskAccess->granted = false;
  viewModel->refreshFullDiskAccessStatus();
  settle();
  const QStringList texts = shownTexts(*view);
  for (const char* turkish : {"Akıllı Bakım Komuta Merkezi", "Yeniden Tara", "Sistem & AI Çöpleri",
                              "Güvenlik & Gizlilik", "Performans & Bakım", "Uygulamalar & Hayaletler",
                              "Disk Haritası & Kopyalar", "Son Temizlik Geçmişi",
                              "Temizlenen Öğe", "Depolama", "Güvenlik", "Hız", "Uygulama", "Dosya Sistemi"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  for (const char* english : {"Smart Care", "Rescan", "Storage", "Security", "Speed", "Apps", "Open Settings",
                              "Recent Cleanup", "Items Cleaned", "Lifetime", "total reclaimable", "free",
                              "Grant", "Scan", "Safe Smart Clean", "File System"}) {
    for (const QString& text : texts) {
      EXPECT_FALSE(text.contains(QLatin1String(english))) << english << " in " << text.toStdString();
    }
  }
  expectAccessibleNames(*view);
}

// The summary's reclaimable total ("… total reclaimable across System, AI
// & Dev caches") is the sum of the two cards it names, the junk and the
// developer figures, as they count: no ignored item, every junk category,
// the developer panel's filter, no ghosts (they have their own card). A
// place both cards count is counted once.
TEST_F(SmartCareDashboardViewTest, TheReclaimableTotalIsTheSumOfTheCardsItTotals) {
  namespace care = SmartCarePresenter;
  const auto at = [&](const std::string& relative) { return (bed.home() / relative).native(); };
  const auto junk = [&](SystemJunkCategory category, const std::string& relative, int64_t bytes) {
    return testing::junkItem(category, at(relative), bytes);
  };
  const auto artefact = [&](DevArtifactKind kind, const std::string& relative, int64_t bytes) {
    return DevArtifactItem(kind, at(relative), "p", bytes, 1, std::nullopt, 0);
  };
  const OrphanedLeftoverItem ghost("gone", AppLeftoverCategory::caches, at(".config/gone"), 30'100'000, std::nullopt);
  struct Case {
    const char* name;
    std::vector<SystemJunkItem> junk;
    std::vector<DevArtifactItem> artefacts;
    std::set<std::string> ignored;
    std::optional<DevArtifactKind> kindShown;
    int64_t countedByBoth;
    int64_t total;
  };
  const std::vector<Case> cases{
      {"junk and caches apart, and a ghost",
       {junk(SystemJunkCategory::userCaches, ".cache/app", 710'000'000)},
       {artefact(DevArtifactKind::nodeModules, "Work/p/node_modules", 110'900'000)},
       {},
       std::nullopt,
       0,
       820'900'000},
      {"ignored junk and an ignored artefact",
       {junk(SystemJunkCategory::userCaches, ".cache/app", 1'000),
        junk(SystemJunkCategory::userCaches, "Keep/cache", 500)},
       {artefact(DevArtifactKind::nodeModules, "Keep/p/node_modules", 70),
        artefact(DevArtifactKind::nodeModules, "Work/p/node_modules", 30)},
       {at("Keep")},
       std::nullopt,
       0,
       1'030},
      {"a local copy of a cloud file and the Trash",
       {junk(SystemJunkCategory::userCaches, ".cache/app", 100),
        junk(SystemJunkCategory::cloudLocalCaches, "Cloud/doc", 40),
        junk(SystemJunkCategory::trashBins, ".local/share/Trash/files/t", 7)},
       {},
       {},
       std::nullopt,
       0,
       147},
      // The panel's filter is the panel's: the card and the total count
      // every artefact.
      {"the developer panel shows one kind",
       {junk(SystemJunkCategory::userCaches, ".cache/app", 100)},
       {artefact(DevArtifactKind::nodeModules, "Work/p/node_modules", 1'000),
        artefact(DevArtifactKind::rustTarget, "Work/r/target", 50)},
       {},
       DevArtifactKind::rustTarget,
       0,
       1'150},
      {"an artefact inside a cache",
       {junk(SystemJunkCategory::userCaches, ".cache/app", 1'000)},
       {artefact(DevArtifactKind::nodeModules, ".cache/app/build/node_modules", 200)},
       {},
       std::nullopt,
       200,
       1'000},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->ignoredPaths.set(test.ignored);
    viewModel->devKindFilter.set(test.kindShown);
    // What a run publishes: each pillar's result and the report of them all.
    viewModel->systemJunkReport.set(testing::junkReport(test.junk));
    viewModel->devArtifacts.set(test.artefacts);
    viewModel->orphanedLeftovers.set({std::make_shared<const OrphanedLeftoverItem>(ghost)});
    SmartCareReport run = *report();
    run.systemJunk = testing::junkReport(test.junk);
    run.devArtifacts = test.artefacts;
    run.orphanedLeftovers = {ghost};
    viewModel->smartCareReport.set(std::make_shared<const SmartCareReport>(std::move(run)));

    const care::DashboardInputs cards = care::dashboardInputs(*viewModel);
    ASSERT_TRUE(cards.systemJunk);
    const std::optional<care::HeroInputs::Report> hero = care::heroInputs(*viewModel).report;
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->totalReclaimableBytes, test.total);
    EXPECT_EQ(hero->totalReclaimableBytes,
              cards.systemJunk->totalBytes + cards.devReclaimableBytes - test.countedByBoth);
    // The card's count counts what its figure counts.
    size_t counted = 0;
    for (const DevArtifactItem& item : test.artefacts) {
      counted += std::ranges::none_of(test.ignored, [&](const std::string& place) {
                   return item.url.starts_with(place + "/");
                 })
                     ? 1
                     : 0;
    }
    EXPECT_EQ(cards.devArtifactCount, counted);
  }
}

// The Apps & Ghost Leftovers card says what cleaning every orphan frees,
// as the Ghost Leftovers view's "Clean Selected" does: two orphans holding
// the names of one file free it together, though each frees nothing of it
// alone.
TEST_F(SmartCareDashboardViewTest, TheGhostCardIsWhatCleaningEveryOrphanFrees) {
  namespace care = SmartCarePresenter;
  const auto orphan = [&](const std::string& name, int64_t own) {
    OrphanedLeftoverItem item(name, AppLeftoverCategory::caches, (bed.home() / ".var/app" / name).native(), own,
                              std::nullopt);
    PlaceBlocks blocks = PlaceBlocks::ofOwnBytes(own);
    blocks.linkedNames.push_back({7, 42, 2, 2'000'000, 2'000'000, 0, false});
    item.setBlocks(std::move(blocks));
    return std::make_shared<const OrphanedLeftoverItem>(std::move(item));
  };
  viewModel->orphanedLeftovers.set({orphan("org.gone.Atlas", 300'000), orphan("org.gone.Beacon", 200'000)});
  std::set<std::string> all;
  for (const Shared<OrphanedLeftoverItem>& item : viewModel->orphanedLeftovers.get()) {
    all.insert(item->id);
  }
  viewModel->selectedOrphanIDs.set(all);
  EXPECT_EQ(care::dashboardInputs(*viewModel).orphanBytes, 2'500'000);
  EXPECT_EQ(care::dashboardInputs(*viewModel).orphanBytes, viewModel->selectedOrphanBytes());
}

// A home where the catalogue finds no application installed (the system's
// packages are not its) still has ghosts: the card says what Applications
// lists of them.
TEST_F(SmartCareDashboardViewTest, TheGhostCardIsFilledWithoutAnInstalledApplication) {
  const auto orphan = [&](const std::string& name, int64_t own) {
    OrphanedLeftoverItem item(name, AppLeftoverCategory::caches, (bed.home() / ".var/app" / name).native(), own,
                              std::nullopt);
    item.setBlocks(PlaceBlocks::ofOwnBytes(own));
    return std::make_shared<const OrphanedLeftoverItem>(std::move(item));
  };
  viewModel->orphanedLeftovers.set({orphan("org.gone.Atlas", 20'000'000), orphan("org.gone.Beacon", 7'200'000)});
  ASSERT_TRUE(viewModel->installedApps.get().empty());
  auto view = makeView();
  EXPECT_EQ(view->pillarMetric(4)->text(),
            QString::fromStdString(vorn::VornByteFormatter::format(viewModel->orphansOfAllBytes(), vorn::VornLanguage::en)));
  EXPECT_EQ(view->pillarMetric(4)->text(), "27.2 MB");
  EXPECT_EQ(view->pillarSubtitle(4)->text(), "0 apps · 2 ghost · 0 unused");
}

// The safe clean's figure is what the safe clean offers: the report's safe
// junk, without what the ignore list keeps.
TEST_F(SmartCareDashboardViewTest, TheSafeCleanFigureIsWhatTheSafeCleanOffers) {
  SmartCareReport run = *report();
  // A cache on the disk, its figure in the report what removing it frees.
  const std::filesystem::path blob = bed.folder.writeFile("home/.cache/app/blob", std::string(245 * 4096, 'c'));
  const int64_t cacheBytes = testing::allocatedBytesOf(blob) + testing::folderBlocksOf(blob.parent_path());
  run.systemJunk = testing::junkReport(
      {testing::junkItem(SystemJunkCategory::userCaches, (bed.home() / ".cache/app").native(), cacheBytes),
       testing::junkItem(SystemJunkCategory::userCaches, (bed.home() / "Keep/cache").native(), 2'000'000)});
  viewModel->smartCareReport.set(std::make_shared<const SmartCareReport>(std::move(run)));
  viewModel->ignoredPaths.set({(bed.home() / "Keep").native()});
  auto view = makeView();
  SmartCareHeroCard& hero = *view->heroCard();
  ASSERT_TRUE(hero.safeCleanButton()->isVisible());
  EXPECT_EQ(hero.safeCleanButton()->label(), "Safe Smart Clean (1.0 MB)");
  EXPECT_TRUE(hero.summaryLabel()->text().contains("1.0 MB ready for 1-click Safe Clean"))
      << hero.summaryLabel()->text().toStdString();

  viewModel->requestSmartCareSafeClean();
  testing::WorkspaceTestBed::awaitTrashRequest(*viewModel);
  ASSERT_TRUE(viewModel->pendingTrashRequest.get());
  EXPECT_EQ(viewModel->pendingTrashRequest.get()->estimatedBytes, cacheBytes);
}

// A Trash that could not be read is no empty Trash: the card and the hero
// say that the figures and the score leave out what it holds, from the
// junk report as the Trash was last measured.
TEST_F(SmartCareDashboardViewTest, ATrashThatCouldNotBeReadIsSaidOnTheCardAndInTheSummary) {
  namespace care = SmartCarePresenter;
  SmartCareReport run = *report();
  const UnreadablePlace files{(bed.home() / ".local/share/Trash/files").native(), "Permission denied"};
  run.systemJunk.unreadablePlaces = {files};
  run.systemJunk.unreadableTrashPlaces = {files};
  viewModel->smartCareReport.set(std::make_shared<const SmartCareReport>(run));
  viewModel->systemJunkReport.set(run.systemJunk);
  auto view = makeView();
  EXPECT_TRUE(care::heroInputs(*viewModel).trashUnreadable);
  const care::DashboardInputs cards = care::dashboardInputs(*viewModel);
  ASSERT_TRUE(cards.systemJunk);
  EXPECT_TRUE(cards.systemJunk->trashUnreadable);
  EXPECT_TRUE(care::pillarCards(cards, vorn::VornLanguage::en)[0].subtitle.endsWith(
      " · the Trash could not be read"));
  SmartCareHeroCard& hero = *view->heroCard();
  EXPECT_TRUE(hero.summaryLabel()->text().endsWith(
      "The Trash could not be read: what it holds is missing from these figures and the score."))
      << hero.summaryLabel()->text().toStdString();
  EXPECT_FALSE(hero.emptyTrashButton()->isVisible());

  run.systemJunk.unreadableTrashPlaces.clear();
  viewModel->systemJunkReport.set(run.systemJunk);
  settle();
  EXPECT_FALSE(care::heroInputs(*viewModel).trashUnreadable);
  EXPECT_FALSE(hero.summaryLabel()->text().contains("Trash")) << hero.summaryLabel()->text().toStdString();
}

}  // namespace
}  // namespace sorvik
