#pragma once
// Duplicate trees and groups for the duplicate views' tests: nodes made by
// hand where the order of a folder's children matters, and groups turned into
// a tree by the builder where the tree must be the one the application shows.

#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"
#include "SorvikCore/Duplicates/DuplicateTreeNode.h"
#include "SorvikCore/Models/DuplicateGroup.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvik::testing {

inline DuplicateTreeNodeRef fileNode(const std::string& path, const std::string& hash, int64_t bytes = 100,
                                     std::vector<std::string> siblings = {}) {
  const std::string name = path.substr(path.rfind('/') + 1);
  const auto copies = static_cast<int64_t>(siblings.size()) + 1;
  return std::make_shared<const DuplicateTreeNode>(std::nullopt, name, path, false, 1, bytes, 1,
                                                   std::vector<DuplicateTreeNodeRef>{}, path, hash, copies,
                                                   std::move(siblings), std::nullopt);
}

inline DuplicateTreeNodeRef folderNode(const std::string& path, std::vector<DuplicateTreeNodeRef> children) {
  int64_t copies = 0;
  int64_t bytes = 0;
  for (const DuplicateTreeNodeRef& child : children) {
    copies += child->duplicateFileCount();
    bytes += child->totalBytes();
  }
  const std::string name = path.substr(path.rfind('/') + 1);
  return std::make_shared<const DuplicateTreeNode>(std::nullopt, name, path, true, copies, bytes, 1,
                                                   std::move(children), std::nullopt, std::nullopt, 0,
                                                   std::vector<std::string>{}, std::nullopt);
}

// A group of identical files under `hash`, each `bytes` long.
inline DuplicateGroup group(const std::string& hash, int64_t bytes, std::vector<std::string> files) {
  return DuplicateGroup(hash, bytes, std::move(files));
}

// /r/photos/{a.jpg,b.jpg}, /r/backup/{a.jpg,b.jpg,old/a.jpg}, /r/c.txt and
// /r/backup/c.txt: three groups.
inline std::vector<DuplicateGroup> plantedGroups() {
  return {
      group("aaaa1111", 3000, {"/r/photos/a.jpg", "/r/backup/a.jpg", "/r/backup/old/a.jpg"}),
      group("bbbb2222", 2000, {"/r/photos/b.jpg", "/r/backup/b.jpg"}),
      group("cccc3333", 1000, {"/r/c.txt", "/r/backup/c.txt"}),
  };
}

inline DuplicateTreeNode treeOf(const std::vector<DuplicateGroup>& groups, const std::string& anchor = "/r") {
  return *DuplicateTreeBuilder::build(groups, anchor);
}

}  // namespace sorvik::testing
