// The applications panel on fake engines: the filter table (the 89/90-day
// edge included), the catalogue scan with its ghost leftovers, inspection
// and its cancellation, and which processes a quit request may reach and
// when (only once the user confirmed the request that names them).

#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikWorkspace/support/FeatureEngineFakes.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using testing::FeatureFakes;
using testing::WorkspaceTestBed;

// The tests share one rhythm: set up the fakes, start a flow on the view model, let
// bed.finishWork() bring its results back, then read the published fields. Where a state in
// between matters, an engine's gate or holdWork keeps the work from going on until the test has
// looked.
class WorkspaceApplicationsTest : public ::testing::Test {
 protected:
  // Work begun while the view model is made is finished first, so that a test sees the results of
  // its own calls.
  WorkspaceApplicationsTest() : viewModel(fakes.makeViewModel(bed)) { bed.finishWork(); }

  // The toast as the user would read it in the current language, with its error flag. No toast
  // reads as an empty text without error, so one comparison covers both the words and their
  // absence.
  std::pair<std::string, bool> shownToast() const {
    const auto& toast = viewModel->toast.get();
    return toast ? std::pair(toast->textIn(viewModel->language.get()), toast->isError)
                 : std::pair(std::string(), false);
  }
  // A path below the test bed's home folder, as the text that the leftover IDs are compared with.
  std::string home(const std::string& relative) const { return (bed.home() / relative).native(); }
  // Days are spans of 24 hours back from the bed's clock, so the edge between 89 and 90 days does
  // not depend on when the test runs.
  vorn::Date daysAgo(int days) const { return bed.clock->now() - std::chrono::hours(24 * days); }

  // Alpha: universal, running, last used 89 days ago; Beta: Intel, 90 days
  // ago; Gamma: no last use, "alpha" only in its path.
  std::vector<Shared<InstalledAppInfo>> catalogue() const {
    // "/opt/Alpha" and "/opt/alpha/Gamma" differ in case on purpose: the quit tests need paths
    // that would be mixed up if case were ignored. The sizes 300 and 20 are the ones the filter
    // test adds up to 320.
    return {
        std::make_shared<const InstalledAppInfo>("/opt/Alpha", "Alpha Editor", "com.example.alpha", "1",
                                                 AppBinaryArchitecture::universal, 300, 1000, daysAgo(89), true,
                                                 false),
        std::make_shared<const InstalledAppInfo>("/opt/Beta", "Beta", "org.beta.Tool", "1",
                                                 AppBinaryArchitecture::intel, 0, 1000, daysAgo(90), false, false),
        std::make_shared<const InstalledAppInfo>("/opt/alpha/Gamma", "Gamma", "io.gamma", "1",
                                                 AppBinaryArchitecture::appleSilicon, 20, 1000, std::nullopt, false,
                                                 false),
    };
  }
  // Each item gets the same first argument, "o", and yet the selection can tell them apart: the
  // IDs it holds are the paths.
  Shared<OrphanedLeftoverItem> orphan(const std::string& path, int64_t bytes) const {
    return std::make_shared<const OrphanedLeftoverItem>("o", AppLeftoverCategory::caches, path, bytes, std::nullopt);
  }

  // The order matters: the fakes are built on the bed and the view model on both, so it is made
  // last and destroyed first.
  WorkspaceTestBed bed;
  FeatureFakes fakes{bed};
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceApplicationsTest, FilterTable) {
  viewModel->installedApps.set(catalogue());
  struct Case {
    AppFilterMode mode;
    std::string search;
    std::vector<std::string> names;
  };
  // Mode and search must both match. The search text is trimmed, ignores case and looks at the
  // name and the identifier: "org.BETA" finds Beta through "org.beta.Tool". The last case is empty
  // because Gamma matches the text but has no last use.
  const std::vector<Case> cases{
      {AppFilterMode::all, "", {"Alpha Editor", "Beta", "Gamma"}},
      {AppFilterMode::unused90d, "", {"Beta"}},  // 89 days is not over 89; no date never is
      {AppFilterMode::universal, "", {"Alpha Editor"}},
      {AppFilterMode::intel, "", {"Beta"}},
      {AppFilterMode::running, "", {"Alpha Editor"}},
      {AppFilterMode::all, "  ALPHA\t", {"Alpha Editor"}},  // not Gamma, whose path holds it
      {AppFilterMode::all, "org.BETA", {"Beta"}},
      {AppFilterMode::all, " \n ", {"Alpha Editor", "Beta", "Gamma"}},
      {AppFilterMode::unused90d, "gamma", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(rawValue(test.mode)) + " '" + test.search + "'");
    viewModel->appFilterMode.set(test.mode);
    viewModel->appSearchText.set(test.search);
    // Names are collected in the order the view model returns them, so the comparison checks the
    // order of the catalogue as well as the choice.
    std::vector<std::string> names;
    for (const Shared<InstalledAppInfo>& app : viewModel->filteredInstalledApps()) {
      names.push_back(app->name);
    }
    EXPECT_EQ(names, test.names);
    EXPECT_EQ(viewModel->totalUniversalNonNativeBytes(), 320);  // whatever the filter
  }
}

// One scan from start to toast, then a failing one. The ignore list works on folders: "Keep" drops
// the item below it, so two of the three leftovers remain, both selected.
TEST_F(WorkspaceApplicationsTest, TheCatalogueScanKeepsGhostLeftoversOutsideTheIgnoreListAllSelected) {
  testing::FakeApplicationCatalog& engine = *fakes.factory->catalog;
  engine.catalog.installedApps = catalogue();
  engine.catalog.orphanedLeftovers = {orphan(home(".config/com.gone.a"), 4000), orphan(home("Keep/com.gone.b"), 9),
                                      orphan(home(".cache/com.gone.c"), 500)};
  viewModel->ignoredPaths.set({home("Keep")});
  // With the gate closed the first scan is still running when the second is asked for, and the
  // second must then be turned away. With an open gate the first could be over already and two
  // scans would be right.
  engine.gate.close();
  viewModel->scanApplicationsCatalog();
  viewModel->scanApplicationsCatalog();
  EXPECT_TRUE(viewModel->isScanningAppsCatalog.get());
  // Opening waits until the engine has been entered, so the scan is known to have reached a
  // worker.
  engine.gate.waitForCalls(1);
  engine.gate.open();
  bed.finishWork();

  // Two requests, one call of the engine.
  EXPECT_EQ(engine.gate.calls().size(), 1u);
  EXPECT_FALSE(viewModel->isScanningAppsCatalog.get());
  EXPECT_EQ(viewModel->installedApps.get().size(), 3u);
  ASSERT_EQ(viewModel->orphanedLeftovers.get().size(), 2u);
  EXPECT_EQ(viewModel->selectedOrphanIDs.get(),
            (std::set<std::string>{home(".config/com.gone.a"), home(".cache/com.gone.c")}));
  // 4000 + 500; the 9 bytes below the ignored folder are not part of it.
  EXPECT_EQ(viewModel->selectedOrphanBytes(), 4500);
  EXPECT_EQ(shownToast(), std::pair("Cataloged 3 installed apps & 2 ghost leftover(s) (" +
                                        vorn::VornByteFormatter::format(4500) + ").",
                                    false));

  // The failure carries its text in English and Turkish, and the toast shows the one for the
  // current language.
  engine.failure = {{"The applications folder could not be read.", "Uygulamalar klasörü okunamadı."}};
  viewModel->scanApplicationsCatalog();
  bed.finishWork();
  EXPECT_EQ(shownToast(), std::pair(std::string("The applications folder could not be read."), true));
  // A failed scan leaves the catalogue of the last good one in place, and the scanning flag goes
  // down all the same.
  EXPECT_EQ(viewModel->installedApps.get().size(), 3u);
  EXPECT_FALSE(viewModel->isScanningAppsCatalog.get());
}

TEST_F(WorkspaceApplicationsTest, InspectionModesAndASilentCancel) {
  testing::FakeAppLeftoverEngine& engine = *fakes.factory->leftovers;
  // The report is the same for every inspection: its name is "Alpha" whichever application is
  // asked about, which is why the toasts below say Alpha and not "Alpha Editor". Its address is
  // left empty here.
  engine.report = AppBundleReport{"", "Alpha", "com.example.alpha", 1000,
                                  {AppLeftoverItem(home(".config/alpha"), AppLeftoverCategory::applicationSupport, 10,
                                                   std::nullopt),
                                   AppLeftoverItem(home(".cache/alpha"), AppLeftoverCategory::caches, 20,
                                                   std::nullopt)},
                                  {}};
  const std::vector<Shared<InstalledAppInfo>> apps = catalogue();

  viewModel->inspectInstalledApp(*apps[0], true);  // a reset keeps the application
  // The switch to the inspector and the scanning flag come with the call itself, before any work
  // has finished.
  EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::bundleInspector);
  EXPECT_TRUE(viewModel->isScanning.get());
  bed.finishWork();
  EXPECT_FALSE(viewModel->includeAppBundleInTrash.get());
  EXPECT_EQ(viewModel->selectedLeftoverIDs.get(), (std::set<std::string>{home(".config/alpha"), home(".cache/alpha")}));
  EXPECT_EQ(shownToast(), std::pair(std::string("App Reset: 2 related item(s) found for Alpha."), false));

  // A second inspection replaces the first, which ends in silence.
  engine.gate.close();
  // The toast of the first inspection is removed, so that it cannot be taken for one of the next
  // two.
  viewModel->toast.set(std::nullopt);
  viewModel->inspectInstalledApp(*apps[1], false);
  // The gate counts from the start of the test: the reset above was call 1, so Beta's inspection
  // is call 2 and Gamma's call 3. Waiting for each makes sure that Beta's was really under way
  // when it was replaced.
  engine.gate.waitForCalls(2);
  viewModel->inspectInstalledApp(*apps[2], false);
  engine.gate.waitForCalls(3);
  engine.gate.open();
  bed.finishWork();
  EXPECT_FALSE(viewModel->isScanning.get());
  // All reports look alike but for this address, so it is what proves that the last inspection
  // delivered the result and not the replaced one.
  EXPECT_EQ(viewModel->appReport.get()->appURL, "/opt/alpha/Gamma");
  EXPECT_TRUE(viewModel->includeAppBundleInTrash.get());
  EXPECT_EQ(shownToast(), std::pair(std::string("Complete Uninstall: 2 related item(s) found for Alpha."), false));
}

TEST_F(WorkspaceApplicationsTest, AResetKeepsTheDesktopEntryThatStartsTheApplication) {
  testing::FakeAppLeftoverEngine& engine = *fakes.factory->leftovers;
  const std::string entry = home(".local/share/applications/alpha.desktop");
  // The last list of the report names the desktop entry by its path, which is also the path of the
  // second leftover. That is how the two are matched.
  engine.report = AppBundleReport{home("opt/alpha"), "Alpha", "alpha", 1000,
                                  {AppLeftoverItem(home(".config/alpha"), AppLeftoverCategory::preferences, 10,
                                                   std::nullopt),
                                   AppLeftoverItem(entry, AppLeftoverCategory::applicationSupport, 1, std::nullopt)},
                                  {entry}};
  const std::vector<Shared<InstalledAppInfo>> apps = catalogue();
  // Both modes find two items and say so in the toast, which counts what was found and not what
  // was selected. The reset selects one of them, the uninstall both.
  struct Case {
    bool resetMode;
    std::set<std::string> selected;
    const char* toast;
  } cases[] = {
      {true, {home(".config/alpha")}, "App Reset: 2 related item(s) found for Alpha."},
      {false, {home(".config/alpha"), entry}, "Complete Uninstall: 2 related item(s) found for Alpha."},
  };
  // Both cases use the same view model, so the uninstall must work out its selection anew and not
  // keep the smaller one of the reset.
  for (const Case& test : cases) {
    viewModel->inspectInstalledApp(*apps[0], test.resetMode);
    bed.finishWork();
    EXPECT_EQ(viewModel->selectedLeftoverIDs.get(), test.selected) << test.toast;
    EXPECT_EQ(shownToast(), std::pair(std::string(test.toast), false));
  }
}

TEST_F(WorkspaceApplicationsTest, APlaceOthersUseTooIsListedButNeverSelected) {
  testing::FakeAppLeftoverEngine& engine = *fakes.factory->leftovers;
  AppLeftoverItem shared(home(".config/nvim"), AppLeftoverCategory::preferences, 10, std::nullopt);
  // The sharing is what sets this leftover apart: its path and category are as ordinary as those
  // of the leftover next to it.
  shared.sharedWith = LeftoverSharing{LeftoverSharing::Owner::package, "neovim"};
  engine.report = AppBundleReport{home("Applications/nvim.appimage"), "nvim", "nvim", 1000,
                                  {shared, AppLeftoverItem(home(".cache/nvim-appimage"), AppLeftoverCategory::caches,
                                                           20, std::nullopt)},
                                  {}};
  const std::vector<Shared<InstalledAppInfo>> apps = catalogue();
  // Neither mode selects the shared place. A complete uninstall, which selects a desktop entry,
  // still leaves this one to the user, while the report keeps both items.
  for (const bool resetMode : {true, false}) {
    viewModel->inspectInstalledApp(*apps[0], resetMode);
    bed.finishWork();
    ASSERT_TRUE(viewModel->appReport.get().has_value());
    EXPECT_EQ(viewModel->appReport.get()->leftovers.size(), 2u);
    EXPECT_EQ(viewModel->selectedLeftoverIDs.get(), std::set<std::string>{home(".cache/nvim-appimage")}) << resetMode;
  }
}

TEST_F(WorkspaceApplicationsTest, EachRoadToALeftoverScanEndsWithItsOwnToast) {
  fakes.factory->leftovers->report =
      AppBundleReport{"", "Alpha", "com.example.alpha", 1000,
                      {AppLeftoverItem(home(".config/alpha"), AppLeftoverCategory::applicationSupport, 10, std::nullopt),
                       AppLeftoverItem(home(".cache/alpha"), AppLeftoverCategory::caches, 20, std::nullopt),
                       AppLeftoverItem(home(".local/share/alpha"), AppLeftoverCategory::caches, 30, std::nullopt)},
                      {}};
  const std::vector<Shared<InstalledAppInfo>> apps = catalogue();
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    // The calls capture the fixture and the local catalogue by reference, so the table must not
    // outlive this test.
    std::function<void()> start;
    std::string toast;
    bool bundlePreselected;
  };
  // Picking and scanning by itself end in the plain "found" text and leave the bundle out of the
  // selection. An inspection names its mode, and only a complete uninstall marks the bundle for
  // the trash.
  const std::vector<Case> cases{
      {"an application chosen in the panel", vorn::VornLanguage::en,
       [&] {
         bed.filePicker->chosenItems = {"/opt/Alpha"};
         viewModel->pickAppForUninstaller();
       },
       "Found 3 leftover items for Alpha.", false},
      {"a leftover scan by itself, in Turkish", vorn::VornLanguage::tr,
       [&] { viewModel->scanAppLeftovers("/opt/Alpha"); }, "Alpha için 3 artık öğe bulundu.", false},
      {"a complete uninstall", vorn::VornLanguage::en, [&] { viewModel->inspectInstalledApp(*apps[0], false); },
       "Complete Uninstall: 3 related item(s) found for Alpha.", true},
      {"a reset, in Turkish", vorn::VornLanguage::tr, [&] { viewModel->inspectInstalledApp(*apps[0], true); },
       "Uygulama Sıfırlama: Alpha için 3 ilişkili öğe bulundu.", false},
      {"a complete uninstall, in Turkish", vorn::VornLanguage::tr,
       [&] { viewModel->inspectInstalledApp(*apps[0], false); }, "Tam Kaldırma: Alpha için 3 ilişkili öğe bulundu.",
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Set before the start and still in force when the toast is read, since shownToast asks for
    // the text in the current language.
    viewModel->language.set(test.language);
    viewModel->toast.set(std::nullopt);
    test.start();
    bed.finishWork();
    EXPECT_EQ(shownToast(), std::pair(test.toast, false));
    // The uninstall before the reset leaves this flag on, so the table also shows that a reset
    // turns it off again.
    EXPECT_EQ(viewModel->includeAppBundleInTrash.get(), test.bundlePreselected);
    EXPECT_EQ(viewModel->selectedLeftoverIDs.get().size(), 3u);
  }
}

// A quit asks first: the processes are found on a worker by what they run
// (never by a name: a process called "alpha" that runs another program is
// not Alpha's), only the user's own, never process 1 or this one, and the
// request names them; nothing is signalled before the user confirms that
// very request.
TEST_F(WorkspaceApplicationsTest, AQuitAsksFirstNamingOnlyTheUsersOwnProcessesOfTheApplication) {
  const uid_t me = ::getuid();
  // Processes 4242 and 5001 are the two that may be named. 5002 has Alpha's name and identifier in
  // its arguments but runs python3, and 5003 runs from a folder that differs from Alpha's in case
  // alone.
  fakes.processes->processes = {
      testing::runningProcess(4242, me, "/opt/Alpha/bin/alpha", "alpha"),
      testing::runningProcess(4243, me + 1, "/opt/Alpha/bin/alpha", "alpha"),  // another user's
      testing::runningProcess(1, me, "/opt/Alpha/bin/alpha"),                  // process 1
      testing::runningProcess(::getpid(), me, "/opt/Alpha/bin/alpha"),         // this process
      testing::runningProcess(5000, me, "/opt/Beta/bin/beta", "beta"),
      testing::runningProcess(5001, me, "/opt/Alpha/lib/helper", "alpha-helper"),
      testing::runningProcess(5002, me, "/usr/bin/python3", "alpha", {"alpha", "com.example.alpha"}),
      testing::runningProcess(5003, me, "/opt/alpha/Gamma/gamma", "gamma"),
  };
  const std::vector<Shared<InstalledAppInfo>> apps = catalogue();
  fakes.factory->catalog->catalog.installedApps = apps;

  // Listing /proc happens on a worker.
  viewModel->holdWork();
  // While the work is held there can be no request yet. If there were one here, the processes
  // would have been listed on the calling thread.
  viewModel->quitRunningApp(*apps[0]);
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  viewModel->releaseWork();
  bed.finishWork();
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());
  const QuitConfirmationRequest request = *viewModel->pendingQuitRequest.get();
  EXPECT_EQ(request.appName, "Alpha Editor");
  // The second process is shown as "helper", the file name of its program, although it calls
  // itself "alpha-helper".
  EXPECT_EQ(request.processes,
            (std::vector<QuitConfirmationRequest::Process>{{4242, "alpha"}, {5001, "helper"}}));
  EXPECT_TRUE(fakes.processes->quitRequests.empty());
  EXPECT_EQ(shownToast(), std::pair(std::string(), false));

  // Another request's answer does nothing.
  viewModel->confirmPendingQuit("another request");
  viewModel->confirmPendingQuit("");
  bed.finishWork();
  EXPECT_TRUE(fakes.processes->quitRequests.empty());
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());

  viewModel->confirmPendingQuit(request.id);
  // The request is gone as soon as it is confirmed, before the signals are sent on the worker, so
  // it cannot be answered twice.
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  bed.finishWork();
  EXPECT_EQ(fakes.processes->quitRequests, (std::vector<pid_t>{4242, 5001}));
  EXPECT_EQ(shownToast(), std::pair(std::string("Sent Quit signal to Alpha Editor."), false));
  // The catalogue is read again 0.7 seconds later.
  bed.scheduler->advanceBy(699ms);
  EXPECT_FALSE(viewModel->isScanningAppsCatalog.get());
  bed.scheduler->advanceBy(1ms);
  EXPECT_TRUE(viewModel->isScanningAppsCatalog.get());
  bed.finishWork();
  EXPECT_EQ(fakes.factory->catalog->gate.calls().size(), 1u);
  // Answered once: a second confirmation of it does nothing.
  fakes.processes->quitRequests.clear();
  viewModel->confirmPendingQuit(request.id);
  bed.finishWork();
  EXPECT_TRUE(fakes.processes->quitRequests.empty());

  // An application none of whose processes runs: said so, nothing asked.
  const InstalledAppInfo none("/opt/None", "Hiçbiri", "alpha", "1", AppBinaryArchitecture::unknown, 0, 0,
                              std::nullopt, true, false);
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->quitRunningApp(none);
  bed.finishWork();
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  EXPECT_TRUE(fakes.processes->quitRequests.empty());
  EXPECT_EQ(shownToast(), std::pair(std::string("Hiçbiri şu an çalışmıyor."), false));
  // A repeated catalogue scan would be due 700 milliseconds from now at the latest. Timers that
  // are due later may belong to something else and are allowed.
  EXPECT_TRUE(bed.scheduler->pendingDueTimes().empty() ||
              bed.scheduler->pendingDueTimes().front() > bed.scheduler->now() + 700ms);
}

// A cancelled request signals nothing; a newer quit overtakes the one still
// looked up and withdraws the one pending; a process that is no longer the
// application's when the user confirms (it ended and its number was taken,
// say) is left alone.
TEST_F(WorkspaceApplicationsTest, OnlyTheConfirmedRequestOfTheNewestQuitSignals) {
  const uid_t me = ::getuid();
  fakes.processes->processes = {
      testing::runningProcess(4242, me, "/opt/Alpha/bin/alpha", "alpha"),
      testing::runningProcess(5001, me, "/opt/Alpha/lib/helper", "helper"),
      testing::runningProcess(6000, me, "/opt/Beta/bin/beta", "beta"),
  };
  const std::vector<Shared<InstalledAppInfo>> apps = catalogue();

  viewModel->quitRunningApp(*apps[0]);
  bed.finishWork();
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());
  const std::string first = viewModel->pendingQuitRequest.get()->id;
  // A cancel has to name the pending request just as a confirmation does; with another ID the
  // request stays.
  viewModel->cancelPendingQuit("another request");
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());
  viewModel->cancelPendingQuit(first);
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  // The ID was valid once, but its request has been withdrawn, so the late confirmation finds
  // nothing to act on.
  viewModel->confirmPendingQuit(first);
  bed.finishWork();
  EXPECT_TRUE(fakes.processes->quitRequests.empty());

  // Alpha asked about, then Beta before Alpha's processes were found.
  viewModel->holdWork();
  // Both lookups wait behind the hold and run after each other's request was made. Only the newer
  // one may put its question to the user.
  viewModel->quitRunningApp(*apps[0]);
  viewModel->quitRunningApp(*apps[1]);
  viewModel->releaseWork();
  bed.finishWork();
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());
  EXPECT_EQ(viewModel->pendingQuitRequest.get()->appName, "Beta");
  // Alpha again withdraws Beta's request at once.
  const std::string beta = viewModel->pendingQuitRequest.get()->id;
  viewModel->holdWork();
  viewModel->quitRunningApp(*apps[0]);
  EXPECT_FALSE(viewModel->pendingQuitRequest.get());
  // The answer to Beta's question comes when Alpha's lookup has begun. It must neither signal Beta
  // nor count as consent for Alpha.
  viewModel->confirmPendingQuit(beta);
  viewModel->releaseWork();
  bed.finishWork();
  ASSERT_TRUE(viewModel->pendingQuitRequest.get());
  EXPECT_TRUE(fakes.processes->quitRequests.empty());

  // Alpha ended before the answer, and its numbers went to Beta's programs.
  fakes.processes->processes[0] = testing::runningProcess(4242, me, "/opt/Beta/bin/beta", "beta");
  fakes.processes->processes[1] = testing::runningProcess(5001, me, "/opt/Beta/bin/beta", "beta");
  viewModel->confirmPendingQuit(viewModel->pendingQuitRequest.get()->id);
  bed.finishWork();
  // The fake notes each number it is asked for, whether or not the process is then reached. That
  // nothing was reached shows in the toast, not in this list.
  EXPECT_EQ(fakes.processes->quitRequests, (std::vector<pid_t>{4242, 5001}));
  EXPECT_EQ(shownToast(), std::pair(std::string("Could not send the Quit signal to Alpha Editor."), true));
}

// The toast says what happened: a quit that reached none of the
// application's processes was not sent; one that reached some of them was.
TEST_F(WorkspaceApplicationsTest, AQuitThatReachedNoProcessIsReportedAsFailed) {
  const uid_t me = ::getuid();
  fakes.processes->processes = {testing::runningProcess(4242, me, "/opt/Alpha/bin/alpha"),
                                testing::runningProcess(5001, me, "/opt/Alpha/bin/alpha")};
  // A copy, because the list returned by catalogue() is gone at the end of this line and a
  // reference into it would dangle.
  const InstalledAppInfo alpha = *catalogue()[0];
  struct Case {
    const char* name;
    vorn::VornLanguage language;
    std::set<pid_t> refusing;
    testing::ShownToast toast;
  };
  // One process reached is enough for the "sent" text; the error appears when the set of refusing
  // processes covers both.
  const Case cases[] = {
      {"every request refused", vorn::VornLanguage::en, {4242, 5001},
       {"Could not send the Quit signal to Alpha Editor.", true}},
      {"every request refused, in Turkish", vorn::VornLanguage::tr, {4242, 5001},
       {"Alpha Editor uygulamasına kapatma sinyali gönderilemedi.", true}},
      {"one of two refused", vorn::VornLanguage::en, {5001}, {"Sent Quit signal to Alpha Editor.", false}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->language.set(test.language);
    fakes.processes->refusing = test.refusing;
    // The list of requests grows over the rounds unless it is emptied, and the check below expects
    // the numbers of one round.
    fakes.processes->quitRequests.clear();
    viewModel->quitRunningApp(alpha);
    bed.finishWork();
    ASSERT_TRUE(viewModel->pendingQuitRequest.get());
    viewModel->confirmPendingQuit(viewModel->pendingQuitRequest.get()->id);
    bed.finishWork();
    // A refusal does not stop the round: the other process is asked as well, in each of the cases.
    EXPECT_EQ(fakes.processes->quitRequests, (std::vector<pid_t>{4242, 5001}));
    EXPECT_EQ(testing::toastShown(*viewModel), test.toast);
  }
}

TEST_F(WorkspaceApplicationsTest, AQuitDuringACatalogueScanLeavesThatScanAlone) {
  fakes.processes->processes = {testing::runningProcess(4242, ::getuid(), "/opt/Alpha/bin/alpha")};
  testing::FakeApplicationCatalog& engine = *fakes.factory->catalog;
  // Keeps the catalogue scan running through the whole quit, up to the moment its repetition falls
  // due.
  engine.gate.close();
  viewModel->scanApplicationsCatalog();
  viewModel->quitRunningApp(*catalogue()[0]);
  // The scan stays at the closed gate, so the test waits for the one result it needs here and not
  // for all work to end.
  WorkspaceTestBed::deliverUntil([&] { return viewModel->pendingQuitRequest.get().has_value(); });
  viewModel->confirmPendingQuit(viewModel->pendingQuitRequest.get()->id);
  WorkspaceTestBed::deliverUntil([&] { return shownToast().first == "Sent Quit signal to Alpha Editor."; });
  bed.scheduler->advanceBy(700ms);  // the re-catalogue finds a scan running
  engine.gate.open();
  bed.finishWork();
  // The single call is that of the scan started above: the one due after the quit found it running
  // and was dropped, not queued.
  EXPECT_EQ(engine.gate.calls().size(), 1u);
}

// What the user hands over (a drop, the command line) is inspected when it
// is an application of this system, whichever tab is shown: an AppImage, an
// installed Flatpak application's folder, a bundle (by its name alone).
// Everything else is scanned as before: a folder that only looks like a
// Flatpak deployment, a file (its folder) and a folder.
TEST_F(WorkspaceApplicationsTest, DroppedApplicationsOfThisSystemAreInspected) {
  // The text is split after the escape because E is a hexadecimal digit: written in one piece,
  // "\x7fE" would be read as one longer escape.
  const std::string appImage = bed.folder.writeFile("Applications/Tool-1.4.2-x86_64.AppImage", "\x7f" "ELF").native();
  const std::string flatpak = bed.folder.makeFolder("flatpak/app/org.example.Tool").native();
  // The metadata file below "current/active" is what sets this folder apart from the lookalike,
  // which has a "current" folder and nothing in it.
  bed.folder.writeFile("flatpak/app/org.example.Tool/current/active/metadata", "[Application]\nname=org.example.Tool\n");
  const std::string lookalike = bed.folder.makeFolder("Projects/site").native();
  bed.folder.makeFolder("Projects/site/current");
  // The name contains ".AppImage" but ends in ".txt", so a search for the ending anywhere in the
  // name would get this case wrong.
  const std::string notes = bed.folder.writeFile("Documents/notes.AppImage.txt", "x").native();
  struct Case {
    std::string dropped;
    std::optional<std::string> inspected;  // else this folder is scanned
    std::string scannedFolder;
  };
  const std::vector<Case> cases{
      {appImage, appImage, ""},
      {flatpak, flatpak, ""},
      {"/nowhere/Old.app", "/nowhere/Old.app", ""},
      {lookalike, std::nullopt, lookalike},
      {notes, std::nullopt, bed.folder.path().native() + "/Documents"},
  };
  // The engine's list of calls grows over all cases. An inspected case must add exactly one to
  // this count, a scanned one must leave it unchanged.
  size_t inspections = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.dropped);
    // Each case starts on another tab, in another mode and without a folder, so that what is read
    // afterwards was set by this drop and not by the one before.
    viewModel->selectedTab.set(CleanModuleTab::largeFiles);
    viewModel->applicationsSubMode.set(ApplicationsSubMode::installedApps);
    viewModel->selectedFolderURL.set(std::nullopt);
    viewModel->handleDroppedURLs({test.dropped});
    bed.finishWork();
    const std::vector<std::string> calls = fakes.factory->leftovers->gate.calls();
    if (test.inspected) {
      EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::uninstaller);
      EXPECT_EQ(viewModel->applicationsSubMode.get(), ApplicationsSubMode::bundleInspector);
      ASSERT_EQ(calls.size(), ++inspections);
      // The count alone would not tell which application was inspected; the last call names the
      // path that was handed to the engine.
      EXPECT_EQ(calls.back(), "leftovers " + *test.inspected);
      EXPECT_EQ(viewModel->selectedFolderURL.get(), std::nullopt);
    } else {
      EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::largeFiles);
      EXPECT_EQ(calls.size(), inspections);
      // For a folder this is the folder itself, for the text file the "Documents" folder that
      // holds it.
      EXPECT_EQ(viewModel->selectedFolderURL.get(), test.scannedFolder);
    }
  }
}

// The application dialog lets a folder be chosen (a Flatpak application is
// one) and asks for applications only; the choice is inspected.
TEST_F(WorkspaceApplicationsTest, TheApplicationDialogTakesFoldersAndFiles) {
  const std::string flatpak = bed.folder.makeFolder("flatpak/app/org.example.Tool").native();
  // The answer the fake dialog gives. The request it was opened with is recorded separately and
  // checked below.
  bed.filePicker->chosenItems = {flatpak};
  viewModel->pickAppForUninstaller();
  // Checked before the work is finished: the dialog has been opened by the time the call returns.
  ASSERT_EQ(bed.filePicker->openRequests.size(), 1u);
  const OpenPanelRequest& request = bed.filePicker->openRequests.front();
  EXPECT_TRUE(request.canChooseFiles);
  EXPECT_TRUE(request.canChooseDirectories);
  EXPECT_TRUE(request.choosesApplications);
  EXPECT_FALSE(request.allowsMultipleSelection);
  bed.finishWork();
  EXPECT_EQ(viewModel->selectedTab.get(), CleanModuleTab::uninstaller);
  // One inspection, of the chosen folder itself and not of something inside it.
  EXPECT_EQ(fakes.factory->leftovers->gate.calls(), std::vector<std::string>{"leftovers " + flatpak});
}

}  // namespace
}  // namespace sorvik
