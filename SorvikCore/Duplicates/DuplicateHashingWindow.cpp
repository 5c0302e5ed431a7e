#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace sorvik::duplicates_detail {

HashBuckets computeHashes(const std::vector<FileEntryMeta>& files, ScanPhase phase, const FileHasher& hasher,
                          const FileHasher& fallback, const std::function<void(const ScanProgress&)>& onProgress,
                          const vorn::CancellationToken& cancellation, int64_t width) {
  HashBuckets buckets;
  if (files.empty()) {
    return buckets;
  }
  const auto total = static_cast<int64_t>(files.size());
  const int threads = static_cast<int>(std::clamp<int64_t>(width, 1, total));

  std::atomic<size_t> nextIndex{0};
  std::atomic<bool> stopped{false};
  std::mutex foldLock;  // guards everything below it
  bool cancelled = false;
  int64_t completedCount = 0;
  int64_t completedBytes = 0;
  DuplicateProgressClock clock;
  std::vector<const std::string*> hashOfIndex(files.size(), nullptr);
  std::vector<std::pair<size_t, size_t>> equalToEarlier;  // (file, the file it equals)

  const auto worker = [&] {
    while (!stopped.load(std::memory_order_relaxed)) {
      const size_t index = nextIndex.fetch_add(1, std::memory_order_relaxed);
      if (index >= files.size()) {
        return;
      }
      if (cancellation.isCancelled()) {
        const std::lock_guard lock(foldLock);
        cancelled = true;
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      const FileEntryMeta& file = files[index];
      std::optional<HashedFile> hashed = hasher(index);

      const std::lock_guard lock(foldLock);
      if (cancelled) {
        return;  // the partial map is thrown away
      }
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
