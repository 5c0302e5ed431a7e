/*
 * Scans chosen clusters of folders and brings them to the view model as one disk result with one
 * anchor folder. scanClusters fills a DiskScanFlow with everything a worker needs, then hands it
 * to startDiskScanTask or to runSequentialClusters. On the progressive road a ClusterMerge lives
 * on the worker, and the view model is reached only through closures posted back with the run's
 * id. The publishing steps drop a closure whose id is no longer the running scan's. The finishing
 * step must run after the last publish, since it reads the merged tree back for the duplicate
 * pass.
 */
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModelDiskScanFlow.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/DiskTreeFollow.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_set>
#include <utility>

// The scan of clusters of folders. The parallel road walks every folder in
// one pass of the disk scanner (the turbo scan's two passes, see
// CleanWorkspaceViewModelTurboScan.cpp); the progressive road scans one
// cluster after the other and publishes the merged result after each, so the
// disk map fills cluster by cluster.

namespace sorvik {

namespace {

// The cap is applied after each cluster and not once at the end, so the list copied into every
// merged result stays bounded.
constexpr size_t maxMergedLargeFiles = 500;

// Each cluster's folders, leaving out a folder already named (in this or an
// earlier cluster, also through a link) and a folder inside another one
// listed, as the scanner does within one pass: no folder is measured twice.
std::vector<std::vector<std::string>> distinctClusterFolders(const std::vector<ScanCluster>& clusters) {
  // Holds the resolved paths of all clusters before any folder is judged, because the outer folder
  // may stand in a later cluster. With /a/b in cluster 1 and /a in cluster 2, /a/b is dropped,
  // cluster 1 ends up empty and cluster 2 keeps /a.
  std::vector<std::string> listed;
  for (const ScanCluster& cluster : clusters) {
    for (const std::string& url : cluster.urls) {
      listed.push_back(FastBulkDiskScanner::resolvedRootPath(url));
    }
  }
  std::vector<std::vector<std::string>> folders(clusters.size());
  std::unordered_set<std::string> taken;
  // Runs through listed in step with the loops below: both passes visit the clusters and their
  // folders in the same order, one entry per folder.
  size_t at = 0;
  for (size_t index = 0; index < clusters.size(); ++index) {
    for (const std::string& url : clusters[index].urls) {
      const std::string& path = listed[at++];
      // A folder listed twice must not count as lying inside itself, or both copies would go;
      // equal paths are left to the set below, which keeps the first.
      const bool nested = std::any_of(listed.begin(), listed.end(), [&](const std::string& outer) {
        return outer != path && vorn::pathLiesUnder(path, outer);
      });
      if (!nested && taken.insert(path).second) {
        // The folder goes on as the cluster spelled it; the resolved path serves the comparison
        // alone.
        folders[index].push_back(url);
      }
    }
  }
  // One entry per cluster, empty ones included, so an index here means the same cluster as in the
  // list passed in.
  return folders;
}

// The merge state of the progressive road, kept on its worker.
class ClusterMerge {
 public:
  // Takes in one cluster's scan. folderCount must be the number of folders the scanner was given,
  // since it decides how the result's root is joined to the merged tree. The linked files are
  // dealt with first, because the tree and the large file rows both depend on them.
  void add(const DiskScanResult& result, size_t folderCount) {
    // Each cluster is scanned on its own: a file of several names that an
    // earlier cluster met and counted is counted there alone, as one scan
    // of every folder counts it once. Its names here stay, beside those.
    DiskNode root = result.root;
    std::shared_ptr<const LinkedFileNames> linked = result.linkedFiles;
    if (linked && !linkedIndex_.empty()) {
      // Picks the files an earlier cluster has already counted. One that is known but has no
      // counted name yet is not picked, so its count in this cluster stands.
      FollowedTree uncounted = uncountingFiles(root, linked, [&](const LinkedFile& file) {
        const auto known = linkedIndex_.find({file.device, file.inode});
        return known != linkedIndex_.end() && linked_[known->second].counted.has_value();
      });
      root = std::move(uncounted.root);
      linked = std::move(uncounted.linkedFiles);
    }
    // A single folder's root joins as a child itself. With several folders the root is left out
    // and its children move up, so the merged tree has no extra level per cluster.
    if (folderCount == 1) {
      children_.push_back(root);
    } else {
      for (const DiskNode& child : root.children()) {
        children_.push_back(child);
      }
    }
    DiskNode::sortChildren(children_);
    if (linked) {
      for (const LinkedFile& file : linked->files()) {
        // The position is noted before the push: linked_.size() is exactly where push_back puts a
        // new file. Nothing is ever removed from linked_, so the noted positions stay valid.
        const auto [known, added] = linkedIndex_.try_emplace({file.device, file.inode}, linked_.size());
        if (added) {
          linked_.push_back(file);
          continue;
        }
        LinkedFile& merged = linked_[known->second];
        // counted is a position in names, so it shifts by the names already there: with 3 names
        // merged and 1 counted here, it becomes 4, the second of the names appended next. This has
        // to come before the insert, which changes the size.
        if (!merged.counted && file.counted) {
          merged.counted = merged.names.size() + *file.counted;
        }
        merged.names.insert(merged.names.end(), file.names.begin(), file.names.end());
      }
      // A fresh table is made instead of changing the old one, as merged results posted earlier
      // still share that one with the view model.
      linkedTable_ = std::make_shared<const LinkedFileNames>(linked_);
    }

    // The order of these steps counts. linkedTable_ already knows this cluster's names when the
    // rows are gathered, and the rows of one file are joined before the sort and the trim, so they
    // don't use up several places under the cap.
    for (const LargeFileItem& item : result.largeFiles) {
      if (largeFilePaths_.insert(item.url).second) {
        largeFiles_.push_back(item);
      }
    }
    // The names of one file found in several clusters are one row.
    gatherNamesOfOneFile(largeFiles_, linkedTable_.get());
    // Equal sizes keep their order: the earlier clusters' files win the trim.
    std::stable_sort(largeFiles_.begin(), largeFiles_.end(), [](const LargeFileItem& left, const LargeFileItem& right) {
      return left.effectiveSize() > right.effectiveSize();
    });
    if (largeFiles_.size() > maxMergedLargeFiles) {
      largeFiles_.erase(largeFiles_.begin() + maxMergedLargeFiles, largeFiles_.end());
    }

    // The first candidate for a path stays. Unlike the large files these are not capped, as the
    // duplicate pass gets the whole list.
    for (const IndexedDuplicateCandidate& candidate : result.duplicateCandidates) {
      if (candidatePaths_.insert(candidate.path).second) {
        candidates_.push_back(candidate);
      }
    }
    skippedEntries_ += result.skippedEntries;
    unreadable_.insert(unreadable_.end(), result.unreadablePlaces.begin(), result.unreadablePlaces.end());
    UnreadablePlaceNotes::sortAndMerge(unreadable_);
  }

  // Joins what the detector found in one cluster's tree. An id seen before is dropped, so the item
  // found first stays, and the list is sorted anew by reclaimable bytes because the new items were
  // appended at its end.
  void addArtifacts(DevArtifactScanResult found) {
    std::vector<DevArtifactItem>& artifacts = artifacts_.items;
    for (DevArtifactItem& item : found.items) {
      if (artifactIDs_.insert(item.id).second) {
        artifacts.push_back(std::move(item));
      }
    }
    std::stable_sort(artifacts.begin(), artifacts.end(), [](const DevArtifactItem& left, const DevArtifactItem& right) {
      return left.reclaimableBytes > right.reclaimableBytes;
    });
    // Places the detector could not read are kept apart from those of the disk scan, since the two
    // are published separately.
    std::vector<UnreadablePlace>& places = artifacts_.unreadablePlaces;
    places.insert(places.end(), found.unreadablePlaces.begin(), found.unreadablePlaces.end());
    UnreadablePlaceNotes::sortAndMerge(places);
  }

  // Builds a complete result from the state so far and leaves that state as it is, so it can be
  // called after every cluster while the merge goes on growing. The totals are summed anew from
  // the children each time.
  DiskScanResult result(const std::string& anchorPath, const std::string& title, double seconds) const {
    ByteCountTotal allocated, logical;
    int64_t files = 0;
    for (const DiskNode& child : children_) {
      allocated.add(child.allocatedSize());
      logical.add(child.logicalSize());
      files += child.fileCount();
    }
    // The id rests on the anchor alone, so the root keeps the same id from one published result to
    // the next. Its sizes cover the scanned folders, not all of the anchor folder.
    DiskNode root("cluster:" + anchorPath, title, anchorPath, true, allocated.value(), logical.value(), files,
                  children_, std::chrono::system_clock::now());
    // The candidates are gathered for the duplicate pass alone: they go to
    // it at the end (takeCandidates), not into every merged result.
    return DiskScanResult{std::move(root), largeFiles_, {}, skippedEntries_, seconds, linkedTable_, unreadable_};
  }

  // Sums the effective sizes, for the closing message; the root made in result carries the
  // allocated and logical totals instead.
  int64_t totalEffectiveBytes() const {
    ByteCountTotal total;
    for (const DiskNode& child : children_) {
      total.add(child.effectiveSize());
    }
    return total.value();
  }

  int64_t skippedEntries() const { return skippedEntries_; }
  const DevArtifactScanResult& artifacts() const { return artifacts_; }
  // Moves the candidates out of the merge, so it is meant for one call after the last cluster.
  std::vector<IndexedDuplicateCandidate> takeCandidates() { return std::move(candidates_); }

 private:
  std::vector<DiskNode> children_;
  std::vector<LargeFileItem> largeFiles_;
  // Remembers every path taken in, also those the trim has since cut from largeFiles_.
  std::unordered_set<std::string> largeFilePaths_;
  // The files of several names the clusters met, with every name met.
  std::vector<LinkedFile> linked_;
  // Leads from a file's identity to its position in linked_. The device belongs to the key because
  // an inode number is unique only within one file system.
  std::map<std::pair<dev_t, ino_t>, size_t> linkedIndex_;
  // Stays null until a cluster brings linked files, and is then replaced as a whole.
  std::shared_ptr<const LinkedFileNames> linkedTable_;
  std::vector<IndexedDuplicateCandidate> candidates_;
  std::unordered_set<std::string> candidatePaths_;
  int64_t skippedEntries_ = 0;
  std::vector<UnreadablePlace> unreadable_;
  DevArtifactScanResult artifacts_;
  std::unordered_set<std::string> artifactIDs_;
};

// The steady clock keeps the duration right when the system time is set during a scan.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Entry point for both roads. rootOverride, when given, decides the anchor folder, under which the
// result is shown; sequential asks for the progressive road, which is taken only with more than
// one cluster that has folders.
void CleanWorkspaceViewModel::scanClusters(const std::vector<ScanCluster>& clusters,
                                           const std::optional<std::string>& rootOverride, bool sequential) {
  std::vector<ScanCluster> active;
  std::copy_if(clusters.begin(), clusters.end(), std::back_inserter(active),
               [](const ScanCluster& cluster) { return !cluster.urls.empty(); });
  // Checked before anything else changes, so an empty choice leaves the sheet, the tab and any
  // running scan alone. It also guarantees that the folder list built below has a first element.
  if (active.empty()) {
    showToast(t("Select at least one cluster to scan.", "Taramak için en az bir küme seçin."), true);
    return;
  }
  showClusterPlannerSheet.set(false);
  const TaskHandle run = beginDiskScanRun();
  // These tabs stay open during the scan; from any other tab the view moves to the disk map.
  switch (selectedTab.get()) {
    case CleanModuleTab::vadUdara:
    case CleanModuleTab::diskMap:
    case CleanModuleTab::duplicates:
    case CleanModuleTab::largeFiles:
      break;
    default:
      selectedTab.set(CleanModuleTab::diskMap);
      break;
  }

  auto flow = std::make_shared<DiskScanFlow>();
  // Started before the walk begins; the progressive road hands it to takeOutWhatWentDuring once
  // its result is in.
  flow->removals = passRemovals_.start();
  for (const ScanCluster& cluster : active) {
    flow->folders.insert(flow->folders.end(), cluster.urls.begin(), cluster.urls.end());
  }
  // The anchor is the override, else the planner's parent folder, else the first folder of the
  // first cluster.
  const std::string anchor =
      vorn::standardizedPath(rootOverride.value_or(clusterParentURL.get().value_or(flow->folders.front())),
                             homeDirectory());
  flow->rootPath = anchor;
  selectedFolderURL.set(anchor);
  const std::string clusterCount = std::to_string(active.size());
  const std::string folderCount = std::to_string(flow->folders.size());
  const std::string folders = vorn::englishNoun(static_cast<int64_t>(flow->folders.size()), "folder", "folders");
  const std::string anchorName(vorn::lastPathComponent(anchor));
  // A lone cluster lends its own title. Otherwise the title counts the folders as chosen, before
  // doubles and nested ones are left out.
  flow->scanTitle = active.size() == 1
                        ? active.front().title
                        : t(anchorName + " (" + clusterCount + " clusters · " + folderCount + " " + folders + ")",
                            anchorName + " (" + clusterCount + " küme · " + folderCount + " klasör)");
  activeClusterLabel.set(flow->scanTitle);
  flow->options = scanOptions.get();
  // The option for external caches turns on every tool cache at once; without it the single
  // switches decide.
  flow->caches = flow->options.includeExternalSystemCaches
                     ? DevArtifactCacheSelection::all()
                     : DevArtifactCacheSelection{includeXcodeDerivedData.get(), includeHomebrewCache.get(),
                                                 includeXcodeDeepCaches.get(), includePackageManagerCaches.get()};
  std::optional<std::string> backgroundNote;
  if (flow->options.includeDuplicatesInBackground) {
    backgroundNote = t("Auto-runs in background", "Arka planda otomatik çalışır");
  }

  // A single cluster has nothing to be merged with, so it takes the parallel road even when
  // sequential was asked for.
  if (sequential && active.size() > 1) {
    flow->kind = DiskScanFlow::Kind::sequentialClusters;
    // The worker words its own status lines, so the language is fixed here for the whole run.
    flow->language = language.get();
    const std::string& firstTitle = active.front().title;
    const std::string count = std::to_string(active.size());
    flow->startedAt = std::chrono::steady_clock::now();
    progressMonitor.begin(t("Progressive cluster-by-cluster scan…", "Küme küme aşamalı tarama…"), anchor,
                          flow->scanTitle, flow->stageCount(), true, false,
                          t("Cluster 1 / " + count + ": " + firstTitle, "Küme 1 / " + count + ": " + firstTitle),
                          backgroundNote);
    const double n = static_cast<double>(active.size());
    for (size_t index = 0; index < active.size(); ++index) {
      const double i = static_cast<double>(index);
      // Each cluster gets an equal slice of the bar between 0.02 and 0.92: with 4 clusters the
      // first runs from 0.02 to 0.245 and the second from 0.245 to 0.47. There is one handler per
      // cluster, skipped ones included, so the index fits the cluster list and the size gives the
      // number of clusters later.
      flow->clusterProgress.push_back(makeProgressHandler(run.runId, 0.02 + 0.9 * i / n, 0.02 + 0.9 * (i + 1) / n));
    }
    runSequentialClusters(run, std::move(flow), std::move(active));
    return;
  }

  flow->kind = DiskScanFlow::Kind::parallelClusters;
  const std::string stages = std::to_string(flow->stageCount());
  flow->stage2Text = t("2/2 Extracting VadUdara caches…", "2/2 VadUdara önbellekleri çıkarılıyor…");
  progressMonitor.begin(t("1/" + stages + " Turbo scanning selected clusters…",
                          "1/" + stages + " Seçili kümeler turbo taranıyor…"),
                        anchor, flow->scanTitle, flow->stageCount(), true, false,
                        t(clusterCount + " cluster(s) · " + folderCount + " " + folders,
                          clusterCount + " küme · " + folderCount + " klasör"),
                        backgroundNote);
  // The artifact pass, when there is one, takes over at 0.88; without it the disk pass may fill
  // the bar up to 0.98.
  flow->diskProgress = makeProgressHandler(run.runId, 0.02, flow->withArtifactPass() ? 0.88 : 0.98);
  flow->artifactProgress = makeProgressHandler(run.runId, 0.88, 0.99);
  startDiskScanTask(run, std::move(flow));
}

// Does the whole progressive scan in one work item. The clusters run strictly one after the other,
// so the merge needs no lock. Cancellation is thrown like a failure, and both end in failDiskScan.
void CleanWorkspaceViewModel::runSequentialClusters(const TaskHandle& run, std::shared_ptr<const DiskScanFlow> flow,
                                                    std::vector<ScanCluster> activeClusters) {
  services_.workQueues->startUserInitiated([run, flow = std::move(flow), clusters = std::move(activeClusters),
                                            engines = services_.engines, back = wayBack()] {
    try {
      const std::vector<std::vector<std::string>> folders = distinctClusterFolders(clusters);
      // The tool caches lie outside the scanned folders: looked for once, with
      // the last cluster that is scanned.
      size_t lastScanned = 0;
      // Finds the last cluster that still has folders, as a skipped one never reaches the
      // detector. With 2, 1 and 0 folders left, the caches go with index 1.
      for (size_t index = 0; index < folders.size(); ++index) {
        if (!folders[index].empty()) {
          lastScanned = index;
        }
      }
      const auto scanner = engines->makeDiskScanner(flow->scannerSettings());
      // Null when the flow has no artifact pass; the merged results then carry an empty artifact
      // list.
      const auto detector = flow->withArtifactPass() ? engines->makeDevArtifactDetector(flowWorkerCount()) : nullptr;
      const auto text = [&](std::string_view english, std::string_view turkish) {
        return vorn::vornText(english, turkish, flow->language);
      };
      const std::string n = std::to_string(clusters.size());
      ClusterMerge merge;
      bool published = false;
      for (size_t index = 0; index < clusters.size(); ++index) {
        if (run.isCancelled()) {
          throw vorn::CancellationError{};
        }
        const ScanCluster& cluster = clusters[index];
        const std::string i = std::to_string(index + 1);
        const std::string folderCount = std::to_string(cluster.urls.size());
        const std::string folderNoun =
            vorn::englishNoun(static_cast<int64_t>(cluster.urls.size()), "folder", "folders");
        back.post([runId = run.runId, status = text("Cluster " + i + " / " + n + ": " + cluster.title,
                                                    "Küme " + i + " / " + n + ": " + cluster.title),
                   stage = text("Scanning cluster " + i + " of " + n + " (" + folderCount + " " + folderNoun + ")…",
                                n + " kümeden " + i + ". taranıyor (" + folderCount + " klasör)…")](
                      CleanWorkspaceViewModel& viewModel) { viewModel.publishClusterProgress(runId, status, stage); });
        // All folders of this cluster are covered by others. The status line has already moved on
        // to it, but there is nothing to scan, merge or publish.
        if (folders[index].empty()) {
          continue;
        }
        const DiskScanResult result = scanner->scanClusters(cluster.title, flow->rootPath, folders[index],
                                                            flow->clusterProgress[index], run.cancellation());
        // Asked again after the scan, so that a cluster cut short by a cancel is neither merged
        // nor published.
        if (run.isCancelled()) {
          throw vorn::CancellationError{};
        }
        merge.add(result, folders[index].size());
        if (detector) {
          const bool last = index == lastScanned;
          const DevArtifactCacheSelection caches{
              flow->caches.includeXcodeDerivedData && last, flow->caches.includeHomebrewCache && last,
              flow->caches.includeXcodeDeepCaches && last, flow->caches.includePackageManagerCaches && last};
          // Searches this cluster's own tree and not the merged one, so earlier clusters aren't
          // gone through again; addArtifacts joins the finds.
          merge.addArtifacts(detector->detectFromDiskTree(result.root, caches, {}, run.cancellation()));
        }
        // The captures are evaluated here on the worker. The closure thus owns copies of the
        // merged state, and the next cluster can change the merge while the closure still waits to
        // run.
        back.post([runId = run.runId, first = !published,
                   merged = merge.result(flow->rootPath, flow->scanTitle, secondsSince(flow->startedAt)),
                   artifacts = merge.artifacts(), flow](CleanWorkspaceViewModel& viewModel) mutable {
          viewModel.publishMergedClusters(runId, *flow, first, std::move(merged), std::move(artifacts));
        });
        published = true;
      }
      // The readers' listing buffers go; the next scan makes them again.
      BulkReadBufferPool::shared().releaseIdle();
      // The total and skipped count are read from the merge here, and the candidates are moved out
      // last, because the merge ends with this work item.
      back.post([runId = run.runId, flow, total = merge.totalEffectiveBytes(), skipped = merge.skippedEntries(),
                 seconds = secondsSince(flow->startedAt),
                 candidates = merge.takeCandidates()](CleanWorkspaceViewModel& viewModel) mutable {
        viewModel.finishSequentialClusters(runId, *flow, total, skipped, seconds, std::move(candidates));
        viewModel.takeOutWhatWentDuring(*flow->removals);
      });
    } catch (...) {
      // The exception pointer keeps the exception alive after this handler ends, so the view model
      // can still look at it.
      back.post([runId = run.runId, failure = std::current_exception()](CleanWorkspaceViewModel& viewModel) {
        viewModel.failDiskScan(runId, failure, false);
      });
    }
  });
}

// A status line that arrives after its run has ended or been replaced is dropped.
void CleanWorkspaceViewModel::publishClusterProgress(uint64_t runId, const std::string& clusterStatus,
                                                     const std::string& stageText) {
  if (runningScan_ == runId) {
    progressMonitor.setClusterStatus(clusterStatus, stageText);
  }
}

// Replaces the shown result with the merged state so far. Each call brings the full state, not an
// addition, so nothing is joined here.
void CleanWorkspaceViewModel::publishMergedClusters(uint64_t runId, const DiskScanFlow& flow, bool first,
                                                    DiskScanResult merged, DevArtifactScanResult artifacts) {
  if (runningScan_ != runId) {
    return;
  }
  // Copied before merged is moved away on the next line.
  const std::string anchor = merged.root.path();
  diskScanResult.set(std::move(merged));
  diskResultIsClusters_ = true;
  keptResultGaveCandidatesAway_ = flow.options.includeDuplicatesInBackground;
  // The first result opens at the anchor. Later ones leave the folder the user has drilled into,
  // unless none is set.
  if (first || !activeDrillNodePath.get()) {
    activeDrillNodePath.set(anchor);
  }
  ++devArtifactScans_;
  devArtifactsFolder_ = anchor;
  devArtifactsAnswerWhole_ = false;  // the clusters' folders, not the anchor's whole
  devArtifactUnreadablePlaces.set(std::move(artifacts.unreadablePlaces));
  devArtifacts.set(std::move(artifacts.items));
}

// Ends the run, reports the total and, when the option is on, starts the duplicate pass with the
// candidates of all clusters.
void CleanWorkspaceViewModel::finishSequentialClusters(uint64_t runId, const DiskScanFlow& flow, int64_t totalBytes,
                                                       int64_t skippedEntries, double seconds,
                                                       std::vector<IndexedDuplicateCandidate> candidates) {
  // Everything below depends on this answer: on false there is no message and no duplicate pass.
  if (!endForegroundScan(runId, nullptr)) {
    return;
  }
  refreshVolumes();
  const std::string n = std::to_string(flow.clusterProgress.size());
  const vorn::VornBilingualText size = vorn::VornByteFormatter::formatBilingual(totalBytes);
  const std::string clusters =
      vorn::englishNoun(static_cast<int64_t>(flow.clusterProgress.size()), "cluster", "clusters");
  // The decimals are formatted once per language, as the two write the decimal mark differently.
  showDiskScanReadyToast("All " + n + " " + clusters + " ready in " + vorn::vornDecimal(seconds, 1, vorn::VornLanguage::en) +
                             "s: " + size.english + ".",
                         n + " kümenin tamamı " + vorn::vornDecimal(seconds, 1, vorn::VornLanguage::tr) +
                             "s içinde hazır: " + size.turkish + ".",
                         skippedEntries);
  if (flow.options.includeDuplicatesInBackground && !candidates.empty()) {
    // The clusters' merged tree, which the candidates were gathered beside.
    const std::optional<DiskScanResult>& merged = diskScanResult.get();
    // If the kept result is gone or belongs to another folder, a bare node for the anchor with
    // zero sizes stands in, so the pass can still start.
    DiskNode tree = merged && merged->root.path() == flow.rootPath
                        ? merged->root
                        : DiskNode(std::nullopt, std::string(vorn::lastPathComponent(flow.rootPath)), flow.rootPath,
                                   true, 0, 0, 0);
    startBackgroundDuplicatePass(std::move(candidates), std::move(tree), flow.scanTitle);
  }
}

}  // namespace sorvik
