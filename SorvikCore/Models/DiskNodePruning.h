#pragma once
// The two roads of DiskNode::removingPaths: on the calling thread, and, for
// many removed paths, in subtrees handed out to oneTBB's threads. Both give
// the same tree; DiskNode::removingPaths chooses between them by the number
// of paths. Named here so that tests and benchmarks can hold one against
// the other.

#include "SorvikCore/Models/DiskNode.h"

#include <optional>
#include <string>
#include <unordered_set>

namespace sorvik {

enum class PruningRoad {
  chosen,          // the calling thread for few paths, oneTBB's threads for many
  callingThread,
  parallel,        // even for a few paths (the pruning is the same either way)
};

std::optional<DiskNode> removingPaths(const DiskNode& tree, const std::unordered_set<std::string>& removed,
                                      PruningRoad road);

}  // namespace sorvik
