#include "SorvikCore/VadUdara/DevArtifactCandidates.h"

#include "VornKit/Utilities/PathText.h"

namespace sorvik::devartifact_detail {

bool AcceptedArtifactPaths::accept(const std::string& standardizedPath) {
  if (standardizedPath.empty()) {
    return false;
  }
  // A folder above it: every ancestor is one look-up away.
  for (std::string_view ancestor = standardizedPath; ancestor != "/" && ancestor.find('/') != std::string_view::npos;) {
    ancestor = vorn::deletingLastPathComponent(ancestor);
    if (ancestor.empty()) {
      break;
    }
    if (paths_.contains(std::string(ancestor))) {
      return false;
    }
  }
  // A folder below it: paths under it sort right after "<path>/".
  const std::string prefix = standardizedPath == "/" ? "/" : standardizedPath + "/";
  if (const auto below = paths_.lower_bound(prefix); below != paths_.end() && below->starts_with(prefix)) {
    return false;
  }
  return paths_.insert(standardizedPath).second;
}

}  // namespace sorvik::devartifact_detail
