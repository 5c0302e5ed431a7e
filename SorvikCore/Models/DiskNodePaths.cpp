/*
 * Relates paths to a folder's children by comparing bytes in place, and joins a child's path only
 * into a string the caller supplies. Matching and assigning prefer a path stored with the child
 * over the joined one.
 */
#include "SorvikCore/Models/DiskNodePaths.h"

#include "SorvikCore/Models/DiskNode.h"

namespace sorvik {

ChildPathMatch matchChildPath(std::string_view target, std::string_view folderPath, const DiskNodeRecord& child) {
  std::string_view childPath;
  if (const std::optional<std::string_view> own = child.ownPath()) {
    childPath = *own;
  } else {
    const size_t nameOffset = childNameOffset(folderPath);
    const std::string_view name = child.name();
    // The size test comes first because it keeps the index and both compares in range. With folder
    // "/a" and name "b" the offset is 3, so "/a/b/c" passes and gives "/a/b", length 4.
    if (target.size() < nameOffset + name.size() || target[nameOffset - 1] != '/' ||
        target.compare(0, nameOffset - 1, folderPath, 0, nameOffset - 1) != 0 ||
        target.compare(nameOffset, name.size(), name) != 0) {
      return {};
    }
    childPath = target.substr(0, nameOffset + name.size());
  }
  if (target == childPath) {
    return {PathRelation::same, childPath.size()};
  }
  // For child "/a/b", "/a/bc" gets this far too, so a shared prefix alone does not settle it.
  if (liesStrictlyUnder(target, childPath)) {
    return {PathRelation::below, childPath.size()};
  }
  return {};
}

bool isJoinedPath(std::string_view path, std::string_view folderPath, std::string_view name) {
  const size_t nameOffset = childNameOffset(folderPath);
  return path.size() == nameOffset + name.size() && path[nameOffset - 1] == '/' &&
         path.compare(0, nameOffset - 1, folderPath, 0, nameOffset - 1) == 0 &&
         path.compare(nameOffset, name.size(), name) == 0;
}

void assignChildPath(std::string& path, std::string_view folderPath, const DiskNodeRecord& child) {
  if (const std::optional<std::string_view> own = child.ownPath()) {
    path.assign(*own);
    return;
  }
  const std::string_view name = child.name();
  // Taken before `path` changes, since `folderPath` may view that same string.
  const size_t nameOffset = childNameOffset(folderPath);
  if (path.data() == folderPath.data() && path.size() >= nameOffset - 1) {
    // The folder's path is already in place: append to it.
    path.resize(nameOffset - 1);
  } else {
    path.assign(folderPath.substr(0, nameOffset - 1));
  }
  path.reserve(nameOffset + name.size());
  // For the root, `path` is empty here, so the slash is not doubled.
  path.push_back('/');
  path.append(name);
}

}  // namespace sorvik
