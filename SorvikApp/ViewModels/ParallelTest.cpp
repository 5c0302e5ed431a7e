#include "SorvikApp/ViewModels/ParallelTest.h"

#include "SorvikCore/Models/ParallelIndices.h"

#include <algorithm>

namespace sorvik {

namespace {

// Indices a lane takes at a time.
constexpr size_t grain = 256;
// Items of a block of a compaction.
constexpr size_t compactionBlock = 4'096;

}  // namespace

std::vector<char> testedInParallel(size_t count, size_t parallelFrom, const std::function<bool(size_t)>& test) {
  std::vector<char> flags(count, 0);
  if (count < parallelFrom) {
    for (size_t index = 0; index < count; ++index) {
      flags[index] = test(index) ? 1 : 0;
    }
    return flags;
  }
  forEachIndex((count + grain - 1) / grain, [&](size_t chunk) {
    const size_t end = std::min(count, (chunk + 1) * grain);
    for (size_t index = chunk * grain; index < end; ++index) {
      flags[index] = test(index) ? 1 : 0;
    }
  });
  return flags;
}

ParallelCompaction::ParallelCompaction(const std::vector<char>& gone) : gone_(gone) {
  for (size_t start = 0; start < gone.size(); start += compactionBlock) {
    Block block;
    block.start = start;
    block.end = std::min(gone.size(), start + compactionBlock);
    block.destination = keptCount_;
    // The kept items that land before the block's start: as many as went
    // before it, at most all it keeps.
    size_t kept = 0;
    for (size_t index = block.start; index < block.end; ++index) {
      kept += gone[index] ? 0 : 1;
    }
    block.stashed = std::min(block.start - block.destination, kept);
    block.stashStart = stashSize_;
    stashSize_ += block.stashed;
    keptCount_ += kept;
    blocks_.push_back(block);
  }
}

void ParallelCompaction::run(const Moves& moves) const {
  const auto eachBlock = [this](const auto& work) {
    forEachIndex(blocks_.size(), [&](size_t index) { work(blocks_[index]); });
  };
  // Within each block: the first kept items into the stash, the others to
  // their places, which lie in the block itself.
  eachBlock([&](const Block& block) {
    size_t kept = 0;
    for (size_t index = block.start; index < block.end; ++index) {
      if (gone_[index]) {
        continue;
      }
      if (kept < block.stashed) {
        moves.stash(index, block.stashStart + kept);
      } else if (const size_t to = block.destination + kept; to != index) {
        moves.move(index, to);
      }
      ++kept;
    }
  });
  // Every block has read what it had: the stashed items go before the starts.
  eachBlock([&](const Block& block) {
    for (size_t slot = 0; slot < block.stashed; ++slot) {
      moves.unstash(block.stashStart + slot, block.destination + slot);
    }
  });
}

}  // namespace sorvik
