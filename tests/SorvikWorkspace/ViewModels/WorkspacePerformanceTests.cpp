// The performance tab on a fake engine held at a gate: the startup list's
// filter, switching an item (and refusing the system's), the audit, and the
// maintenance chores one at a time.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Performance/MaintenanceTaskResult.h"
#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

// The used figure and the remainder add up to 1000, so memoryOf(400) leaves 600; a figure above
// 1000 would make the remainder negative. The date is fixed, so two snapshots of the same figure
// compare equal, which the test of the kept figures needs when it compares with memoryOf(600).
MemoryTelemetrySnapshot memoryOf(int64_t usedBytes) {
  return MemoryTelemetrySnapshot(1000, usedBytes, 0, 0, 0, 1000 - usedBytes, 0, 0, MemoryPressureLevel::nominal,
                                 vorn::dateFromTimeInterval(0));
}

// The label also makes the path, so items that must differ need different labels. It is used twice
// and therefore copied, while program is used once and moved. The two flags at the end of the
// parameter list are what the tests vary: disabled decides which way a switch goes, system whether
// the list hides the item and the switch refuses it.
StartupAgentItem agent(std::string label, std::string program, StartupItemScope scope, bool disabled, bool system) {
  return StartupAgentItem(label, "/startup/" + label, std::move(program), scope, true, false, disabled,
                          CodeSignatureStatus::unsigned_(), system);
}

// Every call makes a new report, and the tests compare the shared pointers: a report with equal
// content from another call would not match. The used figure lets a test tell whose memory reached
// the view model, and of the snapshots only the number matters, as in "3 Btrfs snapshot(s)".
Shared<PerformanceAuditReport> reportWith(std::vector<StartupAgentItem> agents, size_t snapshots, int64_t used) {
  std::vector<APFSSnapshotItem> list;
  for (size_t index = 0; index < snapshots; ++index) {
    list.emplace_back("@snap" + std::to_string(index), "2026-01-01-000000");
  }
  return std::make_shared<const PerformanceAuditReport>(
      PerformanceAuditReport{memoryOf(used), std::move(agents), std::move(list), vorn::dateFromTimeInterval(0)});
}

class WorkspacePerformanceTest : public ::testing::Test {
 protected:
  WorkspacePerformanceTest() : viewModel(bed.makeViewModel()) {}

  // Keeps the order of the list, so a comparison with the result checks the order of the filtered
  // items as well as which ones are there.
  std::vector<std::string> labels(const std::vector<StartupAgentItem>& agents) const {
    std::vector<std::string> names;
    for (const StartupAgentItem& item : agents) {
      names.push_back(item.label);
    }
    return names;
  }

  // Has to stay declared before viewModel: members are built in this order, and the constructor
  // makes the view model out of the bed. It is also destroyed after the view model for the same
  // reason.
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspacePerformanceTest, TheStartupListFiltersBySystemSwitchAndByLabelOrProgram) {
  EXPECT_TRUE(viewModel->filteredStartupAgents().empty());  // no audit yet

  // The report is set directly, so no engine is involved. Each item serves a case: gnome-shell is
  // the only one of the system, backup is disabled and must be listed all the same, and its
  // program shares no text with its label, so "resticrunner" can match by the program alone.
  viewModel->performanceReport.set(reportWith(
      {agent("Syncthing", "/usr/bin/syncthing", StartupItemScope::userLaunchAgent, false, false),
       agent("gnome-shell", "/usr/bin/gnome-shell", StartupItemScope::globalLaunchAgent, false, true),
       agent("backup", "/home/u/bin/ResticRunner", StartupItemScope::userLaunchAgent, true, false),
       agent("Çizelge", "/opt/İzmir/run", StartupItemScope::userLaunchAgent, false, false)},
      0, 1));
  struct Case {
    const char* name;
    std::string search;
    bool showSystem;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      {"no query hides the system's", "", false, {"Syncthing", "backup", "Çizelge"}},
      {"only spaces match everything", "  \t ", false, {"Syncthing", "backup", "Çizelge"}},
      {"the label in any case", "SYNC", false, {"Syncthing"}},
      {"the program in any case", "resticrunner", false, {"backup"}},
      {"a system item stays hidden though it matches", "gnome", false, {}},
      {"shown with the switch on", "gnome", true, {"gnome-shell"}},
      {"the query is trimmed", "  backup\n", false, {"backup"}},
      {"letters beyond ASCII in any case", "ÇIZELGE", false, {"Çizelge"}},
      {"everything with the switch on", "", true, {"Syncthing", "gnome-shell", "backup", "Çizelge"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Both inputs are set anew for each case, so no case depends on the one before it, and the
    // list is worked out from the same report each time.
    viewModel->startupAgentSearchText.set(test.search);
    viewModel->showAppleStartupAgents.set(test.showSystem);
    EXPECT_EQ(labels(viewModel->filteredStartupAgents()), test.shown);
  }
}

TEST_F(WorkspacePerformanceTest, TheAuditPublishesItsReportAndMemoryOnceAndCountsInTheToast) {
  bed.features->auditReport = reportWith({agent("a", "", StartupItemScope::userLaunchAgent, false, false),
                                          agent("b", "", StartupItemScope::userLaunchAgent, false, false)},
                                         3, 400);
  // The closed gate keeps the first audit running while the second is asked for. Without it the
  // first might already have ended, and a second audit would then be rightful.
  bed.features->closeGate();
  viewModel->scanPerformanceAudit();
  viewModel->scanPerformanceAudit();
  // Read before any work was waited for: the flag goes up in the call itself, which is what lets
  // the second request be ignored.
  EXPECT_TRUE(viewModel->isScanningPerformance.get());
  bed.features->openGate();
  bed.finishWork();

  // Two requests, one audit.
  EXPECT_EQ(bed.features->calls(), std::vector<std::string>{"audit"});
  EXPECT_FALSE(viewModel->isScanningPerformance.get());
  EXPECT_EQ(viewModel->performanceReport.get(), bed.features->auditReport);
  ASSERT_TRUE(viewModel->memoryTelemetry.get());
  // The 400 comes from the report: an audit asked for by the user publishes its memory figures
  // too, unlike the audit that follows a startup switch.
  EXPECT_EQ(viewModel->memoryTelemetry.get()->usedBytes, 400);
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Performance audit ready — 2 startup agents · 3 Btrfs snapshot(s).", false));
}

TEST(WorkspaceAuditToastTest, TheToastSaysHowManyOfTheAgentsTheListShows) {
  const std::vector<StartupAgentItem> agents{
      agent("Syncthing", "/usr/bin/syncthing", StartupItemScope::userLaunchAgent, false, false),
      agent("gnome-keyring-ssh", "/usr/bin/gnome-keyring-daemon", StartupItemScope::globalLaunchAgent, false, true),
      agent("xdg-user-dirs", "/usr/bin/xdg-user-dirs-update", StartupItemScope::globalLaunchAgent, false, true)};
  struct Case {
    const char* name;
    std::vector<StartupAgentItem> agents;
    bool showSystem;
    std::string search;
    vorn::VornLanguage language;
    std::string toast;
  };
  // The part in brackets appears only when the list shows fewer agents than the audit found. Of
  // the three agents two are the system's, so hiding those gives "3 startup agents (1 shown)";
  // with no agents at all, 0 of 0 are shown and the brackets stay away.
  const std::vector<Case> cases{
      {"every agent listed", agents, true, "", vorn::VornLanguage::en,
       "Performance audit ready — 3 startup agents · 1 Btrfs snapshot(s)."},
      {"system items hidden", agents, false, "", vorn::VornLanguage::en,
       "Performance audit ready — 3 startup agents (1 shown) · 1 Btrfs snapshot(s)."},
      {"only system items, hidden", {agents[1], agents[2]}, false, "", vorn::VornLanguage::en,
       "Performance audit ready — 2 startup agents (0 shown) · 1 Btrfs snapshot(s)."},
      {"a search keeps out the rest", agents, true, "xdg", vorn::VornLanguage::en,
       "Performance audit ready — 3 startup agents (1 shown) · 1 Btrfs snapshot(s)."},
      {"system items hidden, in Turkish", agents, false, "", vorn::VornLanguage::tr,
       "Performans analizi hazır — 3 başlangıç ajanı (1 gösteriliyor) · 1 Btrfs anlık görüntü."},
      {"no agents at all", {}, false, "", vorn::VornLanguage::en,
       "Performance audit ready — 0 startup agents · 1 Btrfs snapshot(s)."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WorkspaceTestBed caseBed;
    std::unique_ptr<CleanWorkspaceViewModel> model = caseBed.makeViewModel();
    // Language, switch and search are set before the audit starts, because the toast is worded and
    // counted from them when the report arrives.
    model->language.set(test.language);
    model->showAppleStartupAgents.set(test.showSystem);
    model->startupAgentSearchText.set(test.search);
    caseBed.features->auditReport = reportWith(test.agents, 1, 100);
    model->scanPerformanceAudit();
    caseBed.finishWork();
    EXPECT_EQ(testing::toastShown(*model), testing::ShownToast(test.toast, false));
  }
}

// The item as a switch that took leaves it.
StartupAgentItem switched(StartupAgentItem item) {
  // The item is this function's own copy, so the one passed in keeps its state and can stand next
  // to its switched form in a case.
  item.isDisabled = !item.isDisabled;
  return item;
}

// The toast says what the new audit reports of the item, not what was
// asked: a switch whose change did not take (an entry that could not be
// written, a service manager that refused in silence) is said as a failure.
TEST(WorkspaceStartupSwitchTest, OnlyTheUsersOwnItemsAreSwitchedAndTheResultIsAuditedAgain) {
  struct Case {
    const char* name;
    StartupAgentItem item;
    std::vector<StartupAgentItem> audited;  // what the new audit lists
    // Without a value the engine accepts the change, which does not yet mean that the new audit
    // shows it.
    testing::FakeFeatureEngines::Failure failure;
    std::vector<std::string> calls;
    testing::ShownToast toast;
    // False expects the very report that was set before the switch.
    bool reportReplaced;
  };
  const std::string refusal =
      "System-wide startup items and services require administrator changes in /etc — open in the file manager to "
      "inspect.";
  // The two starting states give the two directions: backup is disabled, so its switch asks for
  // on; sync is enabled, so its switch asks for off.
  const StartupAgentItem backup = agent("backup", "", StartupItemScope::userLaunchAgent, true, false);
  const StartupAgentItem sync = agent("sync", "", StartupItemScope::userLaunchAgent, false, false);
  // A switch can end at three points. A refused item never reaches the engine, and either a
  // system-wide scope (cups) or the system flag (tracker) is enough for that. A change the engine
  // fails is not audited and leaves the report alone. Otherwise the new audit replaces the report
  // and decides the toast, even when it contradicts the request or no longer lists the item.
  const std::vector<Case> cases{
      {"a system-wide item", agent("cups", "", StartupItemScope::globalLaunchDaemon, false, false), {}, std::nullopt,
       {}, testing::ShownToast(refusal, true), false},
      {"the system's own item of the user", agent("tracker", "", StartupItemScope::userLaunchAgent, false, true), {},
       std::nullopt, {}, testing::ShownToast(refusal, true), false},
      {"a disabled item is enabled", backup, {switched(backup)}, std::nullopt, {"agent backup on", "audit"},
       testing::ShownToast("Enabled startup agent 'backup'.", false), true},
      {"an enabled item is disabled", sync, {switched(sync)}, std::nullopt, {"agent sync off", "audit"},
       testing::ShownToast("Disabled startup agent 'sync'.", false), true},
      {"a disable that did not take", sync, {sync}, std::nullopt, {"agent sync off", "audit"},
       testing::ShownToast("Could not disable startup agent 'sync': the new audit still lists it as enabled.", true),
       true},
      {"an enable that did not take", backup, {backup}, std::nullopt, {"agent backup on", "audit"},
       testing::ShownToast("Could not enable startup agent 'backup': the new audit still lists it as disabled.", true),
       true},
      {"an item gone from the audit", sync, {}, std::nullopt, {"agent sync off", "audit"},
       testing::ShownToast("Could not disable startup agent 'sync': the new audit no longer lists it.", true), true},
      {"a refused change", sync, {sync}, testing::FakeFeatureEngines::Failure({"systemctl refused", "systemctl reddetti"}),
       {"agent sync off"}, testing::ShownToast("systemctl refused", true), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WorkspaceTestBed caseBed;
    std::unique_ptr<CleanWorkspaceViewModel> model = caseBed.makeViewModel();
    const Shared<PerformanceAuditReport> before = reportWith({test.item}, 0, 100);
    model->performanceReport.set(before);
    // Taken just before the switch. The audit's report carries 900 used bytes, so figures copied
    // from it would show up in the last check.
    const Shared<MemoryTelemetrySnapshot> memory = model->memoryTelemetry.get();
    caseBed.features->auditReport = reportWith(test.audited, 1, 900);
    caseBed.features->agentFailure = test.failure;

    model->toggleStartupAgent(test.item);
    caseBed.finishWork();

    EXPECT_EQ(caseBed.features->calls(), test.calls);
    EXPECT_EQ(testing::toastShown(*model), test.toast);
    EXPECT_EQ(model->performanceReport.get(), test.reportReplaced ? caseBed.features->auditReport : before);
    EXPECT_EQ(model->memoryTelemetry.get(), memory);  // a switch leaves the memory figures alone
  }
}

TEST(WorkspaceStartupSwitchTest, AFailedSwitchIsSaidInTurkishToo) {
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> model = bed.makeViewModel();
  model->language.set(vorn::VornLanguage::tr);
  const StartupAgentItem sync = agent("sync", "", StartupItemScope::userLaunchAgent, false, false);
  // The audit still lists the item as enabled, which makes the accepted switch a failure.
  bed.features->auditReport = reportWith({sync}, 0, 100);
  model->toggleStartupAgent(sync);
  bed.finishWork();
  EXPECT_EQ(testing::toastShown(*model),
            testing::ShownToast("'sync' başlangıç ajanı devre dışı bırakılamadı: yeni analiz onu hâlâ etkin gösteriyor.",
                                true));
}

TEST_F(WorkspacePerformanceTest, OneChoreRunsAtATimeAndItsResultIsKeptAndShown) {
  viewModel->language.set(vorn::VornLanguage::tr);
  bed.features->auditReport = reportWith({}, 0, 700);
  // Holds the first chore in the engine, so that the two requests after it meet a chore that is
  // still running.
  bed.features->closeGate();
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::flushDNSCache);
  EXPECT_EQ(viewModel->runningMaintenanceKind.get(), MaintenanceTaskKind::flushDNSCache);
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::clearUserFontCache);  // another kind: ignored too
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::flushDNSCache);
  bed.features->openGate();
  bed.finishWork();

  // A chore is followed by an audit of its own; the two ignored requests leave no call behind.
  EXPECT_EQ(bed.features->calls(), (std::vector<std::string>{"maintenance flushDNSCache", "audit"}));
  EXPECT_EQ(viewModel->runningMaintenanceKind.get(), std::nullopt);
  ASSERT_TRUE(viewModel->maintenanceResults.get().contains(MaintenanceTaskKind::flushDNSCache));
  EXPECT_EQ(viewModel->maintenanceResults.get().size(), 1u);
  EXPECT_EQ(viewModel->performanceReport.get(), bed.features->auditReport);
  // The audit after a chore publishes its memory figures as well.
  EXPECT_EQ(viewModel->memoryTelemetry.get()->usedBytes, 700);
  // The toast is the chore's own message in the interface language, not the "audit ready" line of
  // the audit that follows it.
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("flushDNSCache tamam", false));

  // A failed chore ends the same way, shown as an error.
  bed.features->maintenanceResult = std::make_shared<const MaintenanceTaskResult>(MaintenanceTaskResult{
      "id", MaintenanceTaskKind::clearUserFontCache, false,
      vorn::VornBilingualText::untranslated("fc-cache is not installed"), "", vorn::Date{}});
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::clearUserFontCache);
  bed.finishWork();
  // A failed result is kept under its kind like a successful one, so the tab can still show it
  // after the toast has gone.
  EXPECT_EQ(viewModel->maintenanceResults.get().at(MaintenanceTaskKind::clearUserFontCache),
            bed.features->maintenanceResult);
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("fc-cache is not installed", true));
}

// An audit stopped with its job (a quit ends the tools it runs) or failing
// ends the scan, keeps the report the tab showed and says a failure, never a
// stop; a chore whose audit after it ends so keeps the chore's own result.
TEST_F(WorkspacePerformanceTest, AnAuditStoppedOrFailingEndsItsWorkAndKeepsTheLastReport) {
  // Made once and set again for each case, so the checks can ask for this very report.
  const Shared<PerformanceAuditReport> shown = reportWith({}, 1, 300);
  struct Case {
    const char* name;
    bool stopped;
    testing::FakeFeatureEngines::Failure failure;
    // No value means that no toast may appear at all, which is how a stop differs from a failure.
    std::optional<testing::ShownToast> auditToast;
  };
  const std::vector<Case> cases{
      {"stopped", true, std::nullopt, std::nullopt},
      {"failing", false, std::make_pair("snapshots unreadable", "anlık görüntüler okunamadı"),
       testing::ShownToast("snapshots unreadable", true)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // One bed for every case: a second one would set the home's variables
    // while the first model's start-up work reads them.
    bed.finishWork();
    // The cases share one view model, so the toast, report and results of the case before are
    // cleared. Otherwise an old toast or an old flushDNSCache entry could pass for this case's
    // outcome.
    viewModel->toast.set(std::nullopt);
    viewModel->performanceReport.set(shown);
    viewModel->maintenanceResults.set({});
    // A report that must not arrive: if the stopped or failing audit published anything, the
    // report would no longer be the one shown.
    bed.features->auditReport = reportWith({}, 5, 900);
    bed.features->auditStopped = test.stopped;
    bed.features->auditFailure = test.failure;

    viewModel->scanPerformanceAudit();
    bed.finishWork();
    EXPECT_FALSE(viewModel->isScanningPerformance.get());
    EXPECT_EQ(viewModel->performanceReport.get(), shown);
    EXPECT_EQ(testing::toastShown(*viewModel), test.auditToast);

    viewModel->executeMaintenanceTask(MaintenanceTaskKind::flushDNSCache);
    bed.finishWork();
    // The running kind has to be cleared even though the audit after the chore did not finish;
    // left set, it would make the view model ignore every later chore.
    EXPECT_EQ(viewModel->runningMaintenanceKind.get(), std::nullopt);
    EXPECT_TRUE(viewModel->maintenanceResults.get().contains(MaintenanceTaskKind::flushDNSCache));
    EXPECT_EQ(viewModel->performanceReport.get(), shown);
  }
}

TEST_F(WorkspacePerformanceTest, EmptyingTheTrashOnlyAsksForConfirmationAndNotWhileItEmpties) {
  // Stands for an emptying already under way; the request must then not open the confirmation.
  viewModel->isEmptyingTrash.set(true);
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
  EXPECT_FALSE(viewModel->showEmptyTrashConfirmation.get());

  viewModel->isEmptyingTrash.set(false);
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::emptyUserTrash);
  // Once the Trash has been measured, to say what emptying it frees.
  bed.finishWork();
  EXPECT_TRUE(viewModel->showEmptyTrashConfirmation.get());
  // This kind never takes the running slot and makes no engine call: it ends at the question, and
  // other chores stay possible while the question is open.
  EXPECT_EQ(viewModel->runningMaintenanceKind.get(), std::nullopt);
  EXPECT_TRUE(bed.features->calls().empty());
}

TEST_F(WorkspacePerformanceTest, TheLiveSampleIsTakenHere) {
  // Counted from here, since samples may already have been taken while the view model started.
  const int before = bed.memory->samples();
  viewModel->refreshLiveMemoryTelemetry();
  // Checked without waiting for any work: the sample is taken inside the call, on the calling
  // thread.
  EXPECT_EQ(bed.memory->samples(), before + 1);
  // The count alone would not show that the new sample was stored; its number ties the published
  // snapshot to it.
  EXPECT_EQ(bed.memory->sampleNumber(viewModel->memoryTelemetry.get()), before + 1);
}

TEST(WorkspaceMemoryFiguresTest, WithoutASampleTheLoopAndTheRefreshKeepTheFiguresAnAuditStored) {
  WorkspaceTestBed bed;
  WorkspaceServices services = bed.services();
  // With no memory service there is nothing to sample, so the audit is the only source of figures
  // here.
  services.memory = nullptr;
  CleanWorkspaceViewModel viewModel(services);
  bed.finishWork();
  bed.features->auditReport = reportWith({}, 0, 600);
  viewModel.scanPerformanceAudit();
  bed.finishWork();
  ASSERT_TRUE(viewModel.memoryTelemetry.get());
  // A copy of the values, not of the pointer, so the later checks compare the figures themselves.
  const MemoryTelemetrySnapshot stored = *viewModel.memoryTelemetry.get();
  EXPECT_EQ(stored, memoryOf(600));

  // The loop's cycle falls between 59 and 61 seconds. Stopping just before it and finishing the
  // work there gives a settled count of volume listings; one more listing after 61 seconds then
  // proves the cycle ran, without which unchanged figures would prove nothing.
  bed.scheduler->advanceTo(std::chrono::milliseconds(59'000));
  bed.finishWork();
  ASSERT_TRUE(viewModel.memoryTelemetry.get());
  const int listings = bed.volumes->listings();
  bed.scheduler->advanceTo(std::chrono::milliseconds(61'000));
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), listings + 1);  // the loop's cycle ran
  ASSERT_TRUE(viewModel.memoryTelemetry.get());
  EXPECT_EQ(*viewModel.memoryTelemetry.get(), stored);

  // The refresh on request must not clear the figures either when it gets no sample.
  viewModel.refreshLiveMemoryTelemetry();
  ASSERT_TRUE(viewModel.memoryTelemetry.get());
  EXPECT_EQ(*viewModel.memoryTelemetry.get(), stored);
}

TEST_F(WorkspacePerformanceTest, AResultThatOutlivesTheViewModelIsDropped) {
  bed.features->auditReport = reportWith({}, 0, 1);
  bed.features->closeGate();
  viewModel->scanPerformanceAudit();
  // Accepted while the audit is held: a running audit does not block a chore, only another audit.
  viewModel->executeMaintenanceTask(MaintenanceTaskKind::optimizeRAM);
  // Both calls must have reached the engine before the view model goes, so that two results are
  // really under way when it is destroyed.
  bed.features->waitForCalls(2);
  viewModel.reset();
  bed.features->openGate();
  bed.finishWork();  // the way back finds nobody
  // The audit, the chore and the audit after the chore: work already begun runs to its end without
  // the view model, and only the results are dropped.
  EXPECT_EQ(bed.features->calls().size(), 3u);
}

}  // namespace
}  // namespace sorvik
