#pragma once
// Work that waits on the disk more than it computes (a scan's folder reads,
// a duplicate search's walk and hashing) runs on more threads than there are
// processors. oneTBB grants an arena no more threads than its process-wide
// limit, which defaults to the processors this process may use, and warns on
// standard error when asked for more; a ScanThreadLimit raises that limit
// while such work runs.
//
// oneTBB holds the smallest of all the thread limits set in a process, so
// the work running at one time shares a single raise of the limit, as wide
// as the widest of them. Work no wider than the default sets none: a limit
// at the default would hold every other raise in the process down to it.

#include <cstddef>

namespace sorvik {

class ScanThreadLimit {
 public:
  explicit ScanThreadLimit(size_t width);
  ScanThreadLimit(const ScanThreadLimit&) = delete;
  ScanThreadLimit& operator=(const ScanThreadLimit&) = delete;
  ~ScanThreadLimit();

  // The width an arena may have now for work that wants `wanted` threads: a
  // stricter limit set elsewhere in the process still holds.
  static int arenaWidth(size_t wanted);

 private:
  size_t width_;
};

}  // namespace sorvik
