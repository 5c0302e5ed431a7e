/*
 * Fills the planner's two cluster lists, keeps track of what is selected in them and starts the
 * scan of a single cluster. The smart clusters are built at once by the caller, while the
 * subfolder clusters are built on a worker and posted back. The counter subfolderClusterLoads_
 * ties the two halves of such a load together, so overlapping loads can't overwrite a newer list.
 * When a list is rebuilt, the selection is carried over by cluster id.
 */
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Scanner/ScanClusterPlanner.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <set>
#include <utility>

namespace sorvik {
namespace {

// A list with nothing selected gives an empty set, which applySelection treats as no snapshot at
// all.
std::set<std::string> selectedIDs(const std::vector<ScanCluster>& clusters) {
  std::set<std::string> ids;
  for (const ScanCluster& cluster : clusters) {
    if (cluster.isSelected) {
      ids.insert(cluster.id);
    }
  }
  return ids;
}

// An empty snapshot keeps the planner's own default selection.
void applySelection(std::vector<ScanCluster>& clusters, const std::set<std::string>& snapshot) {
  if (snapshot.empty()) {
    return;
  }
  for (ScanCluster& cluster : clusters) {
    cluster.isSelected = snapshot.contains(cluster.id);
  }
}

}  // namespace

// Rebuilds the cluster titles in the current language. The selection is read before the list is
// replaced, and a known parent folder has its subfolder clusters loaded again with their selection
// kept.
void CleanWorkspaceViewModel::refreshSmartClustersLocalized() {
  const std::set<std::string> snapshot = selectedIDs(smartClusters.get());
  std::vector<ScanCluster> clusters = ScanClusterPlanner::smartSystemClusters(language.get(), homeDirectory());
  applySelection(clusters, snapshot);
  smartClusters.set(std::move(clusters));
  if (const std::optional<std::string> parent = clusterParentURL.get()) {
    loadSubfolderClusters(*parent, true);
  }
}

// Starts a load and returns before the list has changed. The batch size, language and selection
// are copied here, so the worker doesn't touch the view model.
void CleanWorkspaceViewModel::loadSubfolderClusters(const std::string& parentFolder, bool preserveSelection) {
  std::string parent = vorn::standardizedPath(parentFolder, homeDirectory());
  clusterParentURL.set(parent);
  // Keeps the value within what an int can hold: 0 becomes 1, and a count above INT32_MAX is cut
  // to it before the cast.
  const int foldersPerCluster = static_cast<int>(std::clamp<int64_t>(clusterFoldersPerBatch.get(), 1, INT32_MAX));
  const vorn::VornLanguage clusterLanguage = language.get();
  std::set<std::string> snapshot = preserveSelection ? selectedIDs(subfolderClusters.get()) : std::set<std::string>();
  // Each load takes the next number, which makes every load still under way outdated.
  const uint64_t load = ++subfolderClusterLoads_;
  services_.workQueues->startUserInitiated([back = wayBack(), load, parent = std::move(parent), foldersPerCluster,
                                            clusterLanguage, snapshot = std::move(snapshot)] {
    std::vector<ScanCluster> clusters =
        ScanClusterPlanner::buildSubfolderClusters(parent, foldersPerCluster, clusterLanguage);
    applySelection(clusters, snapshot);
    back.post([load, clusters = std::move(clusters)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishSubfolderClusterLoad(load, std::move(clusters));
    });
  });
}

void CleanWorkspaceViewModel::finishSubfolderClusterLoad(uint64_t load, std::vector<ScanCluster> clusters) {
  // The last load asked for wins: an older one was made for another parent,
  // batch size or language (its titles are in the language it began in),
  // and may end after the newer one.
  if (load != subfolderClusterLoads_) {
    return;
  }
  subfolderClusters.set(std::move(clusters));
}

// Tries the given folder first, then the selected one, then the last parent. The refresh may
// already have started a load for the old parent; the load started below has a higher number and
// replaces it. With no folder at all, the subfolder list stays as it is.
void CleanWorkspaceViewModel::openClusterPlanner(const std::optional<std::string>& folder) {
  refreshSmartClustersLocalized();
  std::optional<std::string> parent = folder;
  if (!parent) {
    parent = selectedFolderURL.get();
  }
  if (!parent) {
    parent = clusterParentURL.get();
  }
  if (parent) {
    loadSubfolderClusters(*parent, false);
  }
  showClusterPlannerSheet.set(true);
}

void CleanWorkspaceViewModel::pickFolderForClusterSplit() {
  if (!services_.filePicker) {
    return;
  }
  OpenPanelRequest request;
  request.canChooseFiles = false;
  request.canChooseDirectories = true;
  request.allowsMultipleSelection = false;
  request.canCreateDirectories = false;
  request.prompt = t("Partition into Clusters", "Kümelere Böl");
  request.message = t("Choose a large folder to automatically split into selectable clusters.",
                      "Seçilebilir kümelere otomatik bölmek için büyük bir klasör seçin.");
  const std::vector<std::string> chosen = services_.filePicker->chooseItems(request);
  // With nothing chosen, the present clusters and the sheet stay untouched.
  if (chosen.empty()) {
    return;
  }
  loadSubfolderClusters(vorn::standardizedPath(chosen.front(), homeDirectory()), false);
  showClusterPlannerSheet.set(true);
}

// A new batch size divides the folders differently, so the old selection is not carried over and
// the planner's defaults apply.
void CleanWorkspaceViewModel::updateClusterBatchSize(int64_t foldersPerBatch) {
  clusterFoldersPerBatch.set(std::max<int64_t>(foldersPerBatch, 1));
  if (const std::optional<std::string> parent = clusterParentURL.get()) {
    loadSubfolderClusters(*parent, false);
  }
}

namespace {

// Looks the cluster up before changing anything, so an unknown id publishes no change. The
// position is passed on instead of the iterator, which belongs to the read-only view of the list.
void toggleCluster(Published<std::vector<ScanCluster>>& list, const std::string& clusterID) {
  const std::vector<ScanCluster>& clusters = list.get();
  const auto found = std::find_if(clusters.begin(), clusters.end(),
                                  [&](const ScanCluster& cluster) { return cluster.id == clusterID; });
  if (found == clusters.end()) {
    return;
  }
  const auto index = static_cast<size_t>(found - clusters.begin());
  list.mutate([index](std::vector<ScanCluster>& changed) { changed[index].isSelected = !changed[index].isSelected; });
}

// One published change per cluster, as the sheet's rows expect.
void selectAllClusters(Published<std::vector<ScanCluster>>& list, bool selected) {
  for (size_t index = 0; index < list.get().size(); ++index) {
    list.mutate([index, selected](std::vector<ScanCluster>& changed) { changed[index].isSelected = selected; });
  }
}

}  // namespace

void CleanWorkspaceViewModel::toggleSmartClusterSelection(const std::string& clusterID) {
  toggleCluster(smartClusters, clusterID);
}

void CleanWorkspaceViewModel::toggleSubfolderClusterSelection(const std::string& clusterID) {
  toggleCluster(subfolderClusters, clusterID);
}

void CleanWorkspaceViewModel::setAllSmartClustersSelected(bool selected) { selectAllClusters(smartClusters, selected); }

void CleanWorkspaceViewModel::setAllSubfolderClustersSelected(bool selected) {
  selectAllClusters(subfolderClusters, selected);
}

// Passes the cluster's first folder as the root, so the result is anchored there and not at the
// planner's parent folder. A cluster without folders leaves root empty, and scanClusters then only
// shows its message.
void CleanWorkspaceViewModel::scanSingleSmartCluster(const ScanCluster& cluster) {
  showClusterPlannerSheet.set(false);
  std::optional<std::string> root;
  if (!cluster.urls.empty()) {
    root = cluster.urls.front();
  }
  scanClusters({cluster}, root, false);
}

}  // namespace sorvik
