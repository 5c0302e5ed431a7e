#include "SorvikApp/Views/Duplicates/DuplicateTreeUIState.h"

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include <algorithm>

namespace sorvik {

DuplicateTreeSyncDecision DuplicateTreeUIState::decideSync(const std::string& rootID, int64_t rootCount,
                                                           const std::string& lastRootID, int64_t lastRootCount,
                                                           bool forceResetExpansion) {
  if (forceResetExpansion || rootID != lastRootID) {
    return {true, true};
  }
  if (rootCount != lastRootCount) {
    return {false, true};
  }
  return {false, false};
}

void DuplicateTreeUIState::syncAndFlatten(const DuplicateTreeNode& root, bool forceResetExpansion) {
  const DuplicateTreeSyncDecision decision =
      decideSync(root.id(), root.duplicateFileCount(), lastRootID_, lastRootCount_, forceResetExpansion);
  if (decision.resetExpansion) {
    std::unordered_set<std::string> open{root.id()};
    const size_t looked = std::min(root.children().size(), initiallyOpenChildren);
    for (size_t index = 0; index < looked; ++index) {
      if (root.children()[index]->isDirectory()) {
        open.insert(root.children()[index]->id());
      }
    }
    expandedDirIDs.set(std::move(open));
  }
  if (decision.rememberTree) {
    lastRootID_ = root.id();
    lastRootCount_ = root.duplicateFileCount();
  }
  reflatten(root);
}

void DuplicateTreeUIState::toggleDirectory(const std::string& directoryID, const DuplicateTreeNode& root) {
  expandedDirIDs.mutate([&](DuplicateOpenFolders& open) {
    if (open.contains(directoryID)) {
      open.erase(directoryID);
    } else {
      open.insert(directoryID);
    }
  });
  reflatten(root);
}

void DuplicateTreeUIState::expandAll(const DuplicateTreeNode& root) {
  expandedDirIDs.set(DuplicateOpenFolders::everyFolderOf(root));
  reflatten(root);
}

void DuplicateTreeUIState::collapseAll(const DuplicateTreeNode& root) {
  expandedDirIDs.set(DuplicateOpenFolders{root.id()});
  expandedSiblingFileIDs.set({});
  reflatten(root);
}

void DuplicateTreeUIState::toggleSiblingList(const std::string& fileID) {
  expandedSiblingFileIDs.mutate([&](std::unordered_set<std::string>& open) {
    if (!open.erase(fileID)) {
      open.insert(fileID);
    }
  });
}

void DuplicateTreeUIState::reflatten(const DuplicateTreeNode& root) {
  // Every folder of an older tree opened whole (the same root with other
  // copies) is held for this one, the same ids open, the older let go.
  if (!expandedDirIDs.get().isHeldFor(root)) {
    expandedDirIDs.mutate([&](DuplicateOpenFolders& open) { open.follow(root); });
  }
  visibleRows.mutate([&](FlattenedDuplicateRows& rows) {
    // The old rows go before the new ones are made, so the new ones take
    // their memory at once: with both sets alive, 200,000 rows took eight
    // times as long, most of it in the allocator and in page faults.
    rows = {};
    rows = DuplicateTreeBuilder::flattenVisibleRows(root, expandedDirIDs.get(), searchText.get());
  });
}

}  // namespace sorvik

#include "moc_DuplicateTreeUIState.cpp"
