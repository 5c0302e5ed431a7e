#pragma once
// What one developer-artefact detection returns: the artefacts, largest
// first, and the places it could not read. An artefact inside a folder the
// walk could not open is missing from the items; one measured only in part
// is counted short; the unreadable places say where.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/UnreadablePlace.h"

#include <vector>

namespace sorvik {

struct DevArtifactScanResult {
  std::vector<DevArtifactItem> items;
  // In path order, each once, with the reason (UnreadablePlaceNotes).
  std::vector<UnreadablePlace> unreadablePlaces{};

  friend bool operator==(const DevArtifactScanResult&, const DevArtifactScanResult&) = default;
};

}  // namespace sorvik
