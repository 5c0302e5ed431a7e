#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>

// What the duplicates tab selects for the user (the safe copies inside a
// folder, the copies outside a master folder, one copy kept per group) and
// the preview of the focused item in the application's own preview window.

namespace sorvik {

// ---- Duplicate selections ----

const CleanWorkspaceViewModel::DuplicateSelectionSummary& CleanWorkspaceViewModel::duplicateSelectionSummary() const {
  const uint64_t groupWrites = duplicateGroups.writes();
  const uint64_t selectionWrites = selectedDuplicateURLs.writes();
  if (!duplicateSelectionSummary_ || duplicateSelectionSummary_->groupWrites != groupWrites ||
      duplicateSelectionSummary_->selectionWrites != selectionWrites) {
    DuplicateTreeBuilder::SelectionSummary summary =
        DuplicateTreeBuilder::summarizeSelection(duplicateGroups.get(), selectedDuplicateURLs.get());
    duplicateSelectionSummary_ =
        DuplicateSelectionSummary{groupWrites, selectionWrites, summary.selectedBytes,
                                  std::move(summary.fullySelectedHashes), {summary.trashedBytes, summary.trashedCopies}};
  }
  return *duplicateSelectionSummary_;
}

const std::unordered_set<std::string>& CleanWorkspaceViewModel::fullySelectedDuplicateHashes() const {
  return duplicateSelectionSummary().hashes;
}

int64_t CleanWorkspaceViewModel::selectedDuplicateBytes() const { return duplicateSelectionSummary().bytes; }

CleanWorkspaceViewModel::DuplicateTrashFigure CleanWorkspaceViewModel::duplicateTrashFigure() const {
  return duplicateSelectionSummary().trash;
}

void CleanWorkspaceViewModel::selectSafeCopiesInFolder(const std::string& folderPath) {
  const std::unordered_set<std::string> copies =
      DuplicateTreeBuilder::selectSafeCopiesInsideFolder(folderPath, duplicateGroups.get());
  selectedDuplicateURLs.mutate([&](std::set<std::string>& selected) { selected.insert(copies.begin(), copies.end()); });
  const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(copies.size()), vorn::VornLanguage::en);
  const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(copies.size()), vorn::VornLanguage::tr);
  const std::string name(vorn::lastPathComponent(folderPath));
  showToast(t("Safely selected " + count + " duplicate copy(s) inside '" + name + "'.",
              "'" + name + "' içindeki " + countTr + " kopya güvenle seçildi."),
            false);
}

void CleanWorkspaceViewModel::protectMasterFolderInDuplicateTree(const std::string& folderPath) {
  const std::unordered_set<std::string> outside =
      DuplicateTreeBuilder::selectCopiesOutsideMasterFolder(folderPath, duplicateGroups.get());
  const std::string master = vorn::standardizedPath(folderPath, homeDirectory());
  // The master's own copies never stay selected; a sibling whose name merely
  // begins with the master's is not inside it.
  std::set<std::string> kept;
  for (const std::string& url : selectedDuplicateURLs.get()) {
    const std::string path = vorn::standardizedPath(url, homeDirectory());
    if (path != master && !vorn::pathLiesUnder(path, master)) {
      kept.insert(url);
    }
  }
  selectedDuplicateURLs.set(std::move(kept));
  selectedDuplicateURLs.mutate(
      [&](std::set<std::string>& selected) { selected.insert(outside.begin(), outside.end()); });
  const std::string count = vorn::vornGroupedCount(static_cast<int64_t>(outside.size()), vorn::VornLanguage::en);
  const std::string countTr = vorn::vornGroupedCount(static_cast<int64_t>(outside.size()), vorn::VornLanguage::tr);
  const std::string name(vorn::lastPathComponent(folderPath));
  showToast(t("Protected '" + name + "' as master — selected " + count + " copy(s) in other folders.",
              "'" + name + "' orijinal korundu — diğer klasörlerdeki " + countTr + " kopya seçildi."),
            false);
}

void CleanWorkspaceViewModel::preserveAtLeastOneOriginalPerGroup() {
  for (const DuplicateGroup& group : duplicateGroups.get()) {
    if (group.files.empty()) {
      continue;
    }
    const std::set<std::string>& selected = selectedDuplicateURLs.get();
    const bool everyCopySelected = std::all_of(group.files.begin(), group.files.end(),
                                               [&](const std::string& file) { return selected.contains(file); });
    if (everyCopySelected) {
      // The finder lists the oldest copy first.
      selectedDuplicateURLs.mutate([&](std::set<std::string>& chosen) { chosen.erase(group.files.front()); });
    }
  }
}

// ---- Preview ----

void CleanWorkspaceViewModel::previewWithQuickLook(const std::string& path) {
  focusedPreviewURL.set(vorn::standardizedPath(path, homeDirectory()));
  if (services_.previewPanel) {
    services_.previewPanel->toggle(path);
  }
}

void CleanWorkspaceViewModel::toggleQuickLookForFocusedItem() {
  std::optional<std::string> chosen = focusedPreviewURL.get();
  if (!chosen) {
    chosen = hoverMonitor.hoveredNodeID.get();
  }
  if (!chosen) {
    chosen = selectedDiskNodeID.get();
  }
  if (!chosen && !selectedDuplicateURLs.get().empty()) {
    chosen = *selectedDuplicateURLs.get().begin();
  }
  if (!chosen && !selectedLargeFileIDs.get().empty()) {
    const std::set<std::string>& selected = selectedLargeFileIDs.get();
    for (const LargeFileItem& item : filteredLargeFiles()) {
      if (selected.contains(item.id)) {
        chosen = item.url;
        break;
      }
    }
  }
  if (chosen && services_.previewPanel) {
    services_.previewPanel->toggle(*chosen);
  }
}

}  // namespace sorvik
