#pragma once
// Measures the detector's candidate folders with the kit's parallel size
// walk, at most `width` folders at a time (a new one starting as soon as one
// finishes, in list order; each walk spreads over several threads of its
// own), and turns each into a DevArtifactItem. An item offers what removing
// the folder alone frees (RemovalFigure): a file of several names (hard
// links) only when all its names lie inside it or in a Trash; it keeps its
// measurement, so that a sweep of several is figured as one removal. A folder that cannot
// be read, or that vanished since it was found, measures as zero bytes, no
// files and no date; one that could not be read whole is an unreadable
// place (UnreadablePlaceNotes::measuredPlace). Internal to
// SorvikCore/VadUdara.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/ScanProgress.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/VadUdara/DevArtifactCandidates.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <functional>
#include <vector>

namespace sorvik::devartifact_detail {

// Items in the order the measurements finished. Each finished folder is
// folded in by the thread that measured it, one at a time, which then
// reports progress (at most every 100 ms; the last item always, as
// `completed`; its bytes leave out the files of several names, settled only
// once all are measured).
// Each walk checks `cancellation` before it starts; once a walk has found it
// set, or a walk was cut short by it, vorn::CancellationError is thrown and
// nothing is returned. The folders not read whole are added to
// `unreadable`, when given, in list order.
std::vector<DevArtifactItem> measureArtifacts(const DevArtifactCandidates& candidates, int64_t width,
                                              const std::function<void(const ScanProgress&)>& onProgress,
                                              const vorn::CancellationToken& cancellation,
                                              std::vector<UnreadablePlace>* unreadable = nullptr);

// Whole calendar days from the date to `now`; 0 without a date.
int64_t daysSinceModified(const std::optional<Date>& lastModified, Date now);

// Largest first; equal sizes by path (byte order); otherwise stable.
void sortArtifacts(std::vector<DevArtifactItem>& items);

}  // namespace sorvik::devartifact_detail
