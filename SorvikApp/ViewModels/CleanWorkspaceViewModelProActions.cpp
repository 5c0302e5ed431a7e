#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

// The turbo scan with its background duplicate pass, the duplicate selections,
// the preview, Docker and report export arrive with their feature operations.

namespace sorvik {

void CleanWorkspaceViewModel::rebuildDuplicateTree() {
  std::optional<std::string> anchor = selectedFolderURL.get();
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    anchor = result->root.path();
  }
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(duplicateGroups.get(), anchor);
  duplicateTreeRoot.set(tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt);
}

void CleanWorkspaceViewModel::inspectDockerDisk() { refuseUnavailableOperation("inspectDockerDisk"); }

void CleanWorkspaceViewModel::pruneDocker(DockerPruneTarget) { refuseUnavailableOperation("pruneDocker"); }

void CleanWorkspaceViewModel::exportCurrentReport(CleanupReportFormat) {
  refuseUnavailableOperation("exportCurrentReport");
}

}  // namespace sorvik
