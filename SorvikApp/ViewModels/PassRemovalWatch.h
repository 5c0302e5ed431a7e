#pragma once
// What cleanups took off the disk, and undos put back, while a pass that
// reads the disk ran (a duplicate search, a photo comparison). Such a pass
// reads its files before it ends: a copy it read before a cleanup moved it
// would come back in its groups after the cleanup's reconciliation took it
// out of every result, so the pass drops what its watch saw go (and did not
// see come back) before it publishes.
//
// A watch lives as long as its pass holds it (the pass's work and the way
// back of its result); the view model notes every removal and every put-back
// in the watches still held. Noted and read on the GUI thread only; a pass
// may let go of its watch on any thread.

#include "SorvikApp/ViewModels/RemovedPathSet.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sorvik {

class PassRemovalWatch {
 public:
  bool empty() const { return events_.empty(); }
  // Whether the path (any spelling: it is standardised) went while the
  // watch ran and was not put back after: the last removal or put-back that
  // names it, or a folder above it, decides.
  bool removes(std::string_view path) const {
    if (events_.empty()) {
      return false;
    }
    const std::string standard =
        RemovedPathSet::isStandardized(path) ? std::string(path) : vorn::standardizedPath(path);
    for (auto event = events_.rbegin(); event != events_.rend(); ++event) {
      if (event->paths->removes(standard)) {
        return !event->putBack;
      }
    }
    return false;
  }
  // The paths that went while the watch ran and did not come back, for a
  // result that could not drop them before it was published.
  std::unordered_set<std::string> stillGone() const {
    std::unordered_set<std::string> gone;
    for (const Event& event : events_) {
      for (const std::string& path : event.paths->paths()) {
        if (event.putBack) {
          gone.erase(path);
        } else {
          gone.insert(path);
        }
      }
    }
    return gone;
  }

 private:
  friend class PassRemovalWatches;
  struct Event {
    std::shared_ptr<const RemovedPathSet> paths;
    bool putBack = false;
  };
  std::vector<Event> events_;
};

class PassRemovalWatches {
 public:
  // A watch for a pass that starts now.
  std::shared_ptr<PassRemovalWatch> start() {
    auto watch = std::make_shared<PassRemovalWatch>();
    watches_.push_back(watch);
    return watch;
  }

  // The paths a cleanup removed (standardised, as reconciliation takes them).
  void noteRemoved(const RemovedPathSet& removed) { note(removed.paths(), false); }
  // The paths an undo put back where they were (standardised).
  void notePutBack(const std::unordered_set<std::string>& paths) { note(paths, true); }

 private:
  // One copy of the set, shared by every watch held; none while no pass runs.
  void note(const std::unordered_set<std::string>& paths, bool putBack) {
    std::erase_if(watches_, [](const std::weak_ptr<PassRemovalWatch>& watch) { return watch.expired(); });
    if (watches_.empty() || paths.empty()) {
      return;
    }
    const auto shared = std::make_shared<const RemovedPathSet>(std::unordered_set<std::string>(paths));
    for (const std::weak_ptr<PassRemovalWatch>& held : watches_) {
      if (const std::shared_ptr<PassRemovalWatch> watch = held.lock()) {
        watch->events_.push_back({shared, putBack});
      }
    }
  }

  std::vector<std::weak_ptr<PassRemovalWatch>> watches_;
};

}  // namespace sorvik
