// The App Trash Guard's alert turned into a Trash request or dropped, launch
// at login read back from a real autostart entry in a temporary home, and the
// smart-care reminder on an injected clock.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "support/FileFixtures.h"
#include "VornKit/Platform/LoginItemService.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;
using namespace std::chrono_literals;

Shared<TrashedAppLeftoverAlert> alertWithLeftovers(const std::string& appName, const std::filesystem::path& home,
                                                   int count) {
  std::vector<AppLeftoverItem> leftovers;
  for (int index = 0; index < count; ++index) {
    leftovers.emplace_back((home / (".config/" + appName + std::to_string(index))).native(),
                           AppLeftoverCategory::preferences, 100 * (index + 1), std::nullopt);
  }
  return std::make_shared<const TrashedAppLeftoverAlert>(appName, "org.example." + appName,
                                                         (home / ".local/share/Trash/files/app").native(),
                                                         std::move(leftovers), vorn::dateFromTimeInterval(0));
}

class WorkspaceGuardTest : public ::testing::Test {
 protected:
  WorkspaceGuardTest() : viewModel(bed.makeViewModel()) {}

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceGuardTest, CleaningAnAlertAsksToTrashItsLeftoversUnderTheApplicationsName) {
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    SCOPED_TRACE(std::string(language.rawValue()));
    viewModel->language.set(language);
    const Shared<TrashedAppLeftoverAlert> alert = alertWithLeftovers("Tally", bed.home(), 3);
    // The confirmation shows what the leftovers free on the disk.
    int64_t onDisk = 0;
    for (const AppLeftoverItem& leftover : alert->leftovers) {
      std::filesystem::create_directories(std::filesystem::path(leftover.url).parent_path());
      std::ofstream(leftover.url) << std::string(static_cast<size_t>(leftover.sizeBytes), 'l');
      onDisk += sorvik::testing::allocatedBytesOf(leftover.url);
    }
    viewModel->trashedAppAlert.set(alert);
    viewModel->pendingTrashRequest.set(std::nullopt);

    viewModel->cleanTrashedAppAlert(*alert);
    bed.awaitTrashRequest(*viewModel);

    EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
    ASSERT_TRUE(viewModel->pendingTrashRequest.get());
    const TrashConfirmationRequest& request = *viewModel->pendingTrashRequest.get();
    EXPECT_EQ(request.urls, (std::vector<std::string>{alert->leftovers[0].url, alert->leftovers[1].url,
                                                      alert->leftovers[2].url}));
    EXPECT_EQ(request.estimatedBytes, onDisk);
    EXPECT_EQ(request.title, language == vorn::VornLanguage::en ? "Tally leftovers (3 items)"
                                                                 : "Tally uygulama artıkları (3 öğe)");
  }
}

TEST_F(WorkspaceGuardTest, AnAlertLeavesByDismissalANewerAlertOrTheGuardSwitchedOff) {
  const Shared<TrashedAppLeftoverAlert> first = alertWithLeftovers("First", bed.home(), 1);
  const Shared<TrashedAppLeftoverAlert> second = alertWithLeftovers("Second", bed.home(), 2);
  bed.watch->raise({first, "First", 1, 100});
  bed.watch->raise({second, "Second", 2, 300});
  testing::deliverQueuedCalls();
  EXPECT_EQ(viewModel->trashedAppAlert.get(), second);
  EXPECT_EQ(testing::toastShown(*viewModel), std::nullopt);  // the views show the alert

  viewModel->dismissTrashedAppAlert();
  EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
  EXPECT_EQ(viewModel->pendingTrashRequest.get(), std::nullopt);

  viewModel->trashedAppAlert.set(first);
  viewModel->setAppTrashGuardEnabled(false);
  bed.finishWork();  // the watcher follows the stored switch
  EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
  EXPECT_FALSE(bed.watch->isWatching());
}

// The watcher's thread took the handler of a watch to hand an alert over
// while the guard was on; the alert comes back after the switch went off.
// Whenever it comes, no banner and no log line: the switch is read as the
// alert arrives, and an alert of a watch that has ended is dropped.
TEST(WorkspaceGuardSwitchTest, AnAlertThatComesBackAfterTheSwitchWentOffShowsNothing) {
  struct Case {
    const char* name;
    std::function<void(WorkspaceTestBed&, CleanWorkspaceViewModel&)> meanwhile;
    bool watchingAfter;
  };
  const Case cases[] = {
      {"switched off, the switch not stored yet (the watcher still watches)",
       [](WorkspaceTestBed& bed, CleanWorkspaceViewModel& viewModel) {
         bed.workQueues->hold();
         viewModel.setAppTrashGuardEnabled(false);
       },
       true},
      {"switched off and the watcher stopped",
       [](WorkspaceTestBed& bed, CleanWorkspaceViewModel& viewModel) {
         viewModel.setAppTrashGuardEnabled(false);
         bed.finishWork();
       },
       false},
      {"switched off and on again",
       [](WorkspaceTestBed& bed, CleanWorkspaceViewModel& viewModel) {
         viewModel.setAppTrashGuardEnabled(false);
         bed.finishWork();
         viewModel.setAppTrashGuardEnabled(true);
         bed.finishWork();
       },
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WorkspaceTestBed bed;
    std::unique_ptr<CleanWorkspaceViewModel> viewModel = bed.makeViewModel();
    const Shared<TrashedAppLeftoverAlert> shown = alertWithLeftovers("Shown", bed.home(), 1);
    bed.watch->raise({shown, "Shown", 1, 100});
    testing::deliverQueuedCalls();
    ASSERT_EQ(viewModel->trashedAppAlert.get(), shown);
    const size_t linesBefore = bed.logLines().size();
    const AppTrashWatch::AlertHandler burst = bed.watch->takeHandler();
    ASSERT_TRUE(burst);

    test.meanwhile(bed, *viewModel);
    EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);  // the banner goes with the switch
    const Shared<TrashedAppLeftoverAlert> late = alertWithLeftovers("Late", bed.home(), 2);
    std::thread watcherThread([&] { burst({late, "Late", 2, 300}); });
    watcherThread.join();
    testing::deliverQueuedCalls();

    EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
    EXPECT_EQ(bed.logLines().size(), linesBefore);
    EXPECT_EQ(bed.watch->isWatching(), test.watchingAfter);
    bed.workQueues->release();  // where the case held them; without a hold it does nothing
    bed.finishWork();
    EXPECT_EQ(viewModel->trashedAppAlert.get(), nullptr);
  }
}

// The view model on a real autostart entry under the bed's home.
class WorkspaceLoginItemTest : public ::testing::Test {
 protected:
  WorkspaceLoginItemTest() {
    WorkspaceServices services = bed.services();
    loginItem = std::make_shared<vorn::XdgAutostartLoginItem>("Sorvik", "/usr/bin/true", autostart());
    services.loginItem = loginItem;
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
  }

  std::filesystem::path autostart() const { return bed.home() / ".config/autostart"; }

  WorkspaceTestBed bed;
  std::shared_ptr<vorn::XdgAutostartLoginItem> loginItem;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceLoginItemTest, TheSwitchShowsTheEntryAsItIsReadBackAndSaysSo) {
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());

  viewModel->setLaunchAtLogin(true);
  bed.finishWork();
  EXPECT_TRUE(std::filesystem::exists(loginItem->desktopFile()));
  EXPECT_TRUE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Sorvik will start automatically at login.", false));

  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->setLaunchAtLogin(false);
  bed.finishWork();
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Oturum açılışında otomatik başlatma kapatıldı.", false));
}

// The entry is written on a worker: the GUI thread only asks, and the
// switch shows the entry once it was read back; a later switch wins.
TEST_F(WorkspaceLoginItemTest, TheEntryIsWrittenOnAWorkerAndTheLastSwitchIsShown) {
  bed.workQueues->hold();
  viewModel->setLaunchAtLogin(true);
  EXPECT_FALSE(std::filesystem::exists(loginItem->desktopFile()));
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  viewModel->setLaunchAtLogin(false);
  bed.workQueues->release();
  bed.finishWork();
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Disabled automatic launch at login.", false));
}

TEST_F(WorkspaceLoginItemTest, ARefusedChangeIsAnErrorAndTheFieldKeepsTheRealState) {
  // A file where the autostart folder should be: no entry can be written.
  std::filesystem::create_directories(autostart().parent_path());
  std::ofstream(autostart()) << "not a folder";

  viewModel->setLaunchAtLogin(true);
  bed.finishWork();

  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_TRUE(viewModel->toast.get()->isError);
  EXPECT_EQ(testing::toastShown(*viewModel)->first,
            "Could not update the login autostart entry of your desktop session. The folder " + autostart().string() +
                " could not be opened (Not a directory); the login entry is not written.");
}

// A named pipe where the entry goes: nothing is written and the error says
// what stands there.
TEST_F(WorkspaceLoginItemTest, ANamedPipeInTheEntrysPlaceIsNamedInTheError) {
  std::filesystem::create_directories(autostart());
  ASSERT_EQ(::mkfifo(loginItem->desktopFile().c_str(), 0644), 0);
  viewModel->setLaunchAtLogin(true);
  bed.finishWork();
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Could not update the login autostart entry of your desktop session. " +
                                    loginItem->desktopFile().string() +
                                    " is a named pipe (FIFO), not an entry file; the login entry is not written there.",
                                true));
}

// The toast says what the entry reads back, not what was asked: a change
// the service reports as made while the entry does not show it is a failure.
TEST(WorkspaceLoginItemSwitchTest, AChangeTheEntryDoesNotShowIsAFailure) {
  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel = bed.makeViewModel();
  bed.loginItem->accepts_ = true;
  bed.loginItem->status_ = vorn::LoginItemService::Status::notRegistered;
  viewModel->setLaunchAtLogin(true);
  bed.finishWork();
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Launch at login was not switched on: the autostart entry was written, but it does not "
                                "start this Sorvik.",
                                true));

  bed.loginItem->status_ = vorn::LoginItemService::Status::enabled;
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->setLaunchAtLogin(false);
  bed.finishWork();
  EXPECT_TRUE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Oturum açılışında otomatik başlatma kapatılamadı: otomatik başlatma kaydı Sorvik'i "
                                "hâlâ başlatıyor.",
                                true));
}

// An autostart folder that is a link to another user's folder: nothing is
// written there, and the error says why, in the interface language.
TEST_F(WorkspaceLoginItemTest, ARefusalOfTheEntrysPlaceSaysWhy) {
  const std::filesystem::path others = bed.folder.makeFolder("other/autostart");
  ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
  std::filesystem::create_directories(autostart().parent_path());
  std::filesystem::create_directory_symlink(others, autostart());

  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->setLaunchAtLogin(true);
  bed.finishWork();

  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  EXPECT_TRUE(std::filesystem::is_empty(others));
  EXPECT_EQ(testing::toastShown(*viewModel),
            testing::ShownToast("Masaüstü oturumunun otomatik başlatma kaydı güncellenemedi. Klasör " +
                                    autostart().string() + ", başka bir kullanıcıya ait olan " +
                                    vorn::realPath(others.string()).value() +
                                    " konumuna bir bağlantı; oturum açılış kaydı oraya yazılmadı.",
                                true));
}

// An entry left by another program (the version before an upgrade, still
// installed) starts that one at login: the switch is off, the window names
// the program, and switching on makes the entry start this one.
TEST_F(WorkspaceLoginItemTest, AnEntryThatStartsAnotherProgramIsNotEnabledAndIsNamed) {
  std::filesystem::create_directories(autostart());
  std::ofstream(autostart() / "sorvik.desktop") << "[Desktop Entry]\nType=Application\nName=Sorvik\n"
                                                   "Exec=/usr/bin/false --minimized\n";
  viewModel = std::make_unique<CleanWorkspaceViewModel>([&] {
    WorkspaceServices services = bed.services();
    services.loginItem = loginItem;
    return services;
  }());
  EXPECT_FALSE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(viewModel->launchAtLoginOtherProgram.get(), "/usr/bin/false");
  EXPECT_EQ(viewModel->launchAtLoginProblem(),
            "The login entry starts another program (/usr/bin/false), not this Sorvik; switch it on to start this "
            "one.");
  viewModel->language.set(vorn::VornLanguage::tr);
  EXPECT_EQ(viewModel->launchAtLoginProblem(),
            "Oturum açılış kaydı bu Sorvik'i değil, başka bir programı (/usr/bin/false) başlatıyor; bunu başlatmak "
            "için anahtarı açın.");

  viewModel->language.set(vorn::VornLanguage::en);
  viewModel->setLaunchAtLogin(true);
  bed.finishWork();
  EXPECT_TRUE(viewModel->launchAtLoginEnabled.get());
  EXPECT_EQ(viewModel->launchAtLoginOtherProgram.get(), std::nullopt);
  EXPECT_EQ(viewModel->launchAtLoginProblem(), std::nullopt);
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Sorvik will start automatically at login.", false));
}

// Local midnight of 2 March 2026 plus `hours`.
vorn::Date localTime(int day, int hour) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST_F(WorkspaceGuardTest, TheReminderIsDueOnceTheWholeDaysSinceTheLastRunReachTheInterval) {
  struct Case {
    const char* name;
    int64_t interval;
    std::optional<vorn::Date> lastRun;
    vorn::Date now;
    bool due;
  };
  const std::vector<Case> cases{
      {"off", 0, std::nullopt, localTime(10, 12), false},
      {"off with an old run", 0, localTime(1, 12), localTime(30, 12), false},
      {"never run", 7, std::nullopt, localTime(10, 12), true},
      {"six days and 23 hours", 7, localTime(1, 12), localTime(8, 11), false},
      {"seven whole days", 7, localTime(1, 12), localTime(8, 12), true},
      {"more than the interval", 7, localTime(1, 12), localTime(20, 0), true},
      {"just after the run", 1, localTime(1, 12), localTime(1, 13), false},
      {"a run stamped in the future", 1, localTime(9, 12), localTime(1, 12), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    viewModel->reminderIntervalDays.set(test.interval);
    viewModel->lifetimeStats.mutate([&](CleanupLifetimeStats& stats) { stats.lastSmartScanDate = test.lastRun; });
    bed.clock->set(test.now);
    EXPECT_EQ(viewModel->isSmartCareReminderDue(), test.due);
  }
}

}  // namespace
}  // namespace sorvik
