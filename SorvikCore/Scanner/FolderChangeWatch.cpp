/*
 * Lets walks read folders while cleanups change them, and makes sure that a walk learns of each
 * cleanup it overlapped before it publishes. Beginnings and cleanup ends tick one logical clock,
 * which tells overlapping cleanups from those that were over before the walk began. The folders of
 * a cleanup stay marked as long as its entry is kept, and listsWhole() answers from these marks.
 * After its listing a walk calls takeCleanups() and then end(), which refuses while a cleanup is
 * still to be taken. All of them work on one State under its mutex.
 */
#include "SorvikCore/Scanner/FolderChangeWatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace sorvik {

struct FolderChangeWatch::Cleanup::State {
  struct CleanupEntry {
    uint64_t number = 0;
    uint64_t began = 0;  // on the watch's clock
    // Empty while the cleanup is still running.
    std::optional<uint64_t> ended;
    std::vector<std::string> folders;
    Changes changes;
  };
  struct WalkEntry {
    uint64_t number = 0;
    uint64_t began = 0;
    // Numbers of the cleanups already handed to this walk, so that none is applied twice.
    std::unordered_set<uint64_t> taken;
    std::unordered_set<std::string> listedWhole;
  };

  std::mutex mutex;
  std::condition_variable changed;
  // The folders marked, with repeats: read without the lock by every
  // listing, so a walk pays nothing while it is 0.
  std::atomic<size_t> markedCount{0};
  // Counts marks per folder: one named by two cleanups stays marked until both are pruned. The
  // transparent comparison lets listsWhole look up a string_view without building a string.
  std::map<std::string, size_t, std::less<>> marked;
  uint64_t clock = 0;  // ticks at every beginning and end
  uint64_t nextNumber = 1;
  std::vector<CleanupEntry> cleanups;  // in the order they began
  std::vector<WalkEntry> walks;

  // Whether the walk is to take the cleanup: it did not end before the
  // walk began, and the walk has not taken it yet.
  static bool concerns(const CleanupEntry& cleanup, const WalkEntry& walk) {
    // For a walk that began at 5, a cleanup that ended at 4 is of no concern, while one that ran
    // from 3 to 6 is, and so is one still running.
    return !walk.taken.contains(cleanup.number) && (!cleanup.ended || *cleanup.ended > walk.began);
  }

  // The pointer leads into a vector that other calls grow and shrink, so it holds only while the
  // lock is held.
  WalkEntry* walk(uint64_t number) {
    const auto found =
        std::find_if(walks.begin(), walks.end(), [&](const WalkEntry& entry) { return entry.number == number; });
    return found != walks.end() ? &*found : nullptr;
  }

  // Lets go of the cleanups that ended and that no walk is to take, with
  // their marks. Call with the lock held.
  void prune() {
    std::erase_if(cleanups, [&](const CleanupEntry& cleanup) {
      // A running cleanup stays even when there is no walk, because one may begin before it ends
      // and must find the folders marked.
      if (!cleanup.ended ||
          std::any_of(walks.begin(), walks.end(), [&](const WalkEntry& walk) { return concerns(cleanup, walk); })) {
        return false;
      }
      // Mirrors beginCleanup: a folder listed twice was counted twice, and is taken back twice.
      for (const std::string& folder : cleanup.folders) {
        const auto found = marked.find(folder);
        if (found != marked.end() && --found->second == 0) {
          marked.erase(found);
        }
        markedCount.fetch_sub(1);
      }
      return true;
    });
  }

  CleanupEntry* cleanup(uint64_t number) {
    const auto found = std::find_if(cleanups.begin(), cleanups.end(),
                                    [&](const CleanupEntry& entry) { return entry.number == number; });
    return found != cleanups.end() ? &*found : nullptr;
  }

  void endCleanup(uint64_t number) {
    {
      const std::lock_guard lock(mutex);
      if (CleanupEntry* entry = cleanup(number)) {
        // Ticking here gives every walk that begins later a higher number, so this cleanup does
        // not concern it.
        entry->ended = ++clock;
      }
      prune();
    }
    // Wakes the walks waiting in takeCleanups, after unlocking so that they can take the mutex at
    // once.
    changed.notify_all();
  }
};

FolderChangeWatch::FolderChangeWatch() : state_(std::make_shared<Cleanup::State>()) {}

FolderChangeWatch::~FolderChangeWatch() = default;

std::unique_ptr<FolderChangeWatch::Cleanup> FolderChangeWatch::beginCleanup(std::vector<std::string> folders) {
  const std::lock_guard lock(state_->mutex);
  const uint64_t number = state_->nextNumber++;
  for (const std::string& folder : folders) {
    ++state_->marked[folder];
    state_->markedCount.fetch_add(1);
  }
  state_->cleanups.push_back({number, ++state_->clock, std::nullopt, std::move(folders), {}});
  // The last argument says whether a walk was under way when the cleanup began.
  return std::unique_ptr<Cleanup>(new Cleanup(state_, number, !state_->walks.empty()));
}

std::unique_ptr<FolderChangeWatch::Walk> FolderChangeWatch::beginWalk() {
  const std::lock_guard lock(state_->mutex);
  const uint64_t number = state_->nextNumber++;
  state_->walks.push_back({number, ++state_->clock, {}, {}});
  return std::unique_ptr<Walk>(new Walk(state_, number));
}

FolderChangeWatch::Cleanup::~Cleanup() { end(); }

// Calls `changes` only while a walk exists, and with the lock held, so it must not call back into
// the watch. A later call replaces what an earlier one told. It has to come before end(), as a
// waiting walk may copy the changes as soon as the cleanup has ended.
void FolderChangeWatch::Cleanup::tell(const std::function<Changes()>& changes) {
  const std::lock_guard lock(state_->mutex);
  State::CleanupEntry* entry = state_->cleanup(number_);
  if (entry != nullptr && !state_->walks.empty()) {
    entry->changes = changes();
  }
}

void FolderChangeWatch::Cleanup::end() {
  // Makes a second call, such as the destructor's after an explicit end(), do nothing; otherwise
  // it could move the recorded end to a later tick.
  if (!std::exchange(ended_, true)) {
    state_->endCleanup(number_);
  }
}

FolderChangeWatch::Walk::~Walk() {
  {
    const std::lock_guard lock(state_->mutex);
    // Finds nothing after a successful end(). For a walk given up earlier, this lets go of the
    // cleanups kept for it.
    std::erase_if(state_->walks, [&](const Cleanup::State::WalkEntry& walk) { return walk.number == number_; });
    state_->prune();
  }
  state_->changed.notify_all();
}

bool FolderChangeWatch::Walk::listsWhole(std::string_view folder) {
  if (state_->markedCount.load() == 0) {
    return false;
  }
  const std::lock_guard lock(state_->mutex);
  Cleanup::State::WalkEntry* walk = state_->walk(number_);
  // Only the exact path counts; a folder below a marked one is not marked by it.
  if (walk == nullptr || !state_->marked.contains(folder)) {
    return false;
  }
  walk->listedWhole.emplace(folder);
  return true;
}

std::unordered_set<std::string> FolderChangeWatch::Walk::listedWhole() const {
  const std::lock_guard lock(state_->mutex);
  const Cleanup::State::WalkEntry* walk = state_->walk(number_);
  return walk != nullptr ? walk->listedWhole : std::unordered_set<std::string>{};
}

// Waits until no cleanup that concerns the walk is running, including those that begin during the
// wait, then hands over all untaken ones in the order they began.
std::vector<FolderChangeWatch::TakenCleanup> FolderChangeWatch::Walk::takeCleanups(
    const vorn::CancellationToken& cancellation) {
  std::unique_lock lock(state_->mutex);
  for (;;) {
    Cleanup::State::WalkEntry* walk = state_->walk(number_);
    // Cancellation gives the same empty list as having nothing to take, so a caller must ask the
    // token to tell them apart.
    if (walk == nullptr || cancellation.isCancelled()) {
      return {};
    }
    bool running = false;
    for (const Cleanup::State::CleanupEntry& cleanup : state_->cleanups) {
      running = running || (Cleanup::State::concerns(cleanup, *walk) && !cleanup.ended);
    }
    if (!running) {
      break;
    }
    // A cleanup ends by itself; the wait is only cut short to look at the
    // scan's cancellation.
    state_->changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  // Looked up again under the lock, which has been held without a break since the last check, so
  // the walk is still there.
  Cleanup::State::WalkEntry* walk = state_->walk(number_);
  std::vector<TakenCleanup> taken;
  for (const Cleanup::State::CleanupEntry& cleanup : state_->cleanups) {
    if (Cleanup::State::concerns(cleanup, *walk)) {
      walk->taken.insert(cleanup.number);
      taken.push_back({cleanup.number, cleanup.changes});
    }
  }
  state_->prune();
  return taken;
}

// Checks, publishes and removes the walk under one lock, so no cleanup can begin or end in
// between. On false nothing was published and the walk goes on; its owner has to take the cleanups
// and try again. `publish` must not call back into the watch, whose mutex is held.
bool FolderChangeWatch::Walk::end(const std::function<void()>& publish) {
  {
    const std::lock_guard lock(state_->mutex);
    const Cleanup::State::WalkEntry* walk = state_->walk(number_);
    const auto untaken = [&](const Cleanup::State::CleanupEntry& cleanup) {
      return Cleanup::State::concerns(cleanup, *walk);
    };
    // The null check comes first because the lambda dereferences the walk.
    if (walk != nullptr && std::any_of(state_->cleanups.begin(), state_->cleanups.end(), untaken)) {
      return false;
    }
    publish();
    std::erase_if(state_->walks, [&](const Cleanup::State::WalkEntry& entry) { return entry.number == number_; });
    state_->prune();
  }
  state_->changed.notify_all();
  return true;
}

}  // namespace sorvik
