#pragma once
// The one object that holds the whole workspace: which tab is shown, the last
// result of every feature, what the user selected, the settings, the pending
// actions, and the services and monitors the operations use. Every view
// draws from its published fields (see CleanWorkspaceViewModelFields.h and
// Published) and calls its operations; it is the only caller of the engines.
//
// Threads: the view model lives on the GUI thread and every read, write and
// operation happens there. Work runs on the WorkQueues and comes back through
// a WayBack carrying its run id; a result whose run is no longer current is
// dropped. Timers go through the Scheduler.
//
// Ownership: the application makes one and keeps it for its whole life. It
// shares its services; it owns the stores, the Trash watcher, the monitors
// and its task handles. Destroying it cancels nothing: work in flight finds
// it gone on the way back and ends.
//
// The operations are spread over files by feature (CleanWorkspaceViewModel
// *.cpp). An operation whose feature is not part of this build yet refuses:
// it logs and shows the error toast "This action is not available in this
// build yet.", and changes nothing else.
//
// Adding a flow (a scan, a feature operation) goes the same way every time:
//  1. The operation is declared below under its feature; its body replaces
//     the refusal in CleanWorkspaceViewModel<Feature>.cpp. State it shows
//     goes into the field list (CleanWorkspaceViewModelFields.h), never into
//     a member of its own, so it is published and covered by the tests of
//     declared values.
//  2. Its engine is reached through WorkspaceEngineFactory: an interface of
//     what the workspace asks of the engine, a make…() method, the real
//     engine in LinuxWorkspaceEngineFactory and a fake in the tests' factory.
//     Platform services likewise get a seam in WorkspaceServices.
//  3. Start, on the GUI thread: check the busy flag; cancel the handle the
//     flow replaces (activeTask_, and backgroundDuplicateTask_ where the
//     flow says so); `const TaskHandle run = makeTaskHandle();` store it;
//     set the busy flag or begin the monitor; copy every input the work
//     needs (the work never reads a field).
//  4. Work: services_.workQueues->startUserInitiated (or startUtility) runs
//     the engine with run.cancellation(); the engine ends with vorn::
//     CancellationError once cancelled, or EngineError. Every result and
//     every progress report goes back with wayBack().post(...), carrying
//     run.runId.
//  5. Finish, on the GUI thread, in a private finish…(runId, …): drop the
//     result when runId is not the current run's (a replaced or cancelled
//     run never touches the run after it; a destroyed view model is never
//     reached at all), then write the fields with set()/mutate(), finish the
//     monitor and showToast(). A cancellation ends in silence; an EngineError
//     shows its localizedDescription(language) as an error toast.
//  6. Delays go through services_.scheduler and times through
//     services_.clock, so the tests (WorkspaceTestBed) run on virtual time
//     and fake engines, and again under ThreadSanitizer (preset debug-tsan).

#include "SorvikApp/ViewModels/AppTrashWatch.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModelFields.h"
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/Published.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/ViewModels/SmartCareProgressMonitor.h"
#include "SorvikApp/ViewModels/TaskHandle.h"
#include "SorvikApp/ViewModels/WayBack.h"
#include "SorvikApp/ViewModels/WorkspaceDeclaredValues.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Reports/CleanupReportFormat.h"
#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/System/VornSecurityBookmarkStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class CleanWorkspaceViewModel : public ObservableObject {
  Q_OBJECT

 private:
  // Declared first: the fields' initial values read them.
  const WorkspaceServices services_;
  const WorkspaceDeclaredValues declared{services_};

 public:
  // Runs the whole start-up on the calling (GUI) thread: every field takes
  // its declared value in declaration order, then the stored state is loaded
  // (bookmarks, smart clusters, lifetime statistics, a second memory sample,
  // the ignore list, the login item, the three settings), the launch is
  // logged, full-disk access is probed, a volume refresh starts on the
  // utility queue, the App Trash Guard is configured and the telemetry loop
  // starts (its first cycle 60 seconds later). Never fails; shows nothing.
  explicit CleanWorkspaceViewModel(WorkspaceServices services, QObject* parent = nullptr);
  // Releases the fields; cancels nothing and saves nothing.
  ~CleanWorkspaceViewModel() override;

  // ---- Published state: features and settings ----
#define SORVIK_DECLARE_FIELD(Type, name, ...) Published<Type> name{*this, std::in_place, __VA_ARGS__};
#define SORVIK_DECLARE_OBSERVED_FIELD(Type, name, hook, ...) \
  Published<Type> name{*this, [this] { hook(); }, std::in_place, __VA_ARGS__};
  SORVIK_WORKSPACE_FEATURE_FIELDS(SORVIK_DECLARE_FIELD, SORVIK_DECLARE_OBSERVED_FIELD)

  // ---- Services (made once, never replaced) ----
  const vorn::VornAppVersion appVersion;
  vorn::VornAppLogger& appLogger;
  const CleanupHistoryStore historyStore;
  const IgnoreListStore ignoreStore;
  // The App Trash Guard's watcher; null when this build has none.
  const std::unique_ptr<AppTrashWatch> appTrashWatcher;

 private:
  std::optional<TaskHandle> backgroundTelemetryTask_;

 public:
  ScanProgressMonitor progressMonitor;
  DiskHoverMonitor hoverMonitor;
  SmartCareProgressMonitor smartCareMonitor;

  // ---- Published state: scan results, selections and pending actions ----
  SORVIK_WORKSPACE_RESULT_FIELDS(SORVIK_DECLARE_FIELD, SORVIK_DECLARE_OBSERVED_FIELD)
#undef SORVIK_DECLARE_FIELD
#undef SORVIK_DECLARE_OBSERVED_FIELD

 private:
  vorn::VornSecurityBookmarkStore bookmarkStore_;
  std::optional<TaskHandle> activeTask_;
  std::optional<TaskHandle> backgroundDuplicateTask_;
  std::optional<TaskHandle> toastDismissTask_;

 public:
  // The handles of the foreground run, the background duplicate pass, the
  // telemetry loop and the toast's dismissal; none until first started.
  const std::optional<TaskHandle>& activeTask() const { return activeTask_; }
  const std::optional<TaskHandle>& backgroundDuplicateTask() const { return backgroundDuplicateTask_; }
  const std::optional<TaskHandle>& backgroundTelemetryTask() const { return backgroundTelemetryTask_; }
  const std::optional<TaskHandle>& toastDismissTask() const { return toastDismissTask_; }

  // ---- Toasts and texts ----

  // Logs the text under "workspace" (error level for an error), shows it as
  // the new toast and clears it 4.2 seconds later unless a newer toast has
  // replaced it by then.
  void showToast(const std::string& text, bool isError);
  // The English or Turkish text, or a language pack's, in `language`.
  std::string t(std::string_view english, std::string_view turkish) const;

  // ---- Derived values and display caches ----

  // The developer-artefact caches as they stand (never rebuilt on read).
  const std::vector<DevArtifactItem>& filteredDevArtifacts() const { return cachedFilteredDevArtifacts.get(); }
  int64_t totalDevReclaimableBytes() const { return cachedTotalDevReclaimableBytes.get(); }
  // Rewrites the developer-sweep caches from devArtifacts, the kind filter,
  // the minimum age and the ignore list (the three fields' hook).
  void rebuildVadUdaraDisplayCaches();
  // Rewrites the system-junk caches from the report, the category filter,
  // the search text and the ignore list (the three fields' hook).
  void rebuildJunkDisplayCaches();

  // The first mounted volume, if any.
  std::optional<VolumeTelemetry> primaryVolume() const;
  // Whether the primary volume runs low: under the threshold, at least 88 %
  // used, or under 15 GiB free.
  bool isPrimaryDiskBelowThreshold() const;
  // Whether the last cleanup left at least one item in the Trash to restore.
  bool canUndoLastCleanup() const;

  // ---- Volumes, access, App Trash Guard, telemetry, settings ----

  // Lists the volumes on the utility queue and publishes them; of several
  // refreshes in flight, an older one never replaces a newer one's list.
  void refreshVolumes();
  // Probes full-disk access into hasFullDiskAccess; with access and the
  // guard on, starts the guard's watcher when it is not watching.
  void refreshFullDiskAccessStatus();
  // Starts the Trash watcher when the guard is on (one watch), else stops it
  // and clears the pending alert.
  void configureAppTrashGuard();
  // (Re)starts the loop that refreshes the volumes and the memory sample
  // every 60 seconds.
  void startLowPowerTelemetryLoop();
  void setAppTrashGuardEnabled(bool enabled);
  // At least 5 and at most 1,048,576 GiB, stored in the settings.
  void setLowDiskThresholdGB(int64_t gigabytes);
  // At least 0, stored in the settings.
  void setReminderIntervalDays(int64_t days);
  void setLaunchAtLogin(bool enabled);

  // ---- Scan clusters ----

  // Rebuilds the smart clusters in the current language keeping the
  // selected ids, and reloads the subfolder clusters of the parent folder.
  void refreshSmartClustersLocalized();
  // Splits the folder's subfolders into clusters on the user-initiated
  // queue; a load whose folder is no longer the parent when it ends is
  // dropped.
  void loadSubfolderClusters(const std::string& parentFolder, bool preserveSelection);
  void openClusterPlanner(const std::optional<std::string>& folder);
  void updateClusterBatchSize(int64_t foldersPerBatch);
  void scanClusters(const std::vector<ScanCluster>& clusters, const std::optional<std::string>& rootOverride,
                    bool sequential);

  // ---- Feature operations ----
  void scanUnifiedWorkspace(const std::string& folder);
  void startBackgroundDuplicatePass(std::vector<IndexedDuplicateCandidate> candidates, std::string rootPath,
                                    std::string targetName);
  void rebuildDuplicateTree();
  void selectSafeCopiesInFolder(const std::string& folderPath);
  void protectMasterFolderInDuplicateTree(const std::string& folderPath);
  void preserveAtLeastOneOriginalPerGroup();
  void previewWithQuickLook(const std::string& path);
  void toggleQuickLookForFocusedItem();
  void scanSystemJunk();
  void runSmartCareScan();
  void scanApplicationsCatalog();
  void scanAppLeftovers(const std::string& applicationPath, bool preselectAppBundle);
  void inspectInstalledApp(const InstalledAppInfo& app, bool resetMode);
  void undoLastCleanup();
  void applyIgnoreListToActiveResults();
  void addURLsToShredQueue(const std::vector<std::string>& urls);
  void pickFilesForShredder();
  void scanPerformanceAudit();
  void scanProtectionAndPrivacy();
  void inspectDockerDisk();
  void pruneDocker(DockerPruneTarget target);
  void exportCurrentReport(CleanupReportFormat format);

 private:
  // Start-up after the declared values.
  void loadStoredState();
  void languageDidSet();
  void receiveTrashGuardAlert(const TrashGuardAlert& alert);
  void finishVolumeRefresh(uint64_t request, std::vector<VolumeTelemetry> volumes);
  void finishSubfolderClusterLoad(const std::string& parentFolder, std::vector<ScanCluster> clusters);
  void scheduleTelemetryCycle(const TaskHandle& loop);
  // The refusal of an operation this build does not have.
  void refuseUnavailableOperation(std::string_view operation);

  // A handle for new work with the next run id.
  TaskHandle makeTaskHandle();
  WayBack<CleanWorkspaceViewModel> wayBack() { return WayBack<CleanWorkspaceViewModel>(this); }
  std::string homeDirectory() const { return services_.paths->homeDirectory(); }

  uint64_t nextRunId_ = 1;
  uint64_t volumeRefreshRequests_ = 0;
  uint64_t newestPublishedVolumeRefresh_ = 0;
};

}  // namespace sorvik
