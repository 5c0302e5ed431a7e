#pragma once
// One node of the duplicate folder tree: a folder with the totals of the
// copies beneath it (copies, their bytes, distinct groups), or one copy of a
// duplicate file with its group's hash and its sibling copies. Nodes are
// immutable and share their children, so a row or a filtered tree can hold
// a subtree without copying it; the copies of one group share the group's
// list of files; equality compares whole subtrees.

#include "SorvikCore/Duplicates/DuplicateSiblingURLs.h"
#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

using vorn::Date;

struct DuplicateTreeNode;
using DuplicateTreeNodeRef = std::shared_ptr<const DuplicateTreeNode>;

struct DuplicateTreeNode {
  // Without an `id`, a folder gets "dir:" + path and a copy "file:" + path.
  DuplicateTreeNode(std::optional<std::string> id, std::string name, std::string path, bool isDirectory,
                    int64_t duplicateFileCount, int64_t totalBytes, int64_t uniqueGroupCount,
                    std::vector<DuplicateTreeNodeRef> children, std::optional<std::string> fileURL,
                    std::optional<std::string> hash, int64_t groupCopyCount, DuplicateSiblingURLs siblingURLs,
                    std::optional<Date> modificationDate);

  std::string id;
  std::string name;
  std::string path;
  bool isDirectory = false;
  int64_t duplicateFileCount = 0;  // copies beneath (1 for a copy)
  int64_t totalBytes = 0;          // their bytes, the copy that will be kept included
  int64_t uniqueGroupCount = 0;    // distinct group hashes beneath (1 for a copy)
  std::vector<DuplicateTreeNodeRef> children;  // folders first, then by bytes and name
  std::optional<std::string> fileURL;          // copies only: the standardised path
  std::optional<std::string> hash;             // copies only: the group's content hash
  int64_t groupCopyCount = 0;                  // copies only: files in the group, this one included
  DuplicateSiblingURLs siblingURLs;            // copies only: the group's other files, as listed,
                                               // read from the group's list that every copy shares
  std::optional<Date> modificationDate;        // copies only

  // This folder's id and those of every folder beneath; empty for a copy.
  std::unordered_set<std::string> allDirectoryIDs() const;

  // This node reduced to what matches `query` (trimmed, compared in lower
  // case), or nothing. A folder matches by its name and then stays whole; a
  // copy by its name, its path or its hash. A folder kept for some of its
  // children counts only their copies and bytes but keeps its group count.
  // An empty query keeps everything. Matching subtrees are shared, not copied.
  DuplicateTreeNodeRef filtered(std::string_view query) const;

  friend bool operator==(const DuplicateTreeNode& left, const DuplicateTreeNode& right);
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::DuplicateTreeNode> {
  size_t operator()(const sorvik::DuplicateTreeNode& node) const noexcept;
};
