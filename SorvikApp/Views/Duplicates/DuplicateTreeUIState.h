#pragma once
// What the duplicate folder tree shows of the tree it is given: the folders
// shown open, the files whose other copies are listed, the filter text and
// the rows that follow from them. The tree itself is never kept: every
// operation that needs it is handed the current one, so the state cannot
// drift from what the view model publishes. Each tree view owns one; it
// never touches the view model. GUI thread only (an observable object whose
// observers hear of every change before it is made).

#include "SorvikApp/ViewModels/ObservableObject.h"
#include "SorvikApp/ViewModels/Published.h"
#include "SorvikCore/Duplicates/DuplicateOpenFolders.h"
#include "SorvikCore/Duplicates/DuplicateTreeNode.h"
#include "SorvikCore/Duplicates/FlattenedDuplicateRow.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvik {

// What a synchronisation does with the open folders and the tree it met.
struct DuplicateTreeSyncDecision {
  bool resetExpansion = false;  // open the root and the folders among its first children again
  bool rememberTree = false;    // keep the tree's id and copy count for the next decision

  friend bool operator==(const DuplicateTreeSyncDecision&, const DuplicateTreeSyncDecision&) = default;
};

class DuplicateTreeUIState : public ObservableObject {
  Q_OBJECT

 public:
  // How many of the root's first children a reset looks at for folders.
  static constexpr size_t initiallyOpenChildren = 12;

  explicit DuplicateTreeUIState(QObject* parent = nullptr) : ObservableObject(parent) {}

  // Every folder of a tree opened whole is held as that tree, not as an
  // id a folder (DuplicateOpenFolders).
  Published<DuplicateOpenFolders> expandedDirIDs{*this, std::in_place};
  Published<std::unordered_set<std::string>> expandedSiblingFileIDs{*this, std::in_place};
  Published<std::string> searchText{*this, std::in_place};
  Published<FlattenedDuplicateRows> visibleRows{*this, std::in_place};

  // The tree met by the last synchronisation that remembered one; a count
  // of -1 means none yet.
  const std::string& lastRootID() const { return lastRootID_; }
  int64_t lastRootCount() const { return lastRootCount_; }

  // A forced call, or a tree of another id, resets the open folders; the
  // same tree with another copy count (pruned after a move to the Trash)
  // keeps them. Either way the rows are made again.
  static DuplicateTreeSyncDecision decideSync(const std::string& rootID, int64_t rootCount,
                                              const std::string& lastRootID, int64_t lastRootCount,
                                              bool forceResetExpansion);

  void syncAndFlatten(const DuplicateTreeNode& root, bool forceResetExpansion);
  // Opens a closed folder or closes an open one (the id is not checked).
  void toggleDirectory(const std::string& directoryID, const DuplicateTreeNode& root);
  // Every folder open; the open copy lists stay.
  void expandAll(const DuplicateTreeNode& root);
  // Only the root's children listed, every folder and copy list closed.
  void collapseAll(const DuplicateTreeNode& root);
  // Opens or closes the list of a file's other copies; the rows stay.
  void toggleSiblingList(const std::string& fileID);

 private:
  void reflatten(const DuplicateTreeNode& root);

  std::string lastRootID_;
  int64_t lastRootCount_ = -1;
};

}  // namespace sorvik
