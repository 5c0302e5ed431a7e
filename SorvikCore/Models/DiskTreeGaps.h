#pragma once
// The files of a finished disk scan's size tree for a pass that needs every
// file below a folder (the duplicate and photo finders), and the folders it
// must read again from disk because the tree does not show all of theirs: a
// crowded folder keeps only its largest files, a build or package folder is
// measured whole, and a folder the scan could not read whole lacks what it
// could not read. The rest of the tree is taken as it stands.

#include "SorvikCore/Models/DiskNode.h"

#include <functional>
#include <string>
#include <vector>

namespace sorvik {

struct DiskTreeGap {
  std::string path;  // the folder, as the tree names it
  // Nothing below it is a node: the whole folder is read. Otherwise only its
  // own entries are: its files, and the subfolders the tree does not hold,
  // which are read whole.
  bool wholeFolder = false;
  std::vector<std::string> subfoldersInTree;  // names; empty for a whole folder

  friend bool operator==(const DiskTreeGap&, const DiskTreeGap&) = default;
};

// Walks the tree from `root` depth first, children in order. `entersFolder`
// says which folders are looked into (`root` included); a folder it turns
// down is neither visited nor a gap. `visitFile` sees each file node the
// tree shows whole (a handle the walk reuses: copy it to keep it); the files
// of a gap are not visited. Returns the gaps in walk order.
std::vector<DiskTreeGap> visitWholeTreeFiles(const DiskNode& root,
                                             const std::function<bool(const DiskNode& folder)>& entersFolder,
                                             const std::function<void(const DiskNode& file)>& visitFile);

}  // namespace sorvik
