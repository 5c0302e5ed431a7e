#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikApp/ViewModels/WorkQueues.h"
#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "VornKit/Utilities/TimelineMarks.h"

// The folder tree of the duplicate groups.

namespace sorvik {

std::optional<std::string> CleanWorkspaceViewModel::duplicateTreeAnchor() const {
  if (const std::optional<DiskScanResult>& result = diskScanResult.get()) {
    return result->root.path();
  }
  return selectedFolderURL.get();
}

void CleanWorkspaceViewModel::rebuildDuplicateTree() {
  // A tree nobody asked for yet is built from the groups as they stand
  // when it is asked for.
  if (duplicateTreeDeferred_) {
    return;
  }
  const DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(duplicateGroups.get(), duplicateTreeAnchor());
  duplicateTreeRoot.set(tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt);
}

void CleanWorkspaceViewModel::releaseOnWorker(std::shared_ptr<const void> held) {
  services_.workQueues->destroyOnWorker(std::move(held));
}

void CleanWorkspaceViewModel::requestDuplicateTree() {
  duplicateTreeWanted_ = true;
  if (!duplicateTreeDeferred_ || duplicateTreeBuild_ != 0) {
    return;
  }
  duplicateTreeBuild_ = ++duplicateTreeBuilds_;
  vorn::timelineMarks::mark("duplicate tree asked for");
  // The groups copy references to their lists; the worker reads its copy
  // alone, and the tree it makes is published only while the groups are
  // still those it was made of.
  services_.workQueues->startUtility([back = wayBack(), build = duplicateTreeBuild_, groups = duplicateGroups.get(),
                                      groupsWrites = duplicateGroups.writes(),
                                      anchor = duplicateTreeAnchor()]() mutable {
    // The groups' copy goes here, not on the thread that posted it, and as
    // soon as the tree's records hold what it reads of them.
    DuplicateTreeNodeRef tree = DuplicateTreeBuilder::build(std::move(groups), anchor);
    back.post([build, groupsWrites, anchor = std::move(anchor), tree = std::move(tree)](
                  CleanWorkspaceViewModel& viewModel) mutable {
      viewModel.finishDuplicateTreeBuild(build, groupsWrites, anchor, std::move(tree));
    });
  });
}

void CleanWorkspaceViewModel::finishDuplicateTreeBuild(uint64_t build, uint64_t groupsWrites,
                                                       const std::optional<std::string>& anchor,
                                                       DuplicateTreeNodeRef tree) {
  if (build != duplicateTreeBuild_) {
    return;
  }
  duplicateTreeBuild_ = 0;
  if (!duplicateTreeDeferred_) {
    return;
  }
  if (groupsWrites != duplicateGroups.writes() || anchor != duplicateTreeAnchor()) {
    // The groups changed while it was built: built again from them.
    requestDuplicateTree();
    return;
  }
  duplicateTreeDeferred_ = false;
  vorn::timelineMarks::mark("duplicate tree published");
  duplicateTreeRoot.set(tree ? std::optional<DuplicateTreeNode>(*tree) : std::nullopt);
}

}  // namespace sorvik
