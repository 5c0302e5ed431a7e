/*
 * The catalogue and quit operations share one shape: a public method checks that its service
 * exists, hands copies of what it needs to a worker, and the worker posts its result back to a
 * finish method that updates the observable properties. The totals and the filtered list are
 * computed from those properties on each call, so nothing derived is stored here. A catalogue scan
 * is guarded by its busy flag, a quit lookup by the id of its latest run. Quitting takes two
 * steps, lookup then confirmation, and ends by scheduling a new catalogue scan.
 */
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Uninstaller/ApplicationProcessMatch.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <unistd.h>

#include <chrono>

// The applications panel: the filtered catalogue and its totals, the
// catalogue scan with the ghost leftovers (all selected, the ignore list
// applied), the inspection of one application for a complete uninstall or a
// reset, and the quit request sent to a running application's processes
// once the user confirmed the processes it names.

namespace sorvik {
namespace {

// Wait between the outcome of a quit request and the new catalogue scan, 0.7 seconds; it applies
// whether or not a process was reached.
constexpr std::chrono::milliseconds recatalogueDelay{700};

}  // namespace

// An application is listed when it passes both the chosen mode and the search text, in catalogue
// order. The text is trimmed and lowercased once, then looked for as a substring of the lowercased
// name or bundle identifier: " Fire " becomes "fire" and finds "Firefox". Text made only of spaces
// becomes empty and filters nothing.
std::vector<Shared<InstalledAppInfo>> CleanWorkspaceViewModel::filteredInstalledApps() const {
  const std::string query = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(appSearchText.get()));
  const AppFilterMode mode = appFilterMode.get();
  // Read once, so that the whole list is judged against the same moment.
  const vorn::Date now = services_.clock->now();
  std::vector<Shared<InstalledAppInfo>> listed;
  for (const Shared<InstalledAppInfo>& app : installedApps.get()) {
    bool passes = true;
    switch (mode) {
      case AppFilterMode::all:
        break;
      case AppFilterMode::unused90d:
        passes = app->isUnusedOver90Days(now);
        break;
      case AppFilterMode::universal:
        passes = app->architecture == AppBinaryArchitecture::universal;
        break;
      case AppFilterMode::intel:
        passes = app->architecture == AppBinaryArchitecture::intel;
        break;
      case AppFilterMode::running:
        passes = app->isRunning;
        break;
    }
    if (passes && (query.empty() || vorn::unicode::lowercased(app->name).find(query) != std::string::npos ||
                   vorn::unicode::lowercased(app->bundleIdentifier).find(query) != std::string::npos)) {
      listed.push_back(app);
    }
  }
  return listed;
}

// The same clock that filteredInstalledApps judges the 90 days by, so ages worked out from this
// date agree with the filter.
vorn::Date CleanWorkspaceViewModel::currentDate() const { return services_.clock->now(); }

// Sums over the whole catalogue, not the filtered list, so the search text and the mode do not
// change the figure.
int64_t CleanWorkspaceViewModel::totalUniversalNonNativeBytes() const {
  ByteCountTotal total;
  for (const Shared<InstalledAppInfo>& app : installedApps.get()) {
    total.add(app->nonNativeSliceBytes);
  }
  return total.value();
}

// Collects copies of the places noted on the applications, then sorts and merges them; the result
// is empty when no application carries a note.
std::vector<UnreadablePlace> CleanWorkspaceViewModel::installedAppUnreadablePlaces() const {
  std::vector<UnreadablePlace> places;
  for (const Shared<InstalledAppInfo>& app : installedApps.get()) {
    if (app->unreadable) {
      places.push_back(*app->unreadable);
    }
  }
  UnreadablePlaceNotes::sortAndMerge(places);
  return places;
}

// Counts the listed leftovers whether selected or not. The blocks of each item go into one tally
// instead of adding up a size per item, because the answer is for the set as a whole.
int64_t CleanWorkspaceViewModel::orphansOfAllBytes() const {
  RemovalTally total;  // what removing them together frees
  for (const Shared<OrphanedLeftoverItem>& item : orphanedLeftovers.get()) {
    total.add(item->blocks);
  }
  return total.bytes();
}

// Walks the items rather than the ids, so a selected id that no longer has an item in the list
// adds nothing.
int64_t CleanWorkspaceViewModel::selectedOrphanBytes() const {
  RemovalTally total;  // what removing them together frees
  const std::set<std::string>& selected = selectedOrphanIDs.get();
  for (const Shared<OrphanedLeftoverItem>& item : orphanedLeftovers.get()) {
    if (selected.contains(item->id)) {
      total.add(item->blocks);
    }
  }
  return total.bytes();
}

// Replaces the list and the selection together: each leftover that is not ignored is kept and
// selected, so earlier deselections do not survive. With three leftovers of which one is ignored,
// two are listed and two ids are selected. The unreadable places are passed on without consulting
// the ignore list.
void CleanWorkspaceViewModel::publishOrphans(const std::vector<Shared<OrphanedLeftoverItem>>& orphans,
                                             std::vector<UnreadablePlace> unreadablePlaces) {
  const IgnoredPathMatcher ignored(ignoredPaths.get());
  std::vector<Shared<OrphanedLeftoverItem>> kept;
  std::set<std::string> ids;
  for (const Shared<OrphanedLeftoverItem>& item : orphans) {
    if (!ignored.isIgnored(item->url)) {
      kept.push_back(item);
      ids.insert(item->id);
    }
  }
  orphanUnreadablePlaces.set(std::move(unreadablePlaces));
  orphanedLeftovers.set(std::move(kept));
  // Set after the list, so the ids name items that are already published.
  selectedOrphanIDs.set(std::move(ids));
}

// Copies each value into a shared constant object and delegates, which keeps the ignore and
// selection rules in the other overload alone.
void CleanWorkspaceViewModel::publishOrphans(const std::vector<OrphanedLeftoverItem>& orphans,
                                             std::vector<UnreadablePlace> unreadablePlaces) {
  std::vector<Shared<OrphanedLeftoverItem>> shared;
  shared.reserve(orphans.size());
  for (const OrphanedLeftoverItem& item : orphans) {
    shared.push_back(std::make_shared<const OrphanedLeftoverItem>(item));
  }
  publishOrphans(shared, std::move(unreadablePlaces));
}

void CleanWorkspaceViewModel::scanApplicationsCatalog() {
  if (isScanningAppsCatalog.get()) {
    return;
  }
  const std::shared_ptr<const ApplicationCatalogEngine> engine =
      services_.engines->makeApplicationCatalog(homeDirectory());
  // Checked before the busy flag is raised; otherwise the flag would stay set with no scan to
  // clear it, and later calls would return at the guard above.
  if (!engine) {
    refuseUnavailableOperation("scanApplicationsCatalog");
    return;
  }
  isScanningAppsCatalog.set(true);
  forgetTrashRequestBeingScreened();
  // Only a quit cancels a catalogue scan: its busy flag is the only guard.
  const TaskHandle run = makeTaskHandle();
  // The watch is started while the closure is built, before the worker begins, so it spans the
  // whole scan. The closure also holds the engine, which keeps it alive until the work is done.
  services_.workQueues->startUserInitiated([engine, run, back = wayBack(), watch = passRemovals_.start()] {
    WorkOutcome<ApplicationCatalogEngine::Catalog> outcome = WorkOutcome<ApplicationCatalogEngine::Catalog>::capture(
        [&] { return engine->scanCatalog(run.cancellation()); });
    back.post([outcome = std::move(outcome), watch](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishApplicationsCatalog(std::move(outcome));
      // Has to follow the finish method, which replaces the lists: entries taken out earlier would
      // come back with the scan's results.
      viewModel.takeOutWhatWentDuring(*watch);
    });
  });
}

// On failure only the busy flag changes and the error is shown; the previous catalogue and
// leftovers stay on screen. On success the flag is cleared once the new lists are in place.
void CleanWorkspaceViewModel::finishApplicationsCatalog(WorkOutcome<ApplicationCatalogEngine::Catalog> outcome) {
  if (!outcome.value) {
    isScanningAppsCatalog.set(false);
    showEngineFailure(outcome.failure);
    return;
  }
  // The count and its noun are taken before the vector is moved into the property below;
  // afterwards its size could no longer be relied on.
  const std::string apps = std::to_string(outcome.value->installedApps.size());
  const std::string installed =
      vorn::englishNoun(static_cast<int64_t>(outcome.value->installedApps.size()), "app", "apps");
  installedApps.set(std::move(outcome.value->installedApps));
  publishOrphans(outcome.value->orphanedLeftovers, std::move(outcome.value->orphanUnreadablePlaces));
  isScanningAppsCatalog.set(false);
  // Smart Care's hygiene pillar counts these orphans now.
  followResultsInSmartCareReport();
  // What removing every ghost leftover frees, as their cleanup counts it.
  RemovalTally keptBytes;
  // Reads the published list rather than the scan's outcome, so the toast leaves out ignored
  // leftovers: five found with two ignored are announced as three, with the size of those three.
  for (const Shared<OrphanedLeftoverItem>& item : orphanedLeftovers.get()) {
    keptBytes.add(item->blocks);
  }
  const std::string kept = std::to_string(orphanedLeftovers.get().size());
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(keptBytes.bytes());
  showToast(t("Cataloged " + apps + " installed " + installed + " & " + kept + " ghost leftover(s) (" + size.english +
                  ").",
              apps + " kurulu uygulama ve " + kept + " hayalet artık (" + size.turkish + ") listelendi."),
            false);
}

// A reset keeps the application itself: resetMode turns off both the bundle's inclusion in the
// trash and the matching argument of the leftover scan. The two must stay in agreement.
void CleanWorkspaceViewModel::inspectInstalledApp(const InstalledAppInfo& app, bool resetMode) {
  applicationsSubMode.set(ApplicationsSubMode::bundleInspector);
  includeAppBundleInTrash.set(!resetMode);
  scanAppLeftovers(app.url, !resetMode);
}

// Sends no signal; it only looks up the processes and leads to a request for confirmation. The
// worker gets copies of the application's fields, since the reference may no longer be valid when
// it runs.
void CleanWorkspaceViewModel::quitRunningApp(const InstalledAppInfo& app) {
  if (!services_.runningApplications) {
    refuseUnavailableOperation("quitRunningApp");
    return;
  }
  // The request on screen stands for the application asked about before.
  pendingQuitRequest.set(std::nullopt);
  const TaskHandle run = makeTaskHandle();
  // Remembers only the latest lookup. If run 7 is followed by run 8, the answer of 7 is dropped
  // when it arrives and 8 is still awaited.
  quitLookupRun_ = run.runId;
  // Listing /proc and resolving the application's location read the disk:
  // on a worker, the request to confirm once the processes are known.
  services_.workQueues->startUserInitiated([processes = services_.runningApplications, name = app.name,
                                            url = app.url, kind = app.kind, identifier = app.bundleIdentifier,
                                            runId = run.runId, back = wayBack(), user = ::getuid(),
                                            self = ::getpid()] {
    const ApplicationProcessMatch match(url, kind, identifier);
    std::vector<QuitConfirmationRequest::Process> found;
    for (const RunningProcess& process : quitTargets(processes->list(), match, user, self)) {
      found.push_back({process.pid(), shownProcessName(process.process)});
    }
    QuitConfirmationRequest request = QuitConfirmationRequest::make(name, url, kind, identifier, std::move(found));
    back.post([runId, request = std::move(request)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishQuitLookup(runId, std::move(request));
    });
  });
}

void CleanWorkspaceViewModel::finishQuitLookup(uint64_t runId, QuitConfirmationRequest request) {
  // An empty optional also differs from any id, so an answer is dropped when no lookup is awaited.
  if (quitLookupRun_ != runId) {
    return;
  }
  quitLookupRun_.reset();
  // With no process found there is nothing to confirm, so the user gets a plain notice and no
  // request is put up.
  if (request.processes.empty()) {
    showToast(t(request.appName + " is not currently running.", request.appName + " şu an çalışmıyor."), false);
    return;
  }
  pendingQuitRequest.set(std::move(request));
}

// The id must match the request on screen, so a late cancel meant for an earlier request leaves a
// newer one standing. An empty id matches nothing.
void CleanWorkspaceViewModel::cancelPendingQuit(const std::string& requestId) {
  const std::optional<QuitConfirmationRequest>& pending = pendingQuitRequest.get();
  if (pending && !requestId.empty() && pending->id == requestId) {
    pendingQuitRequest.set(std::nullopt);
  }
}

// Acts only on the request whose id the caller names; with a stale or empty id it returns without
// a message and leaves any pending request in place.
void CleanWorkspaceViewModel::confirmPendingQuit(const std::string& requestId) {
  const std::optional<QuitConfirmationRequest>& pending = pendingQuitRequest.get();
  if (!pending || requestId.empty() || pending->id != requestId || !services_.runningApplications) {
    return;
  }
  // Copied first, because pending refers to the property's own value, which the next line clears.
  // Clearing it before the work starts also makes a second confirmation with the same id stop at
  // the check above.
  QuitConfirmationRequest request = *pending;
  pendingQuitRequest.set(std::nullopt);
  // Only the processes the user was shown, each read again right before
  // its signal: one that ended meanwhile, or whose number another process
  // took, is not the application's any more and is left alone.
  services_.workQueues->startUserInitiated(
      [processes = services_.runningApplications, request = std::move(request), back = wayBack()] {
        // Rebuilt from the identity stored in the request, so the processes are checked against
        // the application the user confirmed.
        const ApplicationProcessMatch match(request.appURL, request.appKind, request.bundleIdentifier);
        std::vector<pid_t> unreached;
        for (const QuitConfirmationRequest::Process& process : request.processes) {
          if (!processes->requestQuit(process.pid, match)) {
            unreached.push_back(process.pid);
          }
        }
        back.post([appName = request.appName, targets = request.processes.size(),
                   unreached = std::move(unreached)](CleanWorkspaceViewModel& viewModel) {
          viewModel.finishQuitRunningApp(appName, targets, unreached);
        });
      });
}

void CleanWorkspaceViewModel::finishQuitRunningApp(const std::string& appName, size_t targets,
                                                   const std::vector<pid_t>& unreached) {
  for (const pid_t pid : unreached) {
    appLogger.warn("The quit request did not reach process " + std::to_string(pid) + " of " + appName, "workspace");
  }
  // One process reached is enough to report success: with three targets and one unreached the quit
  // counts as sent, and only three out of three unreached gives the error. Each one missed is
  // logged above in either case.
  if (unreached.size() < targets) {
    showToast(t("Sent Quit signal to " + appName + ".", appName + " uygulamasına kapatma sinyali gönderildi."), false);
  } else {
    showToast(t("Could not send the Quit signal to " + appName + ".",
                appName + " uygulamasına kapatma sinyali gönderilemedi."),
              true);
  }
  // The new catalogue shows whether the application ended.
  services_.scheduler->after(recatalogueDelay, std::stop_token{},
                             [viewModel = QPointer<CleanWorkspaceViewModel>(this)] {
                               // The QPointer turns null when the view model is destroyed, so a
                               // delay that runs out afterwards does nothing.
                               if (viewModel) {
                                 viewModel->scanApplicationsCatalog();
                               }
                             });
}

}  // namespace sorvik
