#include "SorvikCore/VadUdara/DevArtifactMeasurement.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace sorvik::devartifact_detail {

int64_t daysSinceModified(const std::optional<Date>& lastModified, Date now) {
  return lastModified ? vorn::wholeDaysBetween(*lastModified, now) : 0;
}

void sortArtifacts(std::vector<DevArtifactItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DevArtifactItem& left, const DevArtifactItem& right) {
    if (left.reclaimableBytes != right.reclaimableBytes) {
      return left.reclaimableBytes > right.reclaimableBytes;
    }
    return left.url < right.url;
  });
}

std::vector<DevArtifactItem> measureArtifacts(const DevArtifactCandidates& candidates, int64_t width,
                                              const std::function<void(const ScanProgress&)>& onProgress,
                                              const vorn::CancellationToken& cancellation) {
  std::vector<DevArtifactItem> items;
  if (candidates.empty()) {
    return items;
  }
  items.reserve(candidates.size());
  const auto total = static_cast<int64_t>(candidates.size());
  const int threads = static_cast<int>(std::clamp<int64_t>(width, 1, total));
  const Date now = std::chrono::system_clock::now();
  constexpr std::chrono::milliseconds reportInterval{100};

  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex foldLock;  // guards everything below it
  bool cancelled = false;
  int64_t completedBytes = 0;
  auto lastReport = std::chrono::steady_clock::now();

  const auto fold = [&](DevArtifactItem item) {
    completedBytes = saturatingAdd(completedBytes, item.reclaimableBytes);
    items.push_back(std::move(item));
    if (!onProgress) {
      return;
    }
    const auto completed = static_cast<int64_t>(items.size());
    const auto reading = std::chrono::steady_clock::now();
    const bool last = completed == total;
    if (!last && reading - lastReport < reportInterval) {
      return;
    }
    lastReport = reading;
    onProgress(ScanProgress{completed, completedBytes, items.back().url,
                            last ? ScanPhase::completed : ScanPhase::scanning,
                            static_cast<double>(completed) / static_cast<double>(total)});
  };

  const auto stop = [&] {
    const std::lock_guard lock(foldLock);
    cancelled = true;
    stopped.store(true, std::memory_order_relaxed);
  };

  const auto worker = [&] {
    while (!stopped.load(std::memory_order_relaxed)) {
      const size_t index = next.fetch_add(1, std::memory_order_relaxed);
      if (index >= candidates.size()) {
        return;
      }
      if (cancellation.isCancelled()) {
        stop();
        return;
      }
      const DevArtifactCandidate& candidate = candidates[index];
      const DirectorySizeSummary summary = BulkDirectoryReader::measureSizeParallel(candidate.path, cancellation);
      if (cancellation.isCancelled()) {
        stop();  // the walk may have stopped short: its sums are not the folder's
        return;
      }
      DevArtifactItem item(candidate.kind, candidate.path, candidate.projectName,
                           summary.allocatedSize >= 1 ? summary.allocatedSize : summary.logicalSize,
                           summary.fileCount, summary.latestModificationDate,
                           daysSinceModified(summary.latestModificationDate, now));
      const std::lock_guard lock(foldLock);
      if (cancelled) {
        return;
      }
      fold(std::move(item));
    }
  };

  // Plain threads, not pool jobs: a pool thread waiting inside one folder's
  // parallel walk could pick up another worker's whole loop and hold the
  // first folder back until that loop ends. The size walks themselves run on
  // the shared pool.
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    for (int thread = 1; thread < threads; ++thread) {
      helpers.emplace_back(worker);
    }
    worker();
  }
  if (cancelled) {
    throw vorn::CancellationError{};
  }
  return items;
}

}  // namespace sorvik::devartifact_detail
