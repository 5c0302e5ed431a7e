#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace sorvik::duplicates_detail {

std::vector<HashingItem> singleFileItems(size_t fileCount) {
  std::vector<HashingItem> items(fileCount);
  for (size_t index = 0; index < fileCount; ++index) {
    items[index] = {index, index + 1};
  }
  return items;
}

HashKey::HashKey(std::string text) {
  if (const std::optional<HashDigest> digest = digestOfHashText(text)) {
    digest_ = *digest;
  } else {
    other_ = std::make_shared<const std::string>(std::move(text));
  }
}

std::string HashKey::text() const { return other_ ? *other_ : hashTextOf(digest_); }

size_t HashKey::hashValue() const {
  if (other_) {
    return std::hash<std::string>{}(*other_);
  }
  // A digest's bytes are as good as random: its first eight are the hash.
  size_t value = 0;
  std::memcpy(&value, digest_.data(), sizeof(value));
  return value;
}

HashBuckets computeHashes(const std::vector<FileEntryMeta>& files, const std::vector<HashingItem>& items,
                          ScanPhase phase, const ItemHasher& hasher,
                          const std::function<void(const ScanProgress&)>& onProgress,
                          const vorn::CancellationToken& cancellation, int64_t width) {
  HashBuckets buckets;
  if (files.empty() || items.empty()) {
    return buckets;
  }
  if (files.size() > HashBucketEntry::maximumFiles) {
    throw std::length_error("A duplicate search can hash at most " + std::to_string(HashBucketEntry::maximumFiles) +
                            " files at once.");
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
      buckets[std::move(hashed->hash)].emplace_back(index, hashed->identity, hashed->freedBytes);
    }
    if (onProgress && (completedCount == total || clock.isDue())) {
      clock.restart();
      onProgress(ScanProgress{completedCount, completedBytes, file.path(), phase,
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
      // A hasher stops reading once the token is cancelled: what it gave
      // then is no result, and the partial map is thrown away.
      if (cancellation.isCancelled()) {
        cancelled = true;
        stopped.store(true, std::memory_order_relaxed);
      }
      if (cancelled) {
        return;
      }
      for (size_t index = item.begin; index < item.end; ++index) {
        fold(index, results[index - item.begin]);
      }
    }
  };

  // The calling thread hashes too; the others are started by it and so
  // run at its processor and disk priority, which threads of a shared pool
  // would not: a background pass at utility priority hashed on oneTBB's
  // workers at the normal one, beside the window drawing the scan's map.
  std::exception_ptr failure;  // the first a worker threw, guarded by `foldLock`
  const auto guardedWorker = [&] {
    try {
      worker();
    } catch (...) {
      const std::lock_guard lock(foldLock);
      if (!failure) {
        failure = std::current_exception();
      }
      stopped.store(true, std::memory_order_relaxed);
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    for (int thread = 1; thread < threads; ++thread) {
      try {
        helpers.emplace_back(guardedWorker);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: fewer hash the rest
      }
    }
    guardedWorker();
  }  // joined here
  if (failure) {
    std::rethrow_exception(failure);
  }
  if (cancelled) {
    throw vorn::CancellationError{};
  }
  return buckets;
}

}  // namespace sorvik::duplicates_detail
