#pragma once
// A scan's size tree after items moved or left, without scanning again: what
// a move to the Trash, its undo and a removal did to the folder the scan
// measured, so that its figures stay those a new scan would give.
//
// An item that left the folder leaves the tree with what it held. One that
// moved within it (into a Trash inside the scanned folder, or back out of
// it) appears at its new place with the very nodes it had. One that came
// back from outside is put in as it was measured there. A file the tree
// counted in its folder without a node of its own (one a crowded folder
// leaves out) leaves that folder's figures as well. The tree counts a file
// of several names (hard links) once, with one of its names
// (LinkedFileNames): a file a move touched counts with the name a new scan
// would charge (LinkedFileCharge), the first in byte order of those outside
// every Trash (a name in a Trash is gone from the user's view). When the
// counted name leaves, the blocks go to a name that stays; when a name comes
// back, the file adds nothing and counts with it again if the rule says so,
// so the folders show what they showed before the move. Pure functions of
// their inputs; safe from any thread.

#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/LinkedFileNames.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct MovedItem {
  // A file as it was measured before it moved: its blocks, its length, and
  // which file it is.
  struct File {
    int64_t allocatedSize = 0;
    int64_t logicalSize = 0;
    dev_t device = 0;
    ino_t inode = 0;
  };

  std::string from;  // where the item lay (standardised)
  // Where it lies now, when that may lie inside the scanned folder (a Trash
  // inside it); none when it left for good.
  std::optional<std::string> to;
  // The item measured where it lies now (its path is `to`), when it came
  // from outside the tree, with the names of files of several names that
  // measuring met.
  std::optional<DiskNode> arrived;
  std::shared_ptr<const LinkedFileNames> arrivedLinks;
  // The item as a file, measured before it moved: what the tree counted of
  // it when it had no node of its own.
  std::optional<File> unlistedFile;
};

// A file that appeared inside the scanned folder (a Trash's info file), or
// a folder a move made (a Trash's folders where there was none): empty but
// for what moved into it, the folder counts its own blocks, as a new scan
// counts them.
struct AppearedFile {
  std::string path;
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  bool isFolder = false;
};

struct FollowedTree {
  DiskNode root;
  std::shared_ptr<const LinkedFileNames> linkedFiles;  // null when none is left
};

// Whether a path lies in a Trash, by its path alone (no disk read): the
// home Trash at `homeTrashRoot`, or a Trash at the top of a volume
// (FreedesktopTrash::volumeTrashPlace).
using TrashPathRule = std::function<bool(std::string_view path)>;
TrashPathRule trashPathRule(std::string homeTrashRoot);

// The tree after `moves` and `appeared`; nothing when the root itself left.
// With `liesInTrash`, a file whose counted name lies in a Trash afterwards
// counts with one of its names outside, where it has one.
std::optional<FollowedTree> followingMoves(const DiskNode& root,
                                           const std::shared_ptr<const LinkedFileNames>& linked,
                                           std::span<const MovedItem> moves,
                                           std::span<const AppearedFile> appeared = {},
                                           const TrashPathRule& liesInTrash = {});

// The tree with each file of several names that it counts with a name
// counted with the name one scan of the whole tree would charge
// (LinkedFileCharge): for a tree put together from scans of its parts,
// each of which charged its own names.
FollowedTree countingByTheRule(const DiskNode& root, const std::shared_ptr<const LinkedFileNames>& linked,
                               const TrashPathRule& liesInTrash);

// The tree without the blocks of the files of several names that
// `countedElsewhere` says another tree counts already (a cluster scanned
// before, that met another of their names): their names stay, counted by
// none of this tree's.
FollowedTree uncountingFiles(const DiskNode& root, const std::shared_ptr<const LinkedFileNames>& linked,
                             const std::function<bool(const LinkedFile& file)>& countedElsewhere);

// Whether the tree holds a place for `path`: a folder of it (not one
// measured whole) lies on its way, below the root of a scan of one folder.
bool treeHoldsPlaceFor(const DiskNode& root, const std::string& path);

}  // namespace sorvik
