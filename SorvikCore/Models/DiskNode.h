#pragma once
// One file or folder of a scan's size tree. A folder's sizes and file count
// are the totals measured on disk for its whole subtree and need not equal
// the sums over its children: a crowded folder lists only its largest files
// and an opaque folder (a build or package folder measured whole) lists none.
// Children are always in `sortDescending` order. A plain value: safe to copy
// and share between threads; equality and hashing walk the whole subtree.
// Paths are compared as byte strings, exactly as the scanner stored them.

#include "VornKit/Utilities/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvik {

using vorn::Date;

struct DiskNode {
  // `id` defaults to `path`; a synthetic root over several folders has its own.
  DiskNode(std::optional<std::string> id, std::string name, std::string path, bool isDirectory,
           int64_t allocatedSize, int64_t logicalSize, int64_t fileCount,
           std::vector<DiskNode> children = {}, std::optional<Date> modificationDate = std::nullopt);

  const std::string& id() const { return customId_ ? *customId_ : path; }
  std::string name;
  std::string path;
  bool isDirectory = false;
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  int64_t fileCount = 0;
  std::vector<DiskNode> children;
  std::optional<Date> modificationDate;

  // Allocated size when positive, else logical size.
  int64_t effectiveSize() const { return allocatedSize > 0 ? allocatedSize : logicalSize; }

  // The node whose path equals `target`, searching only folders it lies under.
  const DiskNode* node(const std::string& target) const;
  // The chain from this node to `target`, or to the deepest folder on its way.
  std::vector<const DiskNode*> breadcrumbPath(const std::string& target) const;
  // A copy without the removed paths; each folder's totals drop by exactly
  // what was removed beneath it. Nothing when this node itself is removed.
  std::optional<DiskNode> removingPaths(const std::unordered_set<std::string>& removed) const;

  // The order of every child list: effective size, then logical size
  // descending, then name in the user's order of names.
  static bool sortDescending(const DiskNode& left, const DiskNode& right);
  // Sorts stably by sortDescending, moving each node once.
  static void sortChildren(std::vector<DiskNode>& nodes);

  friend bool operator==(const DiskNode& left, const DiskNode& right);

 private:
  std::optional<std::string> customId_;  // nothing when the id is the path
};

// True when `target` lies strictly below the folder at `folderPath`.
bool liesStrictlyUnder(const std::string& target, const std::string& folderPath);

}  // namespace sorvik

template <>
struct std::hash<sorvik::DiskNode> {
  size_t operator()(const sorvik::DiskNode& node) const noexcept;
};
