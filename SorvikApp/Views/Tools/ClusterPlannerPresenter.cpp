/*
 * Works out, from plain values alone, what a cluster sheet displays and what its scan buttons pass
 * on. The list returned by selectedActiveClusters is the common input: its length feeds footer,
 * its contents feed selectionSummary and footerScan, so the count shown and the clusters scanned
 * agree when all three get the same list. Nothing here keeps state between calls, so they may come
 * in any order.
 */
#include "SorvikApp/Views/Tools/ClusterPlannerPresenter.h"

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Localization/VornNumberText.h"

namespace sorvik::ClusterPlannerPresenter {
namespace {

using shellWidgets::qs;

}  // namespace

ClusterPlannerMode modeOnAppearance(bool hasSubfolderClusters, bool hasParent) {
  return hasSubfolderClusters || hasParent ? ClusterPlannerMode::subfolderSplit : ClusterPlannerMode::smart;
}

// Returns copies, so the result stays usable after the view model's lists change.
std::vector<ScanCluster> selectedActiveClusters(ClusterPlannerMode mode, const std::vector<ScanCluster>& smart,
                                                const std::vector<ScanCluster>& subfolders) {
  std::vector<ScanCluster> selected;
  for (const ScanCluster& cluster : mode == ClusterPlannerMode::smart ? smart : subfolders) {
    if (cluster.isSelected) {
      selected.push_back(cluster);
    }
  }
  return selected;
}

// Folders are summed per cluster without removing repeats: two clusters of 5 and 3 folders read as
// 2 clusters and 8 folders, even if one folder is in both.
QString selectionSummary(const std::vector<ScanCluster>& selected, vorn::VornLanguage language) {
  size_t folders = 0;
  for (const ScanCluster& cluster : selected) {
    folders += cluster.urls.size();
  }
  const std::string n = vorn::vornGroupedCount(static_cast<int64_t>(selected.size()), language);
  const std::string f = vorn::vornGroupedCount(static_cast<int64_t>(folders), language);
  return qs(vorn::vornText("Selected: " + n + " cluster(s) · " + f + " folder(s)",
                           "Seçili: " + n + " küme · " + f + " klasör", language));
}

// Showing and enabling are separate: with two clusters selected during a scan the sequential
// button stays visible but both buttons are disabled; with one selected and no scan only the
// parallel button can be used.
Footer footer(size_t selectedCount, bool isScanning) {
  return {selectedCount >= 2, selectedCount >= 2 && !isScanning, selectedCount >= 1 && !isScanning};
}

ScanArguments footerScan(ClusterPlannerMode mode, std::vector<ScanCluster> selected,
                         const std::optional<std::string>& parent, const std::string& smartRoot, bool sequential) {
  // Without a root of its own, a scan is anchored at the split folder of
  // an earlier session, which the home's clusters do not lie in.
  return {std::move(selected), mode == ClusterPlannerMode::subfolderSplit ? parent : std::optional(smartRoot),
          sequential};
}

ScanArguments rowScan(const ScanCluster& cluster, bool isSmart, const std::optional<std::string>& parent) {
  std::optional<std::string> root;
  if (isSmart) {
    // A smart cluster without folders leaves the root unset, since front() on an empty vector is
    // undefined.
    if (!cluster.urls.empty()) {
      root = cluster.urls.front();
    }
  } else {
    root = parent;
  }
  return {{cluster}, root, false};
}

bool isBatchActive(int64_t size, int64_t stored) { return size == stored; }

ParentRow parentRow(const std::optional<std::string>& parent, vorn::VornLanguage language) {
  if (!parent) {
    return {qs(vorn::vornText("No folder chosen", "Klasör seçilmedi", language)),
            qs(vorn::vornText("Pick a parent folder (e.g. ~/develop) to auto-split subfolders.",
                              "Alt klasörleri bölmek için bir üst klasör seçin (ör. ~/develop).", language))};
  }
  std::string trimmed = *parent;
  // Trailing slashes would leave an empty name after the last slash: "/home/dev//" becomes
  // "/home/dev" and shows "dev". The loop stops at one character, so "/" keeps itself as its name;
  // the path is shown untrimmed.
  while (trimmed.size() > 1 && trimmed.back() == '/') {
    trimmed.pop_back();
  }
  const size_t slash = trimmed.rfind('/');
  return {qs(slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1)), qs(*parent)};
}

QString emptySplitText(bool hasParent, vorn::VornLanguage language) {
  return hasParent ? qs(vorn::vornText("No visible subfolders found in this folder.",
                                       "Bu klasörde görünür alt klasör bulunamadı.", language))
                   : qs(vorn::vornText("Choose a folder to partition its subfolders into fast clusters.",
                                       "Alt klasörlerini hızlı kümelere ayırmak için bir klasör seçin.", language));
}

}  // namespace sorvik::ClusterPlannerPresenter
