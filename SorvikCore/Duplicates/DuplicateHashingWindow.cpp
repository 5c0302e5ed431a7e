#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ScanThreadLimit.h"
#include "VornKit/Utilities/ThreadSanitizerHandOff.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace sorvik::duplicates_detail {

std::vector<HashingItem> singleFileItems(size_t fileCount) {
  std::vector<HashingItem> items(fileCount);
  for (size_t index = 0; index < fileCount; ++index) {
    items[index] = {index, index + 1};
  }
  return items;
}

HashBuckets computeHashes(const std::vector<FileEntryMeta>& files, const std::vector<HashingItem>& items,
                          ScanPhase phase, const ItemHasher& hasher,
                          const std::function<void(const ScanProgress&)>& onProgress,
                          const vorn::CancellationToken& cancellation, int64_t width) {
  HashBuckets buckets;
  if (files.empty() || items.empty()) {
    return buckets;
  }
  const auto total = static_cast<int64_t>(files.size());
  const int threads = static_cast<int>(std::clamp<int64_t>(width, 1, static_cast<int64_t>(items.size())));

  std::atomic<size_t> nextItem{0};
  std::atomic<bool> stopped{false};
  std::mutex foldLock;  // guards everything below it
  bool cancelled = false;
  int64_t completedCount = 0;
  int64_t completedBytes = 0;
  DuplicateProgressClock clock;

  const auto fold = [&](size_t index, std::optional<HashedFile>& hashed) {
    const FileEntryMeta& file = files[index];
    ++completedCount;
    completedBytes = saturatingAdd(completedBytes, file.size);
    if (hashed) {
      buckets[std::move(hashed->hash)].push_back({index, hashed->identity});
    }
    if (onProgress && (completedCount == total || clock.isDue())) {
      clock.restart();
      onProgress(ScanProgress{completedCount, completedBytes, file.url, phase,
                              static_cast<double>(completedCount) / static_cast<double>(total)});
    }
  };

  const auto worker = [&] {
    vorn::threadSanitizer::acquired(&nextItem);
    std::vector<std::optional<HashedFile>> results;
    while (!stopped.load(std::memory_order_relaxed)) {
      const size_t itemIndex = nextItem.fetch_add(1, std::memory_order_relaxed);
      if (itemIndex >= items.size()) {
        return;
      }
      if (cancellation.isCancelled()) {
        const std::lock_guard lock(foldLock);
        cancelled = true;
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      const HashingItem item = items[itemIndex];
      results.assign(item.end - item.begin, std::nullopt);
      hasher(item, results);

      const std::lock_guard lock(foldLock);
      if (cancelled) {
        return;  // the partial map is thrown away
      }
      for (size_t index = item.begin; index < item.end; ++index) {
        fold(index, results[index - item.begin]);
      }
    }
  };

  const ScanThreadLimit limit(static_cast<size_t>(threads));
  tbb::task_arena arena(ScanThreadLimit::arenaWidth(static_cast<size_t>(threads)));
  vorn::threadSanitizer::released(&nextItem);
  arena.execute([&] {
    tbb::task_group group;
    for (int thread = 0; thread < threads; ++thread) {
      group.run(worker);
    }
    group.wait();
  });
  // The workers' last writes were made under the lock; taking it orders them
  // before the reads below also where the wait's own ordering is not seen.
  { const std::lock_guard lock(foldLock); }
  if (cancelled) {
    throw vorn::CancellationError{};
  }
  return buckets;
}

}  // namespace sorvik::duplicates_detail
