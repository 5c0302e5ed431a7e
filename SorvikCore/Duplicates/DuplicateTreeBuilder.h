#pragma once
// Pure functions over duplicate groups for the duplicates view: the folder
// tree of where the copies lie, its visible rows under the user's open
// folders and search text, and the smart selections that always leave at
// least one copy of a group unselected. Nothing here reads the disk or keeps
// state; every function may run on any thread. Paths are compared in their
// standardised form; results name files as the groups list them.

#include "SorvikCore/Duplicates/DuplicateOpenFolders.h"
#include "SorvikCore/Duplicates/DuplicateTreeNode.h"
#include "SorvikCore/Duplicates/FlattenedDuplicateRow.h"
#include "SorvikCore/Models/DuplicateGroup.h"
#include "SorvikCore/Models/CompactPathList.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik::DuplicateTreeBuilder {

// The tree of every copy of `groups`, rooted at `anchorRootPath` (trimmed and
// standardised) when every copy lies under it, else at the deepest folder
// holding them all. Nothing when there is no copy at all.
DuplicateTreeNodeRef build(const std::vector<DuplicateGroup>& groups,
                           const std::optional<std::string>& anchorRootPath);
// The same of groups the caller lets go: they go as soon as the tree holds
// what it reads of them, before its folders are made (a worker's own copy
// of tens of thousands of groups need not stay beside the whole tree).
DuplicateTreeNodeRef build(std::vector<DuplicateGroup>&& groups, const std::optional<std::string>& anchorRootPath);

// One group that lost copies: its hash, its files before (as listed, the
// list the group shared before it lost them), and the group now, or nothing
// when fewer than two copies were left and it is gone.
struct GroupShrink {
  std::string hash;
  CompactPathList filesBefore;
  const DuplicateGroup* now = nullptr;
};

// The tree `build` would make of the groups after some of them lost copies,
// made from `tree` (what `build` made of them before, under the same anchor);
// every group not in `shrinks` must be as it was. Only the copies of those
// groups and the folders above them are made anew, and only the folders on
// the way to them are looked at; every other subtree is shared with `tree`.
// Nothing when no copy is left. Without an answer (std::nullopt) when
// pruning cannot give what `build` would: the tree's root is not the anchor
// (the deepest common folder may move), a hash names two shrunk groups, or a
// group lists one path twice; the caller then builds the tree again.
std::optional<DuplicateTreeNodeRef> prunedInPlace(const DuplicateTreeNode& tree,
                                                  const std::optional<std::string>& anchorRootPath,
                                                  const std::vector<GroupShrink>& shrinks);

// The rows the list shows: the root's children depth first, descending into
// the folders whose ids are in `expandedDirIDs` (a set of ids reads as its
// folders). With a search text (trimmed, not empty) the filtered tree is
// shown with every folder open, and the set of open folders is not
// consulted. The rows hold the tree they lie in (the root's, or the
// filtered one).
FlattenedDuplicateRows flattenVisibleRows(const DuplicateTreeNode& root, const DuplicateOpenFolders& expandedDirIDs,
                                          std::string_view searchQuery);

// The copies outside the master folder of every group that has a copy inside it.
std::unordered_set<std::string> selectCopiesOutsideMasterFolder(std::string_view masterFolderPath,
                                                                const std::vector<DuplicateGroup>& groups);

// The copies inside the folder; of a group that lies wholly inside it, every
// copy but the oldest (ties by path), leaving out every spelling of the
// oldest copy's path.
std::unordered_set<std::string> selectSafeCopiesInsideFolder(std::string_view folderPath,
                                                             const std::vector<DuplicateGroup>& groups);

// The hashes of the groups whose every file is in `selectedURLs`, under the
// spelling the group lists or any other of the same standardised path.
std::unordered_set<std::string> fullySelectedGroupHashes(const std::vector<DuplicateGroup>& groups,
                                                         const std::set<std::string>& selectedURLs);

// What a selection of copies holds, worked out in one pass over the groups:
// what removing the files selected as the groups list them frees, group by
// group by the one rule (DuplicateGroup::freedRemoving: each copy's own
// figure, and data a copy shares by reference with another copy once, or
// not at all while a copy that stays holds it; a file listed in two
// groups, or twice in one, counts each time), and the fully selected groups
// as fullySelectedGroupHashes names them.
// With them, what a move of the selection to the Trash takes, and frees:
// the files selected as the groups list them, but of a group whose every
// copy is selected so, its first copy, which the move keeps (a selection
// never takes the last copy of anything); a selected path no group lists
// is no copy and is not taken.
struct SelectionSummary {
  int64_t selectedBytes = 0;
  std::unordered_set<std::string> fullySelectedHashes;
  int64_t trashedBytes = 0;
  size_t trashedCopies = 0;
};
SelectionSummary summarizeSelection(const std::vector<DuplicateGroup>& groups,
                                    const std::set<std::string>& selectedURLs);

}  // namespace sorvik::DuplicateTreeBuilder
