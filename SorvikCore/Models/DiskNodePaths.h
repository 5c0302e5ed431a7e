#pragma once
// Where a path lies relative to a child of a folder, decided from the
// folder's path and the child's name (or its own path) without building the
// child's path. Look-ups, breadcrumbs and pruning walk down a tree with it.

#include "SorvikCore/Models/DiskNodeRecord.h"

#include <string>
#include <string_view>

namespace sorvik {

enum class PathRelation { unrelated, same, below };

struct ChildPathMatch {
  PathRelation relation = PathRelation::unrelated;
  // With `same` or `below`: the child's path is the target's first
  // `childPathLength` bytes.
  size_t childPathLength = 0;
};

ChildPathMatch matchChildPath(std::string_view target, std::string_view folderPath, const DiskNodeRecord& child);

// The child's path, written into `path` (which may hold anything before).
void assignChildPath(std::string& path, std::string_view folderPath, const DiskNodeRecord& child);

// Whether `path` is what a child named `name` of the folder at `folderPath`
// would have as its path.
bool isJoinedPath(std::string_view path, std::string_view folderPath, std::string_view name);

// Where the names of a folder's children begin in the paths below it: after
// the folder's path and a "/" (just after the "/" of the root folder).
inline size_t childNameOffset(std::string_view folderPath) {
  return folderPath == "/" ? 1 : folderPath.size() + 1;
}

}  // namespace sorvik
