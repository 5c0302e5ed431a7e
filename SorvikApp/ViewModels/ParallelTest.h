#pragma once
// Work over every index of a long list spread over oneTBB's threads: one
// yes-or-no test per index, and closing the gaps the items that went leave.
// Kept apart from the Qt-facing view model files: oneTBB's headers do not
// compile after Qt's `emit` macro.

#include <cstddef>
#include <functional>
#include <vector>

namespace sorvik {

// Whether `test` holds for each index below `count`, one flag each. From
// `parallelFrom` indices on (set where handing work to other threads starts
// to pay: a few thousand cheap tests, fewer costly ones), the indices are
// tested on several threads at once, so `test` must only read what it
// shares; below that, on the caller's thread.
std::vector<char> testedInParallel(size_t count, size_t parallelFrom, const std::function<bool(size_t)>& test);

// Closes the gaps of a list in place on several threads: the items whose
// flag in `gone` is 0 end up at the front, in their order. Each item moves
// left, so a block of the list can only write where it read once the block
// before it has moved its own items: the first items of each block that
// land before the block's start wait in a stash (`stashSize` slots, which
// the caller provides), and go to their places after every block is done.
// The callbacks run on several threads at once, each on items no other
// call touches.
class ParallelCompaction {
 public:
  explicit ParallelCompaction(const std::vector<char>& gone);

  size_t keptCount() const { return keptCount_; }
  size_t stashSize() const { return stashSize_; }

  struct Moves {
    std::function<void(size_t from, size_t to)> move;     // into a place already moved from
    std::function<void(size_t from, size_t slot)> stash;  // into an empty stash slot
    std::function<void(size_t slot, size_t to)> unstash;  // from the slot to its place
  };
  void run(const Moves& moves) const;

 private:
  struct Block {
    size_t start = 0;
    size_t end = 0;
    size_t destination = 0;  // where its first kept item goes
    size_t stashed = 0;      // how many of its first kept items wait in the stash
    size_t stashStart = 0;   // their first slot
  };
  const std::vector<char>& gone_;
  std::vector<Block> blocks_;
  size_t keptCount_ = 0;
  size_t stashSize_ = 0;
};

}  // namespace sorvik
