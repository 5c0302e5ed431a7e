#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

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

void CleanWorkspaceViewModel::rebuildDuplicateTree() { refuseUnavailableOperation("rebuildDuplicateTree"); }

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

void CleanWorkspaceViewModel::inspectDockerDisk() { refuseUnavailableOperation("inspectDockerDisk"); }

void CleanWorkspaceViewModel::pruneDocker(DockerPruneTarget) { refuseUnavailableOperation("pruneDocker"); }

void CleanWorkspaceViewModel::exportCurrentReport(CleanupReportFormat) {
  refuseUnavailableOperation("exportCurrentReport");
}

}  // namespace sorvik
