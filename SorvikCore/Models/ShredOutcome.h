#pragma once
// The result of one shredder run: the files removed after their contents were
// overwritten (plus symbolic links removed from the top of the list), the
// bytes overwritten, a failure per item or entry that was not removed, and
// the files that were only unlinked because other hard links still share
// their contents (overwriting them would destroy data kept under other names),
// the items asked for that an earlier item's folder took with it, and those
// already gone before the run.

#include "SorvikCore/Models/CleanupFailure.h"
#include "SorvikCore/Models/RemovedWithFolder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sorvik {

struct ShredOutcome {
  ShredOutcome() = default;
  ShredOutcome(int64_t shreddedFiles, int64_t shreddedBytes, std::vector<CleanupFailure> failures,
               std::vector<std::string> unlinkedWithoutOverwrite = {},
               std::vector<RemovedWithFolder> removedWithFolder = {}, int64_t freedBytes = 0)
      : shreddedFiles(shreddedFiles),
        shreddedBytes(shreddedBytes),
        failures(std::move(failures)),
        unlinkedWithoutOverwrite(std::move(unlinkedWithoutOverwrite)),
        removedWithFolder(std::move(removedWithFolder)),
        freedBytes(freedBytes) {}

  // The items that stayed for a reason of their own: every failure but
  // those of folders that only could not go because something named in
  // another failure stays inside them.
  int64_t itemsLeft() const;

  int64_t shreddedFiles = 0;
  int64_t shreddedBytes = 0;  // logical sizes of the overwritten files
  std::vector<CleanupFailure> failures;
  std::vector<std::string> unlinkedWithoutOverwrite;  // removed, contents left to the other links
  // Their files are counted above, where the folder's walk met them.
  std::vector<RemovedWithFolder> removedWithFolder;
  // What the disk got back: the blocks of the files whose last name the run
  // removed (a sparse file's few, a file of several names only with its
  // last name), by the one rule (RemovalFigure).
  int64_t freedBytes = 0;
  // Asked for but no longer on the disk when the run began (another
  // program removed them): nothing to shred, and no failure either.
  std::vector<std::string> alreadyGone;
};

}  // namespace sorvik
