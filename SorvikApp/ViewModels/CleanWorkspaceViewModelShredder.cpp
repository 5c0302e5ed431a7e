#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

// The shred queue arrives with the shredder's feature operations.

namespace sorvik {

void CleanWorkspaceViewModel::addURLsToShredQueue(const std::vector<std::string>&) {
  refuseUnavailableOperation("addURLsToShredQueue");
}

void CleanWorkspaceViewModel::pickFilesForShredder() { refuseUnavailableOperation("pickFilesForShredder"); }

}  // namespace sorvik
