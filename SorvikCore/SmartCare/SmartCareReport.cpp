/*
 * Works out the figures of a finished report from its stored lists each time they are asked for,
 * so nothing is cached. The junk and developer artefact totals go through one shared removal
 * calculation, which lets the card and the health score follow the same rule on different
 * selections of junk.
 */
#include "SorvikCore/SmartCare/SmartCareReport.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/RemovalFigure.h"

#include <algorithm>
#include <unordered_set>

namespace sorvik {
std::vector<std::string> SmartCareReport::safeAutoCleanURLs() const {
  std::vector<std::string> urls;
  std::unordered_set<std::string> taken;
  for (const SystemJunkItem& item : systemJunk.items) {
    // The selection test comes first, so an item that is not preselected never marks its path as
    // taken. Of several preselected items with one path, the first keeps its position.
    if (isPreselectedJunk(item) && taken.insert(item.url).second) {
      urls.push_back(item.url);
    }
  }
  return urls;
}

int64_t SmartCareReport::safeAutoCleanBytes() const {
  return freedByRemovingItems(systemJunk.items, isPreselectedJunk);
}

// Takes junk of every safety level, unlike the health score's figure, which passes only the safe
// items. Orphaned leftovers are not included.
int64_t SmartCareReport::totalReclaimablePotentialBytes() const {
  std::vector<const SystemJunkItem*> junk;
  junk.reserve(systemJunk.items.size());
  for (const SystemJunkItem& item : systemJunk.items) {
    junk.push_back(&item);
  }
  std::vector<const DevArtifactItem*> artefacts;
  artefacts.reserve(devArtifacts.size());
  for (const DevArtifactItem& item : devArtifacts) {
    artefacts.push_back(&item);
  }
  return reclaimableAcrossJunkAndDevCaches(junk, artefacts);
}

int64_t SmartCareReport::reclaimableAcrossJunkAndDevCaches(const std::vector<const SystemJunkItem*>& junk,
                                                           const std::vector<const DevArtifactItem*>& artefacts) {
  // Each entry points at the blocks of an item the caller owns, so the items must stay in place
  // until the figure is computed. Both kinds go into one list because a place found by both can
  // only be recognised there.
  std::vector<RemovalFigure::Place> places;
  places.reserve(junk.size() + artefacts.size());
  for (const SystemJunkItem* item : junk) {
    places.push_back({item->url, &item->blocks});
  }
  for (const DevArtifactItem* item : artefacts) {
    places.push_back({item->id, &item->blocks});  // the standardised path
  }
  return RemovalFigure::freedTogether(places);
}

// Covers the artefacts alone. Adding it to a junk figure would count a place found by both twice;
// reclaimableAcrossJunkAndDevCaches() gives the joint figure.
int64_t SmartCareReport::devArtifactsBytes() const {
  RemovalTally removal;
  for (const DevArtifactItem& item : devArtifacts) {
    removal.add(item.blocks);
  }
  return removal.bytes();
}

int64_t SmartCareReport::orphanedLeftoversBytes() const {
  RemovalTally removal;
  for (const OrphanedLeftoverItem& item : orphanedLeftovers) {
    removal.add(item.blocks);
  }
  return removal.bytes();
}

int64_t SmartCareReport::unusedAppsCount(vorn::Date now) const {
  return std::count_if(installedApps.begin(), installedApps.end(),
                       [now](const InstalledAppInfo& app) { return app.isUnusedOver90Days(now); });
}

}  // namespace sorvik
