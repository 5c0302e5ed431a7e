#pragma once
// Deletes files for good after overwriting their contents, for the items the
// user put into the shredder and confirmed; the only road that deletes
// without the Trash. Every item and every entry met inside a folder is
// checked by the protected-path guard first. An item's parent folder is
// opened once and judged again by the place it really has; from there the
// walk goes by descriptors (openat with O_NOFOLLOW, unlinkat), never by
// resolving full paths again, so a folder swapped for a link after the
// check or while the walk runs cannot redirect it. A ".." in an item's path
// is taken from the folder really reached, as the kernel takes it, and
// items on the user's ignore list stay. A folder that cannot be
// opened (no read permission) lists as empty: it is removed when it is
// empty, and otherwise reported with the error of its removal.
// Only regular files are overwritten, and only those with a single link: a
// file whose contents other hard links still share is unlinked, not
// overwritten. On copy-on-write file systems and on flash storage an
// overwrite may not reach the blocks that held the old contents. A plain
// value holding its configuration; items run one after another on the
// calling thread.

#include "SorvikCore/Models/ShredOutcome.h"
#include "SorvikCore/Models/ShredPassMode.h"
#include "SorvikCore/Platform/ShredFileOperations.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sorvik {

struct SecureFileShredder {
  // Position counted from 1, total, the item; may be called from any thread.
  using ProgressCallback = std::function<void(int position, int total, const std::string& url)>;

  // `homeDirectory` is passed to the guard. `operations` overwrite the files
  // (the system's unless given).
  explicit SecureFileShredder(std::string homeDirectory,
                              std::shared_ptr<const ShredFileOperations> operations = nullptr);

  // Items in the given order, none collapsed. An item that a folder earlier
  // in the list took with it is reported as gone with that folder, and one
  // that folder's walk left in place is reported once, where the walk met
  // it; an item inside a folder that was refused or left is judged on its
  // own. Never throws; every problem is a failure in the outcome. Cancellation is consulted only between the
  // items and ends the run without a failure for the rest. With
  // `forceUnlockImmutable` the immutable flag and restrictive permissions
  // are cleared before a file is opened; never for a file that other hard
  // links share, whose name alone is removed (a locked one stays and is
  // reported), so that the other names keep their mode and flags.
  ShredOutcome shred(const std::vector<std::string>& urls, ShredPassMode mode, bool forceUnlockImmutable,
                     const vorn::CancellationToken& cancellation = {},
                     const ProgressCallback& onProgress = {}) const;

  std::string homeDirectory;
  std::shared_ptr<const ShredFileOperations> operations;
  // The user's ignore list ("ignore-list.json" in the data folder by
  // default), read at the start of every run and again whenever its file
  // changes during it, before each item and each entry met inside a folder:
  // listed items and entries, and those in a listed place however they are
  // reached, are left in place. While the file is there but cannot be read
  // at all, every item is left in place and reported.
  std::string ignoreListFile;
};

}  // namespace sorvik
