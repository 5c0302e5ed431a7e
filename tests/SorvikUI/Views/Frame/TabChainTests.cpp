// The window's Tab chain as a keyboard user walks it, offscreen: the toolbar
// in the order its controls stand (the account pill and the suite's status
// pill placed after the window was made, the feedback button made anew by a
// language change), then the banners and the sidebar, then the module's
// panel; in each panel that shows a list, the list a few stops from the
// panel's first control and its primary action the stop after it. F6 moves
// the keys between the sidebar and the module's content wherever a list is
// empty or hidden.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikCore/Protection/SecurityPostureAudit.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Uninstaller/AppBinaryArchitecture.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/support/AccessibilityWalk.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"
#include "SorvikUI/Views/Junk/JunkFixtures.h"
#include "SorvikUI/Views/Protection/ProtectionFixtures.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::WorkspaceTestBed;

QString describe(const QWidget& widget) {
  QString line = QString::fromLatin1(widget.metaObject()->className());
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget));
  if (face != nullptr) {
    line += QStringLiteral(" \"") + face->text(QAccessible::Name) + QLatin1Char('"');
  }
  return line;
}

// The stops Tab walks from the window's first control, once round: a list
// is one stop (its rows' controls are its own).
std::vector<QWidget*> tabStops(QWidget& window) {
  std::vector<QWidget*> stops;
  QWidget* first = focusPlace::firstControl(window);
  if (first == nullptr) {
    return stops;
  }
  QWidget* next = first;
  do {
    if (focusPlace::takesFocus(*next) && window.isAncestorOf(next)) {
      stops.push_back(next);
    }
    next = next->nextInFocusChain();
  } while (next != first && stops.size() < 500);
  return stops;
}

QString chainText(const std::vector<QWidget*>& stops) {
  QString text;
  for (size_t at = 0; at < stops.size(); ++at) {
    text += QStringLiteral("  %1: ").arg(at) + describe(*stops[at]) + QLatin1Char('\n');
  }
  return text;
}

class TabChainTest : public ::testing::Test {
 protected:
  TabChainTest() {
    viewModel = bed.makeViewModel();
    bed.finishWork();
  }
  ~TabChainTest() override {
    window.reset();
    bed.finishWork();
    viewModel->language.set(vorn::VornLanguage::en);
    vorn::VornLanguage::setFollowSystem();
  }

  MainWorkspaceView& open() {
    window = std::make_unique<MainWorkspaceView>(*viewModel);
    window->resize(1320, 840);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    return *window;
  }

  static void settle() {
    for (int round = 0; round < 3; ++round) {
      for (int turn = 0; turn < 6; ++turn) {
        QCoreApplication::processEvents();
      }
      QTest::qWait(5);
    }
  }

  std::string home(const std::string& relative) const { return (bed.home() / relative).native(); }

  // Every module's results, each list with something selected, so that the
  // panels show their lists and their primary actions enabled.
  void publishResults() {
    using namespace sorvik::testing;
    CleanWorkspaceViewModel& vm = *viewModel;
    const auto junk = [&](SystemJunkCategory category, const std::string& relative, int64_t size) {
      return SystemJunkItem(category, relative.substr(relative.find_last_of('/') + 1), "~/" + relative,
                            home(relative), size, 1, std::nullopt, JunkSafetyLevel::safe, false, false);
    };
    vm.systemJunkReport.set(junkPanel::junkReport({junk(SystemJunkCategory::userCaches, ".cache/thumbnails", 49'200),
                                                   junk(SystemJunkCategory::systemAndAppLogs, ".npm/_logs", 4'100)}));
    std::set<std::string> junkIds;
    for (const SystemJunkItem& item : vm.systemJunkReport.get()->items) {
      junkIds.insert(item.id);
    }
    vm.selectedJunkIDs.set(junkIds);
    LinuxPostureFacts facts;
    facts.firewall = "nftables";
    vm.protectionReport.set(protectionReport(
        SecurityPostureAudit::itemsFromLinuxFacts(facts, bed.clock->now()),
        {threat("Autostart entry runs a script", ThreatSeverity::high, home(".config/autostart/helper.desktop"))},
        {extension("Coupon Finder", ThreatSeverity::high, {"<all_urls>"})},
        {trace("Chromium", PrivacyTraceCategory::browserHistory, 2'000'000, false, bed.home().native())}, 54));
    vm.selectedPrivacyTraceIDs.set({vm.protectionReport.get()->privacyTraces.front().id});
    vm.installedApps.set({std::make_shared<const InstalledAppInfo>(
        home("Applications/Sketch.AppImage"), "Sketch", "org.example.Sketch", "2.4.1", AppBinaryArchitecture::intel, 0,
        24'600, bed.clock->now(), false, true, InstalledAppKind::appImage)});
    vm.orphanedLeftovers.set({std::make_shared<const OrphanedLeftoverItem>(
        "com.gone.a", AppLeftoverCategory::caches, home(".cache/com.gone.a"), 100'000, std::nullopt)});
    vm.selectedOrphanIDs.set({vm.orphanedLeftovers.get().front()->id});
    constexpr int64_t MiB = 1024 * 1024;
    const std::string root = home("");
    vm.diskScanResult.set(DiskScanResult{
        diskFolder(root.substr(0, root.size() - 1),
                   {diskFolderOfFiles(home("Projects"), 3, 200 * MiB), diskFile(home("Downloads.iso"), 900 * MiB)}),
        {LargeFileItem(home("Downloads.iso"), "Downloads.iso", 900 * MiB, 900 * MiB, bed.clock->now())},
        {},
        0,
        0});
    vm.selectedLargeFileIDs.set({vm.diskScanResult.get()->largeFiles.front().id});
    vm.duplicateGroups.set(plantedGroups());
    vm.duplicateTreeRoot.set(treeOf(plantedGroups()));
    vm.duplicateStats.set(DuplicateScanStats{45, 21, 5, 2, 149'300});
    vm.selectedDuplicateURLs.set({"/r/backup/a.jpg"});
    vm.devArtifacts.set({DevArtifactItem(DevArtifactKind::nodeModules, home("Projects/atlas/node_modules"), "atlas",
                                         49'200, 60, std::nullopt, 0)});
    vm.selectedDevArtifactIDs.set({vm.devArtifacts.get().front().id});
    vm.shredQueueURLs.set({home("Documents/Tax.pdf")});
    vm.appReport.set(AppBundleReport{home("Applications/Sketch.AppImage"),
                                     "Sketch",
                                     "org.example.Sketch",
                                     24'600,
                                     {AppLeftoverItem(home(".config/org.example.Sketch"),
                                                      AppLeftoverCategory::preferences, 45'600, std::nullopt)},
                                     {}});
    vm.selectedLeftoverIDs.set({vm.appReport.get()->leftovers.front().id});
    bed.finishWork();
  }

  QApplication& application = sorvik::testing::qtApplication();
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
  std::unique_ptr<MainWorkspaceView> window;
};

// A view of a panel: a module, and how it is shown.
struct PanelView {
  const char* name;
  CleanModuleTab tab;
  std::function<void(CleanWorkspaceViewModel&)> choose;
};

std::vector<PanelView> panelViews() {
  std::vector<PanelView> views;
  for (const CleanModuleTab tab : allCleanModuleTabs()) {
    views.push_back({rawValue(tab).data(), tab, [](CleanWorkspaceViewModel&) {}});
  }
  views.push_back({"hash groups", CleanModuleTab::duplicates,
                   [](CleanWorkspaceViewModel& vm) { vm.duplicateDisplayStyle.set(DuplicateDisplayStyle::groups); }});
  for (const ProtectionSubMode mode : allProtectionSubModes()) {
    views.push_back({rawValue(mode).data(), CleanModuleTab::protection,
                     [mode](CleanWorkspaceViewModel& vm) { vm.protectionSubMode.set(mode); }});
  }
  for (const ApplicationsSubMode mode : allApplicationsSubModes()) {
    views.push_back({rawValue(mode).data(), CleanModuleTab::uninstaller,
                     [mode](CleanWorkspaceViewModel& vm) { vm.applicationsSubMode.set(mode); }});
  }
  return views;
}

// The toolbar's controls in the order they stand, then the sidebar's, then
// the panel's: with the account pill given after the window was made (as the
// application gives it) and the feedback button made anew by each language.
TEST_F(TabChainTest, TheToolbarComesFirstInTheOrderItsControlsStandThenTheSidebarThenThePanel) {
  MainWorkspaceView& view = open();
  auto* credits = new QPushButton(QStringLiteral("Credits"));
  view.toolbar().setAccountWidget(credits);
  for (const vorn::VornLanguage language : {vorn::VornLanguage::tr, vorn::VornLanguage::en}) {
    SCOPED_TRACE(language == vorn::VornLanguage::tr ? "Turkish" : "English");
    viewModel->language.set(language);
    settle();
    const std::vector<QWidget*> stops = tabStops(view);
    const QString chain = chainText(stops);
    enum Region { toolbar, sidebar, panel, other };
    const auto regionOf = [&](const QWidget* widget) {
      if (view.toolbar().isAncestorOf(widget)) {
        return toolbar;
      }
      if (view.sidebar().isAncestorOf(widget)) {
        return sidebar;
      }
      return view.panel() != nullptr && view.panel()->isAncestorOf(widget) ? panel : other;
    };
    ASSERT_FALSE(stops.empty());
    Region last = toolbar;
    int lastX = -1;
    bool sawCredits = false;
    for (QWidget* stop : stops) {
      const Region region = regionOf(stop);
      EXPECT_GE(region, last) << describe(*stop).toStdString() << " out of its region's turn:\n"
                              << chain.toStdString();
      if (region == toolbar) {
        const int x = stop->mapTo(&view, QPoint(0, 0)).x();
        EXPECT_GT(x, lastX) << describe(*stop).toStdString() << " before what stands left of it:\n"
                            << chain.toStdString();
        lastX = x;
      }
      sawCredits = sawCredits || stop == credits;
      last = std::max(last, region);
    }
    EXPECT_EQ(regionOf(stops.front()), toolbar) << chain.toStdString();
    EXPECT_TRUE(sawCredits) << chain.toStdString();
  }
}

// In every view of a panel that shows a list: the list a few stops after the
// panel's first control, or after the field that filters it; and where the
// list has a primary action (what removes its selection), that action is the
// stop after the list.
TEST_F(TabChainTest, EachPanelsListIsAFewStopsInAndItsPrimaryActionTheStopAfterIt) {
  publishResults();
  MainWorkspaceView& view = open();
  // The primary action of each view's list, by the start of its label.
  const std::map<std::string, QString> primaries{
      {"systemJunk", QStringLiteral("Trash")},       {"vadUdara", QStringLiteral("Trash")},
      {"duplicates", QStringLiteral("Trash")},       {"hash groups", QStringLiteral("Trash")},
      {"largeFiles", QStringLiteral("Trash")},       {"privacyTraces", QStringLiteral("Clear Selected")},
      {"ghostLeftovers", QStringLiteral("Clean Selected")}, {"bundleInspector", QStringLiteral("Trash")},
      {"shredder", QStringLiteral("Shred")},
  };
  int checked = 0;
  for (const PanelView& shown : panelViews()) {
    SCOPED_TRACE(shown.name);
    viewModel->selectedTab.set(shown.tab);
    shown.choose(*viewModel);
    bed.finishWork();
    settle();
    ASSERT_NE(view.panel(), nullptr);
    const std::vector<QWidget*> stops = tabStops(view);
    std::vector<size_t> panelStops;
    for (size_t at = 0; at < stops.size(); ++at) {
      if (view.panel()->isAncestorOf(stops[at])) {
        panelStops.push_back(at);
      }
    }
    ASSERT_FALSE(panelStops.empty());
    std::optional<size_t> list;
    size_t from = panelStops.front();
    for (const size_t at : panelStops) {
      if (qobject_cast<QAbstractItemView*>(stops[at]) != nullptr) {
        list = at;
        break;
      }
      if (qobject_cast<QLineEdit*>(stops[at]) != nullptr) {
        from = at;
      }
    }
    const std::string chain = chainText(stops).toStdString();
    if (!list) {
      continue;
    }
    EXPECT_LE(*list - from, 4u) << "the list behind the panel's first controls:\n" << chain;
    const auto primary = primaries.find(shown.name);
    if (primary == primaries.end()) {
      continue;
    }
    ++checked;
    ASSERT_LT(*list + 1, stops.size());
    const auto* action = qobject_cast<vorn::VornPrimaryButton*>(stops[*list + 1]);
    EXPECT_TRUE(action != nullptr && action->label().startsWith(primary->second))
        << "the stop after the list is not \"" << primary->second.toStdString() << "…\":\n"
        << chain;
  }
  EXPECT_EQ(checked, static_cast<int>(primaries.size()));
  viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::tree);
}

// F6 moves the keys from the toolbar to the module's content (its list, or
// where the list is empty or hidden its first control), on to the sidebar's
// selected module and back to the toolbar; Shift+F6 the other way. In every
// view of every panel, before any scan and with results.
TEST_F(TabChainTest, F6MovesTheKeysBetweenTheRegionsWhereverAListIsEmptyOrHidden) {
  MainWorkspaceView& view = open();
  for (const bool withResults : {false, true}) {
    SCOPED_TRACE(withResults ? "with results" : "before any scan");
    if (withResults) {
      publishResults();
    }
    for (const PanelView& shown : panelViews()) {
      SCOPED_TRACE(shown.name);
      viewModel->selectedTab.set(shown.tab);
      shown.choose(*viewModel);
      bed.finishWork();
      settle();
      QWidget* start = focusPlace::firstControl(view.toolbar());
      ASSERT_NE(start, nullptr);
      start->setFocus(Qt::TabFocusReason);
      const auto press = [&](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, modifiers);
        settle();
        return QApplication::focusWidget();
      };
      QWidget* content = press();
      ASSERT_NE(content, nullptr);
      EXPECT_TRUE(view.panel()->isAncestorOf(content)) << "F6 left the keys on " << describe(*content).toStdString();
      if (QAbstractItemView* list = focusPlace::firstList(*view.panel())) {
        EXPECT_EQ(content, list) << "F6 passed the list by";
      }
      EXPECT_EQ(press(), view.sidebar().tabButton(shown.tab));
      EXPECT_EQ(press(), start);
      EXPECT_EQ(press(Qt::ShiftModifier), view.sidebar().tabButton(shown.tab));
      EXPECT_EQ(press(Qt::ShiftModifier), content);
    }
    viewModel->duplicateDisplayStyle.set(DuplicateDisplayStyle::tree);
    viewModel->protectionSubMode.set(ProtectionSubMode::threatsAndPosture);
    viewModel->applicationsSubMode.set(ApplicationsSubMode::installedApps);
  }
}

// The user's road in the duplicate tree: F6 onto the rows, then Tab past the
// row's controls reaches the Trash of the selection, and a few Tabs more
// the switch to hash groups; Shift+Tab from the Trash is back in the rows.
TEST_F(TabChainTest, TheDuplicatesTrashAndHashGroupsAreAFewTabsFromTheTree) {
  publishResults();
  viewModel->selectedTab.set(CleanModuleTab::duplicates);
  MainWorkspaceView& view = open();
  auto* tree = qobject_cast<QListView*>(focusPlace::firstList(*view.panel()));
  ASSERT_NE(tree, nullptr);
  focusPlace::firstControl(view.toolbar())->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  ASSERT_EQ(QApplication::focusWidget(), tree);
  const auto tabsTo = [&](const QString& label, int most) {
    for (int tabs = 1; tabs <= most; ++tabs) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      const auto* button = qobject_cast<vorn::VornGlassButton*>(QApplication::focusWidget());
      const auto* primary = qobject_cast<vorn::VornPrimaryButton*>(QApplication::focusWidget());
      if ((button != nullptr && button->label().startsWith(label)) ||
          (primary != nullptr && primary->label().startsWith(label))) {
        return tabs;
      }
    }
    return most + 1;
  };
  // The folder row's four controls, then the Trash.
  EXPECT_LE(tabsTo(QStringLiteral("Trash"), 40), 5);
  QWidget* trash = QApplication::focusWidget();
  EXPECT_LE(tabsTo(QStringLiteral("Hash Groups"), 40), 2);
  trash->setFocus(Qt::TabFocusReason);
  QTest::keyClick(trash, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), tree);
}

// While a module's work runs, the card that says so stands in its list's
// place: keys that were in the list stay on that card (named for a screen
// reader; a key there reaches nothing under it), never on whatever the
// window's chain holds next, and come back to the list when it returns.
TEST_F(TabChainTest, KeysInAListStayOnTheBusyCardInItsPlaceAndComeBackToTheList) {
  publishResults();
  MainWorkspaceView& view = open();
  struct Case {
    const char* name;
    CleanModuleTab tab;
    std::function<void(bool busy)> work;
  };
  std::vector<std::shared_ptr<const InstalledAppInfo>> apps = viewModel->installedApps.get();
  const std::vector<Case> cases{
      {"system junk", CleanModuleTab::systemJunk, [&](bool busy) { viewModel->isScanningSystemJunk.set(busy); }},
      {"protection", CleanModuleTab::protection,
       [&](bool busy) {
         viewModel->protectionSubMode.set(ProtectionSubMode::privacyTraces);
         viewModel->isScanningProtection.set(busy);
       }},
      {"applications", CleanModuleTab::uninstaller,
       [&](bool busy) {
         viewModel->installedApps.set(busy ? std::vector<std::shared_ptr<const InstalledAppInfo>>{} : apps);
         viewModel->isScanningAppsCatalog.set(busy);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->selectedTab.set(test.tab);
    test.work(false);
    bed.finishWork();
    settle();
    QAbstractItemView* list = focusPlace::firstList(*view.panel());
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::ShortcutFocusReason);
    test.work(true);
    settle();
    QWidget* card = QApplication::focusWidget();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(view.panel()->isAncestorOf(card)) << "the keys went to " << describe(*card).toStdString();
    EXPECT_FALSE(card->accessibleName().isEmpty()) << describe(*card).toStdString();
    EXPECT_FALSE(sorvik::testing::isInteractiveControl(*card)) << "the keys went to " << describe(*card).toStdString();
    QTest::keyClick(card, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), card);
    test.work(false);
    bed.finishWork();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), focusPlace::firstList(*view.panel()));
  }
}

}  // namespace
}  // namespace sorvik
