#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

// The application catalogue and the leftover inspector arrive with the
// applications engine.

namespace sorvik {

void CleanWorkspaceViewModel::scanApplicationsCatalog() { refuseUnavailableOperation("scanApplicationsCatalog"); }

void CleanWorkspaceViewModel::scanAppLeftovers(const std::string&, bool) {
  refuseUnavailableOperation("scanAppLeftovers");
}

void CleanWorkspaceViewModel::inspectInstalledApp(const InstalledAppInfo&, bool) {
  refuseUnavailableOperation("inspectInstalledApp");
}

}  // namespace sorvik
