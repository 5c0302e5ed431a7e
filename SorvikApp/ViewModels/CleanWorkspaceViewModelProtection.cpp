#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

// The protection scan arrives with the protection engine.

namespace sorvik {

void CleanWorkspaceViewModel::scanProtectionAndPrivacy() { refuseUnavailableOperation("scanProtectionAndPrivacy"); }

}  // namespace sorvik
