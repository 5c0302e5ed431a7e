#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

// Smart care arrives with the smart-care engine.

namespace sorvik {

void CleanWorkspaceViewModel::runSmartCareScan() { refuseUnavailableOperation("runSmartCareScan"); }

}  // namespace sorvik
