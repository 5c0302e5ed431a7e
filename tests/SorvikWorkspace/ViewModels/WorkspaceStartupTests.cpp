// Start-up and teardown of the view model: the stored settings and how they
// are applied, the launch line, the stores and bookmarks read back, the
// full-disk-access probe, the volume refresh, the App Trash Guard and the
// telemetry loop, each through its seam.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/System/VornSecurityBookmarkStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using testing::WorkspaceTestBed;

// Builds the view model under prepared conditions and checks what start-up reads, logs and starts,
// and what happens once it is released. Start-up reads its surroundings while the view model is
// being made, so each test sets files, fakes and gates first and calls makeViewModel afterwards.
// Results from worker jobs reach the view model only when queued calls are delivered, and the
// telemetry loop moves only when the fake scheduler is advanced. The last test leaves the fakes
// aside and runs on the application's own services. The keys below are the stored names, spelled
// out so that a renamed setting is noticed.
constexpr const char* thresholdKey = "com.velmora.sorvik.lowDiskThresholdGB";
constexpr const char* reminderKey = "com.velmora.sorvik.reminderDays";
constexpr const char* guardKey = "com.velmora.sorvik.trashGuardEnabled";

// Holds only the bed. The view model is left to each test, because settings, bundle data and gates
// must be in place before it is constructed.
class WorkspaceStartupTest : public ::testing::Test {
 protected:
  WorkspaceTestBed bed;
};

// The threshold has a floor and a ceiling that act differently. Below 5 the default of 20 is used,
// so 4 gives 20 and not 5, while too large a value is held at 1,048,576. The reminder takes whole
// numbers as they are, zero and negative ones too.
TEST_F(WorkspaceStartupTest, StoredSettingsAreAppliedByTheirRules) {
  struct Case {
    const char* name;
    nlohmann::json stored;
    int64_t threshold;
    int64_t reminder;
    bool guard;
  };
  // The doubled braces make a JSON object with one key; a single pair of braces would make an
  // array of two values. Text is accepted for the threshold if it reads as a number, so "35" gives
  // 35 and "many" falls back to 20.
  const std::vector<Case> cases{
      {"nothing stored", nlohmann::json::object(), 20, 7, true},
      {"threshold 4 is too low", {{thresholdKey, 4}}, 20, 7, true},
      {"threshold 5", {{thresholdKey, 5}}, 5, 7, true},
      {"threshold 0", {{thresholdKey, 0}}, 20, 7, true},
      {"threshold -3", {{thresholdKey, -3}}, 20, 7, true},
      {"threshold 200", {{thresholdKey, 200}}, 200, 7, true},
      {"threshold beyond 2^20 GB is held there", {{thresholdKey, int64_t{1} << 40}}, 1'048'576, 7, true},
      {"threshold at the 64-bit limit", {{thresholdKey, std::numeric_limits<int64_t>::max()}}, 1'048'576, 7, true},
      {"threshold as text", {{thresholdKey, "35"}}, 35, 7, true},
      {"threshold not a number", {{thresholdKey, "many"}}, 20, 7, true},
      {"reminder 0 turns it off", {{reminderKey, 0}}, 20, 0, true},
      {"reminder -2 is kept", {{reminderKey, -2}}, 20, -2, true},
      {"reminder 30", {{reminderKey, 30}}, 20, 30, true},
      {"guard off", {{guardKey, false}}, 20, 7, false},
      {"guard on", {{guardKey, true}}, 20, 7, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case gets its own bed, so a settings file from an earlier case cannot be read by this
    // one.
    WorkspaceTestBed caseBed;
    caseBed.writeSettings(test.stored);
    auto viewModel = caseBed.makeViewModel();
    EXPECT_EQ(viewModel->lowDiskThresholdGB.get(), test.threshold);
    EXPECT_EQ(viewModel->reminderIntervalDays.get(), test.reminder);
    EXPECT_EQ(viewModel->appTrashGuardEnabled.get(), test.guard);
    // Start-up reads the settings and writes none of them back.
    std::ifstream file(caseBed.settingsFile());
    // The file must still hold the stored value, not the applied one: after the case with 2^40 it
    // keeps that number although 1,048,576 is in force.
    EXPECT_EQ(nlohmann::json::parse(file), test.stored);
  }
}

TEST_F(WorkspaceStartupTest, TheLaunchIsTheOneLineStartUpLogs) {
  auto viewModel = bed.makeViewModel();
  const auto lines = bed.logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, vorn::VornLogLevel::info);
  EXPECT_EQ(lines[0].category, "lifecycle");
  EXPECT_EQ(lines[0].message, "Launched Sorvik v1.1.2 (107)");
  EXPECT_EQ(viewModel->toast.get(), std::nullopt);
}

TEST_F(WorkspaceStartupTest, TheLaunchLineCarriesTheBundlesVersion) {
  // The space and line break around the version are there on purpose: the logged line must carry
  // it trimmed.
  bed.bundle.infoDictionary = {{"CFBundleShortVersionString", " 2.0.1\n"}, {"CFBundleVersion", "311"}};
  auto viewModel = bed.makeViewModel();
  EXPECT_EQ(bed.logLines().at(0).message, "Launched Sorvik v2.0.1 (311)");
}

// A settings file that is not settings is set aside and the settings start
// afresh (the recent folders with them): the log names the copy kept, and
// the window, once it appears, says so in the interface language (once).
TEST_F(WorkspaceStartupTest, ADamagedSettingsFileIsSetAsideAndSaidSo) {
  struct Case {
    const char* language;
    std::string toastStart;
  };
  // Only the beginning of the message is fixed here. The rest contains the path of the copy, which
  // is known only after it has been found on disk.
  const std::vector<Case> cases{
      {"en", "The settings file could not be read; it was kept as "},
      {"tr", "Ayarlar dosyası okunamadı; "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.language);
    // Set before the view model is made, since the interface language is picked up from the
    // environment at that point.
    const testing::ScopedEnvironment language("LANGUAGE", test.language);
    WorkspaceTestBed caseBed;
    std::filesystem::create_directories(caseBed.settingsFile().parent_path());
    // The array and the object are never closed, so the file as a whole cannot be parsed and no
    // single setting can be saved from it.
    std::ofstream(caseBed.settingsFile()) << R"({"com.velmora.sorvik.bookmarks": [)";

    auto viewModel = caseBed.makeViewModel();
    std::optional<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(caseBed.settingsFile().parent_path())) {
      // The copy's name has a changing ending, so it is searched for by its prefix.
      if (entry.path().filename().native().starts_with("settings.json.damaged-")) {
        aside = entry.path();
      }
    }
    ASSERT_TRUE(aside);
    std::ifstream kept(*aside);
    // The copy must match the damaged text exactly, so that nothing the user had is lost.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), R"({"com.velmora.sorvik.bookmarks": [)");

    const std::vector<vorn::VornLogEntry> lines = caseBed.logLines();
    // The warning is searched for by level, category and path, not by position, because the log
    // holds other start-up lines as well.
    const auto warning = std::find_if(lines.begin(), lines.end(), [&](const vorn::VornLogEntry& line) {
      return line.level == vorn::VornLogLevel::warn && line.category == "workspace" &&
             line.message.find(aside->native()) != std::string::npos;
    });
    EXPECT_NE(warning, lines.end()) << "a warning naming the copy kept";
    EXPECT_FALSE(viewModel->toast.get()) << "no window to show it in yet";
    viewModel->showStartupNotices();
    const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->first.starts_with(test.toastStart)) << toast->first;
    EXPECT_NE(toast->first.find(aside->native()), std::string::npos) << toast->first;
    EXPECT_TRUE(toast->second);
    // The toast is cleared first. Otherwise the one already shown would still be there, and the
    // second call could not be seen to add nothing.
    viewModel->toast.set(std::nullopt);
    viewModel->showStartupNotices();
    EXPECT_FALSE(viewModel->toast.get()) << "said once";
  }
}

// Damage inside one key of the settings file (here a byte that is not
// UTF-8 among the recent folders) costs that key alone: the other settings
// apply, the file is copied aside, and the window says that only some
// settings start afresh.
TEST_F(WorkspaceStartupTest, DamageInsideOneSettingCostsThatSettingAlone) {
  std::filesystem::create_directories(bed.settingsFile().parent_path());
  // The byte 0xFF cannot occur in UTF-8, while the JSON around it is well formed. The two intact
  // settings differ from their defaults, false against true and 3 against 7, so reading them back
  // proves that they came from the file.
  const std::string text = "{\"com.velmora.sorvik.bookmarks\": [\"/home/u/\xFF\"], "
                           "\"com.velmora.sorvik.trashGuardEnabled\": false, \"com.velmora.sorvik.reminderDays\": 3}";
  std::ofstream(bed.settingsFile()) << text;

  auto viewModel = bed.makeViewModel();
  EXPECT_FALSE(viewModel->appTrashGuardEnabled.get());
  EXPECT_EQ(viewModel->reminderIntervalDays.get(), 3);
  EXPECT_TRUE(viewModel->bookmarkedFolders.get().empty());
  std::optional<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(bed.settingsFile().parent_path())) {
    if (entry.path().filename().native().starts_with("settings.json.damaged-")) {
      aside = entry.path();
    }
  }
  ASSERT_TRUE(aside);
  std::ifstream kept(*aside);
  // Compared byte for byte, the invalid one included: the copy is made from the raw file, not
  // written out again from the settings that survived.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
  viewModel->showStartupNotices();
  const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  // The number in brackets counts the settings lost, here the bookmarks alone.
  EXPECT_EQ(toast->first, "Some settings could not be read (1); the settings file was kept as " + aside->string() +
                              ". Only those settings start afresh.");
}

TEST_F(WorkspaceStartupTest, StoresAndBookmarksAreReadBackAsTheyLie) {
  const auto data = bed.home() / ".local/share/Velmora/Sorvik";
  std::filesystem::create_directories(data);
  // Not valid JSON, so the lifetime figures must come out as the defaults without stopping
  // start-up.
  std::ofstream(data / "cleanup-history.json") << "{ not json";
  // Two entries share one path. Both stay in the list of entries, but the set of ignored paths
  // holds the path once.
  std::ofstream(data / "ignore-list.json") << R"([
    {"id": "A", "path": "/home/u/Projects", "label": "Projects", "addedAt": "2026-01-01T00:00:00Z"},
    {"id": "B", "path": "/home/u/Projects", "label": "Again", "addedAt": "2026-01-02T00:00:00Z"}
  ])";
  const auto kept = bed.folder.makeFolder("kept");
  const auto gone = bed.folder.makeFolder("gone");
  {
    // The bookmarks are saved through the real store, and the block ends its life and that of the
    // services before the view model reads the same settings.
    const WorkspaceServices services = bed.services();
    vorn::VornSecurityBookmarkStore store(std::string(vorn::VornSecurityBookmarkStore::sorvikStorageKey),
                                          *services.settings);
    store.saveBookmark(kept);
    store.saveBookmark(gone);
  }
  // Deleted only after its bookmark was saved, which leaves a stored bookmark that points to
  // nothing. It must be missing from the shown folders yet stay in the settings.
  std::filesystem::remove(gone);
  bed.loginItem->status_ = vorn::LoginItemService::Status::enabled;

  auto viewModel = bed.makeViewModel();
  EXPECT_EQ(viewModel->lifetimeStats.get(), CleanupLifetimeStats());
  EXPECT_EQ(viewModel->ignoredEntries.get().size(), 2u);
  EXPECT_EQ(viewModel->ignoredPaths.get(), (std::set<std::string>{"/home/u/Projects"}));
  EXPECT_EQ(viewModel->bookmarkedFolders.get(), (std::vector<std::string>{kept.native()}));
  EXPECT_TRUE(viewModel->launchAtLoginEnabled.get());
  // The bookmark of the deleted folder stays stored.
  EXPECT_TRUE(bed.services().settings->value("com.velmora.sorvik.bookmarks")->contains(gone.native()));
  // Only the launch line: an unreadable history is no error.
  EXPECT_EQ(bed.logLines().size(), 1u);
}

// Full disk access changes how often the guard is told to start, twice with it and once without,
// but not whether it ends up watching. A stored "off" means no start at all and one stop.
TEST_F(WorkspaceStartupTest, TheGuardWatchesOnceWhateverTheAccessAndStopsWhenSwitchedOff) {
  struct Case {
    const char* name;
    bool granted;
    // Empty means that no settings file is written, which tests the default apart from a stored
    // "on".
    std::optional<bool> stored;
    int starts;
    int stops;
    bool watching;
  };
  for (const Case& test : std::vector<Case>{{"access and switch on", true, std::nullopt, 2, 0, true},
                                            {"no access, switch on", false, std::nullopt, 1, 0, true},
                                            {"switch stored on", true, true, 2, 0, true},
                                            {"switch stored off", true, false, 0, 1, false}}) {
    SCOPED_TRACE(test.name);
    WorkspaceTestBed caseBed;
    caseBed.fullDiskAccess->granted = test.granted;
    if (test.stored) {
      caseBed.writeSettings({{guardKey, *test.stored}});
    }
    auto viewModel = caseBed.makeViewModel();
    EXPECT_EQ(viewModel->hasFullDiskAccess.get(), test.granted);
    EXPECT_EQ(caseBed.watch->starts(), test.starts);
    EXPECT_EQ(caseBed.watch->stops(), test.stops);
    EXPECT_EQ(caseBed.watch->isWatching(), test.watching);
    EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
    // Access is probed once per start-up, and against the bed's home, so the test does not depend
    // on the real user's folders.
    EXPECT_EQ(caseBed.fullDiskAccess->probes.load(), 1);
    EXPECT_EQ(caseBed.fullDiskAccess->lastHome, caseBed.home().native());
    EXPECT_EQ(caseBed.engines->homeAskedFor, caseBed.home().native());
  }
}

TEST_F(WorkspaceStartupTest, AGuardAlertComesBackToTheGuiThreadAndIsLogged) {
  auto viewModel = bed.makeViewModel();
  TrashGuardAlert alert;
  // Gives the alert a recognisable address without building a real one. The shared pointer owns
  // nothing and points at this static byte, so it is not null and can be compared, but it must
  // never be dereferenced.
  static const char token = 0;
  alert.alert = Shared<TrashedAppLeftoverAlert>(
      std::shared_ptr<void>(), static_cast<const TrashedAppLeftoverAlert*>(static_cast<const void*>(&token)));
  alert.appName = "Krita";
  alert.leftoverCount = 3;
  alert.totalLeftoverBytes = 2'500'000;
  std::thread watcherThread([&] { bed.watch->raise(alert); });
  // After the join the alert has certainly been raised. That it is still not visible shows that it
  // was queued for the GUI thread and not set from the watcher's.
  watcherThread.join();
  EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);  // not before the GUI thread runs
  testing::deliverQueuedCalls();
  EXPECT_EQ(viewModel->trashedAppAlert.get(), alert.alert);
  const auto lines = bed.logLines();
  // The launch line comes first, so the alert's line is the second.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].category, "trash-guard");
  EXPECT_EQ(lines[1].level, vorn::VornLogLevel::info);
  EXPECT_NE(lines[1].message.find("Krita"), std::string::npos);

  // Switching the guard off also withdraws the alert already shown and stores the choice.
  viewModel->setAppTrashGuardEnabled(false);
  bed.finishWork();  // the watcher follows the stored switch
  EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
  EXPECT_FALSE(bed.watch->isWatching());
  EXPECT_EQ(bed.services().settings->boolean(guardKey), false);
}

TEST_F(WorkspaceStartupTest, VolumesArriveAfterStartUpFromAUtilityJob) {
  const VolumeTelemetry root("Root", "/", 100, 40, 0, true, true);
  bed.volumes->setVolumes({root});
  // Closed before the view model exists, so the listing made at start-up is held. The constructor
  // has to return without it, with the volumes still empty.
  bed.volumes->closeGate();
  auto viewModel = bed.makeViewModel();
  EXPECT_TRUE(viewModel->volumes.get().empty());
  bed.volumes->openGate();
  bed.finishWork();
  EXPECT_EQ(viewModel->volumes.get(), (std::vector<VolumeTelemetry>{root}));
  EXPECT_EQ(bed.volumes->listings(), 1);
}

TEST_F(WorkspaceStartupTest, AnOlderListingNeverReplacesANewerOne) {
  auto viewModel = bed.makeViewModel();
  // Lets the start-up listing finish, so that it counts as the first and the two refreshes below
  // are the second and third.
  bed.finishWork();
  const VolumeTelemetry stale("Stale", "/", 100, 40, 0, true, true);
  const VolumeTelemetry fresh("Fresh", "/", 100, 30, 0, true, true);

  // The first refresh is held while the second lists and publishes.
  bed.volumes->setVolumes({stale});
  bed.volumes->holdNextListing();
  viewModel->refreshVolumes();
  // The second refresh may start only once the first is under way and held. Otherwise the wrong
  // one of the two could be caught by the hold.
  WorkspaceTestBed::deliverUntil([&] { return bed.volumes->begun() == 2; });
  bed.volumes->setVolumes({fresh});
  viewModel->refreshVolumes();
  WorkspaceTestBed::deliverUntil([&] { return viewModel->volumes.get() == std::vector<VolumeTelemetry>{fresh}; });
  // The older listing now finishes last, with the stale volume. It counts as a listing, the third
  // in all, but its result must be dropped.
  bed.volumes->releaseHeldListing();
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), 3);
  EXPECT_EQ(viewModel->volumes.get(), (std::vector<VolumeTelemetry>{fresh}));
}

TEST_F(WorkspaceStartupTest, TheTelemetryLoopFirstRunsAMinuteAfterStartUpAndEveryMinuteAfter) {
  auto viewModel = bed.makeViewModel();
  bed.finishWork();
  const int listingsAtStart = bed.volumes->listings();
  const int samplesAtStart = bed.memory->samples();
  // Start-up itself samples the memory twice; the loop's samples are counted from there.
  EXPECT_EQ(samplesAtStart, 2);

  // One millisecond short of the first cycle, so nothing may have run yet.
  bed.scheduler->advanceTo(59'999ms);
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), listingsAtStart);
  EXPECT_EQ(bed.memory->samples(), samplesAtStart);

  bed.scheduler->advanceTo(60'000ms);
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), listingsAtStart + 1);
  // Checks the published snapshot and not just the count: it must be the third sample, the one
  // this cycle took.
  EXPECT_EQ(bed.memory->sampleNumber(viewModel->memoryTelemetry.get()), samplesAtStart + 1);

  // Passes the cycles due at 120,000 and 180,000 ms, which with the one at 60,000 ms makes three.
  bed.scheduler->advanceTo(180'000ms);
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), listingsAtStart + 3);

  // A restart cancels the running loop: one cycle a minute, not two.
  viewModel->startLowPowerTelemetryLoop();
  // One due time is left, 180,000 + 60,000 = 240,000 ms. If the old loop were still scheduled
  // there would be two entries.
  EXPECT_EQ(bed.scheduler->pendingDueTimes(), (std::vector<std::chrono::milliseconds>{240'000ms}));
}

TEST_F(WorkspaceStartupTest, ReleasingTheViewModelCancelsNothingAndTouchesNothingAfterwards) {
  bed.volumes->closeGate();
  auto viewModel = bed.makeViewModel();
  // The handles are copied out while the view model exists, because they are checked after it is
  // gone.
  const TaskHandle loop = *viewModel->backgroundTelemetryTask();
  viewModel->showToast("bye", false);
  const TaskHandle dismissal = *viewModel->toastDismissTask();
  viewModel.reset();
  EXPECT_FALSE(loop.isCancelled());
  EXPECT_FALSE(dismissal.isCancelled());
  // The listing in flight, the loop's next cycle and the dismissal find the
  // view model gone and end.
  bed.volumes->openGate();
  bed.finishWork();
  // Goes past two due cycles of the loop. The counts stay at the one held listing and the two
  // start-up samples, so neither cycle did any work.
  bed.scheduler->advanceTo(120'000ms);
  bed.finishWork();
  EXPECT_EQ(bed.volumes->listings(), 1);
  EXPECT_EQ(bed.memory->samples(), 2);
}

// Runs without the bed, on the real platform. The checks therefore state relations that hold on
// any machine, such as used not above total, and no fixed amounts.
TEST(WorkspaceRunningApplicationTest, TheApplicationsOwnServicesStartAWorkspaceOnThisSystem) {
  QCoreApplication& application = testing::workspaceApplication();
  WorkspaceServices services = WorkspaceServices::forRunningApplication(&application);
  // Kept before the services are moved into the view model, since the queues are needed afterwards
  // to wait for the jobs.
  const std::shared_ptr<WorkQueues> queues = services.workQueues;
  CleanWorkspaceViewModel viewModel(std::move(services));
  // The jobs must end first and their results be delivered second; delivering earlier could leave
  // the volumes empty.
  queues->waitForDone();
  testing::deliverQueuedCalls();
  // This system's volumes, the root first; no sandbox stands in the way.
  ASSERT_FALSE(viewModel.volumes.get().empty());
  EXPECT_TRUE(viewModel.volumes.get().front().isRootVolume);
  EXPECT_TRUE(viewModel.hasFullDiskAccess.get());
  EXPECT_EQ(viewModel.appVersion.shortVersion, VORN_TEST_APP_VERSION);
  EXPECT_TRUE(viewModel.backgroundTelemetryTask());
  // This machine's memory, sampled at start and again on a refresh.
  const Shared<MemoryTelemetrySnapshot> atStart = viewModel.memoryTelemetry.get();
  ASSERT_TRUE(atStart);
  EXPECT_GT(atStart->totalBytes, 0);
  EXPECT_GT(atStart->usedBytes, 0);
  EXPECT_LE(atStart->usedBytes, atStart->totalBytes);
  EXPECT_EQ(atStart->freeBytes, atStart->totalBytes - atStart->usedBytes);
  viewModel.refreshLiveMemoryTelemetry();
  // Read straight after the call, with no waiting or delivery: this refresh publishes before it
  // returns.
  ASSERT_TRUE(viewModel.memoryTelemetry.get());
  EXPECT_NE(viewModel.memoryTelemetry.get(), atStart);
  EXPECT_EQ(viewModel.memoryTelemetry.get()->totalBytes, atStart->totalBytes);
  // Equal times are allowed, as the two samples may fall within one step of the clock.
  EXPECT_GE(viewModel.memoryTelemetry.get()->capturedAt, atStart->capturedAt);
}

}  // namespace
}  // namespace sorvik
