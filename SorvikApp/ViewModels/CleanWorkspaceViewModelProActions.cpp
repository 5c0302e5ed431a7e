#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

// The turbo scan with its background duplicate pass, the duplicate selections,
// the preview, Docker and report export arrive with their feature operations.

namespace sorvik {

void CleanWorkspaceViewModel::scanUnifiedWorkspace(const std::string&) {
  refuseUnavailableOperation("scanUnifiedWorkspace");
}

void CleanWorkspaceViewModel::startBackgroundDuplicatePass(std::vector<IndexedDuplicateCandidate>, std::string,
                                                           std::string) {
  refuseUnavailableOperation("startBackgroundDuplicatePass");
}

void CleanWorkspaceViewModel::rebuildDuplicateTree() {
  std::optional<std::string> anchor = selectedFolderURL.get();
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    anchor = result->root.path();
  }
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(duplicateGroups.get(), anchor);
  duplicateTreeRoot.set(tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt);
}

void CleanWorkspaceViewModel::selectSafeCopiesInFolder(const std::string&) {
  refuseUnavailableOperation("selectSafeCopiesInFolder");
}

void CleanWorkspaceViewModel::protectMasterFolderInDuplicateTree(const std::string&) {
  refuseUnavailableOperation("protectMasterFolderInDuplicateTree");
}

void CleanWorkspaceViewModel::preserveAtLeastOneOriginalPerGroup() {
  refuseUnavailableOperation("preserveAtLeastOneOriginalPerGroup");
}

void CleanWorkspaceViewModel::previewWithQuickLook(const std::string&) {
  refuseUnavailableOperation("previewWithQuickLook");
}

void CleanWorkspaceViewModel::toggleQuickLookForFocusedItem() {
  refuseUnavailableOperation("toggleQuickLookForFocusedItem");
}

}  // namespace sorvik
