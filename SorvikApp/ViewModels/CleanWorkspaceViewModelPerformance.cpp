#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

// The performance audit arrives with the performance engine.

namespace sorvik {

void CleanWorkspaceViewModel::scanPerformanceAudit() { refuseUnavailableOperation("scanPerformanceAudit"); }

}  // namespace sorvik
