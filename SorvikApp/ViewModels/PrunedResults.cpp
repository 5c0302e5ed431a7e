/*
 * Divides the entries a move took out of the results into those a restore brought back and those
 * still away. The prunedPathOf overloads give the path an entry is judged by, and the split
 * templates send it to one half by that path. Similar-photo groups are judged by their away photos
 * instead, so one group can land in both halves. The source stays unchanged, and the second half
 * can be split again by a later restore.
 */
#include "SorvikApp/ViewModels/PrunedResults.h"

#include "SorvikApp/ViewModels/RemovedPathSet.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace sorvik {

const std::string& prunedPathOf(const SystemJunkItem& item) { return item.url; }
const std::string& prunedPathOf(const DevArtifactItem& item) { return item.id; }
const std::string& prunedPathOf(const Shared<InstalledAppInfo>& app) { return app->url; }
const std::string& prunedPathOf(const Shared<OrphanedLeftoverItem>& item) { return item->url; }
const std::string& prunedPathOf(const ThreatFinding& finding) { return finding.url; }
const std::string& prunedPathOf(const PrivacyTraceItem& trace) { return trace.url; }
const std::string& prunedPathOf(const AppLeftoverItem& leftover) { return leftover.id; }
// Hands back its own argument, so the reference lasts only as long as the string passed in.
const std::string& prunedPathOf(const std::string& desktopEntryID) { return desktopEntryID; }
const std::string& prunedPathOf(const SimilarPhotoGroup& group) { return group.id; }

namespace {

template <typename Item>
void split(const std::vector<Item>& entries, const RemovedPathSet& restored, std::vector<Item>& back,
           std::vector<Item>& rest) {
  for (const Item& entry : entries) {
    (restored.removes(prunedPathOf(entry)) ? back : rest).push_back(entry);
  }
}

template <typename Item>
void split(const PrunedResults::Placed<Item>& entries, const RemovedPathSet& restored,
           PrunedResults::Placed<Item>& back, PrunedResults::Placed<Item>& rest) {
  // The index travels with the entry and still means its place before the move: neither half is
  // renumbered.
  for (const auto& entry : entries) {
    (restored.removes(prunedPathOf(entry.second)) ? back : rest).push_back(entry);
  }
}

}  // namespace

bool PrunedResults::empty() const {
  // Ticks, scan numbers and the inspected path don't count: without entries they have nothing to
  // put back.
  return junkItems.empty() && devArtifacts.empty() && smartCareDevArtifacts.empty() && installedApps.empty() && orphanedLeftovers.empty() &&
         threats.empty() && privacyTraces.empty() && appLeftovers.empty() && appDesktopEntryIDs.empty() &&
         similarPhotoGroups.empty();
}

std::pair<PrunedResults, PrunedResults> PrunedResults::splitBy(
    const RemovedPathSet& restored, const std::function<bool(const std::string&)>& stillThere) const {
  std::pair<PrunedResults, PrunedResults> parts;
  auto& [back, rest] = parts;
  // Both halves keep the numbers, so either can still be matched to the list its entries left.
  back.devArtifactScan = rest.devArtifactScan = devArtifactScan;
  back.smartCareReport = rest.smartCareReport = smartCareReport;
  back.similarPhotoScan = rest.similarPhotoScan = similarPhotoScan;
  back.inspectedAppURL = rest.inspectedAppURL = inspectedAppURL;
  // With photos A, B and C, of which A and B went, restoring A gives `back` a group of A, plus C
  // if it is still there; `rest` keeps the whole group with only B away.
  for (const auto& [place, entry] : similarPhotoGroups) {
    const auto isBack = [&](const std::string& file) { return restored.removesStandardized(file); };
    if (std::ranges::any_of(entry.away, isBack)) {
      PhotoGroup found{entry.group, {}};
      // Without the photo it was formed around it is no group (see
      // SimilarPhotoGroup::removeFiles).
      found.group.removeFiles([&](const std::string& file) {
        // A photo still listed as away is judged by the restored paths alone; one that stayed, or
        // came back in an earlier split, is asked of `stillThere`.
        const bool away = std::ranges::find(entry.away, file) != entry.away.end();
        return away ? !isBack(file) : !stillThere(file);
      });
      back.similarPhotoGroups.emplace_back(place, std::move(found));
    }
    PhotoGroup left{entry.group, {}};
    std::ranges::copy_if(entry.away, std::back_inserter(left.away), std::not_fn(isBack));
    if (!left.away.empty()) {
      rest.similarPhotoGroups.emplace_back(place, std::move(left));
    }
  }
  split(junkItems, restored, back.junkItems, rest.junkItems);
  // Runs after the junk split, since each half's ticks are picked by the items it received.
  for (PrunedResults* part : {&back, &rest}) {
    for (const SystemJunkItem& item : part->junkItems) {
      if (junkTicked.contains(item.id)) {
        part->junkTicked.insert(item.id);
      }
    }
  }
  split(devArtifacts, restored, back.devArtifacts, rest.devArtifacts);
  split(smartCareDevArtifacts, restored, back.smartCareDevArtifacts, rest.smartCareDevArtifacts);
  split(installedApps, restored, back.installedApps, rest.installedApps);
  split(orphanedLeftovers, restored, back.orphanedLeftovers, rest.orphanedLeftovers);
  split(threats, restored, back.threats, rest.threats);
  split(privacyTraces, restored, back.privacyTraces, rest.privacyTraces);
  split(appLeftovers, restored, back.appLeftovers, rest.appLeftovers);
  split(appDesktopEntryIDs, restored, back.appDesktopEntryIDs, rest.appDesktopEntryIDs);
  return parts;
}

}  // namespace sorvik
