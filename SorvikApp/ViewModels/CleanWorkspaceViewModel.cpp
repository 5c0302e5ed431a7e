#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/StoredWorkspaceSettings.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/ScanClusterPlanner.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/System/VornLaunchAtLogin.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace sorvik {
namespace {

constexpr std::string_view fallbackVersion = "1.1.2";
constexpr std::string_view fallbackBuild = "107";

}  // namespace

CleanWorkspaceViewModel::CleanWorkspaceViewModel(WorkspaceServices services, QObject* parent)
    : ObservableObject(parent),
      services_(std::move(services)),
      appVersion(vorn::VornAppVersion::current(services_.bundle, fallbackVersion, fallbackBuild)),
      appLogger(*services_.logger),
      historyStore(services_.paths->cleanupHistoryFile()),
      ignoreStore(services_.paths->ignoreListFile()),
      appTrashWatcher(services_.engines->makeAppTrashWatch(services_.paths->homeDirectory())),
      progressMonitor(*services_.clock),
      bookmarkStore_(std::make_shared<vorn::VornSecurityBookmarkStore>(
          std::string(vorn::VornSecurityBookmarkStore::sorvikStorageKey), *services_.settings)) {
  loadStoredState();

  appLogger.info("Launched Sorvik " + appVersion.detailedDisplay(), "lifecycle");
  refreshFullDiskAccessStatus();
  refreshVolumes();
  // The guard's first judgement reads the account table (every account's
  // home) and the mount table: a utility job takes that first read, so the
  // first Trash request on the GUI thread does not.
  services_.workQueues->startUtility([home = homeDirectory()] { (void)SIPProtectedPathGuard::validate(home, home); });
  configureAppTrashGuard();
  startLowPowerTelemetryLoop();
}

CleanWorkspaceViewModel::~CleanWorkspaceViewModel() = default;

void CleanWorkspaceViewModel::stopAllWork() {
  workStopped_ = true;
  for (const TaskHandle& run : startedRuns_) {
    run.cancel();
  }
  startedRuns_.clear();
}

void CleanWorkspaceViewModel::loadStoredState() {
  // A settings file that could not be read as settings was set aside when
  // it was first read (the interface language asked for it already), and
  // everything in it (recent folders, the three settings) starts afresh; one
  // with damage inside some keys was copied aside, and those keys alone
  // start afresh: the log names the copy kept, and the window says so when
  // it appears.
  if (const std::optional<std::filesystem::path> aside = services_.settings->damagedFileMovedTo()) {
    damagedSettingsKeptAs_ = aside->string();
    damagedSettingsKeysLeftOut_ = services_.settings->damagedKeysLeftOut();
    appLogger.warn(damagedSettingsKeysLeftOut_ == 0
                       ? "The settings file could not be read; it was kept as " + *damagedSettingsKeptAs_ +
                             " and the settings start afresh."
                       : std::to_string(damagedSettingsKeysLeftOut_) +
                             " settings could not be read; the settings file was kept as " + *damagedSettingsKeptAs_ +
                             " and only those start afresh.",
                   "workspace");
  }
  bookmarkedFolders.set(resolvedBookmarkedFolders(*bookmarkStore_));
  smartClusters.set(
      ScanClusterPlanner::smartSystemClusters(vorn::VornLanguage::current(*services_.settings), homeDirectory()));
  lifetimeStats.set(historyStore.load());
  // The latest move to the Trash can be undone after a restart too (also
  // one a quit cut short: it was recorded as it went).
  if (const std::optional<LastTrashMove>& move = lifetimeStats.get().lastTrashMove) {
    ByteCountTotal bytes;
    for (const TrashedItemRecord& item : move->items) {
      bytes.add(item.reclaimedBytes);
    }
    lastRestorableCleanup.set(CleanupOutcome{move->items, bytes.value(), {}});
  }
  memoryTelemetry.set(declared.memorySample());
  publishIgnoreList(ignoreStore.load());
  if (const std::optional<vorn::VornBilingualText> problem = ignoreListProblemText()) {
    appLogger.warn(problem->english, "workspace");
  }
  readLaunchAtLogin();
  if (const std::optional<std::string> problem = launchAtLoginProblem()) {
    appLogger.warn(*problem, "workspace");
  }

  const StoredWorkspaceSettings::StoredValues stored = StoredWorkspaceSettings::read(*services_.settings);
  if (stored.trashGuardEnabled) {
    appTrashGuardEnabled.set(*stored.trashGuardEnabled);
  }
  if (stored.lowDiskThresholdGB) {
    lowDiskThresholdGB.set(*stored.lowDiskThresholdGB);
  }
  if (stored.reminderIntervalDays) {
    reminderIntervalDays.set(*stored.reminderIntervalDays);
  }
}

void CleanWorkspaceViewModel::showStartupNotices() {
  if (!damagedSettingsKeptAs_) {
    return;
  }
  const std::string kept = *std::exchange(damagedSettingsKeptAs_, std::nullopt);
  if (damagedSettingsKeysLeftOut_ > 0) {
    const std::string count =
        vorn::vornGroupedCount(static_cast<int64_t>(damagedSettingsKeysLeftOut_), vorn::VornLanguage::en);
    const std::string countTr =
        vorn::vornGroupedCount(static_cast<int64_t>(damagedSettingsKeysLeftOut_), vorn::VornLanguage::tr);
    showToast(t("Some settings could not be read (" + count + "); the settings file was kept as " + kept +
                    ". Only those settings start afresh.",
                "Bazı ayarlar okunamadı (" + countTr + "); ayarlar dosyası " + kept +
                    " olarak saklandı. Yalnızca o ayarlar baştan başlıyor."),
              true);
    return;
  }
  showToast(t("The settings file could not be read; it was kept as " + kept +
                  ". Recent folders and settings start afresh.",
              "Ayarlar dosyası okunamadı; " + kept + " olarak saklandı. Son klasörler ve ayarlar baştan başlıyor."),
            true);
}

TaskHandle CleanWorkspaceViewModel::makeTaskHandle() {
  TaskHandle run = TaskHandle::make(nextRunId_++);
  if (workStopped_) {
    run.cancel();
    return run;
  }
  // The handles of ended work (held by this list alone) go as the list
  // doubles, so that it stays as long as the work that may still run.
  if (startedRuns_.size() >= startedRunsPruneAt_) {
    std::erase_if(startedRuns_, [](const TaskHandle& started) { return started.stop.use_count() == 1; });
    startedRunsPruneAt_ = std::max<size_t>(64, 2 * startedRuns_.size());
  }
  startedRuns_.push_back(run);
  return run;
}

void CleanWorkspaceViewModel::selectedTabDidSet() {
  if (const std::shared_ptr<vorn::WorkPriority> priority = backgroundPassPriority_.lock()) {
    priority->setLevel(backgroundPassLevel());
  }
}

vorn::WorkPriority::Level CleanWorkspaceViewModel::backgroundPassLevel() const {
  return selectedTab.get() == CleanModuleTab::duplicates ? vorn::WorkPriority::Level::normal
                                                         : vorn::WorkPriority::Level::background;
}

void CleanWorkspaceViewModel::languageDidSet() {
  vorn::VornLanguage::setCurrentInMemory(language.get(), *services_.settings);
  writeSettingsFile();
  refreshSmartClustersLocalized();
}

void CleanWorkspaceViewModel::refuseUnavailableOperation(std::string_view operation) {
  appLogger.warn("Not available in this build: " + std::string(operation), "workspace");
  showToast(t("This action is not available in this build yet.", "Bu işlem bu sürümde henüz kullanılamıyor."),
            true);
}

}  // namespace sorvik

#include "moc_CleanWorkspaceViewModel.cpp"
