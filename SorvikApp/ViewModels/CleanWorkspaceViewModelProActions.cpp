#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

// The folder tree of the duplicate groups.

namespace sorvik {

void CleanWorkspaceViewModel::rebuildDuplicateTree() {
  std::optional<std::string> anchor = selectedFolderURL.get();
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    anchor = result->root.path();
  }
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(duplicateGroups.get(), anchor);
  duplicateTreeRoot.set(tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt);
}

}  // namespace sorvik
