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
// it gone on the way back and ends. The application's quit stops all work
// first (stopAllWork). What a cleanup did is recorded by the cleanup's own
// work, not on the way back, so a quit never leaves a cleanup unrecorded.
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
#include "SorvikApp/ViewModels/ItemRefs.h"
#include "SorvikApp/ViewModels/JunkReportIndex.h"
#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/PassRemovalWatch.h"
#include "SorvikApp/ViewModels/Published.h"
#include "SorvikApp/ViewModels/ScanProgressMonitor.h"
#include "SorvikApp/ViewModels/SmartCareProgressMonitor.h"
#include "SorvikApp/ViewModels/TaskHandle.h"
#include "SorvikApp/ViewModels/WayBack.h"
#include "SorvikApp/ViewModels/WorkspaceDeclaredValues.h"
#include "SorvikApp/ViewModels/WorkspaceServices.h"
#include "SorvikApp/ViewModels/WorkspaceText.h"
#include "SorvikApp/ViewModels/WorkOutcome.h"
#include "SorvikCore/Models/DiskTreeFollow.h"
#include "SorvikCore/Scanner/FolderChangeWatch.h"
#include "SorvikCore/Scanner/ScanSettling.h"
#include "SorvikCore/Models/RestoreOutcome.h"
#include "SorvikCore/Models/IndexedDuplicateCandidate.h"
#include "SorvikCore/Reports/CleanupReportFormat.h"
#include "SorvikCore/Safety/CleanupHistoryStore.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "VornKit/Platform/WorkPriority.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/System/VornSecurityBookmarkStore.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sorvik {

struct PrivacyTraceItem;
struct PrunedResults;
class RemovedPathSet;
struct ThreatFinding;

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
  // Releases the fields; cancels nothing and saves nothing (the stores
  // write at the moment of change).
  ~CleanWorkspaceViewModel() override;

  // The application quits: asks every piece of work the view model started
  // to stop, and stops any work started afterwards at once. Never waits.
  // Each job ends at its next check (a scan between folders, a hash between
  // two chunks of a file, a move to the Trash or an undo before its next
  // item, having recorded what it did); the owner of the work queues waits
  // for them.
  void stopAllWork();

  // Work started in between waits for the release (the window's first
  // frame, before a scan the command line asked for takes every processor).
  void holdWork();
  void releaseWork();

  // The background duplicate pass that follows a disk scan waits for the
  // disk map on screen to lay the scan's result down: its hashing threads,
  // started beside the frames right after the hand-over, made the map come
  // later. `onScreen` answers, at the hand-over, whether a map that shows
  // the result is on screen (null: none); if so the pass starts at
  // resultShown(), which that map calls once the frame that laid the
  // result down has ended, or when it goes from the screen. A new disk scan
  // drops a pass still waiting (it would have cancelled it).
  // `map` names the caller: a map that goes forgets only its own question
  // (and a pass waiting for it starts).
  void setResultShowingMap(const void* map, std::function<bool()> onScreen);
  void forgetResultShowingMap(const void* map);
  void resultShown();
  bool resultAwaitsShowing() const { return resultAwaitsShowing_; }
  // The workspace's timers, for the views' own short delays: the tests'
  // virtual time drives those too.
  Scheduler& scheduler() const { return *services_.scheduler; }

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
  // The run of the guard's watch: every start and stop of the watcher makes
  // a new one, and an alert that comes back for an older run is dropped.
  uint64_t appTrashGuardRun_ = 0;

 public:
  ScanProgressMonitor progressMonitor;
  DiskHoverMonitor hoverMonitor;
  SmartCareProgressMonitor smartCareMonitor;

  // ---- Published state: scan results, selections and pending actions ----
  SORVIK_WORKSPACE_RESULT_FIELDS(SORVIK_DECLARE_FIELD, SORVIK_DECLARE_OBSERVED_FIELD)
#undef SORVIK_DECLARE_FIELD
#undef SORVIK_DECLARE_OBSERVED_FIELD

 private:
  // Shared with the workers that change it (the settings it writes are
  // kept alive by them too).
  const std::shared_ptr<vorn::VornSecurityBookmarkStore> bookmarkStore_;
  // The newest change of the bookmarks asked for.
  uint64_t bookmarkChanges_ = 0;
  // The newest load of the subfolder clusters asked for.
  uint64_t subfolderClusterLoads_ = 0;
  std::optional<TaskHandle> activeTask_;
  std::optional<TaskHandle> backgroundDuplicateTask_;
  // The priority of the background duplicate pass under way, held by its
  // worker: the pass hashes at the normal priority while the Duplicates
  // module (which shows its progress) is shown, at the background one while
  // it is not.
  std::weak_ptr<vorn::WorkPriority> backgroundPassPriority_;
  std::optional<TaskHandle> toastDismissTask_;
  // The toast on screen as it was asked for, before a history problem was
  // said beside it; nothing once it has gone.
  std::optional<std::pair<vorn::VornBilingualText, bool>> toastAsked_;
  // A history that could not be written, said beside every toast until one
  // that says it has been shown its full time.
  std::optional<vorn::VornBilingualText> historyProblem_;
  // See setResultShowingMap(): whether the map on screen has yet to lay the
  // handed-over result down, and the pass that waits for it.
  const void* resultShowingMapOwner_ = nullptr;
  std::function<bool()> resultShowingMap_;
  bool resultAwaitsShowing_ = false;
  std::function<void()> passAfterResultShown_;

 public:
  // The handles of the foreground run, the background duplicate pass, the
  // telemetry loop and the toast's dismissal; none until first started.
  const std::optional<TaskHandle>& activeTask() const { return activeTask_; }
  const std::optional<TaskHandle>& backgroundDuplicateTask() const { return backgroundDuplicateTask_; }
  const std::optional<TaskHandle>& backgroundTelemetryTask() const { return backgroundTelemetryTask_; }
  const std::optional<TaskHandle>& toastDismissTask() const { return toastDismissTask_; }

  // ---- Toasts and texts ----

  // Logs the text in English under "workspace" (error level for an error),
  // shows it as the new toast (rendered in the language shown, also after a
  // change of language) and clears it 4.2 seconds later unless a newer toast
  // has replaced it by then. While a history that could not be written is
  // being said, the toast says it too, as an error.
  void showToast(const vorn::VornBilingualText& text, bool isError);
  // A text in one form only (a failure's reason, another program's words),
  // shown as it is in every language.
  void showToast(const std::string& text, bool isError);
  // The English and Turkish text: a string in `language` as it is now, both
  // texts for a toast.
  WorkspaceText t(std::string_view english, std::string_view turkish) const;

  // ---- Derived values and display caches ----

  // The developer-artefact caches as they stand (never rebuilt on read).
  const std::vector<DevArtifactItem>& filteredDevArtifacts() const { return cachedFilteredDevArtifacts.get(); }
  int64_t totalDevReclaimableBytes() const { return cachedTotalDevReclaimableBytes.get(); }
  // Every artefact the sweep offers, whatever the panel's filters: those not
  // ignored, how many, and what removing them together frees. One set for
  // the count and the figure (the dashboard's card, the "All" chip).
  struct DevSweepFigure {
    size_t count = 0;
    int64_t bytes = 0;
  };
  DevSweepFigure devSweepOfAll() const { return devSweepOfAll_; }
  // The folder the developer artefacts listed were found in, as the user
  // knows it ("~/Documents/web"), when that is not the home (a scan of
  // another folder), also when it held none.
  std::optional<std::string> devArtifactsFolderShown() const;
  // Smart Care's developer card, counted as devSweepOfAll counts the
  // sweep's list: the home's artefacts, whichever list holds them (the
  // sweep's when it lists the home's, else the report's), so that a scan of
  // another folder changes neither the card, nor the reclaimable total, nor
  // the score. Before any report and while the sweep lists another
  // folder's, that folder's, which smartCareDevFolder names.
  DevSweepFigure smartCareDevFigure() const;
  std::optional<std::string> smartCareDevFolder() const;
  // What cleaning every orphaned leftover listed frees together.
  int64_t orphansOfAllBytes() const;
  // Rewrites the developer-sweep caches from devArtifacts, the kind filter,
  // the minimum age and the ignore list (the three fields' hook).
  void rebuildVadUdaraDisplayCaches();
  // Rewrites the system-junk caches from the report, the category filter,
  // the search text and the ignore list (the three fields' hook).
  void rebuildJunkDisplayCaches();

  // The large files of the last disk scan at or above largeFileMinSizeMB
  // (effective size), not ignored, matching the trimmed, lower-cased search
  // text in name or path, in largeFileSortOrder (stable; undated files last
  // when the oldest come first). Computed on every read; the list names the
  // items of diskScanResult, so it is read before that result is written
  // again, never kept across a write.
  // A file whose name lies in a Trash is gone from the user's view and is
  // not listed (the junk's Trash rows offer it).
  ItemRefs<LargeFileItem> filteredLargeFiles() const;
  // What moving these rows' files to the Trash frees, by the one rule: each
  // row is one file (its names gathered), freed where every name of it is
  // among the row's names or lies in a Trash already; a file with a name
  // the scan did not meet (outside the folder, or where it could not read)
  // keeps its blocks. Data a file shares with other files (a copy by
  // reference) is freed once the rows hold a second holder of it: of the
  // scan's other large files (`scanned`), those in a Trash hold it no more
  // and the others keep it.
  static int64_t freedByTrashingLargeFiles(const std::vector<const LargeFileItem*>& rows,
                                           const std::vector<LargeFileItem>* scanned = nullptr);
  // The names a move of the row asks for: its own and its other names, but
  // those lying in a Trash, which are gone already.
  static std::vector<std::string> namesToTrash(const LargeFileItem& row);
  // The folders the last disk scan could not read whole: the large files
  // in them are missing from the list, which says so.
  const std::vector<UnreadablePlace>& largeFileUnreadablePlaces() const;
  // What removing the selected developer artefacts the panel lists frees
  // (those its filters hide stay, as the ignored ones do), and how many.
  int64_t selectedDevReclaimableBytes() const;
  int64_t shownSelectedDevArtifactCount() const;
  // What every duplicate group's default keep frees (DuplicateGroup::
  // reclaimableBytes: every copy but the oldest), added up: the sidebar's
  // and the pill's figure.
  int64_t totalDuplicateReclaimableBytes() const;
  // The selected duplicate copies' bytes (a copy outside every group counts
  // 0); worked out again, with the fully selected groups, only after the
  // groups or the selection were written (every copy of every group looked
  // up, and the duplicate panel asks on every refresh).
  int64_t selectedDuplicateBytes() const;
  // What the Trash button of the exact duplicates moves, and frees: the
  // selected copies but the one a fully selected group keeps, the only
  // selection any button acts on (DuplicateTreeBuilder::SelectionSummary).
  struct DuplicateTrashFigure {
    int64_t bytes = 0;
    size_t copies = 0;
  };
  DuplicateTrashFigure duplicateTrashFigure() const;
  // What removing the selected similar photos frees, group by group by the
  // one rule (a photo without a size counts 0).
  int64_t selectedSimilarPhotoBytes() const;

  // The first mounted volume, if any.
  std::optional<VolumeTelemetry> primaryVolume() const;
  // Whether the primary volume runs low: under the threshold, at least 88 %
  // used, or under 15 GiB free.
  bool isPrimaryDiskBelowThreshold() const;
  // Whether the last cleanup left at least one item in the Trash to restore.
  bool canUndoLastCleanup() const;

  // ---- Volumes, access, App Trash Guard, telemetry, settings ----

  // What start-up met that the user must hear of (a damaged settings file
  // set aside), as a toast: called when the window appears, so that a slow
  // start cannot let the toast pass unseen. Only the first call shows it.
  void showStartupNotices();

  // Lists the volumes on the utility queue and publishes them; of several
  // refreshes in flight, an older one never replaces a newer one's list.
  void refreshVolumes();
  // Probes full-disk access into hasFullDiskAccess; with access and the
  // guard on, starts the guard's watcher when it is not watching.
  void refreshFullDiskAccessStatus();
  // Starts the Trash watcher when the guard is on (one watch), else stops it
  // and clears the pending alert. The switch is read again wherever the
  // guard acts: an alert is published only while it is on.
  void configureAppTrashGuard();
  // (Re)starts the loop that refreshes the volumes and the memory sample
  // (refreshLiveMemoryTelemetry) every 60 seconds.
  void startLowPowerTelemetryLoop();
  // The three settings are stored in memory at once and written to the
  // settings file on a worker; a write that fails is logged and shown as an
  // error toast. The guard's watcher follows its switch once it is stored;
  // switched off, its pending alert goes at once.
  void setAppTrashGuardEnabled(bool enabled);
  // At least 5 and at most 1,048,576 GiB, stored in the settings.
  void setLowDiskThresholdGB(int64_t gigabytes);
  // At least 0, stored in the settings.
  void setReminderIntervalDays(int64_t days);
  // Writes the autostart entry on a worker; the switch and the toast follow
  // by the way back.
  void setLaunchAtLogin(bool enabled);
  // What the login entry starts instead of this application (another
  // program, the version before an upgrade, say), in the interface language;
  // nothing otherwise. Changes only together with launchAtLoginOtherProgram.
  std::optional<std::string> launchAtLoginProblem() const;

  // ---- Scan clusters ----

  // Rebuilds the smart clusters in the current language keeping the
  // selected ids, and reloads the subfolder clusters of the parent folder.
  void refreshSmartClustersLocalized();
  // Splits the folder's subfolders into clusters on the user-initiated
  // queue; a load asked for before another is dropped when it ends, so the
  // clusters shown are those of the parent, batch size and language asked
  // for last, whichever load ends last.
  void loadSubfolderClusters(const std::string& parentFolder, bool preserveSelection);
  void openClusterPlanner(const std::optional<std::string>& folder);
  void updateClusterBatchSize(int64_t foldersPerBatch);
  void scanClusters(const std::vector<ScanCluster>& clusters, const std::optional<std::string>& rootOverride,
                    bool sequential);

  // ---- Scan dispatch ----

  // Dropped items: on the shredder tab all go to the shred queue; otherwise
  // the first one counts: an application is inspected, a folder scanned, a
  // file's real parent folder scanned; a missing path does nothing.
  void handleDroppedURLs(const std::vector<std::string>& urls);
  // Asks for one folder, then selectFolderAndScan.
  void pickFolderAndScan();
  // Asks for one application, then inspects its leftovers.
  void pickAppForUninstaller();
  // Makes the folder current and bookmarked, shows the disk map unless the
  // tab shows folder results, and starts the unified scan.
  void selectFolderAndScan(const std::string& folder);
  // Starts the scan that belongs to the selected tab.
  void scanActiveTab();
  // Stops the foreground scan and the background duplicate pass; always
  // shows "Scan cancelled.".
  void cancelActiveScan();
  // Forgets the folder's bookmark; nothing else changes. Like the bookmark
  // selectFolderAndScan makes, on a worker: bookmarkedFolders follows when
  // the settings file is written.
  void removeBookmark(const std::string& folder);

  // ---- Scan flows ----

  // Developer artefacts of the selected folder (or only the chosen tool
  // caches); with neither, asks for a folder instead.
  void scanDevArtifacts();
  // Exact duplicates of the folder, with their folder tree.
  void scanDuplicates(const std::string& folder);
  // Visually similar photos of the folder; `similarPhotoCounts` says how
  // many photos were found and how many compared.
  void scanSimilarPhotos(const std::string& folder);
  // What the toast and the photos' view say when a search compared only
  // some of the photos it found: "Only the first 600 of 2431 photos found
  // (by path) were compared; choose a folder inside to compare the others."
  static vorn::VornBilingualText similarPhotosComparedNote(const SimilarPhotoCounts& counts);
  // The leftovers of one application, the bundle not preselected; the toast
  // counts the leftovers found.
  void scanAppLeftovers(const std::string& applicationPath);

  // ---- Disk-map navigation ----

  // The drill node: the node at activeDrillNodePath, else the root; none
  // without a disk result. Looked up in the current tree on every read.
  std::optional<DiskNode> activeDiskNode() const;
  // The chain from the root to the drill node (or to the deepest folder that
  // still lies on its way); empty without a disk result.
  std::vector<DiskNode> diskBreadcrumbs() const;
  // A folder becomes the drill node (hover and selection cleared); a file is
  // selected and nothing else changes.
  void drillInto(const DiskNode& node);
  // To the drill node's parent (hover and selection cleared); nothing at the
  // root or without a disk result.
  void drillUp();
  // The node becomes the drill node; the hover is cleared, the selection kept.
  void jumpToBreadcrumb(const DiskNode& node);
  // Shows the item selected in the desktop's file manager; an error toast
  // names it when nothing could show it (no file manager, no xdg-open).
  void revealInFinder(const std::string& path);

  // ---- Automatic selection ----

  // Of every duplicate group of two or more copies, selects every copy but
  // the oldest (or newest); undated copies count as the distant future, equal
  // dates keep the smallest path. Replaces the selection, once the choice
  // worked out on a worker comes back, unless something overtook it
  // meanwhile: a newer automatic selection, new groups, or a selection
  // changed by other means.
  void autoSelectDuplicates(bool keepOldest);
  // Of every similar-photo group of two or more, selects every photo but the
  // largest (the first of equal sizes). Replaces the selection.
  void autoSelectSimilarPhotosKeepLargest();

  // ---- The Trash ----

  // Screens the items (the protected-path guard, then the ignore list as it
  // is now) on a worker, and publishes the ones left as the pending request,
  // in the caller's order and spelling; tells the user what was left out (a
  // refusal before an ignore). Nothing kept: one toast, and a request
  // already pending stays. An empty list does nothing. A request whose
  // screening is overtaken (a newer request, a scan begun, another module
  // shown) publishes nothing and says nothing. The request shows what the
  // items kept will free, measured on the worker as the move counts it (a
  // file of several names only with its last name, a sparse file by its
  // blocks): the caller's estimate is what the caller offered, not shown.
  void requestTrash(const std::vector<std::string>& urls, int64_t estimatedBytes, const std::string& title);
  // As above with each item's size (`itemBytes` parallel to `urls`). Those
  // of `urls` also in `removedForGood` (items of another volume's Trash) are
  // deleted for good at confirmation, and the request says so; they count
  // with the size the caller gave each.
  void requestTrash(const std::vector<std::string>& urls, int64_t estimatedBytes,
                    const std::vector<int64_t>& itemBytes, const std::string& title,
                    const std::vector<std::string>& removedForGood = {});
  // A request as the calls above give it.
  struct TrashRequestDraft {
    std::vector<std::string> urls;
    int64_t estimatedBytes = 0;
    std::vector<int64_t> itemBytes;
    std::string title;
    std::vector<std::string> removedForGood;
  };
  // As above with the request worked out by `draft` on the worker, before it
  // is screened: for a request drawn from a selection too large to list
  // within a frame. `draft` owns what it reads. A draft of no items asks for
  // nothing and says nothing (it still overtakes the request being
  // screened, as any newer request does).
  void requestTrash(std::function<TrashRequestDraft()> draft);
  // Moves the pending request's items to the Trash on the user-initiated
  // queue (and deletes those it removes for good); at the end prunes the
  // items from every result, refreshes the volumes, keeps the moves for
  // undo, records the history under the tab shown at confirmation and
  // reports. While a move runs, a confirmation is
  // refused and the request stays pending.
  void confirmPendingTrash();
  // A request is being screened: its confirmation (or refusal) is still to
  // come.
  bool isScreeningTrashRequest() const { return trashRequestRun_.has_value(); }

  // ---- Reconciliation ----

  // Takes the removed paths (each standardised) out of every result and
  // selection without a rescan, and recomputes what depends on them; a path
  // is removed with everything below it. Removing the scanned root itself
  // clears the disk result, the drill position, the selected node and the
  // selected large files. An empty set changes nothing.
  void reconcileRemovedPaths(const std::unordered_set<std::string>& removedPaths);
  // The same, with the set already made into its lookup (a worker made it).
  // With `pruned`, what leaves the results an undo can put back is kept
  // there (see PrunedResults).
  void reconcileRemovedPaths(const RemovedPathSet& removed, PrunedResults* pruned = nullptr);

  // ---- Feature operations ----
  void scanUnifiedWorkspace(const std::string& folder);
  // From the candidates a disk scan gathered while it built `scannedTree`.
  void startBackgroundDuplicatePass(DuplicateCandidateList candidates, DiskNode scannedTree,
                                    std::string targetName);
  void rebuildDuplicateTree();
  // The folder tree of the duplicate groups is built when it is first
  // wanted: a background pass whose tree nobody has asked for yet publishes
  // its groups alone (on a large home the tree is tens of MiB), and the
  // tree is built on a worker when the Duplicates module first shows it.
  // From then on every pass builds its tree again as it ends. Nothing to do
  // when the tree stands or there is no group.
  void requestDuplicateTree();
  // The groups stand without their tree, which is built when asked for.
  bool isDuplicateTreeDeferred() const { return duplicateTreeDeferred_; }
  // What a view lets go of that takes a while to free (a folder tree of
  // tens of thousands of copies) is freed on a worker, off the GUI thread.
  // Nothing may still change it.
  void releaseOnWorker(std::shared_ptr<const void> held);
  void selectSafeCopiesInFolder(const std::string& folderPath);
  void protectMasterFolderInDuplicateTree(const std::string& folderPath);
  void preserveAtLeastOneOriginalPerGroup();
  // The eye of a row: remembers the item for the Space bar and previews it;
  // pressed again while the window shows it, closes the window.
  void previewWithQuickLook(const std::string& path);
  void toggleQuickLookForFocusedItem();
  void scanSystemJunk();
  void runSmartCareScan();
  void scanApplicationsCatalog();
  // The inspection of an installed application: a complete uninstall
  // (preselecting the bundle) or a reset (leftovers only); the toast names
  // the mode.
  void scanAppLeftovers(const std::string& applicationPath, bool preselectAppBundle);
  void inspectInstalledApp(const InstalledAppInfo& app, bool resetMode);
  void undoLastCleanup();
  void applyIgnoreListToActiveResults();
  // The items are judged (the protected places, the ignore list) on a
  // worker; the queue and the toast follow by the way back.
  void addURLsToShredQueue(const std::vector<std::string>& urls);
  void pickFilesForShredder();
  void scanPerformanceAudit();
  void scanProtectionAndPrivacy();
  void inspectDockerDisk();
  void pruneDocker(DockerPruneTarget target);
  // Saves the JSON audit summary of the disk map's folder, or a CSV for the
  // tab shown, where the user chooses: the junk tabs' junk, the developer
  // sweep's filtered artefacts, the duplicates, and on every other tab the
  // disk map's folder; the junk tabs and the others fall back to the junk,
  // then to the artefacts. With nothing to export it says so once a
  // destination was chosen, and writes nothing. The report is built and
  // written on a worker; the toast (and the file manager) follow once it is
  // saved.
  void exportCurrentReport(CleanupReportFormat format);

  // ---- Turbo scan, duplicate selections, preview and cluster planner ----

  // The hashes of the duplicate groups whose every copy is selected; worked
  // out again, with the selected bytes, only after the groups or the
  // selection were written (the duplicate panel asks on every build, every
  // refresh and every row it paints).
  const std::unordered_set<std::string>& fullySelectedDuplicateHashes() const;
  // The planner's open panel for the folder to split (on confirm the sheet
  // shows its subfolder clusters).
  void pickFolderForClusterSplit();
  // Inverts the selection of the first cluster with this id, if any.
  void toggleSmartClusterSelection(const std::string& clusterID);
  void toggleSubfolderClusterSelection(const std::string& clusterID);
  void setAllSmartClustersSelected(bool selected);
  void setAllSubfolderClustersSelected(bool selected);
  // Hides the planner and scans this one cluster, selected or not.
  void scanSingleSmartCluster(const ScanCluster& cluster);
  // The folder the smart clusters lie in, which a scan of several of them
  // is anchored at: the home (not the folder a split was made of).
  std::string smartClustersRoot() const { return homeDirectory(); }
  // ---- App Trash Guard, login item, reminder ----

  // Drops the alert and asks to move its leftovers (not the application
  // already in the Trash) to the Trash, through the usual confirmation.
  void cleanTrashedAppAlert(const TrashedAppLeftoverAlert& alert);
  void dismissTrashedAppAlert();
  // Whether a smart-care run is due: never with the reminder off, at once
  // without a run so far, else once the whole days since the last run reach
  // the interval.
  bool isSmartCareReminderDue() const;
  // The suite's update application: its desktop entry "varnol.desktop" in
  // the user's own applications folder (~/.local/share/applications), else
  // in the system's (/usr/share/applications).
  std::optional<std::string> varnolEntry() const;
  bool isVarnolInstalled() const { return varnolEntry().has_value(); }
  // Starts it (the user's own copy first) and says so, or that it could not
  // be started; nothing without it.
  void openVarnol();

  // ---- Shredder ----

  // Takes every entry with the item's standardised path out of the queue.
  void removeURLFromShredQueue(const std::string& url);
  void clearShredQueue();
  // Shreds the whole queue with the mode and unlock switch of this moment,
  // on the user-initiated queue; one shred at a time. At the end prunes what
  // is gone from every result (an item with a failure at or inside it stays,
  // and stays queued), records the history under "shredder" and reports.
  // Files only unlinked because other names (hard links) still hold their
  // data are counted apart in the history and the toast, never as shredded.
  void executeConfirmedShred();
  // The confirmation's text: what shredding does here, and, with the unlock
  // switch on, that locked files are unlocked first and that a lock only an
  // administrator may lift makes that file fail.
  std::string shredConfirmationMessage() const;

  // ---- Performance ----

  // A memory sample, taken here on the GUI thread; without one (no memory
  // source) the figures held stay.
  void refreshLiveMemoryTelemetry();
  // The audit's startup items that pass the system switch and the trimmed,
  // lower-cased search text (label or program), in the audit's order.
  std::vector<StartupAgentItem> filteredStartupAgents() const;
  // Switches one of the user's own items; refuses the system's at once.
  void toggleStartupAgent(const StartupAgentItem& agent);
  // One chore at a time; emptying the Trash only asks for confirmation.
  void executeMaintenanceTask(MaintenanceTaskKind kind);

  // ---- Protection ----

  // The report's privacy traces whose id is selected, in the report's order.
  std::vector<PrivacyTraceItem> selectedPrivacyTraces() const;
  int64_t selectedPrivacyTraceBytes() const;
  // The "Remove" of threat rows: asks to move the files of the current
  // report's findings with these ids to the Trash (each estimated at 4096
  // bytes; titled by the finding when one is left), through the screening of
  // `requestTrash`. Findings for review only (a line of a shell start-up file
  // or the crontab), findings not trashable directly and unknown ids are
  // dropped; when nothing is left a toast says why and no request is made.
  void requestThreatRemoval(const std::vector<std::string>& findingIDs);
  // Opens the desktop's settings at the panel that answers for the privacy
  // anchor ("Privacy_Camera", "Privacy_Microphone", "Privacy_ScreenCapture",
  // "Privacy_Accessibility"); an anchor with no counterpart here
  // ("Privacy_AllFiles": files are guarded by their permissions) or an
  // unknown one opens nothing; a start that fails says so.
  void openPrivacySettings(const std::string& pane);
  // Whether a settings panel would open for `pane`: it has one here and the
  // desktop's settings application is installed (a button that would open
  // nothing is not shown).
  bool hasPrivacySettingsPanel(const std::string& pane) const;
  // ---- System junk, smart care, applications, undo and the ignore list ----

  // The junk the panel lists (the cache as it stands).
  const ItemRefs<SystemJunkItem>& filteredSystemJunkItems() const { return cachedFilteredJunkItems.get(); }
  // Whether a category chip or the search hides part of the junk: the
  // selection is then acted on, and counted, only where the list shows it.
  bool junkListIsFiltered() const;
  // The selected rows a filter hides: left as they are by a cleanup.
  int64_t hiddenSelectedSystemJunkCount() const;
  // The report's selected items that are not ignored and are listed, in
  // report order: what a cleanup of the selection takes.
  std::vector<SystemJunkItem> selectedSystemJunkItems() const;
  // The same items, each handed to `visit` in turn, none copied.
  void visitSelectedSystemJunkItems(const std::function<void(const SystemJunkItem&)>& visit) const;
  // What those items are found from, as it stands, for a worker to visit
  // them as visitSelectedSystemJunkItems() does: the report's items and the
  // selection shared (taking them copies none) and the ignore list.
  struct SelectedJunk {
    SharedList<SystemJunkItem> items;
    SharedSet<std::string> ids;
    std::set<std::string> ignoredPaths;
    void visit(const std::function<void(const SystemJunkItem&)>& visit) const;
  };
  SelectedJunk selectedSystemJunk() const;
  // Their size and their number, kept as the selection changes through the
  // operations below, and counted again (once) after any other write of the
  // selection, the report or the ignore list: read at every refresh.
  int64_t selectedSystemJunkBytes() const;
  int64_t selectedSystemJunkCount() const;
  // The size of the home Trash's entries that are not ignored: what "Empty
  // Trash" empties. The entries of a volume's Trash are junk rows of their
  // own and count in the category's statistics only.
  int64_t trashBinBytes() const { return homeTrashBinBytes_; }
  // What the Empty Trash confirmation on show (or about to show) says
  // emptying frees: the home Trash's entries that are not ignored, their
  // number and size as the Trash was last measured when it was asked for,
  // and the places of the home Trash that measure could not read.
  struct EmptyTrashFigure {
    int64_t items = 0;
    int64_t bytes = 0;
    std::vector<UnreadablePlace> unreadable;
  };
  const EmptyTrashFigure& emptyTrashFigure() const { return emptyTrashFigure_; }
  // The places of the user's Trashes that the junk report could not read
  // (wholly), as the Trash was last measured; those of the home Trash
  // alone, which "Empty Trash" empties, when `homeOnly`. A Trash among them
  // is no empty Trash: the figure above leaves out what it holds.
  std::vector<UnreadablePlace> unreadableTrashPlaces(bool homeOnly = false) const;
  // What the views show as the junk found (header, chips, sidebar, Smart
  // Care): ignored items left out, counted with the categories' statistics.
  const JunkTotals& shownJunkTotals() const { return shownJunkTotals_; }
  // The reclaimable total of the Smart Care summary and its completion
  // toast: the junk items and developer artefacts that the junk and
  // developer figures count (shownJunkTotals, totalDevReclaimableBytes), a
  // place both count counted once (SmartCareReport::
  // reclaimableAcrossJunkAndDevCaches). Counted again only after the junk
  // report, the ignore list or the listed artefacts were written.
  int64_t smartCareReclaimableBytes() const;
  // What the Safe Smart Clean offers, in bytes: the Smart Care report's
  // safe junk that the ignore list leaves (requestSmartCareSafeClean's
  // estimate); 0 without a report. Counted again only after the report or
  // the ignore list were written.
  int64_t smartCareSafeCleanBytes() const;
  // The selection becomes the safe pre-selection of the report.
  void selectSafeSystemJunk();
  // What a scan's end does with its report: publishes it with the index and
  // the safe pre-selection its worker worked out (the pre-selection is
  // worked out again here when the ignore list changed in the meantime).
  void publishSystemJunkReport(PreparedJunkReport prepared);
  // Selects every listed item that can be selected, or deselects them when
  // all of them already are.
  void toggleVisibleSystemJunkSelection();
  // Adds `ids` to the selection (`selected`) or takes them out; what the
  // row's checkbox does.
  void setSystemJunkSelection(const std::vector<std::string>& ids, bool selected);
  // Drops the local copy of a synchronised file, keeping it in the cloud.
  void evictCloudJunkItem(const SystemJunkItem& item);
  // Asks to empty the Trash (every road does: the junk panel, Smart Care,
  // the maintenance chore): the confirmation shows with what emptying frees,
  // from the junk scan's measure of the Trash, else once the Trash has been
  // measured, on the utility queue.
  void requestEmptyTrash();
  // Empties the user's Trash for good, on the user-initiated queue.
  void confirmEmptyTrashNow();
  // Measures the Trash's rows of the junk report again, on the utility
  // queue, and puts them in place of those it holds (the other rows and
  // their selection stay): what every change of the Trash (a move to it, an
  // undo, emptying it, a shred) calls, so that the Trash's figures show what
  // it holds now. Nothing without a report. `rowsBesideTrash`: how many of
  // the report's rows are not the Trash's, when counted already (the rows
  // at `items`, where the report still holds them).
  struct RowsBesideTrash {
    const SystemJunkItem* items = nullptr;
    size_t count = 0;
  };
  void refreshTrashBins(std::optional<RowsBesideTrash> rowsBesideTrash = std::nullopt);
  // What a row frees of a file of several names depends on how many of the
  // file's other names lie in a Trash, which every change of the Trash
  // changes: the rows holding such names (junk outside the Trash,
  // developer artefacts, orphans, privacy traces) count them again, on the
  // utility queue, and their figures follow. Rows without such names, most
  // of them, are not looked at. Called by refreshTrashBins.
  void resettleSharedRows();
  // Offers the smart-care report's safe junk to the Trash road.
  void requestSmartCareSafeClean();
  // The catalogue filtered by appFilterMode and appSearchText, order kept.
  std::vector<Shared<InstalledAppInfo>> filteredInstalledApps() const;
  // The time the filter judges last use against (the clock's), so that a
  // row's last-use line agrees with the "Unused > 90d" filter.
  vorn::Date currentDate() const;
  int64_t totalUniversalNonNativeBytes() const;
  // What removing the selected orphans together frees.
  int64_t selectedOrphanBytes() const;
  // The applications of the catalogue its size walks could not read whole
  // (their sizes count only what could be read), in path order.
  std::vector<UnreadablePlace> installedAppUnreadablePlaces() const;
  // Asks the user to confirm a quit of the application: on a worker, finds
  // its processes by what they run (never by a name) and publishes them as
  // pendingQuitRequest; none running: the toast says so. A newer quit
  // overtakes one still being looked up and withdraws a pending one.
  void quitRunningApp(const InstalledAppInfo& app);
  // The pending request with id `requestId` (another id does nothing): asks
  // each of its processes to quit (SIGTERM) on a worker, each checked right
  // before to be still the application's; says whether the request reached
  // any, then catalogues the applications again 0.7 seconds later.
  void confirmPendingQuit(const std::string& requestId);
  // Drops the pending request with id `requestId`; nothing is signalled.
  void cancelPendingQuit(const std::string& requestId);
  // Adds the path to the ignore list and drops it from every selection at
  // once. The three changes write the list's file on a worker, in the order
  // asked; the list is published, and the toast shown, once it is written.
  void ignorePath(const std::string& url, const std::optional<std::string>& label = std::nullopt);
  void unignorePath(const std::string& path);
  void clearIgnoreList();
  // What is wrong with the ignore list's file as last read (it cannot be
  // read at all, or some entries could not), in the interface language;
  // nothing when it read whole. Changes only together with ignoredEntries.
  std::optional<std::string> ignoreListProblem() const;
  // The same in English and Turkish.
  std::optional<vorn::VornBilingualText> ignoreListProblemText() const;
  bool ignoreListUnreadable() const { return ignoreListUnreadable_; }
  // Whether a path of the map lies in a Trash, by its path alone: a name
  // there is gone from the user's view, and a file that keeps a name
  // outside counts with it (followingMoves).
  static TrashPathRule trashPaths();
  // The files the results know to hold data they share by reference (the
  // scan's large files, duplicate copies, similar photos; not those in a
  // Trash), with their paths: a removal that does not take one leaves that
  // data with it. Read on the GUI thread from what the results keep; the
  // Trash's workers take it with a request.
  std::shared_ptr<const std::vector<KnownHolder>> knownSharedDataHolders() const;

 private:
  void finishSystemJunkScan(WorkOutcome<PreparedJunkReport> outcome);
  void finishCloudEviction(const SystemJunkItem& item, const std::exception_ptr& failure);
  void finishEmptyTrash(const CleanupOutcome& outcome);
  void finishTrashBinsRefresh(uint64_t runId, TrashBinScan scan);
  void finishEmptyTrashMeasure(uint64_t runId, EmptyTrashFigure figure);
  // The Trash's rows `rows` (in the report's order) with the rows of
  // `items` that are not the Trash's, merged in the report's order (where a
  // row of the Trash and another list alike, the other first). The rows of
  // `items` are moved over when it alone holds its list, else copied;
  // `leaving` sees each of its Trash rows, left out.
  static std::vector<SystemJunkItem> withTrashRows(std::vector<SystemJunkItem> rows,
                                                   SharedList<SystemJunkItem>& items,
                                                   const std::function<void(const SystemJunkItem&)>& leaving);
  bool isCurrentSmartCareRun(uint64_t runId) const;
  void applySmartCarePillar(uint64_t runId, const SmartCarePillarUpdate& update);
  void finishSmartCare(uint64_t runId, WorkOutcome<Shared<SmartCareReport>> outcome);
  void finishApplicationsCatalog(WorkOutcome<ApplicationCatalogEngine::Catalog> outcome);
  // The processes a quit looked up (run `runId`) found: the request to
  // confirm, or the toast that the application does not run.
  void finishQuitLookup(uint64_t runId, QuitConfirmationRequest request);
  // The toasts of a quit request that went to `targets` processes, of which
  // `unreached` did not take the signal; then the catalogue is read again.
  void finishQuitRunningApp(const std::string& appName, size_t targets, const std::vector<pid_t>& unreached);
  // What a restore did to the scanned folders, worked out on the restore's
  // worker: each item from its place in the Trash back to where it lay
  // (measured as a scan measures, where the tree held nothing of it in the
  // Trash), the info files it took away, and the large files among what
  // came back.
  struct RestoredTreeParts {
    std::vector<MovedItem> moves;
    std::vector<LargeFileItem> largeFiles;
  };
  // Of the records a restore was given, those it did not restore (in their
  // order) with their bytes, and those it restored for the history: worked
  // out on the restore's worker, as each list can be as long as a cleanup.
  // With them, what the move pruned from the results split the same way
  // (the memory it was split from beside it), when it kept any.
  struct RestoreRemainder {
    std::vector<TrashedItemRecord> notRestored;
    int64_t notRestoredBytes = 0;
    std::shared_ptr<const std::vector<TrashedItemRecord>> restored;
    std::shared_ptr<const PrunedResults> prunedBefore;
    std::shared_ptr<const PrunedResults> prunedBack;
    std::shared_ptr<const PrunedResults> prunedLeft;
    // The standardized paths of what came back, made on the worker.
    std::unordered_set<std::string> backPaths;
  };
  static RestoreRemainder remainderOf(const std::vector<TrashedItemRecord>& records, const RestoreOutcome& outcome);
  // Counts the items an undo in part left in the Trash again, as they lie
  // now (RemovalFigure::freedInTrash), into their records in `remainder`;
  // gives those records. Reads the disk: the undo's worker.
  static std::vector<TrashedItemRecord> recountLeftInTrash(RestoreRemainder& remainder);
  // The largest results an undo puts back into, as they were when it
  // began, for its worker to put back what it brings back: the junk report
  // and the disk result (a shared value and a handle: taking them copies
  // no item), each with how often its field had been written then. With
  // them the ignore list the report's index is made for, and the cap of
  // the large files.
  struct ResultsAtRestore {
    std::optional<SystemJunkScanReport> junkReport;
    uint64_t junkReportWrites = 0;
    // Of those writes, how many put the Trash's rows measured again.
    uint64_t junkReportTrashWrites = 0;
    std::set<std::string> ignoredPaths;
    SharedSet<std::string> junkSelection;
    uint64_t junkSelectionWrites = 0;
    std::optional<DiskScanResult> diskResult;
    uint64_t diskResultWrites = 0;
    int maxLargeFiles = 0;
  };
  // What the undo's worker made of them: the report with the rows that
  // came back merged in (with its index), the disk result grown by what
  // was measured; nothing where nothing came back. The end of the undo
  // swaps each in when its field was not written since; a field written
  // meanwhile takes what came back on the GUI thread, as it stands. What
  // was taken comes back with it, to be let go of on a worker.
  struct PutBackAtRestore {
    ResultsAtRestore taken;
    std::optional<SystemJunkScanReport> junkReport;
    std::optional<JunkReportIndex> junkIndex;
    // The selection taken, with the rows that came back ticked again (those
    // ticked at the move, listed in that report and not ignored).
    std::optional<SharedSet<std::string>> junkSelection;
    // Of that report, the rows that are not the Trash's (for the Trash's
    // refresh that follows).
    std::optional<RowsBesideTrash> junkRowsBesideTrash;
    std::optional<DiskScanResult> diskResult;
  };
  // `withDisk`: the disk result is taken too (the last move took items
  // from the map).
  ResultsAtRestore resultsAtRestore(bool withDisk) const;
  static PutBackAtRestore putBackAtRestore(ResultsAtRestore taken, const PrunedResults* back,
                                           const RestoredTreeParts& parts);
  // The end of the restore `runId` of `records` (the records it was given).
  void finishRestore(uint64_t runId, std::shared_ptr<const std::vector<TrashedItemRecord>> records,
                     RestoreOutcome outcome,
                     RestoreRemainder remainder, RestoredTreeParts restoredParts, PutBackAtRestore atRestore);
  // Puts what the reconciliation of a move took out of the results back
  // into them (what a restore brought back), and the Smart Care report
  // follows. With `atRestore`, the junk report the undo's worker merged is
  // swapped in when the report was not written since; when only the
  // Trash's rows were measured again meanwhile, its other rows join the
  // Trash's rows as they are now.
  void putPrunedEntriesBack(const PrunedResults& back, PutBackAtRestore* atRestore = nullptr);
  // Ticks again those of the junk rows ticked when they were moved that the
  // report lists again.
  void tickReturningJunk(const std::set<std::string>& ticked);
  // The Smart Care report made again from the pillars' results as they
  // stand now, with its health score: what every removal and every undo
  // ends with, so that its figures follow the files, and every module's own
  // new scan of a pillar (junk, the home's developer artefacts, protection,
  // the audit, the catalogue), so that the score is that of what the cards
  // show. Nothing without a report (or without a junk report).
  // `removed`: what a move just took, which Smart Care's own list of the
  // home's developer artefacts loses where the list shown is of another
  // folder (a scan of it), whose artefacts never enter the report.
  void followResultsInSmartCareReport(const RemovedPathSet* removed = nullptr, PrunedResults* pruned = nullptr,
                                      const PrunedResults* back = nullptr);
  // Whether the developer artefacts listed are the home's (Smart Care's
  // sweep, or a whole scan of the home), not another folder's, nor those
  // of some folders of the home (a cluster scan), nor those of a scan that
  // looked for none.
  bool devArtifactsAreOfTheHome() const;
  // The home's developer artefacts Smart Care's figures count (see
  // smartCareDevFigure); null before any report while the list is another
  // folder's.
  const std::vector<DevArtifactItem>* smartCareDevArtifacts() const;
  // What a Smart Care run found of the home's developer artefacts becomes
  // the sweep's list.
  void publishSmartCareDevArtifacts(const std::vector<DevArtifactItem>& items,
                                    const std::vector<UnreadablePlace>& unreadablePlaces);
  // The protection report with these findings and traces, its score
  // computed from them; the traces' selection keeps only what is listed.
  void publishProtectionFindings(const ProtectionScanReport& report, std::vector<ThreatFinding> threats,
                                 std::vector<PrivacyTraceItem> traces, std::vector<UnreadablePlace> unreadablePlaces);
  // What the restore of `restored` did to the scanned `tree`: `unlisted`
  // holds what the tree counted, measured before the restore, of the items
  // in the Trash and of their info files that it holds without a node of
  // their own. Runs on the restore's worker; a folder's measuring stops
  // once `cancellation` is (the folder then goes without its nodes).
  static RestoredTreeParts measureRestored(const DiskNode& tree, const std::vector<TrashedItemRecord>& restored,
                                           const std::unordered_map<std::string, MovedItem::File>& unlisted,
                                           const DiskScanEngine& scanner, int64_t largeFileThresholdBytes,
                                           const vorn::CancellationToken& cancellation = {});
  // What a restore of `restored` did, for the scans walking meanwhile: each
  // item from the Trash back where it lay, its info file gone (`unlisted`:
  // the files' figures before they moved).
  static FolderChangeWatch::Changes restoredChanges(const std::vector<TrashedItemRecord>& restored,
                                                    const std::unordered_map<std::string, MovedItem::File>& unlisted);
  // The Trash paths and info files of `records`, as restore will take them
  // away (standardised).
  static std::vector<std::string> trashPlacesOf(const std::vector<TrashedItemRecord>& records);
  // The item at `path` measured where it lies now, as a scan measures it: a
  // folder by the disk scanner, a file by itself; nothing when it is gone,
  // is neither, or its measuring fails or stops.
  static std::optional<MeasuredItem> measuredNow(const std::string& path, const DiskScanEngine& scanner,
                                                 int64_t largeFileThresholdBytes,
                                                 const vorn::CancellationToken& cancellation = {});
  // The folders a cleanup of `items` changes (standardised): those that hold
  // them and the folders of the home Trash, where they go or come from.
  static std::vector<std::string> foldersChangedBy(const std::vector<std::string>& items);
  // The folders of the home Trash (its own, its files' and its info files')
  // that exist, by path.
  static std::unordered_set<std::string> trashFoldersThere();
  // The folders of the home Trash that exist now and were not `there`
  // before: made by a move, each with its own blocks.
  static std::vector<AppearedFile> trashFoldersMade(const std::unordered_set<std::string>& there);
  // Every regular file among `paths` with its figures, measured before a
  // cleanup moves it: for a scan that may have counted it where it lies
  // without a node of its own.
  static std::unordered_map<std::string, MovedItem::File> filesAmong(const std::vector<std::string>& paths);
  // What a removal for good of `paths` did, for the scans walking
  // meanwhile: each of them that is gone now left (`files`: the files'
  // figures before they went).
  static FolderChangeWatch::Changes removalChanges(const std::vector<std::string>& paths,
                                                   const std::unordered_map<std::string, MovedItem::File>& files);
  // The entries of the home Trash (its items and their info files), by
  // path.
  static std::vector<std::string> homeTrashEntries();
  // Puts what came back into the disk result: the tree (the folders on the
  // way grow by it) and the large files; what the tree holds already, or
  // has no folder for, stays out. The result the undo's worker grew
  // (`atRestore`) is swapped in when the result was not written since.
  void putRestoredItemsBack(RestoredTreeParts parts, PutBackAtRestore& atRestore);
  // `result` grown by `parts` as putRestoredItemsBack grows it, the large
  // files ordered and capped at `maxLargeFiles`; nothing when it does not
  // grow.
  static std::optional<DiskScanResult> grownByRestored(const DiskScanResult& result, RestoredTreeParts parts,
                                                       int maxLargeFiles);
  // The ids of the report's safe junk (safe, not in the Trash, not a cloud
  // copy, not ignored), in report order.
  std::vector<const SystemJunkItem*> safeJunk(const SystemJunkScanReport& report) const;
  // The list as the file holds it (read at start, or read again after a
  // write that failed), with what reading it met.
  void publishIgnoreList(IgnoreListStore::Contents contents);
  // Runs `change` on the list's file on a worker, after the changes asked
  // before it; then finishIgnoreListChange, and with `added` the list is
  // applied to the results, else only the caches are rebuilt.
  void changeIgnoreList(std::function<StoreUpdate<IgnoreListStore::Entries>(const IgnoreListStore&)> change,
                        vorn::VornBilingualText doneText, std::string_view failedEnglish,
                        std::string_view failedTurkish, bool added);
  // The end of a change of the list: the list written, or when the write
  // failed what the file still holds (`stored`, read again by the worker),
  // with a toast that says which.
  void finishIgnoreListChange(StoreUpdate<IgnoreListStore::Entries> update,
                              std::optional<IgnoreListStore::Contents> stored, const vorn::VornBilingualText& doneText,
                              std::string_view failedEnglish, std::string_view failedTurkish);
  // Drops what `ignoredList` covers from every selection, the shred queue
  // and the orphans.
  void pruneIgnoredFromSelections(const std::set<std::string>& ignoredList);
  // Records a cleanup or a smart scan in the history on a worker, after the
  // records asked before it, then publishes lifetimeStats (a failed write
  // is said: sayHistoryNotSaved; the statistics then are those kept for
  // this run).
  using HistoryRecord = std::function<StoreUpdate<CleanupLifetimeStats>(const CleanupHistoryStore&)>;
  void recordInHistory(HistoryRecord record);
  // The same from the work that did the cleanup, on any thread: its record
  // is asked for as the work goes, never on the way back, which a quit
  // never delivers. `queues` are the view model's (they outlive their jobs).
  static void recordInHistory(WorkQueues& queues, const CleanupHistoryStore& store,
                              const WayBack<CleanWorkspaceViewModel>& back, HistoryRecord record);
  // Says (and logs) that the history could not be written: beside the
  // toast on screen, and beside every toast shown until one that says it
  // has been shown its full time. The record and the cleanup's end come
  // back by two roads, in either order; the cleanup's own toast never hides
  // the problem.
  void sayHistoryNotSaved(const std::string& reason);
  // showToast without its log line.
  void presentToast(const vorn::VornBilingualText& text, bool isError);
  // Once a session, at the first Trash or shred request: an unreadable
  // list is named, since it protects nothing.
  void warnOfUnreadableIgnoreListOnce();
  // What the last reading of the list met besides its entries.
  bool ignoreListUnreadable_ = false;
  size_t ignoreListSkippedEntries_ = 0;
  bool warnedOfUnreadableIgnoreList_ = false;
  // The orphans that are not ignored, each one selected, and the places
  // their search could not read.
  void publishOrphans(const std::vector<Shared<OrphanedLeftoverItem>>& orphans,
                      std::vector<UnreadablePlace> unreadablePlaces);
  void publishOrphans(const std::vector<OrphanedLeftoverItem>& orphans, std::vector<UnreadablePlace> unreadablePlaces);
  // An engine's failure as an error toast; a cancellation stays silent.
  void showEngineFailure(const std::exception_ptr& failure);
  // As above; `unknownFailure` is shown for a failure of no known kind.
  void showEngineFailure(const std::exception_ptr& failure, const vorn::VornBilingualText& unknownFailure);
  std::optional<uint64_t> smartCareRun_;
  // The hook of systemJunkReport: the index is dropped, the caches rebuilt.
  void systemJunkReportDidSet();
  // The ignore flags and the ids in order of the published junk report.
  // A cache of answers about the published report: kept up to date from
  // const queries too (selectedSystemJunkBytes).
  mutable JunkReportIndex junkReportIndex_;
  // The index a scan's worker built, taken up by the report's did-set hook
  // when the report it was built for is the one written.
  std::optional<JunkReportIndex> preparedJunkReportIndex_;
  // The storage of the junk caches that the last rebuild replaced, filled
  // again by the next one: a keystroke allocates no list of its own.
  struct JunkCacheSpares {
    std::vector<const SystemJunkItem*> listed;
    std::array<std::vector<const SystemJunkItem*>, std::tuple_size_v<std::decay_t<decltype(allSystemJunkCategories())>>>
        sections;
  };
  JunkCacheSpares junkCacheSpares_;
  // smartCareReclaimableBytes and smartCareSafeCleanBytes with the writes
  // of the fields they were counted from.
  struct CountedFigure {
    std::array<uint64_t, 4> writes{};
    int64_t bytes = 0;
  };
  mutable std::optional<std::pair<std::array<uint64_t, 2>, DevSweepFigure>> smartCareDevFigure_;
  mutable std::optional<CountedFigure> smartCareReclaimable_;
  mutable std::optional<CountedFigure> smartCareSafeClean_;
  // trashBinBytes and shownJunkTotals, counted with the categories'
  // statistics.
  int64_t homeTrashBinBytes_ = 0;
  int64_t homeTrashItems_ = 0;
  EmptyTrashFigure emptyTrashFigure_;
  // The run id of the measuring of the Trash an Empty Trash waits for.
  std::optional<uint64_t> emptyTrashMeasureRun_;
  JunkTotals shownJunkTotals_;
  // What the junk caches were last built from (the writes of the report and
  // of the ignore list stand for their values): a search that only grows
  // filters the listed items, not the report.
  struct JunkCacheInputs {
    uint64_t reportWrites = 0;
    uint64_t ignoredWrites = 0;
    std::optional<SystemJunkCategory> filter;
    std::string query;
  };
  std::optional<JunkCacheInputs> junkCacheInputs_;
  // The fully selected duplicate groups and the selected bytes, worked out
  // together in one pass, and the writes of the groups and of the selection
  // they were worked out from.
  struct DuplicateSelectionSummary {
    uint64_t groupWrites = 0;
    uint64_t selectionWrites = 0;
    int64_t bytes = 0;
    std::unordered_set<std::string> hashes;
    DuplicateTrashFigure trash;
  };
  mutable std::optional<DuplicateSelectionSummary> duplicateSelectionSummary_;
  DevSweepFigure devSweepOfAll_;
  const DuplicateSelectionSummary& duplicateSelectionSummary() const;
  // An automatic selection of duplicate copies, worked out on a worker for
  // the groups and selection of the writes it names.
  struct DuplicateAutoSelection {
    uint64_t run = 0;
    uint64_t groupWrites = 0;
    uint64_t selectionWrites = 0;
    std::set<std::string> selected;
    int64_t selectedBytes = 0;
    std::unordered_set<std::string> fullySelectedHashes;
    DuplicateTrashFigure trash;
  };
  static std::set<std::string> duplicatesChosenByDate(const std::vector<DuplicateGroup>& groups, bool keepOldest);
  void finishDuplicateAutoSelection(DuplicateAutoSelection selection);
  uint64_t duplicateAutoSelectionRuns_ = 0;

 private:
  // Start-up after the declared values.
  void loadStoredState();
  // launchAtLoginEnabled and launchAtLoginOtherProgram as the entry reads now.
  // Reads the autostart entry on this thread: at construction only (the
  // switch reads it on a worker).
  void readLaunchAtLogin();
  struct LaunchAtLoginState {
    bool enabled = false;
    std::optional<std::string> otherProgram;  // the program another entry starts
  };
  struct LaunchAtLoginChange {
    bool changed = false;
    LaunchAtLoginState state;  // read again after the change
    std::optional<vorn::VornBilingualText> refusal;
  };
  static LaunchAtLoginState readLaunchAtLoginState(const vorn::LoginItemService* loginItem);
  void publishLaunchAtLogin(const LaunchAtLoginState& state);
  void finishLaunchAtLogin(uint64_t run, bool enabled, const LaunchAtLoginChange& change);
  uint64_t launchAtLoginRun_ = 0;
  // Where start-up found the damaged settings file kept, until the window
  // has said so, and how many of its keys were left out (0: all of them).
  std::optional<std::string> damagedSettingsKeptAs_;
  size_t damagedSettingsKeysLeftOut_ = 0;
  // The duplicate groups, their selection and their folder tree without the
  // removed paths.
  struct PrunedAtMove;
  void reconcileDuplicates(const RemovedPathSet& removed, bool scanRootRemoved, PrunedAtMove* atMove);
  // The duplicate groups the last move to the Trash took copies out of, as
  // they were before it (with their places in the list), and what that move
  // trashed: an undo puts the copies it brings back into their groups again,
  // so the list agrees with the disk and with the last pass's counts. Copies
  // kept by the move that later leave the disk another way leave these
  // groups too; a new pass's groups replace the whole memory.
  struct TrashedDuplicateCopies {
    // Shared, never changed: an undo's copy of the memory (a cleanup of
    // 50,000 junk folders remembers 50,000 receipts) copies a reference.
    std::shared_ptr<const std::unordered_set<TrashedItemRecord>> records;
    std::shared_ptr<const RemovedPathSet> trashedPaths;  // the records' standardised paths
    std::vector<std::pair<size_t, DuplicateGroup>> groupsBefore;
  };
  std::optional<TrashedDuplicateCopies> trashedDuplicateCopies_;
  // See requestDuplicateTree: the groups' tree is not built (the published
  // tree is none), whether it was ever asked for, and the build under way.
  bool duplicateTreeDeferred_ = false;
  bool duplicateTreeWanted_ = false;
  uint64_t duplicateTreeBuild_ = 0;  // the build under way (0: none)
  uint64_t duplicateTreeBuilds_ = 0;
  void finishDuplicateTreeBuild(uint64_t build, uint64_t groupsWrites, const std::optional<std::string>& anchor,
                                DuplicateTreeNodeRef tree);
  // Of the last move to the Trash, the standardised paths of the items the
  // disk map held as nodes when it began. An undo puts only these back into
  // the map: the map never held the others, or still counts them (a file a
  // crowded folder counts without listing it, a summarised folder's content),
  // as the move took from the map only what it held.
  std::unordered_set<std::string> mapPathsOfLastCleanup_;
  // The receipts of the last move to the Trash, as its worker copied them
  // (shared, never changed), and lastRestorableCleanup's write count when
  // the move published them: an undo takes them instead of copying 50,000
  // receipts on the GUI thread, while that field was not written since.
  std::shared_ptr<const std::vector<TrashedItemRecord>> restorableRecords_;
  uint64_t restorableRecordsWrites_ = 0;
  // What the reconciliation of the last move to the Trash took out of the
  // other results, for its undo; what an undo did not bring back stays.
  std::shared_ptr<const PrunedResults> prunedByLastCleanup_;
  // How often a scan published developer artefacts, and similar-photo
  // groups: what a move pruned goes back only into the list it left.
  uint64_t devArtifactScans_ = 0;
  uint64_t similarPhotoScans_ = 0;
  // How often a Smart Care run published its report: what a move took out
  // of one goes back only into that one.
  uint64_t smartCareReports_ = 0;
  // The folder the developer artefacts were found in (nothing: the home,
  // as Smart Care's sweep), and that of the sweep under way; whether the
  // list is what the sweep finds there (not so for a cluster scan, which
  // looked in some of its folders, a scan that looked for none, nor for a
  // sweep of the tool caches alone).
  std::optional<std::string> devArtifactsFolder_;
  bool devArtifactsAnswerWhole_ = true;
  std::optional<std::string> devScanFolder_;
  // Whether the disk scan result is of some folders only (a cluster scan):
  // its tree is then no tree of its root for the sweep.
  bool diskResultIsClusters_ = false;
  // The folder whose similar photos are published, if any.
  std::optional<std::string> similarPhotosFolder_;
  // The memory of the cleanup a running undo puts back, taken when it
  // starts: a cleanup that ends meanwhile replaces the memory above.
  std::optional<TrashedDuplicateCopies> restoringDuplicateCopies_;
  // The removals and put-backs the passes still running have to drop from
  // what they found (PassRemovalWatch).
  PassRemovalWatches passRemovals_;
  // The folders the cleanups change while a scan reads them: shared with
  // the workers of both.
  std::shared_ptr<FolderChangeWatch> folderChanges_ = std::make_shared<FolderChangeWatch>();
  // Both memories go: new groups were published.
  void forgetTrashedDuplicateCopies();
  // The groups that lose a copy to `removed` (the paths of `records`, the
  // receipts of a move), before the move is reconciled: as the move's
  // worker found them (`atMove`, whose list it takes) while the groups are
  // still those it judged.
  TrashedDuplicateCopies duplicateCopiesTrashedBy(std::unordered_set<TrashedItemRecord> records,
                                                  std::shared_ptr<const RemovedPathSet> removed,
                                                  PrunedAtMove* atMove = nullptr) const;
  // Puts the copies of the restored records back into their groups.
  void restoreTrashedDuplicateCopies(const TrashedDuplicateCopies& memory,
                                     const std::vector<TrashedItemRecord>& restored);
  // The folder the duplicate tree is rooted at when it holds every copy: the
  // scanned root, else the chosen folder.
  std::optional<std::string> duplicateTreeAnchor() const;
  void languageDidSet();
  void selectedTabDidSet();
  // The level the background duplicate pass is wanted at with the module
  // shown now.
  vorn::WorkPriority::Level backgroundPassLevel() const;
  // Publishes an alert of the guard's watch `guardRun` while that watch is
  // the current one and the switch is on; anything else is dropped.
  void receiveTrashGuardAlert(uint64_t guardRun, const TrashGuardAlert& alert);
  void finishVolumeRefresh(uint64_t request, std::vector<VolumeTelemetry> volumes);
  void finishSubfolderClusterLoad(uint64_t load, std::vector<ScanCluster> clusters);
  void scheduleTelemetryCycle(const TaskHandle& loop);
  // The refusal of an operation this build does not have.
  void refuseUnavailableOperation(std::string_view operation);
  void clearDiskHover();
  // One setting stored: see setAppTrashGuardEnabled.
  // `then` runs on the GUI thread once the file was written (or failed).
  void storeSetting(std::string_view key, nlohmann::json value,
                    std::function<void(CleanWorkspaceViewModel&)> then = {});
  // Has what the settings hold in memory written to their file on a worker,
  // after the writes asked before; a failure is reported.
  void writeSettingsFile(std::function<void(CleanWorkspaceViewModel&)> then = {});
  void reportSettingsWriteFailure(const std::error_code& error);
  // Runs `change` on the bookmark store on a worker, after every change
  // asked before it, then publishes the folders that still resolve.
  void changeBookmarks(std::function<void(vorn::VornSecurityBookmarkStore&)> change);
  void finishBookmarkChange(uint64_t request, std::vector<std::string> folders);
  static std::vector<std::string> resolvedBookmarkedFolders(const vorn::VornSecurityBookmarkStore& store);

  // The foreground scan flows' shared start, progress and end.
  struct DuplicateFlowResult {
    DuplicateScanResult found;
    DuplicateTreeNodeRef tree;
    // The folder searched (standardised), which the tree is rooted at, and
    // what cleanups removed while the pass ran (see PassRemovalWatch).
    std::string anchor;
    std::shared_ptr<const PassRemovalWatch> removals;
    bool treeBuilt = true;  // false: the tree was left to be built when asked for
  };
  struct SimilarPhotoFlowResult {
    SimilarPhotoScanResult found;
    std::string root;  // the folder searched, standardised
    std::shared_ptr<const PassRemovalWatch> removals;  // see PassRemovalWatch
  };
  // What a duplicate pass found, published: less what cleanups removed while
  // it ran; the groups' count and reclaimable bytes as published, for its toast.
  std::pair<size_t, int64_t> publishDuplicateResult(DuplicateFlowResult result);
  static int64_t flowWorkerCount();
  // For the passes that follow a scan on their own (one fewer).
  static int64_t backgroundFlowWorkerCount();
  TaskHandle beginForegroundScan(const std::string& initialPath);
  // How a leftover scan was asked for: by itself (a dropped or chosen
  // application), or to uninstall completely or reset an installed one.
  enum class LeftoverScanMode { leftovers, completeUninstall, appReset };
  struct AppLeftoverFlowResult {
    AppBundleReport report;
    LeftoverScanMode mode;
  };
  void startAppLeftoverScan(const std::string& applicationPath, LeftoverScanMode mode);
  // Progress of the run `runId`, dropped once that run is no longer running.
  ScanProgressHandler makeProgressHandler(uint64_t runId, double stageWeightStart, double stageWeightEnd);
  // Ends the run when it is the running one (false otherwise, or when it
  // failed or was cancelled; a failure is shown).
  bool endForegroundScan(uint64_t runId, const std::exception_ptr& failure);
  // Runs `work` for the foreground run; when it succeeds and the run is still
  // the running one, `success` stores the result and gives the toast, and
  // only then does the scan end (isScanning false, the monitor finished) and
  // the toast show: a view that redraws as the scan ends finds the results.
  template <typename Result, typename Work>
  void runForegroundScan(const TaskHandle& run, Work work,
                         vorn::VornBilingualText (CleanWorkspaceViewModel::*success)(Result));
  vorn::VornBilingualText finishDevArtifactScan(DevArtifactScanResult result);
  vorn::VornBilingualText finishDuplicateScan(DuplicateFlowResult result);
  vorn::VornBilingualText finishSimilarPhotoScan(SimilarPhotoFlowResult result);
  // Takes away the similar photos of a folder other than `root`, whose
  // results came now: beside them they would read as that folder's.
  void forgetSimilarPhotosOutside(const std::string& root);
  vorn::VornBilingualText finishAppLeftoverScan(AppLeftoverFlowResult result);
  // What the screening of one Trash request found: the items kept in the
  // caller's order (those of them deleted for good apart), the size of the
  // kept items when every size was given, and how many were left out.
  struct TrashRequestScreening {
    std::vector<std::string> kept;
    std::vector<std::string> keptForGood;
    // What the kept items free together (those moved and those deleted for
    // good), measured as the removal will count it, and the places inside
    // them that could not be read, whose contents are not in it.
    int64_t freedBytes = 0;
    std::vector<UnreadablePlace> unreadable;
    int64_t filesKeptElsewhere = 0;
    int64_t filesSharingDataCountedOnce = 0;
    int64_t refused = 0;
    int64_t skipped = 0;
    // The items no longer on the disk (standardised), left out of `kept`:
    // they leave the results instead.
    std::vector<std::string> gone;
  };
  static TrashRequestScreening screenTrashRequest(const std::vector<std::string>& urls,
                                                  const std::vector<std::string>& removedForGood,
                                                  const std::set<std::string>& ignoredList,
                                                  const std::string& homeDirectory, const TaskHandle& run);
  void finishTrashRequest(uint64_t runId, TrashRequestScreening screening, const std::string& title);
  // What the user sees changed under the request being screened (a scan
  // began): it publishes nothing.
  void forgetTrashRequestBeingScreened();
  // What the end of a move needs of every item it moved or deleted, worked
  // out on the move's worker, so that the GUI thread's share does not grow
  // with long lookups made item by item: the standardised paths that left
  // the disk as a lookup, the moves' receipts as a set, and the receipts
  // shared for the undo.
  struct MovedItems {
    std::shared_ptr<const RemovedPathSet> removed;
    std::unordered_set<TrashedItemRecord> receipts;
    std::shared_ptr<const std::vector<TrashedItemRecord>> recorded;
    // The items the run found no longer on the disk (standardised), taken
    // out of its failures: they leave the results, but not into the undo.
    std::vector<std::string> gone{};
  };
  static MovedItems movedItemsOf(const CleanupOutcome& moved, const CleanupOutcome& removedForGood);
  // The history record of one move to the Trash, asked for by the move's
  // worker as each batch of moves ends (CleanWorkspaceViewModelTrash.cpp).
  class TrashMoveRecording;
  // Takes the failures of items no longer on the disk out of `outcome`;
  // their standardised paths. It looks at the disk: on a worker.
  static std::vector<std::string> takeGoneFromFailures(CleanupOutcome& outcome);
  // Takes items found no longer on the disk out of every result, as a move
  // does (not into the undo), and says so: "n item(s) … taken out of the
  // list." (empty for none).
  vorn::VornBilingualText pruneItemsFoundGone(const std::vector<std::string>& gone);
  // The largest results as a move to the Trash found them when it was
  // confirmed, for its worker to prune once the items have moved: shared
  // values (taking them costs references, and no change made meanwhile
  // reaches them), each with how often its field had been written then.
  struct ResultsAtMove {
    std::optional<SystemJunkScanReport> junkReport;
    uint64_t junkReportWrites = 0;
    // The list the pruned report's index is made for.
    std::set<std::string> ignoredPaths;
    SharedSet<std::string> junkSelection;
    uint64_t junkSelectionWrites = 0;
    SharedSet<std::string> duplicateSelection;
    uint64_t duplicateSelectionWrites = 0;
    // The disk map's tree (a handle), the names of its files of several
    // names, and the scan's duplicate candidates.
    std::optional<DiskNode> tree;
    std::shared_ptr<const LinkedFileNames> linkedFiles;
    DuplicateCandidateList duplicateCandidates;
    // The duplicate groups (a copy of the list: a group copies its hash and
    // references to its lists), the published folder tree over them and the
    // folder it is rooted at, with the two fields' write counts.
    std::vector<DuplicateGroup> duplicateGroups;
    uint64_t duplicateGroupsWrites = 0;
    std::optional<DuplicateTreeNode> duplicateTree;
    uint64_t duplicateTreeWrites = 0;
    std::optional<std::string> duplicateTreeAnchor;
    bool duplicateTreeDeferred = false;  // no tree is built for the groups left
    // The copies the memories of trashed duplicate copies hold (the last
    // move's and the running undo's: each group's paths, a reference), with
    // the paths each memory's move trashed: judged on the worker as the
    // reconciliation judges them.
    struct MemoryFiles {
      std::shared_ptr<const RemovedPathSet> trashedPaths;
      std::vector<CompactPathList> files;
    };
    std::array<std::optional<MemoryFiles>, 2> memories;
  };
  // What the move's worker made of them, each pruned whole by the rule of
  // the reconciliation (RemovedPathSet), survivors in their order. The end
  // of the move swaps each in when its field still holds what was taken
  // (it was not written since); a field written meanwhile is pruned on the
  // GUI thread as it stands. What was taken comes back with it, to be let
  // go of on a worker.
  struct PrunedAtMove {
    ResultsAtMove taken;
    // The junk report without the removed items, with its index made for
    // it (and the ignore list taken), and the removed items in report order
    // (kept for the move's undo).
    std::optional<SystemJunkScanReport> junkReport;
    std::optional<JunkReportIndex> junkIndex;
    std::vector<SystemJunkItem> junkItemsGone;
    // The junk selection among the items left, made when the report was
    // pruned and the selection taken with it; and the ids of the removed
    // items it held (their ticks, for the undo).
    std::optional<SharedSet<std::string>> junkSelection;
    std::set<std::string> junkTickedGone;
    std::optional<SharedSet<std::string>> duplicateSelection;
    // The tree after the move, with the names of its files of several
    // names: nothing in it when the scanned root itself went.
    std::optional<std::optional<DiskNode>> tree;
    std::shared_ptr<const LinkedFileNames> linkedFiles;
    std::optional<DuplicateCandidateList> duplicateCandidates;
    // What the move did, for a tree written meanwhile: the items it took
    // (where they went) and the info files it made.
    std::vector<MovedItem> moves;
    std::vector<AppearedFile> appeared;
    // The duplicate groups without the copies that went (a group left with
    // fewer than two copies is none), in their order; the groups that lost
    // copies as they were, at their places (the memory the move's undo puts
    // them back from); and the folder tree of the groups left, pruned in
    // place or made again (no group before when none lost a copy). Nothing
    // when the move's worker did not judge them.
    struct DuplicatesAtMove {
      bool lostCopies = false;
      std::vector<DuplicateGroup> groups;
      std::vector<std::pair<size_t, DuplicateGroup>> groupsBefore;
      std::optional<DuplicateTreeNode> tree;
      // The copies left of groups that broke up: the last of their content,
      // which no selection may hold.
      std::vector<std::string> strandedCopies;
    };
    std::optional<DuplicatesAtMove> duplicates;
    // Of each memory taken, one mark beside each of its copies (in the
    // order its groups list them): nonzero where the copy leaves the memory.
    std::array<std::optional<std::vector<char>>, 2> memoryMarks;
  };
  ResultsAtMove resultsAtMove() const;
  static PrunedAtMove::DuplicatesAtMove duplicatesAfterMove(ResultsAtMove& taken, const RemovedPathSet& removed);
  static PrunedAtMove pruneResultsAtMove(ResultsAtMove taken, const RemovedPathSet& removed,
                                         std::vector<MovedItem> moves, std::vector<AppearedFile> appeared);
  // The moves of a run to the Trash and of the items it deleted for good,
  // for the tree `tree`: each item from where it lay to where it lies now,
  // with what the tree counted of a file it held without a node of its own
  // (`unlisted`, measured before the move, by standardised path), and the
  // info files the move made.
  // With `forScans`, the info files go in wherever they lie (a scan walking
  // meanwhile may hold a place for them that `tree` does not).
  static std::pair<std::vector<MovedItem>, std::vector<AppearedFile>> movesOfRun(
      const std::optional<DiskNode>& tree, const CleanupOutcome& moved, const CleanupOutcome& removedForGood,
      const std::unordered_map<std::string, MovedItem::File>& unlisted, bool forScans = false);
  // What the tree counts of each of `urls` it holds without a node of its
  // own, measured before they move (by standardised path).
  static std::unordered_map<std::string, MovedItem::File> unlistedFilesOf(const std::optional<DiskNode>& tree,
                                                                         const std::vector<std::string>& urls);
  // reconcileRemovedPaths, with what the move's worker pruned (`atMove`,
  // whose values it moves in where they still apply).
  void reconcileRemovedPaths(const RemovedPathSet& removed, PrunedResults* pruned, PrunedAtMove* atMove);
  // `heldByMap`: the standardised paths of the trashed items the disk map
  // held as nodes when the move began; `removedForGood`: what was deleted
  // from another volume's Trash in the same request.
  void finishTrash(uint64_t runId, CleanupOutcome outcome, const CleanupOutcome& removedForGood,
                   std::unordered_set<std::string> heldByMap, MovedItems movedItems, PrunedAtMove atMove);
  // An addition to the shred queue as its worker judged it: the standardised
  // paths allowed, and how many the guard and the ignore list refused.
  struct ShredQueueScreening {
    std::vector<std::string> allowed;
    int64_t blocked = 0;
    int64_t ignored = 0;
  };
  void finishShredQueueAddition(uint64_t epoch, const ShredQueueScreening& screening);
  // Moves on each time the queue is cleared: an addition judged before is dropped.
  uint64_t shredQueueEpoch_ = 0;
  // The feature operations' ends (shredder, performance, protection, Docker).
  void finishShred(ShredOutcome outcome, const std::vector<std::string>& queued, ShredPassMode mode);
  void finishPerformanceAudit(Shared<PerformanceAuditReport> report);
  void finishStartupAgentSwitch(const StartupAgentItem& agent, bool enable, Shared<PerformanceAuditReport> report);
  void finishMaintenanceTask(MaintenanceTaskKind kind, Shared<MaintenanceTaskResult> result,
                             Shared<PerformanceAuditReport> report);
  void finishProtectionScan(Shared<ProtectionScanReport> report, const std::exception_ptr& failure);
  void finishDockerPrune(DockerPruneTarget target, std::optional<DockerDiskReport> report,
                         std::vector<VolumeTelemetry> volumes, const std::exception_ptr& failure);

  // The turbo scan, the background duplicate pass and the cluster scans.
  struct DiskScanFlow;
  TaskHandle beginDiskScanRun();
  void startDiskScanTask(const TaskHandle& run, std::shared_ptr<const DiskScanFlow> flow);
  // On a scan's worker, once its walk is done: `result` made to hold what
  // the cleanups that ran during the walk did (waiting for those still
  // running), then published by `publish` at a moment no cleanup begins.
  // Throws vorn::CancellationError once cancelled.
  static void settleCleanupsDuring(FolderChangeWatch::Walk& walk, DiskScanResult& result,
                                   const WorkspaceEngineFactory& engines, const DiskScanSettings& settings,
                                   const vorn::CancellationToken& cancellation, const std::function<void()>& publish);
  void publishDiskPass(uint64_t runId, const DiskScanFlow& flow, DiskScanResult result);
  void finishDiskScan(uint64_t runId, const DiskScanFlow& flow, DiskScanResult result,
                      DevArtifactScanResult artifacts);
  void failDiskScan(uint64_t runId, const std::exception_ptr& failure, bool duringArtifactPass);
  void runSequentialClusters(const TaskHandle& run, std::shared_ptr<const DiskScanFlow> flow,
                             std::vector<ScanCluster> activeClusters);
  void publishClusterProgress(uint64_t runId, const std::string& clusterStatus, const std::string& stageText);
  void publishMergedClusters(uint64_t runId, const DiskScanFlow& flow, bool first, DiskScanResult merged,
                             DevArtifactScanResult artifacts);
  void finishSequentialClusters(uint64_t runId, const DiskScanFlow& flow, int64_t totalBytes, int64_t skippedEntries,
                                double seconds, std::vector<IndexedDuplicateCandidate> candidates);
  // A finished disk scan's toast, "<ready>" and, when the scan skipped
  // entries it could not read, the sentence that says so (an error toast
  // then: the map is not the whole folder).
  void showDiskScanReadyToast(const std::string& englishReady, const std::string& turkishReady,
                              int64_t skippedEntries);
  void finishBackgroundDuplicates(uint64_t runId, const std::exception_ptr& failure,
                                  std::optional<DuplicateFlowResult> result);
  bool isCurrentBackgroundPass(uint64_t runId) const;

  // A handle for new work with the next run id.
  TaskHandle makeTaskHandle();
  // A scan under way while a cleanup ended saw what it took: once the
  // scan's result is published, what went while it ran (its watch, started
  // when it began) and did not come back leaves the results again.
  void takeOutWhatWentDuring(const PassRemovalWatch& watch);
  WayBack<CleanWorkspaceViewModel> wayBack() { return WayBack<CleanWorkspaceViewModel>(this); }
  std::string homeDirectory() const { return services_.paths->homeDirectory(); }

  uint64_t nextRunId_ = 1;
  // Every handle made whose work may still run, for stopAllWork(); a handle
  // that only this list holds has ended and is let go of once the list has
  // grown to `startedRunsPruneAt_`.
  std::vector<TaskHandle> startedRuns_;
  size_t startedRunsPruneAt_ = 64;
  // Set by stopAllWork(): new handles are born stopped.
  bool workStopped_ = false;
  // The run id of the move to the Trash under way, if any.
  std::optional<uint64_t> trashRun_;
  // The Trash request being screened, if any, and how often the module had
  // been chosen when it was asked: a module chosen since makes it stale.
  std::optional<TaskHandle> trashRequestRun_;
  uint64_t tabWritesAtTrashRequest_ = 0;
  // The quit whose processes are being looked up, if any.
  std::optional<uint64_t> quitLookupRun_;
  // The run id of the newest report export under way, if any.
  std::optional<uint64_t> reportExportRun_;
  // What an export's worker met: the report could not be built, or not
  // written.
  struct ReportExportResult {
    std::optional<std::string> buildFailure;
    std::error_code writeError;
  };
  void finishReportExport(uint64_t runId, const std::string& destination, const ReportExportResult& result);
  // The run id of the restore under way, if any.
  std::optional<uint64_t> restoreRun_;
  // The run id of the latest measuring of the Trash's rows.
  std::optional<uint64_t> trashBinsRun_;
  // The rows counted again against the Trash, by their kind and id, with
  // what they hold now.
  struct SettledRows {
    std::map<std::string, PlaceBlocks> junk;
    std::map<std::string, PlaceBlocks> artefacts;
    std::map<std::string, PlaceBlocks> orphans;
    std::map<std::string, PlaceBlocks> traces;
    bool empty() const { return junk.empty() && artefacts.empty() && orphans.empty() && traces.empty(); }
  };
  void finishResettle(uint64_t runId, SettledRows rows);
  std::optional<uint64_t> resettleRun_;
  // How many writes of the junk report put the Trash's rows measured again
  // in place of those it held (its other rows stayed as they were).
  uint64_t junkReportTrashWrites_ = 0;
  // Whether the running undo dropped a measuring of the Trash under way
  // when it began (its end measures the Trash again).
  bool trashMeasuringDropped_ = false;
  // The run id of the foreground scan under way, if any.
  std::optional<uint64_t> runningScan_;
  // Whether the duplicate candidates of the kept disk result went to the
  // background pass rather than staying with it: a later duplicate search
  // of that folder then walks it, as the tree lists only part of a crowded
  // folder's files.
  bool keptResultGaveCandidatesAway_ = false;
  uint64_t volumeRefreshRequests_ = 0;
  uint64_t newestPublishedVolumeRefresh_ = 0;
};

}  // namespace sorvik
