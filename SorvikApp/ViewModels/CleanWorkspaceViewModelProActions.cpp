#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

// The folder tree of the duplicate groups.

namespace sorvik {

std::optional<std::string> CleanWorkspaceViewModel::duplicateTreeAnchor() const {
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    return result->root.path();
  }
  return selectedFolderURL.get();
}

void CleanWorkspaceViewModel::rebuildDuplicateTree() {
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(duplicateGroups.get(), duplicateTreeAnchor());
  duplicateTreeRoot.set(tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt);
}

}  // namespace sorvik
