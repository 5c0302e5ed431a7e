#pragma once
// What a move to the Trash took out of the workspace's results besides the
// disk map and the duplicate groups (which keep memories of their own): the
// junk items, developer artefacts, applications, orphaned leftovers, threat
// findings, privacy traces and the inspected application's leftovers that
// lay at a moved path or under one, and the similar-photo groups that lost
// a photo, each with its place in its list before.
// An undo puts back what it brings back from the Trash. A move to the Trash
// and back renames the same files twice, so each entry is put back as it
// was measured before the move, not measured again. A plain value, made on
// the GUI thread by the reconciliation and split on the restore's worker.

#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "SorvikCore/Protection/PrivacyTraceItem.h"
#include "SorvikCore/Protection/ThreatFinding.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvik {

class RemovedPathSet;

struct PrunedResults {
  // Entries with their index in their list before the move.
  template <typename Item>
  using Placed = std::vector<std::pair<size_t, Item>>;

  // The junk report's items (put back in the engine's order, not by place).
  std::vector<SystemJunkItem> junkItems;
  // The ids of those that were ticked at the move: an undo ticks them again.
  std::set<std::string> junkTicked;
  Placed<DevArtifactItem> devArtifacts;
  // Which publication of the developer artefacts they left: a scan that
  // published a list of its own since (of another folder, perhaps) keeps
  // it as it found it.
  uint64_t devArtifactScan = 0;
  // Smart Care's own artefacts of the home, taken out of its report while
  // another folder's list was shown, and which of its reports they left.
  Placed<DevArtifactItem> smartCareDevArtifacts;
  uint64_t smartCareReport = 0;
  Placed<Shared<InstalledAppInfo>> installedApps;
  Placed<Shared<OrphanedLeftoverItem>> orphanedLeftovers;
  Placed<ThreatFinding> threats;
  Placed<PrivacyTraceItem> privacyTraces;
  // The leftovers and desktop entries of the application being inspected
  // (its path), which stayed inspected through the move.
  std::string inspectedAppURL;
  Placed<AppLeftoverItem> appLeftovers;
  Placed<std::string> appDesktopEntryIDs;
  // A similar-photo group that lost photos: as it was before, and those of
  // its photos the move took that are not back yet.
  struct PhotoGroup {
    SimilarPhotoGroup group;
    std::vector<std::string> away;
  };
  Placed<PhotoGroup> similarPhotoGroups;
  // Which search's groups they were (as for the developer artefacts).
  uint64_t similarPhotoScan = 0;

  bool empty() const;
  // The entries a restore brought back (`restored` holds the restored
  // items' standardised paths: an entry at one of them or under one came
  // back with it), and the rest, still in the Trash, in that order. A group
  // of similar photos that got a photo back comes back (as `group`) with
  // the photos that are back and those the move left that `stillThere`
  // finds (the restore's worker looks at the disk); it stays with the rest
  // while a photo the move took is still away.
  std::pair<PrunedResults, PrunedResults> splitBy(const RemovedPathSet& restored,
                                                  const std::function<bool(const std::string&)>& stillThere) const;
};

// The path each kind of entry is pruned by, and put back by: the
// reconciliation and the split read the same one.
const std::string& prunedPathOf(const SystemJunkItem& item);
const std::string& prunedPathOf(const DevArtifactItem& item);
const std::string& prunedPathOf(const Shared<InstalledAppInfo>& app);
const std::string& prunedPathOf(const Shared<OrphanedLeftoverItem>& item);
const std::string& prunedPathOf(const ThreatFinding& finding);
const std::string& prunedPathOf(const PrivacyTraceItem& trace);
const std::string& prunedPathOf(const AppLeftoverItem& leftover);
const std::string& prunedPathOf(const std::string& desktopEntryID);
// A group of similar photos goes by its identity.
const std::string& prunedPathOf(const SimilarPhotoGroup& group);

}  // namespace sorvik
