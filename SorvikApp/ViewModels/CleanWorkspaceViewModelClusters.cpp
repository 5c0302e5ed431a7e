#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Scanner/ScanClusterPlanner.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <set>
#include <utility>

namespace sorvik {
namespace {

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

void CleanWorkspaceViewModel::refreshSmartClustersLocalized() {
  const std::set<std::string> snapshot = selectedIDs(smartClusters.get());
  std::vector<ScanCluster> clusters = ScanClusterPlanner::smartSystemClusters(language.get(), homeDirectory());
  applySelection(clusters, snapshot);
  smartClusters.set(std::move(clusters));
  if (const std::optional<std::string> parent = clusterParentURL.get()) {
    loadSubfolderClusters(*parent, true);
  }
}

void CleanWorkspaceViewModel::loadSubfolderClusters(const std::string& parentFolder, bool preserveSelection) {
  std::string parent = vorn::standardizedPath(parentFolder, homeDirectory());
  clusterParentURL.set(parent);
  const int foldersPerCluster = static_cast<int>(std::clamp<int64_t>(clusterFoldersPerBatch.get(), 1, INT32_MAX));
  const vorn::VornLanguage clusterLanguage = language.get();
  std::set<std::string> snapshot = preserveSelection ? selectedIDs(subfolderClusters.get()) : std::set<std::string>();
  services_.workQueues->startUserInitiated([back = wayBack(), parent = std::move(parent), foldersPerCluster,
                                            clusterLanguage, snapshot = std::move(snapshot)] {
    std::vector<ScanCluster> clusters =
        ScanClusterPlanner::buildSubfolderClusters(parent, foldersPerCluster, clusterLanguage);
    applySelection(clusters, snapshot);
    back.post([parent, clusters = std::move(clusters)](CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishSubfolderClusterLoad(parent, std::move(clusters));
    });
  });
}

void CleanWorkspaceViewModel::finishSubfolderClusterLoad(const std::string& parentFolder,
                                                         std::vector<ScanCluster> clusters) {
  // The last requested parent wins over loads for other folders.
  if (clusterParentURL.get() != parentFolder) {
    return;
  }
  subfolderClusters.set(std::move(clusters));
}

void CleanWorkspaceViewModel::openClusterPlanner(const std::optional<std::string>&) {
  refuseUnavailableOperation("openClusterPlanner");
}

void CleanWorkspaceViewModel::updateClusterBatchSize(int64_t) { refuseUnavailableOperation("updateClusterBatchSize"); }

void CleanWorkspaceViewModel::scanClusters(const std::vector<ScanCluster>&, const std::optional<std::string>&, bool) {
  refuseUnavailableOperation("scanClusters");
}

}  // namespace sorvik
