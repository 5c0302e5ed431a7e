/*
 * Splits a size tree in one walk into the files its nodes show and the folders a caller must read
 * from disk. The callback's answer steers the walk: true goes on into a folder's children, false
 * stops there. A partly covered folder does both, giving a gap for its own entries while its
 * subfolders are still walked.
 */
#include "SorvikCore/Models/DiskTreeGaps.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/StringMap.h"

#include <unordered_set>

namespace sorvik {

std::vector<DiskTreeGap> visitWholeTreeFiles(const DiskNode& root,
                                             const std::function<bool(const DiskNode& folder)>& entersFolder,
                                             const std::function<void(const DiskNode& file)>& visitFile) {
  std::vector<DiskTreeGap> gaps;
  // The folders whose own files come from disk: their file nodes are not
  // visited (the tree shows only some of them).
  std::unordered_set<std::string, vorn::TransparentStringHash, std::equal_to<>> filesFromDisk;
  root.walk([&](const DiskNode& node) {
    if (!node.isDirectory()) {
      if (filesFromDisk.empty() || !filesFromDisk.contains(vorn::deletingLastPathComponent(node.path()))) {
        visitFile(node);
      }
      return false;
    }
    if (!entersFolder(node)) {
      return false;
    }
    switch (node.childCoverage()) {
      case DiskNode::ChildCoverage::complete:
        return true;
      case DiskNode::ChildCoverage::none:
        gaps.push_back(DiskTreeGap{node.path(), true, {}});
        return false;
      case DiskNode::ChildCoverage::partial: {
        DiskTreeGap gap{node.path(), false, {}};
        // Subfolders are listed without asking entersFolder, so one that it turns down later is
        // not taken for one the tree lacks.
        for (const DiskNode& child : node.children()) {
          if (child.isDirectory()) {
            gap.subfoldersInTree.emplace_back(child.name());
          }
        }
        gaps.push_back(std::move(gap));
        // Noted before the walk reaches the children, whose file nodes would otherwise be visited
        // here and read again from disk.
        filesFromDisk.insert(node.path());
        return true;
      }
    }
    return true;
  });
  return gaps;
}

}  // namespace sorvik
