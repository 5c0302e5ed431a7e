/*
 * Builds a quit request by drawing a new random id and moving the caller's values in beside it.
 */
#include "SorvikApp/ViewModels/QuitConfirmationRequest.h"

#include "VornKit/Utilities/Uuid.h"

#include <utility>

namespace sorvik {

QuitConfirmationRequest QuitConfirmationRequest::make(std::string appName, std::string appURL,
                                                      InstalledAppKind appKind, std::string bundleIdentifier,
                                                      std::vector<Process> processes) {
  // The values are matched to fields by position, so they must keep the order in which the struct
  // declares them.
  return QuitConfirmationRequest{vorn::uuid::randomUppercase(), std::move(appName),         std::move(appURL),
                                 appKind,                       std::move(bundleIdentifier), std::move(processes)};
}

}  // namespace sorvik
