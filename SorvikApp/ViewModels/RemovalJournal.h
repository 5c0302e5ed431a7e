#pragma once
// What left the disk through the workspace, and what came back, in order: a
// scan under way while a cleanup ended saw the items that cleanup took, so
// when it ends it takes out of its result what left since it began (and has
// not come back since). A scan notes the journal's mark when it begins.
// Holds the last 64 changes; a scan older than those takes out all of them.
// A plain value of the GUI thread.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

namespace sorvik {

class RemovalJournal {
 public:
  using Mark = uint64_t;
  static constexpr size_t kept = 64;

  // The mark of what has happened so far.
  Mark mark() const { return next_; }
  // The standardised paths that left the disk (and what lay below them).
  void recordRemoval(const std::unordered_set<std::string>& paths);
  // Paths that came back (an undo brought them back from the Trash).
  void recordReturn(const std::unordered_set<std::string>& paths);
  // What left since `mark` and is still gone.
  std::unordered_set<std::string> removedSince(Mark mark) const;

 private:
  struct Change {
    Mark mark = 0;
    bool returned = false;
    std::unordered_set<std::string> paths;
  };
  void append(Change change);

  std::deque<Change> changes_;
  Mark next_ = 0;
};

}  // namespace sorvik
