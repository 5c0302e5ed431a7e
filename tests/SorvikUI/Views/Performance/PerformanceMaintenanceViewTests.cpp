/*
 * Tests the performance panel at two levels: presenter functions called with hand-made values, and
 * the real widget driven by clicks and keys, then read back through its labels, positions and
 * pixels. A test that needs a report puts it in the fake engine before showing a panel, since the
 * first showing starts the audit. bed.finishWork() then lets background work end and settle() lets
 * the panel take in the answer, so expectations follow both. The view model outlives the panels
 * and keeps the report between them. Lower cards are built over several event loop turns: makeView
 * waits for them, while tests of the building make the panel directly.
 */
#include "SorvikApp/Views/Performance/PerformanceMaintenanceView.h"
#include "SorvikApp/Views/Performance/PerformancePresenter.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSuiteQuickActionsStrip.h"
#include "VornKit/Design/VornVirtualMemoryGaugeCard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sorvik {
namespace {

namespace perfPresenter = PerformancePresenter;
using testing::PanelViewTest;
using vorn::VornLanguage;

// One fixed date for all hand-made snapshots, results and reports, so that nothing in them depends
// on the clock.
const vorn::Date auditDate = vorn::dateFromTimeInterval(1'800'000'000);

MemoryTelemetrySnapshot memoryOf(int64_t total, int64_t used, int64_t wired, int64_t compressed,
                                 MemoryPressureLevel pressure = MemoryPressureLevel::nominal) {
  // The arguments are positional. The sixth is derived, so used and free memory add up to the
  // total: 16 GB with 4 GB used leaves 12 GB. The figures these tests do not vary are zero.
  return MemoryTelemetrySnapshot(total, used, 0, wired, compressed, total - used, 0, 0, pressure, auditDate);
}

StartupAgentItem agent(const std::string& label, StartupItemScope scope, bool disabled, bool system = false,
                       bool trusted = true) {
  // An untrusted item differs from a trusted one in its signature alone, which lets a test tie the
  // signature colour to that one cause.
  const CodeSignatureStatus signature = trusted ? CodeSignatureStatus::developerSigned("Packager", std::nullopt, std::nullopt)
                                                : CodeSignatureStatus::unsigned_();
  // Both paths are made from the label, so "notes" gives /home/u/.config/autostart/notes.desktop
  // and /usr/bin/notes. They are plain strings: no such files are created here. The label "syncer"
  // also switches on one flag that is off for the other labels.
  return StartupAgentItem(label, "/home/u/.config/autostart/" + label + ".desktop", "/usr/bin/" + label, scope, true,
                          label == "syncer", disabled, signature, system);
}

TEST(PerformancePresenter, MemoryBarSegments) {
  // Widths are for a bar of 200. Wired and compressed memory are taken out of the used share so
  // that nothing is drawn twice: with 50 used, 10 wired and 5 compressed of 100, the used segment
  // stands for 35 and is 70 wide. The used and wired segments shrink no further than 2, even with
  // no total or when the subtraction goes negative (10 - 30 - 20), while a compressed share of
  // zero takes no width.
  const struct {
    const char* name;
    MemoryTelemetrySnapshot memory;
    double used, wired, compressed;
  } cases[] = {
      {"no total", memoryOf(0, 0, 0, 0), 2, 2, 0},
      {"half used", memoryOf(100, 50, 10, 5), 70, 20, 10},
      {"wired and compressed beyond the used share", memoryOf(100, 10, 30, 20), 2, 60, 40},
      {"nothing compressed", memoryOf(100, 100, 0, 0), 200, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const perfPresenter::MemoryBar bar = perfPresenter::memoryBar(c.memory, 200);
    EXPECT_DOUBLE_EQ(bar.used, c.used);
    EXPECT_DOUBLE_EQ(bar.wired, c.wired);
    EXPECT_DOUBLE_EQ(bar.compressed, c.compressed);
  }
  // A gigabyte is 10^9 bytes here, and Turkish writes the decimal comma: 4'000'000'000 reads "4,00
  // GB". The fourth pill is the remainder, 16 - 4 = 12.
  const auto pills = perfPresenter::memoryPills(memoryOf(16'000'000'000, 4'000'000'000, 0, 0), VornLanguage::tr);
  EXPECT_EQ(pills[0].title, "Kullanılan");
  EXPECT_EQ(pills[0].value, "4,00 GB");
  EXPECT_EQ(pills[3].value, "12,00 GB");
  EXPECT_EQ(pills[4].title, "Swap");
  EXPECT_EQ(perfPresenter::totalMemory(memoryOf(16'000'000'000, 0, 0, 0), VornLanguage::en), "Total RAM: 16.00 GB");
  // QColor::rgb() carries the alpha in its top byte; the mask leaves red, green and blue to
  // compare.
  EXPECT_EQ(perfPresenter::pressureColour(MemoryPressureLevel::critical).rgb() & 0xFFFFFF, 0xFB7185u);
}

TEST(PerformancePresenter, OneChoreAtATimeWithItsLastResult) {
  MaintenanceResults results;
  // The single stored result is a failure, with its summary in both languages. It belongs to the
  // DNS chore, so a tile for another chore must not pick it up.
  results[MaintenanceTaskKind::flushDNSCache] = std::make_shared<const MaintenanceTaskResult>(
      MaintenanceTaskResult{"id", MaintenanceTaskKind::flushDNSCache, false,
                            {"resolver not found", "çözümleyici bulunamadı"}, "", auditDate});
  // The three cases ask for the same tile while nothing, that chore or another chore runs. The
  // spinner marks just the chore that runs, but a running chore disables the button in either
  // case.
  const struct {
    const char* name;
    std::optional<MaintenanceTaskKind> running;
    MaintenanceTaskKind kind;
    bool spinner, enabled;
  } cases[] = {
      {"idle", std::nullopt, MaintenanceTaskKind::optimizeRAM, false, true},
      {"this one runs", MaintenanceTaskKind::optimizeRAM, MaintenanceTaskKind::optimizeRAM, true, false},
      {"another runs", MaintenanceTaskKind::flushDNSCache, MaintenanceTaskKind::optimizeRAM, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const perfPresenter::Tile tile = perfPresenter::tile(c.kind, c.running, results, VornLanguage::en);
    EXPECT_EQ(tile.running, c.spinner);
    EXPECT_EQ(tile.runEnabled, c.enabled);
    // The map holds a result for another chore, so this tile has none: an empty value means "not
    // run yet", which is different from false.
    EXPECT_FALSE(tile.succeeded.has_value());
  }
  // The result line reads in the language shown, whichever it was made in.
  for (const auto& [language, summary] : {std::pair(VornLanguage::en, "resolver not found"),
                                          std::pair(VornLanguage::tr, "çözümleyici bulunamadı")}) {
    const perfPresenter::Tile withResult =
        perfPresenter::tile(MaintenanceTaskKind::flushDNSCache, std::nullopt, results, language);
    // An empty optional does not equal false, so this asks for both things at once: a result is
    // there, and it is a failure.
    EXPECT_EQ(withResult.succeeded, false);
    EXPECT_EQ(withResult.resultSummary, QString::fromUtf8(summary));
  }
}

// Thinning snapshots and pruning simulators can only answer "Not available
// on Linux": they get no card. Every other chore does.
TEST(PerformancePresenter, OnlyChoresThatActHereHaveACard) {
  std::vector<MaintenanceTaskKind> withoutCard;
  for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
    if (!perfPresenter::hasChoreCard(kind)) {
      withoutCard.push_back(kind);
    }
  }
  // The comparison includes the order, which follows allMaintenanceTaskKinds(). A chore that gains
  // or loses its card has to be changed here as well.
  EXPECT_EQ(withoutCard, (std::vector<MaintenanceTaskKind>{MaintenanceTaskKind::thinLocalSnapshots,
                                                           MaintenanceTaskKind::pruneUnavailableSimulators}));
}

TEST(PerformancePresenter, AgentRowsAndHeaders) {
  const QColor success = vorn::qColor(vorn::VornGlassTokens::success);
  const QColor warning = vorn::qColor(vorn::VornGlassTokens::warning);
  const struct {
    const char* name;
    StartupAgentItem item;
    // Empty means that the row offers no toggle. That is so for a system-wide item and for one the
    // system owns, even when the latter sits in the user's own folder.
    std::optional<QString> toggle;
    bool dimmed;
    QColor signature;
  } cases[] = {
      {"the user's own, enabled", agent("notes", StartupItemScope::userLaunchAgent, false), QString("Disable"), false,
       success},
      {"the user's own, disabled", agent("notes", StartupItemScope::userLaunchAgent, true), QString("Enable"), true,
       success},
      {"system-wide", agent("cupsd", StartupItemScope::globalLaunchDaemon, false), std::nullopt, false, success},
      {"the system's own in the user's folder", agent("gnome", StartupItemScope::userLaunchAgent, false, true),
       std::nullopt, false, success},
      {"unsigned", agent("x", StartupItemScope::userLaunchAgent, false, false, false),
       QString("Disable"), false, warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const perfPresenter::AgentRow row = perfPresenter::agentRow(c.item, VornLanguage::en);
    EXPECT_EQ(row.toggle, c.toggle);
    // Toggling and trashing go together: a row that may not be switched off may not be trashed
    // either.
    EXPECT_EQ(row.canTrash, c.toggle.has_value());
    EXPECT_EQ(row.dimmed, c.dimmed);
    // The badge and the dimming have the same cause, a disabled item, so one must not appear
    // without the other.
    EXPECT_EQ(row.disabledBadge.has_value(), c.dimmed);
    EXPECT_EQ(row.signatureColour, c.signature);
  }
  EXPECT_EQ(perfPresenter::agentRow(agent("notes", StartupItemScope::userLaunchAgent, true), VornLanguage::tr).toggle,
            QString("Etkinleştir"));
  EXPECT_EQ(perfPresenter::snapshotsTitle(10, VornLanguage::en), "Local btrfs Snapshots (10)");
  EXPECT_EQ(perfPresenter::agentsTitle(0, VornLanguage::tr), "Başlangıç & Arka Plan Ajanları (0)");
}

class PerformanceViewTest : public PanelViewTest {
 protected:
  // The panel has to be shown before the wait, as a hidden one does not go on building. The check
  // is an EXPECT because a Google Test ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<PerformanceMaintenanceView> makeView(int width = 1000) {
    auto view = std::make_unique<PerformanceMaintenanceView>(*viewModel);
    view->resize(width, 900);
    view->show();
    // The lower cards come in turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isBuilt(); }, 20000));
    settle();
    return view;
  }

  // The spinners shown in the panel.
  static size_t shownSpinners(const QWidget& panel) {
    // The search goes through all descendants, and isVisible() also needs each ancestor to be
    // shown. Spinners that exist but are hidden, such as those of idle chore tiles, are therefore
    // not counted.
    const QList<vorn::VornActivitySpinner*> spinners = panel.findChildren<vorn::VornActivitySpinner*>();
    return static_cast<size_t>(std::count_if(spinners.begin(), spinners.end(),
                                              [](const QWidget* spinner) { return spinner->isVisible(); }));
  }
  // Where the panel's parts sit in it.
  static int topOf(const QWidget& panel, const QWidget& part) { return part.mapTo(&panel, QPoint()).y(); }

  // Ten snapshots and four startup items (one of them the system's).
  static Shared<PerformanceAuditReport> audit() {
    std::vector<APFSSnapshotItem> snapshots;
    for (int index = 0; index < 10; ++index) {
      // The remainder keeps the day to one digit, so that the leading zero in the text stays
      // right: index 8 gives 2026-12-09 and index 9 starts again at 2026-12-01.
      snapshots.emplace_back("@snapshots/" + std::to_string(index), "2026-12-0" + std::to_string(index % 9 + 1));
    }
    // Several tests count on these figures: ten snapshots against the eight that are listed,
    // "syncer" as the one disabled item, and "gnome-keyring" as the one system item, which leaves
    // three rows by default.
    return std::make_shared<const PerformanceAuditReport>(PerformanceAuditReport{
        memoryOf(16'000'000'000, 9'000'000'000, 2'000'000'000, 1'000'000'000, MemoryPressureLevel::warning),
        {agent("notes", StartupItemScope::userLaunchAgent, false), agent("syncer", StartupItemScope::userLaunchAgent, true),
         agent("cupsd", StartupItemScope::globalLaunchDaemon, false),
         agent("gnome-keyring", StartupItemScope::userLaunchAgent, false, true)},
        snapshots,
        auditDate});
  }
};

TEST_F(PerformanceViewTest, ShowingAuditsOnceAndListsTheReport) {
  // Set before the panel exists, because showing it is what requests the audit.
  bed.features->auditReport = audit();
  auto view = makeView();
  bed.finishWork();
  settle();
  const std::vector<std::string> calls = bed.features->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "audit"), 1);
  // A second showing with the report held audits nothing more.
  auto again = makeView();
  // Work is finished before counting again, so that a second audit, had one been started, would
  // have reached the list of calls.
  bed.finishWork();
  const std::vector<std::string> after = bed.features->calls();
  EXPECT_EQ(std::count(after.begin(), after.end(), "audit"), 1);
  // From here on the first panel alone follows the view model that the clicks and keys below
  // change.
  again.reset();

  EXPECT_EQ(view->snapshotsTitle()->text(), "Local btrfs Snapshots (10)");
  // The title counts the ten snapshots of the report, but the card lists no more than eight of
  // them.
  EXPECT_EQ(view->listedSnapshots().size(), 8);
  // Thinning is the snapshot tool's job here: no button that could only
  // answer that it is not available, a note saying why in its place.
  for (const QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
    EXPECT_FALSE(button->isVisible() && button->accessibleName().contains("Thin")) << button->accessibleName().toStdString();
  }
  const QList<QLabel*> labels = view->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
    return label->isVisible() && label->text().startsWith("Thinning is left to the tool that took these snapshots");
  }));
  // The system's own item stays hidden until asked for.
  EXPECT_EQ(view->agentsTitle()->text(), "Startup & Background Agents (3)");
  // Three of the report's four items: "gnome-keyring" belongs to the system and is held back. The
  // title's count follows the rows shown, not the size of the report.
  EXPECT_EQ(view->agentRows().size(), 3u);
  QTest::mouseClick(view->systemItemsBox(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(viewModel->showAppleStartupAgents.get());
  EXPECT_EQ(view->agentRows().size(), 4u);
  QTest::keyClicks(view->agentSearchField(), "zzz");
  settle();
  // The text has to reach the view model, which the rows are filtered by. No label in the report
  // contains "zzz", so the list empties and its message takes over.
  EXPECT_EQ(viewModel->startupAgentSearchText.get(), "zzz");
  EXPECT_TRUE(view->agentRows().empty());
  EXPECT_TRUE(view->noAgentsLabel()->isVisible());
  expectAccessibleNames(*view);
}

// A disabled startup item reads as disabled but stays legible: its name in
// the secondary text colour (not the muted one) on the row's usual ground,
// with a "Disabled" badge, in both languages; an enabled one has no badge.
TEST_F(PerformanceViewTest, ADisabledStartupItemIsMarkedAndLegible) {
  bed.features->auditReport = audit();
  for (const auto& [language, badgeText] : {std::pair{VornLanguage::en, "Disabled"}, std::pair{VornLanguage::tr, "Devre dışı"}}) {
    SCOPED_TRACE(badgeText);
    // Set before the panel is made, so each round checks texts built in that language. The second
    // round reuses the report already held.
    viewModel->language.set(language);
    auto view = makeView();
    bed.finishWork();
    settle();
    ASSERT_EQ(view->agentRows().size(), 3u);
    for (QWidget* row : view->agentRows()) {
      const QList<QLabel*> labels = row->findChildren<QLabel*>();
      const auto named = [&](const QString& text) -> QLabel* {
        for (QLabel* label : labels) {
          // isVisibleTo(row) asks whether the label is hidden within its own row, whatever the
          // state of the widgets around the row. A badge that exists but is hidden is thus treated
          // as absent.
          if (label->isVisibleTo(row) && label->text() == text) return label;
        }
        return nullptr;
      };
      // "syncer" is the only disabled item in the report, so finding its name tells which kind of
      // row this is.
      const bool disabled = named("syncer") != nullptr;
      // The three rows are syncer, notes and cupsd. Any other row leaves the name null, and the
      // ASSERT stops the test before it is dereferenced.
      QLabel* name = disabled ? named("syncer") : (named("notes") ? named("notes") : named("cupsd"));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->palette().color(QPalette::WindowText),
                vorn::qColor(disabled ? vorn::VornGlassTokens::textSecondary : vorn::VornGlassTokens::textPrimary))
          << name->text().toStdString();
      // Tested in both directions: the disabled row must have the badge and the enabled rows must
      // not.
      EXPECT_EQ(named(QString::fromUtf8(badgeText)) != nullptr, disabled) << name->text().toStdString();
      // The row's ground is the translucent surface at 65 % of its opacity,
      // never a pale solid grey under the white texts.
      const QColor ground = row->grab().toImage().pixelColor(4, row->height() / 2);
      // Alpha runs from 0 to 255, so the limit of 40 allows a ground of less than about 16 %
      // opacity. The pixel is taken 4 from the left edge, at half height, to stay clear of the
      // texts.
      EXPECT_LT(ground.alpha(), 40) << name->text().toStdString();
    }
  }
}

TEST_F(PerformanceViewTest, TheLowerCardsComeInTurnsAndEndAsWhenBuiltAtOnce) {
  bed.features->auditReport = audit();
  // This panel is shown just to have the audit run, then thrown away. The view model keeps the
  // report, so both panels compared below start from the same data.
  makeView().reset();
  bed.finishWork();
  ASSERT_TRUE(viewModel->performanceReport.get());

  // The first turn shows the cards at the top and a spinner where the rest
  // will come; none of the lower cards' parts exist yet.
  PerformanceMaintenanceView turns(*viewModel);
  // makeView is not used here because it returns only when the building is done. The checks that
  // follow must run before the event loop gets a turn.
  turns.resize(1000, 900);
  turns.show();
  EXPECT_FALSE(turns.isBuilt());
  EXPECT_EQ(turns.runButton(MaintenanceTaskKind::optimizeRAM), nullptr);
  EXPECT_EQ(turns.snapshotsTitle(), nullptr);
  EXPECT_EQ(turns.agentsTitle(), nullptr);
  EXPECT_TRUE(turns.listedSnapshots().isEmpty());
  EXPECT_EQ(shownSpinners(turns), 1U);
  EXPECT_TRUE(turns.memoryValue(0)->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return turns.isBuilt(); }, 20000));
  settle();

  PerformanceMaintenanceView once(*viewModel);
  // Called before the panel is shown, this builds all the cards in one go and gives the layout
  // that the panel built in turns has to match.
  once.finishBuilding();
  once.resize(1000, 900);
  once.show();
  settle();
  ASSERT_TRUE(once.isBuilt());
  // A change of height climbs the nested layouts one widget per layout
  // request, up to the scroll area that sizes the column: on a busy machine
  // a few turns of the event loop can leave the last card's climb halfway
  // (the column a row of tiles short, for a moment). Every pending request
  // is handled before the panels are measured.
  for (int round = 0; round < 20; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
  for (const PerformanceMaintenanceView* view : {&turns, &once}) {
    SCOPED_TRACE(view == &turns ? "in turns" : "at once");
    EXPECT_EQ(shownSpinners(*view), 0U);
    EXPECT_EQ(view->snapshotsTitle()->text(), "Local btrfs Snapshots (10)");
    EXPECT_EQ(view->agentsTitle()->text(), "Startup & Background Agents (3)");
    // The cards in the column's order.
    EXPECT_LT(topOf(*view, *view->virtualMemoryCard()), topOf(*view, *view->runButton(MaintenanceTaskKind::optimizeRAM)));
    EXPECT_LT(topOf(*view, *view->runButton(MaintenanceTaskKind::optimizeRAM)), topOf(*view, *view->snapshotsTitle()));
    EXPECT_LT(topOf(*view, *view->snapshotsTitle()), topOf(*view, *view->agentsTitle()));
  }
  EXPECT_EQ(shownTexts(turns), shownTexts(once));
  // The lower cards laid out alike, measured from the first of them (the
  // cards above take their height when the live status has answered, on
  // its own time).
  const MaintenanceTaskKind first = allMaintenanceTaskKinds().front();
  // Distances are taken from the first chore's button, so a height difference in the cards above
  // cancels out. The first chore must have a card: runButton() is null for one without, and it is
  // dereferenced here.
  const auto below = [first](const PerformanceMaintenanceView& view, const QWidget& part) {
    return topOf(view, part) - topOf(view, *view.runButton(first));
  };
  EXPECT_EQ(turns.listedSnapshots(), once.listedSnapshots());
  // The sizes must agree before the loop, which uses one index for the rows of both panels.
  ASSERT_EQ(turns.agentRows().size(), once.agentRows().size());
  for (size_t row = 0; row < turns.agentRows().size(); ++row) {
    EXPECT_EQ(shownTexts(*turns.agentRows()[row]), shownTexts(*once.agentRows()[row])) << row;
    EXPECT_EQ(below(turns, *turns.agentRows()[row]), below(once, *once.agentRows()[row])) << row;
  }
  for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
    // No card for a chore that cannot act here.
    if (!perfPresenter::hasChoreCard(kind)) {
      EXPECT_EQ(turns.runButton(kind), nullptr) << rawValue(kind);
      EXPECT_EQ(once.runButton(kind), nullptr) << rawValue(kind);
      // The remaining checks dereference the button, which a chore without a card does not have.
      continue;
    }
    EXPECT_TRUE(turns.runButton(kind)->isVisible()) << rawValue(kind);
    EXPECT_TRUE(once.runButton(kind)->isVisible()) << rawValue(kind);
    EXPECT_EQ(turns.runButton(kind)->accessibleName(), once.runButton(kind)->accessibleName());
    EXPECT_EQ(below(turns, *turns.runButton(kind)), below(once, *once.runButton(kind))) << rawValue(kind);
  }
}

TEST_F(PerformanceViewTest, AHiddenPanelBuildsNothingMoreUntilShownAgainAndItsEndStopsTheBuilding) {
  // The panels in this test are made directly, as makeView would wait for the very building that
  // is to be interrupted.
  bed.features->auditReport = audit();
  // Hidden as the window hides the panel it leaves.
  auto view = std::make_unique<PerformanceMaintenanceView>(*viewModel);
  view->show();
  view->hide();
  // Ten rounds of the event loop give the building ample chance to go on. The chore button staying
  // null shows that hiding stopped it, not that it lacked time.
  for (int round = 0; round < 10; ++round) {
    settle();
  }
  EXPECT_FALSE(view->isBuilt());
  EXPECT_EQ(view->runButton(MaintenanceTaskKind::optimizeRAM), nullptr);
  view->show();
  // Showing the panel again must take the building up where it stopped and bring it to its end.
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->isBuilt(); }, 20000));
  EXPECT_NE(view->agentsTitle(), nullptr);

  // A panel that ends with its cards still to come leaves nothing behind
  // that would build on it.
  auto gone = std::make_unique<PerformanceMaintenanceView>(*viewModel);
  gone->show();
  // If the cards were already complete, the destruction below would test nothing, hence the
  // ASSERT.
  ASSERT_FALSE(gone->isBuilt());
  gone.reset();
  // A step still queued for the destroyed panel would be run in these turns and touch freed
  // memory.
  for (int round = 0; round < 10; ++round) {
    settle();
  }
  bed.finishWork();
}

TEST_F(PerformanceViewTest, MemoryFiguresAndTheBarAsDrawn) {
  bed.features->auditReport = audit();
  auto view = makeView();
  bed.finishWork();
  // Set after the audit has finished, so that these figures replace the report's 9 GB used and
  // warning level. What is checked below can then come from this snapshot alone.
  viewModel->memoryTelemetry.set(std::make_shared<const MemoryTelemetrySnapshot>(
      memoryOf(16'000'000'000, 12'000'000'000, 1'000'000'000, 0, MemoryPressureLevel::critical)));
  settle();
  EXPECT_EQ(view->memoryValue(0)->text(), "12.00 GB");
  EXPECT_EQ(view->memoryValue(3)->text(), "4.00 GB");
  EXPECT_EQ(view->totalMemoryLabel()->text(), "Total RAM: 16.00 GB");
  EXPECT_EQ(view->pressureBadgeLabel()->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, 0xFB7185u);
  // 75 % used: the used colour at the leading tenth, the track beyond 80 %.
  const QImage bar = view->memoryBar()->grab().toImage();
  // The used colour stands for 12 - 1 = 11 of 16 GB, about 69 % of the width, and wired memory
  // fills up to 75 %. The samples at 10 % and 90 % stay well away from both borders. Positions are
  // fractions of the image's width, so the device pixel ratio does not matter.
  const QColor lead = bar.pixelColor(bar.width() / 10, bar.height() / 2);
  const QColor tail = bar.pixelColor(bar.width() * 9 / 10, bar.height() / 2);
  EXPECT_EQ(lead.rgb() & 0xFFFFFF, 0x47E6C1u) << lead.name().toStdString();
  EXPECT_NE(tail.rgb() & 0xFFFFFF, 0x47E6C1u);
}

TEST_F(PerformanceViewTest, AChoreRunsAloneAndKeepsItsResult) {
  bed.features->auditReport = audit();
  auto view = makeView();
  bed.finishWork();
  settle();
  // The closed gate holds the fake engine's work, so the chore is still running while the spinner
  // and the buttons are checked.
  bed.features->closeGate();
  QTest::mouseClick(view->runButton(MaintenanceTaskKind::flushDNSCache), Qt::LeftButton);
  settle();
  EXPECT_TRUE(view->tileSpinner(MaintenanceTaskKind::flushDNSCache)->isVisible());
  for (const MaintenanceTaskKind kind : allMaintenanceTaskKinds()) {
    // Chores without a card have no button to look at. The others are all disabled, the running
    // one included, because chores run one at a time.
    if (perfPresenter::hasChoreCard(kind)) {
      EXPECT_FALSE(view->runButton(kind)->isEnabled()) << rawValue(kind);
    }
  }
  // Opened before finishWork(), so that the held chore can end.
  bed.features->openGate();
  bed.finishWork();
  settle();
  EXPECT_FALSE(view->tileSpinner(MaintenanceTaskKind::flushDNSCache)->isVisible());
  EXPECT_TRUE(view->runButton(MaintenanceTaskKind::optimizeRAM)->isEnabled());
  ASSERT_TRUE(view->tileResult(MaintenanceTaskKind::flushDNSCache)->isVisible());
  EXPECT_FALSE(view->tileResultText(MaintenanceTaskKind::flushDNSCache)->text().isEmpty());
  // The result line belongs to the chore that ran; a tile whose chore has not run shows none.
  EXPECT_FALSE(view->tileResult(MaintenanceTaskKind::optimizeRAM)->isVisible());

  // Emptying the Trash only asks for the window's confirmation, once the
  // Trash is measured.
  QTest::mouseClick(view->runButton(MaintenanceTaskKind::emptyUserTrash), Qt::LeftButton);
  bed.finishWork();
  settle();
  EXPECT_TRUE(viewModel->showEmptyTrashConfirmation.get());
  // The click has started no chore yet, just the question, so the tile must not look busy.
  EXPECT_FALSE(view->tileSpinner(MaintenanceTaskKind::emptyUserTrash)->isVisible());
}

// How many of the image's opaque pixels are (nearly) `colour`.
int pixelsOf(const QImage& image, const QColor& colour) {
  // The count is in the image's own pixels and grows with the screen's pixel ratio, so callers
  // should compare it with zero and not with an exact number.
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Each channel may be off by at most 7: for a green of 200, 193 to 207 pass. The alpha limit
      // leaves out the translucent edge pixels of smoothed shapes, whose colour is mixed.
      if (pixel.alpha() > 240 && std::abs(pixel.red() - colour.red()) < 8 &&
          std::abs(pixel.green() - colour.green()) < 8 && std::abs(pixel.blue() - colour.blue()) < 8) {
        ++count;
      }
    }
  }
  return count;
}

// A Trash emptied in part left items behind: its tile draws the warning
// mark, never the check mark, as the toast says it failed.
TEST_F(PerformanceViewTest, ATrashEmptiedInPartIsMarkedAsAFailure) {
  testing::FeatureFakes fakes{bed};
  // The fixture's view model is replaced by one built on these fakes, so that the outcome of
  // emptying can be scripted. This has to come before makeView(), which hands the current view
  // model to the panel.
  viewModel = fakes.makeViewModel(bed);
  bed.finishWork();
  bed.features->auditReport = audit();
  // A partial outcome: one item of 2500 bytes removed and one refused. With something freed and
  // something failed, the tile has to choose, and the failure must win.
  fakes.factory->junk->trashOutcome =
      CleanupOutcome{{TrashedItemRecord{(bed.home() / ".local/share/Trash/files/old").native(), std::nullopt, 2500}},
                     2500,
                     {CleanupFailure{(bed.home() / ".local/share/Trash/files/kept").native(), "Permission denied",
                                     false}}};
  auto view = makeView();
  bed.finishWork();
  settle();

  QTest::mouseClick(view->runButton(MaintenanceTaskKind::emptyUserTrash), Qt::LeftButton);
  bed.finishWork();  // the Trash measured, to say what emptying frees
  ASSERT_TRUE(viewModel->showEmptyTrashConfirmation.get());
  // Called directly, since the confirmation belongs to the window and this test has just the
  // panel. Nothing is emptied before this call.
  viewModel->confirmEmptyTrashNow();
  bed.finishWork();
  settle();
  ASSERT_TRUE(view->tileResult(MaintenanceTaskKind::emptyUserTrash)->isVisible());
  const QImage row = view->tileResult(MaintenanceTaskKind::emptyUserTrash)->grab().toImage();
  EXPECT_GT(pixelsOf(row, vorn::qColor(vorn::VornGlassTokens::warning)), 0);
  // Finding the warning colour is not enough: a check mark drawn beside it would still tell the
  // user that all went well.
  EXPECT_EQ(pixelsOf(row, vorn::qColor(vorn::VornGlassTokens::success)), 0);
  // The toast may be empty, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_TRUE(viewModel->toast.get()->isError);
}

// A chore's result line made before a switch of language reads in the new
// language.
TEST_F(PerformanceViewTest, AChoreResultReadsInTheLanguageSwitchedTo) {
  bed.features->auditReport = audit();
  viewModel->language.set(VornLanguage::en);
  auto view = makeView();
  bed.finishWork();
  QTest::mouseClick(view->runButton(MaintenanceTaskKind::flushDNSCache), Qt::LeftButton);
  bed.finishWork();
  settle();
  EXPECT_EQ(view->tileResultText(MaintenanceTaskKind::flushDNSCache)->text(), "flushDNSCache done");
  // The chore is not run again. The new text can come only from the stored result, which therefore
  // has to keep its summary in both languages.
  viewModel->language.set(VornLanguage::tr);
  settle();
  EXPECT_EQ(view->tileResultText(MaintenanceTaskKind::flushDNSCache)->text(), "flushDNSCache tamam");
}

TEST_F(PerformanceViewTest, TaskColumnsFollowTheWidthAndTurkishLeavesNoEnglish) {
  bed.features->auditReport = audit();
  viewModel->language.set(VornLanguage::tr);
  auto view = makeView(1000);
  bed.finishWork();
  settle();
  // A lower bound, so the exact number of columns at a width of 1000 is left open.
  EXPECT_GE(view->taskGridColumns(), 3);
  const QStringList texts = shownTexts(*view);
  for (const char* turkish : {"Canlı Bellek (RAM) & Swap Telemetrisi", "Tümünü Yenile", "Tek Tık Linux Bakım Görevleri",
                              "Çalıştır", "Yerel btrfs Anlık Görüntüleri (10)", "Sistem öğelerini göster",
                              "Devre Dışı", "Etkinleştir"}) {
    // The list's contains() wants a whole text with the same capitals: the badge "Devre dışı" does
    // not count as the button's "Devre Dışı".
    EXPECT_TRUE(texts.contains(QString::fromUtf8(turkish))) << turkish;
  }
  for (const char* english : {"Live Memory", "Refresh", "Maintenance", "Run", "Snapshots", "Show system", "Enable",
                              "Disable", "Used", "Total RAM", "Search agents"}) {
    for (const QString& text : texts) {
      // Here contains() is called on a single string and finds the word anywhere within it. Case
      // still matters, so a snapshot named "@snapshots/0" does not trip the search for
      // "Snapshots".
      EXPECT_FALSE(text.contains(QLatin1String(english))) << english << " in " << text.toStdString();
    }
  }
  expectAccessibleNames(*view);
}

// The memory sibling installed as this session sees it: its desktop entry
// in the bed's data home (never started by these tests).
TEST_F(PerformanceViewTest, SuiteStripAndVirtualMemoryCardFollowTheMemoryCard) {
  // XDG_DATA_HOME must be set by now, as a path cannot be made from a null pointer.
  const std::filesystem::path applications = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
  std::filesystem::create_directories(applications);
  // The stream is a temporary, closed at the end of this statement, so the entry is complete on
  // the disk before a panel looks for it.
  std::ofstream(applications / "com.velmora.tindle.desktop")
      << "[Desktop Entry]\nType=Application\nName=Tindle\nExec=/bin/true\n";
  bed.features->auditReport = audit();
  struct Case {
    VornLanguage language;
    const char* stripTitle;
    const char* cardTitle;
    const char* english;  // none of it may show in Turkish
  };
  for (const Case& c : {Case{VornLanguage::en, "Suite Actions", "Virtual Memory & Tindle Pools", nullptr},
                        Case{VornLanguage::tr, "Suite Hızlı İşlemler", "Sanal Bellek & Tindle Havuzları",
                             "Smart RAM Offload"}}) {
    SCOPED_TRACE(c.stripTitle);
    viewModel->language.set(c.language);
    auto view = makeView(1100);
    vorn::VornSuiteQuickActionsStrip* strip = view->suiteStrip();
    vorn::VornVirtualMemoryGaugeCard* card = view->virtualMemoryCard();
    // The strip and the card fill in after the panel is built, each in its own time. Both are
    // waited for, because front() below needs at least one chip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->chips().empty() && !card->look().buttons.empty(); }, 20000));
    settle();
    // Below the memory figures, above the chores.
    const int stripTop = strip->mapTo(view.get(), QPoint()).y();
    const int cardTop = card->mapTo(view.get(), QPoint()).y();
    // Positions are mapped to the panel, as y() alone would be relative to each widget's own
    // parent.
    EXPECT_GT(stripTop, view->memoryBar()->mapTo(view.get(), QPoint()).y());
    EXPECT_GT(cardTop, stripTop);
    EXPECT_LT(cardTop, view->runButton(MaintenanceTaskKind::optimizeRAM)->mapTo(view.get(), QPoint()).y());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->chips().front().kind, vorn::VornSuiteCommandKind::tindleSmartOffload);
    EXPECT_NE(strip->chipButton(vorn::VornSuiteCommandKind::tindleOpenDiskLab), nullptr) << "the full form";
    const QStringList texts = shownTexts(*view);
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.stripTitle)));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.cardTitle)));
    // The English case has no text to rule out, and its null pointer must not reach fromUtf8 as if
    // it were one.
    if (c.english != nullptr) {
      EXPECT_FALSE(texts.contains(QString::fromUtf8(c.english)));
    }
    expectAccessibleNames(*view);
  }
  // Takes the entry away again, so that the sibling is no longer found through it.
  std::filesystem::remove(applications / "com.velmora.tindle.desktop");
}

TEST_F(PerformanceViewTest, WithoutSiblingsTheStripTakesNoSpace) {
  auto view = makeView(1100);
  // The answer that nothing is there has come back once the pool is idle.
  vorn::backgroundWork::pool().waitForDone();
  settle();
  // isVisibleTo() shows that the strip itself is hidden. A widget hidden in this way takes no room
  // in its layout, unlike one that is shown but empty.
  EXPECT_FALSE(view->suiteStrip()->isVisibleTo(view.get()));
  EXPECT_EQ(view->suiteStrip()->chips().size(), 0u);
  // The memory card stays without a sibling, as its figures stand on their own; it just offers no
  // buttons.
  EXPECT_TRUE(view->virtualMemoryCard()->isVisibleTo(view.get()));
  EXPECT_TRUE(view->virtualMemoryCard()->look().buttons.empty());
}

}  // namespace
}  // namespace sorvik
