/*
 * Answers the access question by running the inspector's probes with the system-wide one switched
 * on.
 */
#include "SorvikApp/ViewModels/FullDiskAccessCheck.h"

#include "SorvikCore/Safety/FullDiskAccessInspector.h"

namespace sorvik {

bool LinuxFullDiskAccessCheck::isGranted(const std::string& homeDirectory) const {
  return FullDiskAccessInspector::isGranted(homeDirectory, true);
}

}  // namespace sorvik
