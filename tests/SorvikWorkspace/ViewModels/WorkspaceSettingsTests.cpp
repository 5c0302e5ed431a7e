// The three stored settings: the setters' bounds and what they store, how a
// hand-edited value is read, and the low-disk test that uses the threshold.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;
// These tests look at a setting in up to three places: the view model's field, the settings store
// in memory, and the file on disk. A setter bounds its value, updates the first two at once and
// leaves the file to a worker, so the file may be checked only after finishWork. Assigning a field
// directly skips both the bounds and the store, which other tests use to feed in values no setter
// would let through. The rest covers lenient reading of stored values, the low-disk decision, the
// trash guard's start and the opening of Varnol.
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();
// The 64-bit one matters: products such as 10000 * gibibyte would overflow a 32-bit int.
constexpr int64_t gibibyte = int64_t{1} << 30;

class WorkspaceSettingsTest : public ::testing::Test {
 protected:
  WorkspaceSettingsTest() : viewModel(bed.makeViewModel()) {}

  // Asks the store the view model writes through, not the file, so it sees a value before the
  // worker has saved it.
  std::optional<nlohmann::json> stored(std::string_view key) { return bed.services().settings->value(key); }

  WorkspaceTestBed bed;
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

TEST_F(WorkspaceSettingsTest, TheThresholdSetterKeepsFiveToTwoToTheTwentiethAndStoresWhatItKept) {
  // The bounds are tried on both sides: 4 becomes 5 while 5 stays, and 1,048,577 becomes
  // 1,048,576, which is 2 to the 20th. The two int64 extremes show that the bounding itself does
  // not overflow.
  for (const auto& [given, kept] : std::vector<std::pair<int64_t, int64_t>>{{4, 5},
                                                                            {-7, 5},
                                                                            {int64Min, 5},
                                                                            {5, 5},
                                                                            {35, 35},
                                                                            {1'048'576, 1'048'576},
                                                                            {1'048'577, 1'048'576},
                                                                            {int64Max, 1'048'576}}) {
    SCOPED_TRACE(given);
    viewModel->setLowDiskThresholdGB(given);
    EXPECT_EQ(viewModel->lowDiskThresholdGB.get(), kept);
    // The store must hold the bounded value, not the one given, or the two would differ after a
    // restart.
    EXPECT_EQ(stored("com.velmora.sorvik.lowDiskThresholdGB"), nlohmann::json(kept));
  }
}

TEST_F(WorkspaceSettingsTest, TheReminderSetterKeepsZeroOrMoreAndTheGuardSetterStoresTheSwitch) {
  viewModel->setReminderIntervalDays(-2);
  // Zero is the lowest interval, so -2 is raised to 0 and not turned into 2.
  EXPECT_EQ(viewModel->reminderIntervalDays.get(), 0);
  EXPECT_EQ(stored("com.velmora.sorvik.reminderDays"), nlohmann::json(0));
  viewModel->setReminderIntervalDays(14);
  EXPECT_EQ(stored("com.velmora.sorvik.reminderDays"), nlohmann::json(14));

  viewModel->setAppTrashGuardEnabled(false);
  EXPECT_EQ(stored("com.velmora.sorvik.trashGuardEnabled"), nlohmann::json(false));
  viewModel->setAppTrashGuardEnabled(true);
  bed.finishWork();  // the watcher follows the stored switch
  EXPECT_TRUE(bed.watch->isWatching());
  EXPECT_EQ(stored("com.velmora.sorvik.trashGuardEnabled"), nlohmann::json(true));
}

TEST_F(WorkspaceSettingsTest, AssigningTheFieldsAloneStoresNothing) {
  viewModel->lowDiskThresholdGB.set(50);
  viewModel->clusterFoldersPerBatch.set(20);
  viewModel->shredForceUnlock.set(false);
  // The file first appears with a write, so its absence proves that none of the three assignments
  // caused one.
  EXPECT_FALSE(std::filesystem::exists(bed.settingsFile()));
}

// A setter keeps the value in memory at once and writes the settings file
// on a worker; a write that fails is logged and said in an error toast,
// and the value holds for the run.
TEST_F(WorkspaceSettingsTest, TheSettersWriteTheFileOnAWorkerAndSayWhenItFails) {
  // Opens a second store on the same file, which knows only what has reached the disk; stored()
  // above would answer from memory and hide a missing write.
  const auto onDisk = [this](std::string_view key) {
    return vorn::VornUserDefaults(bed.settingsFile()).value(key);
  };
  viewModel->holdWork();
  viewModel->setReminderIntervalDays(3);
  EXPECT_EQ(stored("com.velmora.sorvik.reminderDays"), nlohmann::json(3));
  EXPECT_FALSE(std::filesystem::exists(bed.settingsFile()));
  viewModel->releaseWork();
  bed.finishWork();
  EXPECT_EQ(onDisk("com.velmora.sorvik.reminderDays"), nlohmann::json(3));
  // A save that succeeds says nothing.
  EXPECT_FALSE(viewModel->toast.get());

  // The settings' folder replaced by a file: no write can land.
  const std::filesystem::path folder = bed.settingsFile().parent_path();
  // With a plain file where the folder was, nothing can be created beneath it. The temporary
  // stream closes at the end of its statement, so the obstacle is in place before the setter runs.
  std::filesystem::remove_all(folder);
  std::ofstream(folder.native()) << "a file, not a folder";
  viewModel->setLowDiskThresholdGB(40);
  bed.finishWork();
  EXPECT_EQ(viewModel->lowDiskThresholdGB.get(), 40);
  EXPECT_EQ(stored("com.velmora.sorvik.lowDiskThresholdGB"), nlohmann::json(40));
  const std::optional<testing::ShownToast> toast = testing::toastShown(*viewModel);
  ASSERT_TRUE(toast);
  // Only the start is compared, because the rest of the message depends on the failure. The second
  // part of the pair marks the toast as an error.
  EXPECT_TRUE(toast->first.starts_with("Could not save the settings: ")) << toast->first;
  EXPECT_TRUE(toast->second);
}

TEST(StoredWorkspaceSettingsTest, HandEditedValuesAreReadLeniently) {
  using StoredWorkspaceSettings::booleanReading;
  using StoredWorkspaceSettings::integerReading;
  struct Case {
    nlohmann::json value;
    int64_t integer;
    bool boolean;
  };
  // Fractions are cut towards zero, so -12.9 gives -12, and numbers too large for int64 stop at
  // its maximum. Text gives its leading number after any spaces: " 42abc" is 42 and "YES" is 0.
  // The boolean follows its own rule for text, so "YES" is true although its integer is 0, and
  // "0009" is true despite the leading zeros.
  const std::vector<Case> cases{
      {7, 7, true},
      {0, 0, false},
      {-2, -2, true},
      {12.9, 12, true},
      {-12.9, -12, true},
      {1e300, int64Max, true},
      {std::numeric_limits<uint64_t>::max(), int64Max, true},
      {true, 1, true},
      {false, 0, false},
      {" 42abc", 42, true},
      {"-8", -8, true},
      {"YES", 0, true},
      {"no", 0, false},
      {"0009", 9, true},
      {"99999999999999999999999", int64Max, true},
      {nlohmann::json::array(), 0, false},
      {nlohmann::json::object(), 0, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value.dump());
    EXPECT_EQ(integerReading(test.value), test.integer);
    EXPECT_EQ(booleanReading(test.value), test.boolean);
  }
}

TEST_F(WorkspaceSettingsTest, APrimaryDiskRunsLowUnderTheThresholdAtEightyEightPercentOrUnderFifteenGiB) {
  struct Case {
    const char* name;
    // Counted in GiB, while the two sizes below are in bytes.
    int64_t threshold;
    int64_t total;
    int64_t available;
    bool low;
  };
  // Having 120 of 1000 GiB free means 88 per cent used and counts as low; 121 free is 87.9 per
  // cent and does not. Exactly 20 GiB free at a threshold of 20 is not low, as the comparison is
  // strict. A total of zero must answer false without dividing by it, and the int64 maximum must
  // not overflow when turned into bytes.
  const std::vector<Case> cases{
      {"plenty of room", 20, 1000 * gibibyte, 500 * gibibyte, false},
      {"under the threshold", 20, 1000 * gibibyte, 19 * gibibyte, true},
      {"at the threshold", 20, 100 * gibibyte, 20 * gibibyte, false},
      {"88 per cent used", 5, 1000 * gibibyte, 120 * gibibyte, true},
      {"87.9 per cent used", 5, 1000 * gibibyte, 121 * gibibyte, false},
      {"under 15 GiB", 5, 10000 * gibibyte, 15 * gibibyte - 1, true},
      {"no size known", 5, 0, 900 * gibibyte, false},
      {"a huge threshold set by a view", int64Max, 1000 * gibibyte, 999 * gibibyte, true},
      {"a negative threshold set by a view", -1, 1000 * gibibyte, 500 * gibibyte, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const VolumeTelemetry volume("Root", "/", test.total, test.available, 0, true, true);
    viewModel->volumes.set({volume});
    // Set on the field and not through the setter, which would pull the huge and the negative
    // threshold back into its bounds.
    viewModel->lowDiskThresholdGB.set(test.threshold);
    EXPECT_EQ(viewModel->isPrimaryDiskBelowThreshold(), test.low);
  }
  // Without any volume there is no primary one, and the answer is false instead of a warning.
  viewModel->volumes.set({});
  EXPECT_FALSE(viewModel->isPrimaryDiskBelowThreshold());
  EXPECT_EQ(viewModel->primaryVolume(), std::nullopt);
}

TEST_F(WorkspaceSettingsTest, AFullDiskAccessRecheckStartsAnIdleGuardOnlyWithAccessAndTheSwitchOn) {
  // The watcher is stopped first, so that only the recheck can start it again.
  bed.watch->stop();
  bed.fullDiskAccess->granted = false;
  viewModel->refreshFullDiskAccessStatus();
  EXPECT_FALSE(viewModel->hasFullDiskAccess.get());
  EXPECT_FALSE(bed.watch->isWatching());

  // Access alone is not enough: with the switch off, the recheck records the access and leaves the
  // watcher idle.
  viewModel->appTrashGuardEnabled.set(false);
  bed.fullDiskAccess->granted = true;
  viewModel->refreshFullDiskAccessStatus();
  EXPECT_TRUE(viewModel->hasFullDiskAccess.get());
  EXPECT_FALSE(bed.watch->isWatching());

  viewModel->appTrashGuardEnabled.set(true);
  // The count is compared with this starting point, since the watcher may have been started before
  // the test began.
  const int starts = bed.watch->starts();
  viewModel->refreshFullDiskAccessStatus();
  EXPECT_TRUE(bed.watch->isWatching());
  EXPECT_EQ(bed.watch->starts(), starts + 1);
  viewModel->refreshFullDiskAccessStatus();  // already watching
  EXPECT_EQ(bed.watch->starts(), starts + 1);
}

}  // namespace
}  // namespace sorvik

namespace sorvik {
namespace {

// The update application is found by its desktop entry in the user's own
// applications folder (the system's lies outside the test's reach).
TEST_F(WorkspaceSettingsTest, VarnolIsOpenedFromTheUsersOwnEntryAndOnlyWhenInstalled) {
  viewModel->openVarnol();
  // Without an entry nothing is launched and no toast explains why.
  EXPECT_TRUE(bed.launcher->openedEntries.empty());
  EXPECT_FALSE(viewModel->toast.get());

  const std::filesystem::path entry =
      bed.folder.writeFile("home/.local/share/applications/varnol.desktop", "[Desktop Entry]\nType=Application\n");
  // Climbs from the entry through applications, share and .local to the home folder. If the bed's
  // home lay elsewhere, the lookup below would fail for a reason that has nothing to do with the
  // view model.
  ASSERT_EQ(entry.parent_path().parent_path().parent_path().parent_path(), bed.home());
  EXPECT_TRUE(viewModel->isVarnolInstalled());
  viewModel->openVarnol();
  EXPECT_EQ(bed.launcher->openedEntries, std::vector<std::filesystem::path>{entry});
  ASSERT_TRUE(viewModel->toast.get());
  EXPECT_FALSE(viewModel->toast.get()->isError);
  EXPECT_EQ(testing::toastShown(*viewModel)->first, "Opening Varnol to check for application updates…");
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->openVarnol();
  EXPECT_EQ(testing::toastShown(*viewModel)->first, "Uygulama güncellemeleri için Varnol açılıyor…");

  // An entry that cannot be started (hidden, its program gone) is not opening.
  bed.launcher->starts = false;
  viewModel->openVarnol();
  // The installed entry is still found, but the failed start replaces the opening message with an
  // error, marked by the second value.
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Varnol başlatılamadı.", true));
  viewModel->language.set(vorn::VornLanguage::en);
  viewModel->openVarnol();
  EXPECT_EQ(testing::toastShown(*viewModel), testing::ShownToast("Varnol could not be started.", true));
}

}  // namespace
}  // namespace sorvik
