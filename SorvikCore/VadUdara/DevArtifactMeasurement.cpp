#include "SorvikCore/VadUdara/DevArtifactMeasurement.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"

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
                                              const vorn::CancellationToken& cancellation,
                                              std::vector<UnreadablePlace>* unreadable) {
  std::vector<DevArtifactItem> items;
  if (candidates.empty()) {
    return items;
  }
  const auto total = static_cast<int64_t>(candidates.size());
  const int threads = static_cast<int>(std::clamp<int64_t>(width, 1, total));
  const Date now = std::chrono::system_clock::now();
  constexpr std::chrono::milliseconds reportInterval{100};

  // Each folder's walk names the files of several names it met; what they
  // free is settled once every folder is measured.
  struct Measured {
    DirectorySizeSummary summary;
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
    std::optional<UnreadablePlace> unreadable;  // when the walk did not read it whole
  };
  std::vector<Measured> measured(candidates.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex foldLock;  // guards everything below it
  bool cancelled = false;
  std::vector<size_t> finished;  // candidate indices in the order their walks ended
  finished.reserve(candidates.size());
  int64_t completedBytes = 0;
  auto lastReport = std::chrono::steady_clock::now();

  // Progress counts each folder's files of one name and its folders: a
  // figure for the progress only.
  const auto fold = [&](size_t index) {
    const DirectorySizeSummary& summary = measured[index].summary;
    completedBytes = saturatingAdd(completedBytes, saturatingAdd(summary.allocatedSize, summary.folderBytes));
    finished.push_back(index);
    if (!onProgress) {
      return;
    }
    const auto completed = static_cast<int64_t>(finished.size());
    const auto reading = std::chrono::steady_clock::now();
    const bool last = completed == total;
    if (!last && reading - lastReport < reportInterval) {
      return;
    }
    lastReport = reading;
    onProgress(ScanProgress{completed, completedBytes, candidates[index].path,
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
      Measured result;
      result.summary =
          BulkDirectoryReader::measureSizeParallel(candidates[index].path, result.linkedNames, {}, cancellation);
      if (cancellation.isCancelled()) {
        stop();  // the walk may have stopped short: its sums are not the folder's
        return;
      }
      result.unreadable = UnreadablePlaceNotes::measuredPlace(candidates[index].path, result.summary);
      const std::lock_guard lock(foldLock);
      if (cancelled) {
        return;
      }
      measured[index] = std::move(result);
      fold(index);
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

  // Each folder offers what removing it alone frees (RemovalFigure): a
  // file of several names only when all its names lie inside it, or lie in
  // a Trash already ("node_modules" of links into a package store frees
  // nothing); a sweep of several folders is figured as one removal.
  TrashedNames trashed;
  std::vector<PlaceBlocks> blocks(candidates.size());
  for (size_t index = 0; index < candidates.size(); ++index) {
    blocks[index] = PlaceBlocks::of(measured[index].summary, std::move(measured[index].linkedNames));
    RemovalFigure::countNamesInTrash(blocks[index], trashed.count());
  }
  if (unreadable != nullptr) {
    for (Measured& result : measured) {
      if (result.unreadable) {
        unreadable->push_back(std::move(*result.unreadable));
      }
    }
  }
  items.reserve(candidates.size());
  for (const size_t index : finished) {
    const DevArtifactCandidate& candidate = candidates[index];
    const DirectorySizeSummary& summary = measured[index].summary;
    DevArtifactItem& item = items.emplace_back(candidate.kind, candidate.path, candidate.projectName, 0,
                                               summary.fileCount, summary.latestModificationDate,
                                               daysSinceModified(summary.latestModificationDate, now));
    item.setBlocks(std::move(blocks[index]));
  }
  return items;
}

}  // namespace sorvik::devartifact_detail
