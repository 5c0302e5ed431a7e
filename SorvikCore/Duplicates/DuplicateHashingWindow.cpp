#include "SorvikCore/Duplicates/DuplicateHashingWindow.h"

#include "SorvikCore/Duplicates/DuplicateProgressClock.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <algorithm>
#include <condition_variable>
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
                          const vorn::CancellationToken& cancellation, int64_t width, vorn::WorkPriority* priority) {
  using Level = vorn::WorkPriority::Level;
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

  std::mutex lock;  // guards everything below it
  size_t nextItem = 0;
  bool stopped = false;
  bool cancelled = false;
  std::exception_ptr failure;  // the first a worker threw
  int64_t completedCount = 0;
  int64_t completedBytes = 0;
  DuplicateProgressClock clock;
  // With a priority: the level wanted, the workers at each level, the items
  // being hashed (never more than `threads`, whichever threads hash them) and
  // the workers waiting for one of theirs to end.
  Level wanted = Level::normal;
  int workersAt[2] = {0, 0};
  int hashing = 0;
  int waitingForRoom = 0;
  std::condition_variable roomMade;
  std::condition_variable workersChanged;  // the asker waits on it
  std::vector<size_t> endedHelpers;        // the helpers that ended, to be joined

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

  // A worker at `level` (none: the one it was started at, for good) takes
  // items until there are none left, the search stops, or (a worker at the
  // background level) the normal level is wanted: then it leaves the rest to
  // workers at that level. A worker at the normal level lowers itself when
  // the background one is wanted. It counts among the workers at its level
  // until it leaves.
  const auto worker = [&](std::optional<Level>& level) {
    std::vector<std::optional<HashedFile>> results;
    std::optional<HashingItem> done;  // hashed, not yet folded
    std::unique_lock held(lock);
    const auto leave = [&] {
      if (level) {
        --workersAt[static_cast<int>(*level)];
        workersChanged.notify_all();
      }
    };
    while (true) {
      if (done) {
        --hashing;
        if (waitingForRoom > 0) {
          roomMade.notify_all();
        }
        // A hasher stops reading once the token is cancelled: what it gave
        // then is no result, and the partial map is thrown away.
        if (cancellation.isCancelled()) {
          cancelled = true;
          stopped = true;
        }
        if (!stopped) {
          for (size_t index = done->begin; index < done->end; ++index) {
            fold(index, results[index - done->begin]);
          }
        }
        done.reset();
      }
      if (stopped || nextItem >= items.size()) {
        leave();
        return;
      }
      if (level == Level::background && wanted == Level::normal) {
        leave();
        return;
      }
      if (level == Level::normal && wanted == Level::background) {
        held.unlock();
        vorn::WorkPriority::lowerCurrentThread();
        held.lock();
        --workersAt[static_cast<int>(Level::normal)];
        ++workersAt[static_cast<int>(Level::background)];
        level = Level::background;
        continue;
      }
      if (hashing >= threads) {
        // A worker of the other level finishes its item first.
        ++waitingForRoom;
        roomMade.wait(held);
        --waitingForRoom;
        continue;
      }
      if (cancellation.isCancelled()) {
        cancelled = true;
        stopped = true;
        continue;
      }
      const HashingItem item = items[nextItem++];
      ++hashing;
      held.unlock();
      results.assign(item.end - item.begin, std::nullopt);
      hasher(item, results);
      held.lock();
      done = item;
    }
  };

  // `helper`: its place among the helpers, for a worker the asker joins as
  // soon as it ends (a level that changes often starts many).
  const auto guardedWorker = [&](std::optional<Level> level, std::optional<size_t> helper) {
    try {
      worker(level);
    } catch (...) {
      const std::lock_guard guard(lock);
      if (!failure) {
        failure = std::current_exception();
      }
      stopped = true;
      if (level) {
        --workersAt[static_cast<int>(*level)];
      }
      roomMade.notify_all();
      workersChanged.notify_all();
    }
    if (helper) {
      const std::lock_guard guard(lock);
      endedHelpers.push_back(*helper);
      workersChanged.notify_all();
    }
  };

  std::vector<std::jthread> helpers;
  if (priority == nullptr) {
    // The calling thread hashes too; the others are started by it and so
    // run at its processor and disk priority, which threads of a shared pool
    // would not: a background pass at utility priority hashed on oneTBB's
    // workers at the normal one, beside the window drawing the scan's map.
    helpers.reserve(static_cast<size_t>(threads - 1));
    for (int thread = 1; thread < threads; ++thread) {
      try {
        helpers.emplace_back(guardedWorker, std::nullopt, std::nullopt);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: fewer hash the rest
      }
    }
    guardedWorker(std::nullopt, std::nullopt);
  } else {
    // The calling thread only starts workers at the level wanted: a thread
    // lowered cannot be raised, so workers at the normal level are started
    // through the priority (from a thread that never was lowered), those at
    // the background level lower themselves. It hashes only when no thread
    // at all can be had.
    const vorn::WorkPriority::Watch watch = priority->watch([&](Level level) {
      const std::lock_guard guard(lock);
      wanted = level;
      workersChanged.notify_all();
    });
    std::unique_lock held(lock);
    while (true) {
      if (!endedHelpers.empty()) {
        std::vector<size_t> ended;
        ended.swap(endedHelpers);
        held.unlock();
        for (const size_t helper : ended) {
          helpers[helper].join();
        }
        held.lock();
        continue;
      }
      const int working = workersAt[0] + workersAt[1];
      const int atWanted = wanted == Level::normal ? workersAt[static_cast<int>(Level::normal)] : working;
      const auto left = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), items.size() - nextItem));
      if (stopped || nextItem >= items.size() || atWanted >= left) {
        if (working == 0) {
          break;
        }
        workersChanged.wait(held);
        continue;
      }
      const Level level = wanted;
      ++workersAt[static_cast<int>(level)];
      held.unlock();
      const size_t helper = helpers.size();
      try {
        helpers.push_back(level == Level::normal
                              ? priority->startAtNormalPriority([&, helper] { guardedWorker(Level::normal, helper); })
                              : std::jthread([&, helper] {
                                  vorn::WorkPriority::lowerCurrentThread();
                                  guardedWorker(Level::background, helper);
                                }));
        held.lock();
      } catch (const std::system_error&) {
        held.lock();
        --workersAt[static_cast<int>(level)];
        if (workersAt[0] + workersAt[1] == 0) {
          // No thread to be had and none hashing: the rest is hashed here,
          // at whatever priority this thread runs.
          held.unlock();
          guardedWorker(std::nullopt, std::nullopt);
          held.lock();
          break;
        }
        // Fewer hash the rest; more are asked for when one leaves.
        workersChanged.wait(held);
      }
    }
  }
  for (std::jthread& helper : helpers) {
    if (helper.joinable()) {
      helper.join();
    }
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  if (cancelled) {
    throw vorn::CancellationError{};
  }
  return buckets;
}

}  // namespace sorvik::duplicates_detail
