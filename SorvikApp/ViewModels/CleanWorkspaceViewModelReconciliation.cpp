#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/RemovedPathSet.h"

#include "SorvikCore/Performance/PerformanceAuditReport.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "SorvikCore/Protection/SecurityAndPrivacyScanner.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "SorvikCore/SmartCare/SmartCareReport.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

// Removed items leave every result without a rescan. Each result is pruned
// by the one path rule of RemovedPathSet; survivors keep their order, and the
// scores and totals that depend on them are computed again.

namespace sorvik {

namespace {

template <typename Item, typename Path>
std::vector<Item> surviving(const std::vector<Item>& items, const RemovedPathSet& removed, Path pathOf) {
  std::vector<Item> kept;
  kept.reserve(items.size());
  for (const Item& item : items) {
    if (!removed.removes(pathOf(item))) {
      kept.push_back(item);
    }
  }
  return kept;
}

std::set<std::string> survivingIDs(const std::set<std::string>& ids, const RemovedPathSet& removed,
                                   bool standardize) {
  std::set<std::string> kept;
  for (const std::string& id : ids) {
    if (!(standardize ? removed.removesStandardized(id) : removed.removes(id))) {
      kept.insert(kept.end(), id);
    }
  }
  return kept;
}

template <typename Item>
std::set<std::string> selectionAmong(const std::set<std::string>& selected, const std::vector<Item>& items) {
  std::set<std::string> kept;
  for (const Item& item : items) {
    if (selected.contains(item.id)) {
      kept.insert(item.id);
    }
  }
  return kept;
}

}  // namespace

void CleanWorkspaceViewModel::reconcileRemovedPaths(const std::unordered_set<std::string>& removedPaths) {
  if (removedPaths.empty()) {
    return;
  }
  const RemovedPathSet removed(removedPaths);
  const auto standardizedRemoves = [&removed](const std::string& path) { return removed.removesStandardized(path); };

  // Disk result. A removed scan root takes the whole result with it, and with
  // it the drill position, the selected node and the selected large files,
  // so that nothing points into a tree of items that are gone.
  bool scanRootRemoved = false;
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    std::optional<DiskNode> pruned = result->root.removingPaths(removed.paths());
    if (!pruned) {
      scanRootRemoved = true;
      diskScanResult.set(std::nullopt);
      activeDrillNodePath.set(std::nullopt);
      selectedDiskNodeID.set(std::nullopt);
      selectedLargeFileIDs.set({});
    } else {
      // One write of the new result. Its lists are as long as the scan's
      // (hundreds of thousands of entries), so the survivors stay where they
      // are instead of being copied into new lists.
      const std::string rootPath = pruned->path();
      diskScanResult.mutate([&](std::optional<DiskScanResult>& next) {
        next->root = std::move(*pruned);
        std::erase_if(next->largeFiles, [&](const LargeFileItem& item) { return removed.removes(item.id); });
        std::erase_if(next->duplicateCandidates,
                      [&](const IndexedDuplicateCandidate& candidate) { return removed.removes(candidate.path); });
      });
      if (const std::optional<std::string>& drill = activeDrillNodePath.get(); drill && removed.removes(*drill)) {
        activeDrillNodePath.set(rootPath);
      }
    }
  }

  // Developer artefacts, then the two selections keyed by standardised path.
  devArtifacts.set(surviving(devArtifacts.get(), removed, [](const DevArtifactItem& item) -> const std::string& {
    return item.id;
  }));
  rebuildVadUdaraDisplayCaches();
  selectedDevArtifactIDs.set(survivingIDs(selectedDevArtifactIDs.get(), removed, false));
  selectedLargeFileIDs.set(survivingIDs(selectedLargeFileIDs.get(), removed, false));

  // System junk.
  if (const std::optional<SystemJunkScanReport>& report = systemJunkReport.get()) {
    SystemJunkScanReport next(
        surviving(report->items, removed, [](const SystemJunkItem& item) -> const std::string& { return item.url; }),
        std::max<int64_t>(report->purgeableAPFSBytes, 0), report->scannedAt, report->durationSeconds);
    std::set<std::string> selection = selectionAmong(selectedJunkIDs.get(), next.items);
    systemJunkReport.set(std::move(next));
    rebuildJunkDisplayCaches();
    selectedJunkIDs.set(std::move(selection));
  }

  // Protection: findings and traces go; extensions stay; the score follows.
  if (const Shared<ProtectionScanReport>& report = protectionReport.get()) {
    std::vector<ThreatFinding> threats =
        surviving(report->threats, removed, [](const ThreatFinding& item) -> const std::string& { return item.url; });
    std::vector<PrivacyTraceItem> traces = surviving(
        report->privacyTraces, removed, [](const PrivacyTraceItem& item) -> const std::string& { return item.url; });
    const int64_t score = std::clamp<int64_t>(
        SecurityAndPrivacyScanner::computeSecurityScore(report->posture, threats, report->browserExtensions), 0, 100);
    std::set<std::string> selection = selectionAmong(selectedPrivacyTraceIDs.get(), traces);
    protectionReport.set(std::make_shared<const ProtectionScanReport>(report->posture, std::move(threats),
                                                                      report->browserExtensions, std::move(traces),
                                                                      score, report->scannedAt,
                                                                      report->durationSeconds));
    selectedPrivacyTraceIDs.set(std::move(selection));
  }

  installedApps.set(surviving(installedApps.get(), removed,
                              [](const Shared<InstalledAppInfo>& app) -> const std::string& { return app->url; }));
  orphanedLeftovers.set(surviving(orphanedLeftovers.get(), removed,
                                  [](const Shared<OrphanedLeftoverItem>& item) -> const std::string& {
                                    return item->url;
                                  }));
  selectedOrphanIDs.set(survivingIDs(selectedOrphanIDs.get(), removed, false));
  std::vector<std::string> shredQueue = shredQueueURLs.get();
  std::erase_if(shredQueue, standardizedRemoves);
  shredQueueURLs.set(std::move(shredQueue));

  // Smart Care, from the state reached above.
  if (const Shared<SmartCareReport>& care = smartCareReport.get(); care && systemJunkReport.get()) {
    auto next = std::make_shared<SmartCareReport>(*care);
    next->systemJunk = *systemJunkReport.get();
    next->devArtifacts = devArtifacts.get();
    if (const Shared<ProtectionScanReport>& protection = protectionReport.get()) {
      next->protection = *protection;
    }
    if (const Shared<PerformanceAuditReport>& performance = performanceReport.get()) {
      next->performance = *performance;
    }
    next->installedApps.clear();
    for (const Shared<InstalledAppInfo>& app : installedApps.get()) {
      next->installedApps.push_back(*app);
    }
    next->orphanedLeftovers.clear();
    for (const Shared<OrphanedLeftoverItem>& item : orphanedLeftovers.get()) {
      next->orphanedLeftovers.push_back(*item);
    }
    if (std::optional<VolumeTelemetry> volume = primaryVolume()) {
      next->primaryVolume = std::move(volume);
    }
    next->health = SmartCareEngine::computeHealthBreakdown(next->primaryVolume, next->systemJunk, next->devArtifacts,
                                                           next->protection, next->performance,
                                                           next->orphanedLeftovers);
    smartCareReport.set(std::move(next));
  }

  // Duplicates: a group left with fewer than two copies is no group. The
  // groups are pruned in place: only their file lists change. The folder
  // tree of the groups is made again only when a group changed or its
  // anchor (the scanned root) went away.
  const bool duplicatesChanged = std::ranges::any_of(duplicateGroups.get(), [&](const DuplicateGroup& group) {
    return std::ranges::any_of(group.files, standardizedRemoves);
  });
  if (duplicatesChanged) {
    duplicateGroups.mutate([&](std::vector<DuplicateGroup>& groups) {
      std::erase_if(groups, [&](DuplicateGroup& group) {
        std::erase_if(group.files, standardizedRemoves);
        return group.files.size() < 2;
      });
    });
  }
  selectedDuplicateURLs.set(survivingIDs(selectedDuplicateURLs.get(), removed, true));
  if (duplicatesChanged || scanRootRemoved) {
    rebuildDuplicateTree();
  }

  similarPhotoGroups.mutate([&](std::vector<SimilarPhotoGroup>& groups) {
    std::erase_if(groups, [&](SimilarPhotoGroup& group) {
      std::erase_if(group.files, standardizedRemoves);
      return group.files.size() < 2;
    });
  });
  selectedSimilarPhotoURLs.set(survivingIDs(selectedSimilarPhotoURLs.get(), removed, true));

  // The inspected application.
  if (const std::optional<AppBundleReport>& report = appReport.get()) {
    if (standardizedRemoves(report->appURL)) {
      appReport.set(std::nullopt);
      selectedLeftoverIDs.set({});
    } else {
      AppBundleReport next{report->appURL, report->appName, report->bundleIdentifier, report->appSizeBytes,
                           surviving(report->leftovers, removed,
                                     [](const AppLeftoverItem& item) -> const std::string& { return item.id; })};
      appReport.set(std::move(next));
      selectedLeftoverIDs.set(survivingIDs(selectedLeftoverIDs.get(), removed, false));
    }
  }
}

}  // namespace sorvik
