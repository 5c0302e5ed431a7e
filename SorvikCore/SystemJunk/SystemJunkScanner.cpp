#include "SorvikCore/SystemJunk/SystemJunkScanner.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
#include "SorvikCore/SystemJunk/JunkLocationWalk.h"
#include "SorvikCore/SystemJunk/RunningPrograms.h"
#include "SorvikCore/SystemJunk/SystemJunkCollectors.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ThreadSanitizerHandOff.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>

namespace sorvik {
namespace {

// What the hand-over to the measuring tasks is told to ThreadSanitizer on:
// a task names it before it reads anything of its copy of the worker (the
// captures themselves were written by the thread that made the task, so a
// tag reached through them would be read before the hand-over is seen).
const char measuringHandOff = 0;

constexpr std::chrono::milliseconds progressInterval{90};

// What measuring one candidate gave: its measurement (none when the guard
// refuses it), and the place itself when the walk could not read all of it.
struct Measured {
  std::optional<JunkLocationWalk::Measurement> measurement;
  std::optional<UnreadablePlace> unreadable;
};

Measured measure(const JunkCandidate& candidate, const std::string& homePath,
                 const vorn::CancellationToken& cancellation) {
  if (!SIPProtectedPathGuard::validate(candidate.url, homePath).isAllowed()) {
    return {};
  }
  JunkLocationWalk::Measurement measurement;
  if (candidate.listedSize) {
    measurement = JunkLocationWalk::measureListedFile(candidate.url, *candidate.listedSize,
                                                      candidate.looksForModelWeights);
  } else {
    measurement = JunkLocationWalk::measure(candidate.url, candidate.looksForModelWeights, cancellation);
  }
  Measured measured;
  measured.unreadable = UnreadablePlaceNotes::measuredPlace(candidate.url, measurement.summary);
  measured.measurement = std::move(measurement);
  return measured;
}

// The candidate's item when its share of what removing the whole offer
// frees (`size`) reaches its category's minimum by what its files free
// (`size` less its folders' own blocks, which a folder of nothing takes);
// `readWhole` when the walk could read all of it.
std::optional<SystemJunkItem> itemFor(const JunkCandidate& candidate, const JunkLocationWalk::Measurement& measurement,
                                      int64_t size, int64_t folderBytes, bool readWhole) {
  const int64_t filesFree = size - std::min(size, folderBytes);
  if (filesFree < candidate.minimumBytes) {
    return std::nullopt;
  }
  const DirectorySizeSummary& summary = measurement.summary;
  // A cache holding downloaded weights is a model store, whatever its name:
  // listed with the models for review, never cleaned unasked. One holding a
  // file too large for a cache may hold weights of a format not known, and
  // one not read whole may hold anything in what could not be read: they
  // stay in their category, for review.
  const bool modelStore = measurement.holdsModelWeights;
  const bool forReview = modelStore || measurement.holdsLargeFile || !readWhole;
  return SystemJunkItem(modelStore ? SystemJunkCategory::aiAndMLCaches : candidate.category, candidate.name,
                        candidate.detail, candidate.url, size, std::max<int64_t>(summary.fileCount, 1),
                        summary.latestModificationDate, forReview ? JunkSafetyLevel::review : candidate.safetyLevel,
                        candidate.isEvictableCloudItem, candidate.isRunningAppCache);
}

}  // namespace

bool SystemJunkScanner::listsBefore(const SystemJunkItem& left, const SystemJunkItem& right) {
  if (left.sizeBytes != right.sizeBytes) {
    return left.sizeBytes > right.sizeBytes;
  }
  return vorn::unicode::localizedStandardLess(left.name, right.name);
}

SystemJunkScanner::SystemJunkScanner(const std::string& homeDirectory, int64_t maxConcurrency)
    : SystemJunkScanner(JunkLocationProfile::forThisSystem(homeDirectory), maxConcurrency) {}

SystemJunkScanner::SystemJunkScanner(JunkLocationProfile profile, int64_t maxConcurrency)
    : profile(std::move(profile)),
      homeDirectory(vorn::standardizedPath(this->profile.homeDirectory)),
      maxConcurrency(std::max<int64_t>(maxConcurrency, 1)),
      ignoreListFile(IgnoreListStore::defaultFileURL().string()) {}

SystemJunkScanReport SystemJunkScanner::scan(const std::set<std::string>& runningBundleIDs,
                                             const ProgressCallback& onProgress,
                                             const vorn::CancellationToken& cancellation) const {
  const auto start = clock();
  std::vector<UnreadablePlace> unreadable;
  const std::vector<JunkCandidate> candidates =
      SystemJunkCollectors::collectAll(profile, runningBundleIDs, unreadable);
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  // The preference sweep runs beside the measuring and is not cancelled
  // with it: a failing scan still waits for it before it reports.
  std::vector<UnreadablePlace> unreadablePreferences;
  std::future<std::vector<SystemJunkItem>> preferences =
      std::async(std::launch::async,
                 [this, &unreadablePreferences] { return scanBrokenPreferencesParallel(&unreadablePreferences); });
  std::vector<SystemJunkItem> items;
  try {
    items = measureCandidates(candidates, onProgress, cancellation, &unreadable);
  } catch (...) {
    preferences.wait();
    throw;
  }
  std::vector<SystemJunkItem> broken = preferences.get();
  items.insert(items.end(), std::make_move_iterator(broken.begin()), std::make_move_iterator(broken.end()));
  std::stable_sort(items.begin(), items.end(), listsBefore);
  unreadable.insert(unreadable.end(), std::make_move_iterator(unreadablePreferences.begin()),
                    std::make_move_iterator(unreadablePreferences.end()));
  UnreadablePlaceNotes::sortAndMerge(unreadable);

  const std::vector<VolumeTelemetry> volumes = VolumeTelemetryService::currentVolumes();
  const int64_t purgeable = volumes.empty() ? 0 : volumes.front().purgeableBytes;
  const double seconds = std::chrono::duration<double>(clock() - start).count();
  SystemJunkScanReport report(std::move(items), purgeable, std::chrono::system_clock::now(),
                              std::max(seconds, 0.001), std::move(unreadable));
  report.unreadableTrashPlaces = trashPlacesAmong(report.unreadablePlaces);
  return report;
}

TrashBinScan SystemJunkScanner::scanTrashBins(const vorn::CancellationToken& cancellation) const {
  SystemJunkCollectors::Candidates candidates;
  ClaimedJunkPaths claimed;
  std::vector<UnreadablePlace> unreadable;
  SystemJunkCollectors::collectTrashItems(profile, candidates, claimed, unreadable);
  TrashBinScan scan;
  scan.rows = measureCandidates(candidates, {}, cancellation, &unreadable);
  UnreadablePlaceNotes::sortAndMerge(unreadable);
  scan.unreadablePlaces = trashPlacesAmong(unreadable);
  return scan;
}

std::vector<UnreadablePlace> SystemJunkScanner::trashPlacesAmong(const std::vector<UnreadablePlace>& places) const {
  std::vector<std::string> folders;
  for (const JunkTrashLocation& trash : profile.trashLocations) {
    folders.push_back(vorn::standardizedPath(trash.itemsFolder));
    if (trash.infoFolder) {
      folders.push_back(vorn::standardizedPath(*trash.infoFolder));
    }
  }
  std::vector<UnreadablePlace> inTrash;
  for (const UnreadablePlace& place : places) {
    const bool inside = std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
      return vorn::pathLiesUnder(place.path, folder);
    });
    if (inside) {
      inTrash.push_back(place);
    }
  }
  return inTrash;
}

std::vector<SystemJunkItem> SystemJunkScanner::measureCandidates(const std::vector<JunkCandidate>& candidates,
                                                                 const ProgressCallback& onProgress,
                                                                 const vorn::CancellationToken& cancellation,
                                                                 std::vector<UnreadablePlace>* unreadable) const {
  if (candidates.empty()) {
    return {};
  }
  const auto total = static_cast<int64_t>(candidates.size());
  const int width = static_cast<int>(std::clamp<int64_t>(maxConcurrency, 1, total));

  std::vector<Measured> measured(candidates.size());
  std::atomic<size_t> nextCandidate{0};
  std::atomic<bool> stopped{false};
  std::mutex foldLock;  // guards the figures below and the progress calls
  int64_t completed = 0;
  int64_t keptBytes = 0;
  auto lastReport = clock();

  // Each worker takes the next candidate in list order as soon as it is
  // free, so at most `width` walks run and a finished one is replaced at once.
  const auto worker = [&] {
    vorn::threadSanitizer::acquired(&measuringHandOff);
    while (!stopped.load(std::memory_order_relaxed)) {
      const size_t index = nextCandidate.fetch_add(1, std::memory_order_relaxed);
      if (index >= candidates.size()) {
        return;
      }
      if (cancellation.isCancelled()) {
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      // Isolated: while its walk waits for its own sub-folders, this thread
      // must not pick up another candidate's whole walk.
      Measured result = tbb::this_task_arena::isolate(
          [&] { return measure(candidates[index], homeDirectory, cancellation); });

      const std::lock_guard lock(foldLock);
      ++completed;
      std::string currentPath;
      // Before the files of several names are settled below: a figure for
      // the progress only.
      const int64_t ownBytes = result.measurement ? result.measurement->summary.allocatedSize : 0;
      if (result.measurement && ownBytes >= candidates[index].minimumBytes) {
        keptBytes = saturatingAdd(keptBytes, ownBytes);
        currentPath = candidates[index].url;
      }
      measured[index] = std::move(result);
      if (onProgress) {
        const auto now = clock();
        if (completed == total || now - lastReport >= progressInterval) {
          lastReport = now;
          onProgress(ScanProgress{completed, keptBytes, std::move(currentPath),
                                  completed == total ? ScanPhase::completed : ScanPhase::scanning,
                                  static_cast<double>(completed) / static_cast<double>(total)});
        }
      }
    }
  };
  // The tasks are made (each a copy of the worker, which it reads first)
  // before ThreadSanitizer is told of the hand-over, and started after it.
  tbb::task_group group;
  std::vector<tbb::task_handle> workers;
  for (int slot = 0; slot < width; ++slot) {
    workers.push_back(group.defer(worker));
  }
  vorn::threadSanitizer::released(&measuringHandOff);  // the figures above, set up before the hand-over
  for (tbb::task_handle& task : workers) {
    group.run(std::move(task));
  }
  group.wait();
  // A walk that noticed the cancellation returned partial figures: a
  // cancelled scan gives no report at all.
  if (stopped.load() || cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }

  // The workers wrote their results under the lock; reading them under it
  // too makes that order visible to the thread sanitizer, which cannot see
  // the one the task group's wait gives (TBB is built without it).
  const std::lock_guard lock(foldLock);
  // Each row offers what removing it alone frees (RemovalFigure); a file
  // two rows hold names of frees nothing with either alone, and is offered
  // by both: a row stays when its share of the whole offer reaches its
  // category's minimum, and a selection of both frees the file once. A
  // name in a Trash is gone already for a row that goes to the Trash; the
  // Trash's own rows are emptied with their names.
  TrashedNames trashed;
  std::vector<PlaceBlocks> blocks(measured.size());
  RemovalTally offer;
  for (size_t index = 0; index < measured.size(); ++index) {
    if (const std::optional<JunkLocationWalk::Measurement>& measurement = measured[index].measurement) {
      blocks[index] = PlaceBlocks::of(measurement->summary, measurement->linkedNames);
      if (candidates[index].category != SystemJunkCategory::trashBins) {
        RemovalFigure::countNamesInTrash(blocks[index], trashed.count());
      } else {
        RemovalFigure::markNamesInTrash(blocks[index]);
      }
      blocks[index].add(candidates[index].companionBlocks);
      offer.add(blocks[index]);
    }
  }
  std::vector<SystemJunkItem> items;
  for (size_t index = 0; index < measured.size(); ++index) {
    Measured& result = measured[index];
    if (result.measurement) {
      if (std::optional<SystemJunkItem> item = itemFor(candidates[index], *result.measurement,
                                                       offer.freedWith(blocks[index]), blocks[index].folderBytes,
                                                       !result.unreadable.has_value())) {
        item->setBlocks(std::move(blocks[index]));
        items.push_back(std::move(*item));
      }
    }
    if (result.unreadable && unreadable != nullptr) {
      unreadable->push_back(std::move(*result.unreadable));
    }
  }
  return items;
}

std::set<std::string> SystemJunkScanner::currentRunningBundleIDs() {
  return RunningPrograms::runningIdentifiers("/proc", ::getuid());
}

}  // namespace sorvik
