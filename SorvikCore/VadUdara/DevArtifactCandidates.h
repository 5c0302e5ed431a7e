#pragma once
// What one detection gathers before it measures: the artefact folders found
// so far, and the paths it has accepted. Internal to SorvikCore/VadUdara;
// both belong to one detection and are used by one thread.

#include "SorvikCore/Models/DevArtifact.h"

#include <set>
#include <string>
#include <vector>

namespace sorvik::devartifact_detail {

// A folder accepted as an artefact that still has to be measured.
struct DevArtifactCandidate {
  DevArtifactKind kind;
  std::string path;  // standardised
  std::string projectName;

  friend bool operator==(const DevArtifactCandidate&, const DevArtifactCandidate&) = default;
};

using DevArtifactCandidates = std::vector<DevArtifactCandidate>;

// The standardised paths a detection has accepted. A path is accepted only
// when neither it nor a folder above or below it was accepted before: a
// folder holds every byte of the folders inside it, so nested artefacts
// (a whole "~/.gradle" and its "caches") would otherwise count twice. The
// first producer wins.
class AcceptedArtifactPaths {
 public:
  // True, remembering the path, when it is new and nests with no accepted path.
  bool accept(const std::string& standardizedPath);

 private:
  std::set<std::string> paths_;
};

}  // namespace sorvik::devartifact_detail
