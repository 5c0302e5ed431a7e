#pragma once
// The result of one shredder run: the files removed after their contents were
// overwritten (plus symbolic links removed from the top of the list), the
// bytes overwritten, a failure per item or entry that was not removed, and
// the files that were only unlinked because other hard links still share
// their contents (overwriting them would destroy data kept under other names).

#include "SorvikCore/Models/CleanupFailure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct ShredOutcome {
  int64_t shreddedFiles = 0;
  int64_t shreddedBytes = 0;  // logical sizes of the overwritten files
  std::vector<CleanupFailure> failures;
  std::vector<std::string> unlinkedWithoutOverwrite;  // removed, contents left to the other links
  // What the disk got back: the blocks of the files whose last name the run
  // removed (a sparse file's few, a file of several names only with its
  // last name), by the one rule (RemovalFigure).
  int64_t freedBytes = 0;
};

}  // namespace sorvik
