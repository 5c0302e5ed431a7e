#pragma once
// What the cluster planner sheet shows and asks for, worked out from the
// view model's values and the sheet's mode alone: the mode it opens in, the
// clusters that count, the selection summary, the footer's buttons, the
// arguments each scan button passes, the batch buttons and the parent row.
// Pure functions, tested in tables without a display.

#include "SorvikCore/Scanner/ScanCluster.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::ClusterPlannerPresenter {

enum class ClusterPlannerMode { smart, subfolderSplit };

// Decided each time the sheet is shown: the split when it has clusters or a
// parent folder, else the smart clusters.
ClusterPlannerMode modeOnAppearance(bool hasSubfolderClusters, bool hasParent);

// The selected clusters of the mode's list, in list order; the other list's
// selection is neither counted nor scanned.
std::vector<ScanCluster> selectedActiveClusters(ClusterPlannerMode mode, const std::vector<ScanCluster>& smart,
                                                const std::vector<ScanCluster>& subfolders);

// "Selected: <n> cluster(s) · <f> folder(s)" / "Seçili: <n> küme · <f> klasör".
QString selectionSummary(const std::vector<ScanCluster>& selected, vorn::VornLanguage language);

struct Footer {
  bool showsSequential = false;  // two or more selected
  bool sequentialEnabled = false;
  bool parallelEnabled = false;

  friend bool operator==(const Footer&, const Footer&) = default;
};
// Only the footer reacts to a running scan.
Footer footer(size_t selectedCount, bool isScanning);

struct ScanArguments {
  std::vector<ScanCluster> clusters;
  std::optional<std::string> root;
  bool sequential = false;

  friend bool operator==(const ScanArguments&, const ScanArguments&) = default;
};
// A footer button: the selection, rooted at the parent in the split mode
// and at the smart clusters' root (the home) in the smart mode.
ScanArguments footerScan(ClusterPlannerMode mode, std::vector<ScanCluster> selected,
                         const std::optional<std::string>& parent, const std::string& smartRoot, bool sequential);
// A row's "Scan Now": that cluster alone, selected or not; a smart row is
// rooted at its first folder, a subfolder row at the parent.
ScanArguments rowScan(const ScanCluster& cluster, bool isSmart, const std::optional<std::string>& parent);

inline constexpr std::array<int64_t, 4> batchSizeOptions{5, 10, 15, 20};
bool isBatchActive(int64_t size, int64_t stored);

// The parent row: its name and path, or the invitation without a parent.
struct ParentRow {
  QString name;
  QString path;

  friend bool operator==(const ParentRow&, const ParentRow&) = default;
};
ParentRow parentRow(const std::optional<std::string>& parent, vorn::VornLanguage language);
QString emptySplitText(bool hasParent, vorn::VornLanguage language);

}  // namespace sorvik::ClusterPlannerPresenter
