#include "SorvikCore/SystemJunk/SystemJunkScanner.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/VolumeTelemetryService.h"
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

constexpr std::chrono::milliseconds progressInterval{90};

std::optional<SystemJunkItem> measure(const JunkCandidate& candidate, const std::string& homePath,
                                      const vorn::CancellationToken& cancellation) {
  if (!SIPProtectedPathGuard::validate(candidate.url, homePath).isAllowed()) {
    return std::nullopt;
  }
  const DirectorySizeSummary summary = candidate.listedSize
                                           ? *candidate.listedSize
                                           : BulkDirectoryReader::measureSizeParallel(candidate.url, cancellation);
  const int64_t size = summary.allocatedSize >= 1 ? summary.allocatedSize : summary.logicalSize;
  if (size < candidate.minimumBytes) {
    return std::nullopt;
  }
  return SystemJunkItem(candidate.category, candidate.name, candidate.detail, candidate.url, size,
                        std::max<int64_t>(summary.fileCount, 1), summary.latestModificationDate,
                        candidate.safetyLevel, candidate.isEvictableCloudItem, candidate.isRunningAppCache);
}

// Larger first; equal sizes by name in the file browser's order.
bool listsBefore(const SystemJunkItem& left, const SystemJunkItem& right) {
  if (left.sizeBytes != right.sizeBytes) {
    return left.sizeBytes > right.sizeBytes;
  }
  return vorn::unicode::localizedStandardLess(left.name, right.name);
}

}  // namespace

SystemJunkScanner::SystemJunkScanner(const std::string& homeDirectory, int64_t maxConcurrency)
    : SystemJunkScanner(JunkLocationProfile::forThisSystem(homeDirectory), maxConcurrency) {}

SystemJunkScanner::SystemJunkScanner(JunkLocationProfile profile, int64_t maxConcurrency)
    : profile(std::move(profile)),
      homeDirectory(vorn::standardizedPath(this->profile.homeDirectory)),
      maxConcurrency(std::max<int64_t>(maxConcurrency, 1)) {}

SystemJunkScanReport SystemJunkScanner::scan(const std::set<std::string>& runningBundleIDs,
                                             const ProgressCallback& onProgress,
                                             const vorn::CancellationToken& cancellation) const {
  const auto start = clock();
  const std::vector<JunkCandidate> candidates = SystemJunkCollectors::collectAll(profile, runningBundleIDs);
  if (cancellation.isCancelled()) {
    throw vorn::CancellationError{};
  }
  // The preference sweep runs beside the measuring and is not cancelled
  // with it: a failing scan still waits for it before it reports.
  std::future<std::vector<SystemJunkItem>> preferences =
      std::async(std::launch::async, [this] { return scanBrokenPreferencesParallel(); });
  std::vector<SystemJunkItem> items;
  try {
    items = measureCandidates(candidates, onProgress, cancellation);
  } catch (...) {
    preferences.wait();
    throw;
  }
  std::vector<SystemJunkItem> broken = preferences.get();
  items.insert(items.end(), std::make_move_iterator(broken.begin()), std::make_move_iterator(broken.end()));
  std::stable_sort(items.begin(), items.end(), listsBefore);

  const std::vector<VolumeTelemetry> volumes = VolumeTelemetryService::currentVolumes();
  const int64_t purgeable = volumes.empty() ? 0 : volumes.front().purgeableBytes;
  const double seconds = std::chrono::duration<double>(clock() - start).count();
  return SystemJunkScanReport(std::move(items), purgeable, std::chrono::system_clock::now(),
                              std::max(seconds, 0.001));
}

std::vector<SystemJunkItem> SystemJunkScanner::measureCandidates(const std::vector<JunkCandidate>& candidates,
                                                                 const ProgressCallback& onProgress,
                                                                 const vorn::CancellationToken& cancellation) const {
  if (candidates.empty()) {
    return {};
  }
  const auto total = static_cast<int64_t>(candidates.size());
  const int width = static_cast<int>(std::clamp<int64_t>(maxConcurrency, 1, total));

  std::vector<std::optional<SystemJunkItem>> measured(candidates.size());
  std::atomic<size_t> nextCandidate{0};
  std::atomic<bool> stopped{false};
  std::mutex foldLock;  // guards the figures below and the progress calls
  int64_t completed = 0;
  int64_t keptBytes = 0;
  auto lastReport = clock();

  // Each worker takes the next candidate in list order as soon as it is
  // free, so at most `width` walks run and a finished one is replaced at once.
  const auto worker = [&] {
    vorn::threadSanitizer::acquired(&nextCandidate);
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
      std::optional<SystemJunkItem> item = tbb::this_task_arena::isolate(
          [&] { return measure(candidates[index], homeDirectory, cancellation); });

      const std::lock_guard lock(foldLock);
      ++completed;
      std::string currentPath;
      if (item) {
        keptBytes = saturatingAdd(keptBytes, item->sizeBytes);
        currentPath = item->url;
      }
      measured[index] = std::move(item);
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
  tbb::task_group group;
  vorn::threadSanitizer::released(&nextCandidate);  // the figures above, set up before the hand-over
  for (int slot = 0; slot < width; ++slot) {
    group.run(worker);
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
  std::vector<SystemJunkItem> items;
  for (std::optional<SystemJunkItem>& item : measured) {
    if (item) {
      items.push_back(std::move(*item));
    }
  }
  return items;
}

std::set<std::string> SystemJunkScanner::currentRunningBundleIDs() {
  return RunningPrograms::runningIdentifiers("/proc", ::getuid());
}

}  // namespace sorvik
