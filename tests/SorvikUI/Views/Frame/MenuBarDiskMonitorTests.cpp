/*
 * Checks the disk monitor panel on two levels. The presenter tests hand a plain input struct to
 * presentMenuBarMonitor() and compare the texts, fractions and colours it returns, with no widget
 * involved. The tray tests use a fixture that joins a fake workspace to a real TrayIcon: a test
 * changes the workspace's monitor data, calls refresh() or showPopup(), and then inspects the
 * panel's child widgets by object name or samples their drawn pixels. Commands travel the other
 * way, from a button click into the workspace's journal, where their order is compared.
 */
#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorPresenter.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "support/StyleSheetProbe.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// Sizes go in as binary units while the expected texts are decimal: 36 GiB is 38,654,705,664 bytes
// and reads "38.65 GB".
constexpr int64_t GiB = 1024LL * 1024 * 1024;

// The defaults describe an internal, non-root volume with nothing purgeable, so a test spells out
// only what it is about.
VolumeTelemetry volume(std::string name, int64_t total, int64_t available, bool root = false, int64_t purgeable = 0,
                       bool internal = true) {
  // The fields follow a different order from the parameters: purgeable and internal come before
  // root. The last two are both bool, so swapping them would still compile.
  return {std::move(name), "/mnt/" + name, total, available, purgeable, internal, root};
}

TEST(MenuBarMonitorPresenterTest, HealthScoreFromTheReportElseTheRecordedOne) {
  struct Case {
    const char* name;
    std::optional<int> report, recorded;
    std::optional<std::string> shown;
  };
  // The last row separates "no report" from "a report of 0": a present zero still beats the
  // recorded 71, which a plain truth test on the number would get wrong.
  const Case cases[] = {
      {"neither: no capsule", std::nullopt, std::nullopt, std::nullopt},
      {"only recorded", std::nullopt, 71, "71/100"},
      {"the report wins over a different record", 88, 71, "88/100"},
      {"a report of 0", 0, 71, "0/100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuBarMonitorInput input;
    input.reportHealthScore = c.report;
    input.recordedHealthScore = c.recorded;
    EXPECT_EQ(presentMenuBarMonitor(input).scoreText, c.shown);
  }
}

TEST(MenuBarMonitorPresenterTest, LowVolumesBarsAndTrailingFigures) {
  // The volume and belowThreshold are fed to the presenter; low, bar, trailing and purgeable are
  // what it has to return for them.
  struct Case {
    const char* name;
    VolumeTelemetry volume;
    bool belowThreshold;
    bool low;
    double bar;
    std::string trailing;
    bool purgeable;
  };
  // The first two rows differ only in root, which shows that the primary-disk flag marks the root
  // volume alone. Free space by itself does not decide the rest: 18 GiB free at half use is not
  // low, yet 120 GiB free at 88 % use is. The bar is the used share, so 126 of 140 GiB free gives
  // 14 / 140 = 0.1, and zero capacity gives 0.02 instead of a division by zero.
  const Case cases[] = {
      {"root, 18 GiB free under a 20 GiB threshold", volume("root", 36 * GiB, 18 * GiB, true), true, true, 0.5,
       "Total: 38.65 GB", false},
      {"not root, same free space, half used", volume("data", 36 * GiB, 18 * GiB), true, false, 0.5,
       "Total: 38.65 GB", false},
      {"not root, plenty free at 10 % use", volume("data", 140 * GiB, 126 * GiB), false, false, 0.1,
       "Total: 150.32 GB", false},
      {"not root, 14 GiB free", volume("small", 100 * GiB, 14 * GiB), false, true, 0.86, "Total: 107.37 GB", false},
      {"88 % used, much free", volume("big", 1000 * GiB, 120 * GiB), false, true, 0.88, "Total: 1.07 TB", false},
      {"no capacity: never low, a 2 % bar", volume("empty", 0, 0), false, false, 0.02, "Total: 0 B", false},
      {"one purgeable byte shows purgeable", volume("p", 100 * GiB, 50 * GiB, false, 1), false, false, 0.5,
       "Purgeable: 1 B", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuBarMonitorInput input;
    input.volumes = {c.volume};
    input.isPrimaryDiskBelowThreshold = c.belowThreshold;
    const auto p = presentMenuBarMonitor(input);
    // Stops the case here if the card is missing, since the lines below index the first one.
    ASSERT_EQ(p.volumes.size(), 1U);
    EXPECT_EQ(p.volumes[0].isLow, c.low);
    // The fraction comes from a floating-point division, so it is compared with a tolerance.
    EXPECT_NEAR(p.volumes[0].barFraction, c.bar, 0.001);
    EXPECT_EQ(p.volumes[0].trailingText, c.trailing);
    EXPECT_EQ(p.volumes[0].trailingIsPurgeable, c.purgeable);
    EXPECT_FALSE(p.loadingText.has_value());
  }
}

TEST(MenuBarMonitorPresenterTest, AtMostThreeVolumesInListOrderAndTheOptionalRows) {
  MenuBarMonitorInput input;
  // An input with no volumes counts as still loading, and the optional rows stay unset rather than
  // holding empty texts.
  auto p = presentMenuBarMonitor(input);
  EXPECT_EQ(p.loadingText, "Loading storage info…");
  EXPECT_TRUE(p.volumes.empty());
  EXPECT_FALSE(p.alertTitle.has_value());
  EXPECT_FALSE(p.lifetimeLabel.has_value());  // nothing reclaimed yet
  EXPECT_EQ(p.memoryBarFraction, 0.02);

  // Five volumes go in to exceed the limit of three. The third, "c", is the external one, so the
  // drive symbol that differs falls inside the part that is kept.
  for (const char* name : {"root", "b", "c", "d", "e"}) {
    input.volumes.push_back(volume(name, 100 * GiB, 50 * GiB, std::string(name) == "root", 0, name[0] != 'c'));
  }
  input.trashedAppName = "Pixel Forge";
  // Megabytes are rounded to one decimal, so 1,260,000 bytes reads "1.3 MB", while the gigabyte
  // figures below carry two.
  input.trashedAppLeftoverBytes = 1'260'000;
  input.totalReclaimedBytes = 1;
  input.isEmptyingTrash = true;
  // The fraction is an input of its own, not derived here from the two byte counts; the test keeps
  // them consistent, 6 / 16 = 0.375.
  input.memoryUsedBytes = 6'000'000'000;
  input.memoryTotalBytes = 16'000'000'000;
  input.memoryUsageFraction = 0.375;
  input.memoryPressure = MemoryPressureLevel::critical;
  // The result is a snapshot: later changes to the input show only after another call.
  p = presentMenuBarMonitor(input);
  std::vector<std::string> names;
  for (const auto& card : p.volumes) {
    names.push_back(card.name + " " + card.symbol);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"root internaldrive.fill", "b internaldrive.fill",
                                             "c externaldrive.fill"}));
  EXPECT_EQ(p.alertTitle, "'Pixel Forge' Leftovers");
  EXPECT_EQ(p.alertBytes, "1.3 MB");
  EXPECT_EQ(p.lifetimeLabel, "Total Reclaimed");
  EXPECT_EQ(p.lifetimeBytes, "1 B");
  EXPECT_FALSE(p.emptyTrashEnabled);
  EXPECT_EQ(p.memoryTitle, "RAM · Critical");
  EXPECT_EQ(p.memoryFigures, "6.00 GB / 16.00 GB");
  EXPECT_EQ(p.memoryColor, 0xFB7185U);
  EXPECT_EQ(p.memoryBarFraction, 0.375);
  // Half of 100 GiB is 53,687,091,200 bytes, hence 53.69 GB both free and used.
  EXPECT_EQ(p.volumes[0].freeText, "53.69 GB free");
  EXPECT_EQ(p.volumes[0].usedText, "Used: 53.69 GB");

  // Only the language and the pressure change, so the same bytes must now come out with a decimal
  // comma, 53,69 GB.
  input.language = vorn::VornLanguage::tr;
  input.memoryPressure = MemoryPressureLevel::warning;
  p = presentMenuBarMonitor(input);
  EXPECT_EQ(p.title, "Sorvik Pro");
  EXPECT_EQ(p.alertTitle, "'Pixel Forge' Artıkları");
  EXPECT_EQ(p.volumes[0].freeText, "53,69 GB boş");
  // The nameless root volume reads as the sidebar names it.
  input.volumes[0].name = std::string(VolumeTelemetryService::rootVolumeFallbackName);
  // The fallback name is translated when presented, while "b", a real volume name, passes through
  // unchanged.
  p = presentMenuBarMonitor(input);
  EXPECT_EQ(p.volumes[0].name, "Dosya Sistemi");
  EXPECT_EQ(p.volumes[1].name, "b");
  EXPECT_EQ(p.volumes[0].usedText, "Kullanılan: 53,69 GB");
  EXPECT_EQ(p.memoryTitle, "RAM · Yüksek");
  EXPECT_EQ(p.memoryColor, 0xFBBF24U);
  EXPECT_EQ(p.lifetimeLabel, "Toplam Açılan Alan");
  EXPECT_EQ(p.smartCareText, "Akıllı Bakım Taraması Başlat");
  EXPECT_EQ(p.vadUdaraText, "VadUdara");
  EXPECT_EQ(p.openText, "Sorvik'i Aç");
  EXPECT_EQ(p.quitText, "Çıkış");
}

// Gives each test a fresh workspace and tray. The window opener and the quit signal are both
// written to the workspace's journal, so they can be ordered against the workspace's own commands.
class MenuBarMonitorTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Widgets and the tray icon need a running QApplication, so it has to exist before the tray is
    // built.
    sorvik::testing::qtApplication();
    tray = std::make_unique<TrayIcon>(workspace, [this] { workspace.note("openMainWindow"); });
    QObject::connect(tray.get(), &TrayIcon::quitRequested, [this] { workspace.note("quit"); });
  }
  QAbstractButton* button(const char* name) {
    auto* found = tray->popup().findChild<QAbstractButton*>(name);
    // An ASSERT would not compile in a function that returns a value, so a missing button is
    // reported with EXPECT and its name.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Declared before the tray because members are destroyed in reverse order: the tray refers to
  // the workspace and its callbacks write to it, so the workspace has to outlive it.
  sorvik::testing::FakeWorkspace workspace;
  std::unique_ptr<TrayIcon> tray;
};

// Each button brings up the main window first where it needs it, then
// switches the tab, then starts the work.
TEST_F(MenuBarMonitorTrayTest, EachButtonRunsItsStepsInOrder) {
  workspace.monitor.trashedAppName = "Pixel Forge";
  workspace.monitor.volumes = {volume("root", 100 * GiB, 50 * GiB, true)};
  tray->refresh();
  using J = std::vector<std::string>;
  // Each journal is compared whole, so an extra, missing or reordered step fails. Refreshing,
  // dismissing and quitting must leave the main window alone.
  const std::pair<const char*, J> expectations[] = {
      {"monitor.refresh", J{"refreshVolumes", "refreshMemory"}},
      {"monitor.cleanNow", J{"openMainWindow", "cleanTrashedAppAlert"}},
      {"monitor.dismiss", J{"dismissTrashedAppAlert"}},
      {"monitor.smartCare", J{"openMainWindow", "selectTab 0", "runSmartCareScan"}},
      {"monitor.systemJunk", J{"openMainWindow", "selectTab 1", "scanSystemJunk"}},
      {"monitor.security", J{"openMainWindow", "selectTab 6", "scanProtectionAndPrivacy"}},
      {"monitor.vadUdara", J{"openMainWindow", "selectTab 2", "scanDevArtifacts"}},
      {"monitor.emptyTrash", J{"openMainWindow", "requestEmptyTrash"}},
      {"monitor.open", J{"openMainWindow"}},
      {"monitor.preferences", J{"openMainWindow", "showSettingsSheet"}},
      {"monitor.quit", J{"quit"}},
  };
  for (const auto& [name, journal] : expectations) {
    SCOPED_TRACE(name);
    // Drops what the previous button wrote, so each comparison sees one click only.
    workspace.journal.clear();
    // click() runs directly connected slots before it returns, so the journal can be read on the
    // next line without an event loop.
    button(name)->click();
    EXPECT_EQ(workspace.journal, journal);
  }
}

// The panel is not made with the tray at start (the window comes first) but
// when first opened, and it then shows the workspace of that moment.
TEST_F(MenuBarMonitorTrayTest, ThePanelIsMadeWhenFirstOpenedWithTheWorkspaceOfThatMoment) {
  // Counts over all top-level widgets of the process, so a panel that outlived an earlier test's
  // tray would also be noticed.
  const auto panels = [] {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::count_if(windows.begin(), windows.end(),
                         [](const QWidget* window) { return window->objectName() == "trayPopup"; });
  };
  tray->refresh();
  EXPECT_EQ(panels(), 0);
  EXPECT_FALSE(tray->hasPopup());

  // Set after refresh() and with no second call to it, so these figures can reach the panel only
  // if opening it reads the workspace again.
  workspace.monitor.recordedHealthScore = 64;
  workspace.monitor.volumes = {volume("root", 100 * GiB, 50 * GiB, true), volume("data", 100 * GiB, 5 * GiB)};
  tray->showPopup(QPoint(100, 100));
  ASSERT_EQ(panels(), 1);
  MenuBarDiskMonitorView& panel = tray->popup();
  EXPECT_TRUE(panel.isVisible());
  int volumes = 0;
  for (const QWidget* widget : panel.findChildren<QWidget*>("monitorVolume")) {
    // isVisibleTo() asks whether a widget would show within the panel, so cards that exist but are
    // hidden do not count.
    volumes += widget->isVisibleTo(&panel) ? 1 : 0;
  }
  EXPECT_EQ(volumes, 2);
  EXPECT_EQ(panel.findChild<QLabel*>("monitorScore")->text(), "64/100");
  panel.hide();
}

TEST_F(MenuBarMonitorTrayTest, ShowingThePanelRefreshesAndItFollowsTheWorkspace) {
  MenuBarDiskMonitorView& panel = tray->popup();
  tray->showPopup(QPoint(100, 100));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.width(), MenuBarDiskMonitorView::panelWidth);
  // The exact match also shows that obtaining the panel through popup() writes nothing, and that
  // showing it refreshes once.
  EXPECT_EQ(workspace.journal, (std::vector<std::string>{"refreshVolumes", "refreshMemory"}));
  const auto shown = [&](const char* name) {
    int count = 0;
    for (const QWidget* widget : panel.findChildren<QWidget*>(name)) {
      count += widget->isVisibleTo(&panel) ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(shown("monitorLoading"), 1);
  EXPECT_EQ(shown("monitorVolume"), 0);
  EXPECT_EQ(shown("monitorScore"), 0);
  EXPECT_EQ(shown("monitorAlert"), 0);
  EXPECT_EQ(shown("monitorLifetime"), 0);
  EXPECT_EQ(shown("monitorMemory"), 1);

  workspace.monitor.recordedHealthScore = 64;
  workspace.monitor.trashedAppName = "Pixel Forge";
  workspace.monitor.totalReclaimedBytes = 5'000'000;
  workspace.monitor.isEmptyingTrash = true;
  // Five volumes for three cards: the presenter's limit has to hold in the drawn panel too.
  for (int i = 0; i < 5; ++i) {
    workspace.monitor.volumes.push_back(volume("v" + std::to_string(i), 100 * GiB, 50 * GiB, i == 0));
  }
  // An open panel follows in place: it stays open.
  tray->refresh();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(shown("monitorLoading"), 0);
  EXPECT_EQ(shown("monitorVolume"), 3);
  EXPECT_EQ(shown("monitorScore"), 1);
  EXPECT_EQ(panel.findChild<QLabel*>("monitorScore")->text(), "64/100");
  // The score's capsule is drawn from the accent, not through a style sheet.
  for (const QString& styled : testing::styledBySheet(panel)) {
    // The leading space makes the whole object name match, not just the end of a longer one.
    EXPECT_FALSE(styled.endsWith(" monitorScore")) << styled.toStdString();
  }
  EXPECT_EQ(shown("monitorAlert"), 1);
  EXPECT_EQ(shown("monitorLifetime"), 1);
  // Emptying the trash blocks only its own button; the scan stays available meanwhile.
  EXPECT_FALSE(button("monitor.emptyTrash")->isEnabled());
  EXPECT_TRUE(button("monitor.smartCare")->isEnabled());
  panel.hide();
}

// The panel paints its shapes from the theme like the window's panels: no
// part of it goes through the style-sheet style, and its prominent actions
// show black text on the accent.
TEST_F(MenuBarMonitorTrayTest, ItsProminentActionsAndDividersArePaintedNotStyled) {
  workspace.monitor.trashedAppName = "Pixel Forge";
  tray->refresh();
  MenuBarDiskMonitorView& panel = tray->popup();
  tray->showPopup(QPoint(100, 100));
  const QStringList styled = testing::styledBySheet(panel);
  EXPECT_TRUE(styled.isEmpty()) << styled.join(QStringLiteral(", ")).toStdString();
  for (const char* name : {"monitor.cleanNow", "monitor.smartCare"}) {
    SCOPED_TRACE(name);
    const QImage image = button(name)->grab().toImage();
    // Three pixels in from the right edge at half height lies on the button's fill, clear of the
    // text.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2).name(), QStringLiteral("#47e6c1"));
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // value() is the largest of the three colour channels, so a low result means near black.
        // The accent #47e6c1 has the value 230, so without dark text the check below 60 would
        // fail.
        darkest = std::min(darkest, image.pixelColor(x, y).value());
      }
    }
    EXPECT_LT(darkest, 60);
  }
  panel.hide();
}

// A low volume's bar is orange, any other the accent colour; both sampled
// from the drawn panel.
TEST_F(MenuBarMonitorTrayTest, LowVolumesDrawTheirBarInOrange) {
  workspace.monitor.volumes = {volume("root", 100 * GiB, 50 * GiB, true), volume("full", 100 * GiB, 5 * GiB)};
  tray->refresh();
  MenuBarDiskMonitorView& panel = tray->popup();
  tray->showPopup(QPoint(100, 100));
  QList<QWidget*> bars = panel.findChildren<QWidget*>("monitorVolumeBar");
  // findChildren() also returns the bars of hidden cards, which have to go before the count and
  // the indexing below.
  bars.removeIf([&](QWidget* bar) { return !bar->isVisibleTo(&panel); });
  ASSERT_EQ(bars.size(), 2);
  const auto leadingColour = [](QWidget* bar) {
    const QImage image = bar->grab().toImage();
    // An eighth of the width lies inside the filled part of both bars, which reach 50 % and 95 %.
    return image.pixelColor(image.width() / 8, image.height() / 2);
  };
  const QColor normal = leadingColour(bars[0]);
  const QColor low = leadingColour(bars[1]);
  // The accent is red 71, green 230 and blue 193, so it passes these two limits and fails both of
  // the orange ones below.
  EXPECT_GT(normal.green(), 200);
  EXPECT_GT(normal.blue(), 160);
  EXPECT_GT(low.red(), 230);
  EXPECT_LT(low.blue(), 60);
  panel.hide();
}

// The panel is read after every change of the workspace: a reading with the
// same figures keeps each symbol's picture, and a volume that runs low gets
// its symbol drawn again in orange.
TEST_F(MenuBarMonitorTrayTest, ASymbolIsDrawnAgainOnlyWhenItsToneChanges) {
  workspace.monitor.volumes = {volume("root", 100 * GiB, 50 * GiB, true)};
  tray->refresh();
  // The same label is read after each later refresh(), so the test also relies on the card being
  // updated in place, not rebuilt.
  auto* symbol = tray->popup().findChild<QLabel*>("monitorVolumeSymbol");
  ASSERT_NE(symbol, nullptr);
  // A pixmap's cache key changes when its contents are altered or another picture is set, so an
  // equal key means nothing was redrawn.
  const qint64 first = symbol->pixmap().cacheKey();
  ASSERT_FALSE(symbol->pixmap().isNull());
  tray->refresh();
  EXPECT_EQ(symbol->pixmap().cacheKey(), first);

  const auto reddest = [&] {
    const QImage image = symbol->pixmap().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, y);
        if (colour.alpha() > 200) {
          // Red minus blue is 0 for any grey and large for orange. The alpha limit leaves out the
          // soft edges, whose colours are unreliable.
          red = std::max(red, colour.red() - colour.blue());
        }
      }
    }
    return red;
  };
  EXPECT_LT(reddest(), 100);
  workspace.monitor.volumes = {volume("root", 100 * GiB, 5 * GiB, true)};
  tray->refresh();
  EXPECT_NE(symbol->pixmap().cacheKey(), first);
  EXPECT_GT(reddest(), 150);
}

TEST_F(MenuBarMonitorTrayTest, InTurkishNoEnglishIsLeft) {
  workspace.lang = vorn::VornLanguage::tr;
  workspace.monitor.trashedAppName = "Pixel Forge";
  workspace.monitor.recordedHealthScore = 90;
  workspace.monitor.totalReclaimedBytes = 10;
  // The five purgeable bytes bring up the purgeable figure in place of the total, so that text is
  // checked for translation as well.
  workspace.monitor.volumes = {volume("root", 100 * GiB, 50 * GiB, true, 5)};
  tray->refresh();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the English content it replaced
  const std::set<QString> english{"Refresh telemetry", "Clean Now", "Dismiss", "Loading storage info…", "free",
                                  "Used:", "Purgeable:", "Total:", "Healthy", "Total Reclaimed",
                                  "Run Smart Care Scan", "System Junk", "Security", "Empty Trash", "Open Sorvik",
                                  "Preferences & Whitelist", "Quit", "Leftovers"};
  int texts = 0;
  // Hidden labels are searched too, so English text waiting in an unused row also fails.
  for (const QLabel* label : tray->popup().findChildren<QLabel*>()) {
    for (const QString& word : english) {
      EXPECT_FALSE(label->text().contains(word)) << label->text().toStdString();
    }
    ++texts;
  }
  for (const QAbstractButton* control : tray->popup().findChildren<QAbstractButton*>()) {
    for (const QString& word : english) {
      EXPECT_FALSE(control->text().contains(word)) << control->text().toStdString();
      EXPECT_FALSE(control->toolTip().contains(word)) << control->toolTip().toStdString();
    }
    // A button that shows only a symbol has no text, so its accessible name is what a screen
    // reader announces.
    EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
  }
  // Guards against an empty search: with no labels found, the loop above would pass without
  // checking a thing.
  EXPECT_GT(texts, 10);
}

// Without a system tray (as here, offscreen) there is no icon, closing the
// window quits, and the panel still opens by its command.
TEST_F(MenuBarMonitorTrayTest, WithoutASystemTrayClosingTheWindowQuits) {
  // The expectations below hold only without a tray, so the test stops if the platform offers one.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  EXPECT_FALSE(tray->hasIcon());
  {
    // The shell lives in its own block, so it is gone before the panel is opened below, and the
    // panel has to manage without it.
    ApplicationShell shell(workspace, &workspace, new QWidget);
    EXPECT_FALSE(shell.keepsRunningWithoutWindow());
    // This is a setting of the whole application, not of the shell, so it is read from
    // QApplication.
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    // The panel's commands stay in the window's menus.
    for (const char* id : {"file.runSmartCare", "file.scanSystemJunk", "app.settings", "app.quit"}) {
      EXPECT_NE(shell.mainWindow().menus().action(id), nullptr) << id;
    }
  }
  tray->showPopup(QPoint(10, 10));
  EXPECT_TRUE(tray->popup().isVisible());
  tray->popup().hide();
}

}  // namespace
}  // namespace sorvik
