#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"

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
                          ScanPhase phase, const ItemHasher& hasher, const FileHasher& fallback,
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
  std::vector<const std::string*> hashOfIndex(files.size(), nullptr);
  std::vector<std::pair<size_t, size_t>> equalToEarlier;  // (file, the file it equals)

  const auto fold = [&](size_t index, std::optional<HashedFile>& hashed) {
    const FileEntryMeta& file = files[index];
    ++completedCount;
    completedBytes += file.size;
    if (hashed && hashed->sameContentAs) {
      equalToEarlier.emplace_back(index, *hashed->sameContentAs);
    } else if (hashed) {
      const auto bucket = buckets.try_emplace(std::move(hashed->hash)).first;
      bucket->second.push_back({index, hashed->identity});
      hashOfIndex[index] = &bucket->first;
    }
    if (onProgress && (completedCount == total || clock.isDue())) {
      clock.restart();
      onProgress(ScanProgress{completedCount, completedBytes, file.url, phase,
                              static_cast<double>(completedCount) / static_cast<double>(total)});
    }
  };

  const auto worker = [&] {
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

  tbb::task_arena arena(threads);
  arena.execute([&] {
    tbb::task_group group;
    for (int thread = 0; thread < threads; ++thread) {
      group.run(worker);
    }
    group.wait();
  });
  if (cancelled) {
    throw vorn::CancellationError{};
  }
  for (const auto& [index, earlier] : equalToEarlier) {
    if (const std::string* hash = hashOfIndex[earlier]) {
      buckets[*hash].push_back({index, std::nullopt});
    } else if (std::optional<HashedFile> own = fallback(index); own && !own->sameContentAs) {
      buckets[std::move(own->hash)].push_back({index, own->identity});
    }
  }
  return buckets;
}

}  // namespace sorvik::duplicates_detail
