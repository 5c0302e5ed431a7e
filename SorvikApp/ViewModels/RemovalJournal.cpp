/*
 * Keeps a numbered, bounded log of path sets that left or came back, and replays it from a
 * caller's mark.
 */
#include "SorvikApp/ViewModels/RemovalJournal.h"

#include <utility>

namespace sorvik {

void RemovalJournal::recordRemoval(const std::unordered_set<std::string>& paths) {
  if (!paths.empty()) {
    append({next_, false, paths});
  }
}

void RemovalJournal::recordReturn(const std::unordered_set<std::string>& paths) {
  if (!paths.empty()) {
    append({next_, true, paths});
  }
}

void RemovalJournal::append(Change change) {
  // The change already carries the number before this step, so a mark taken earlier is never above
  // it and removedSince() counts it.
  ++next_;
  changes_.push_back(std::move(change));
  if (changes_.size() > kept) {
    changes_.pop_front();
  }
}

std::unordered_set<std::string> RemovalJournal::removedSince(Mark mark) const {
  std::unordered_set<std::string> gone;
  // Replayed oldest first, so a path's last change decides.
  for (const Change& change : changes_) {
    if (change.mark < mark) {
      continue;
    }
    for (const std::string& path : change.paths) {
      if (change.returned) {
        gone.erase(path);
      } else {
        gone.insert(path);
      }
    }
  }
  return gone;
}

}  // namespace sorvik
