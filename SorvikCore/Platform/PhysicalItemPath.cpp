/*
 * Resolves on the disk only the folder part of an absolute path holding "..", then puts the item's
 * name back, so that an item that is a link is not followed.
 */
#include "SorvikCore/Platform/PhysicalItemPath.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

namespace sorvik {
bool hasParentComponent(std::string_view path) {
  while (!path.empty()) {
    const size_t slash = path.find('/');
    if (path.substr(0, slash) == "..") {
      return true;
    }
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return false;
}

std::optional<std::string> physicalItemPath(std::string_view path, std::string_view home) {
  if (!hasParentComponent(path)) {
    return vorn::standardizedPath(path, home);
  }
  std::string raw;
  // path[0] exists here: an empty path has no ".." and has already returned.
  if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
    raw.assign(home);
    raw.append(path.substr(1));
  } else {
    raw.assign(path);
  }
  if (raw.empty() || raw[0] != '/') {
    return vorn::standardizedPath(raw, home);
  }
  // Otherwise "/a/../b/" would leave an empty item name and take "b" for the folder.
  while (raw.size() > 1 && raw.back() == '/') {
    raw.pop_back();
  }
  const size_t slash = raw.rfind('/');
  const std::string_view name = std::string_view(raw).substr(slash + 1);
  if (name == ".." || name == ".") {
    return vorn::realPath(raw);
  }
  // "/a/link/../b" resolves "/a/link/.." and gets "b" appended.
  const std::optional<std::string> folder = vorn::realPath(slash == 0 ? "/" : raw.substr(0, slash));
  if (!folder) {
    return std::nullopt;
  }
  return vorn::appendingPathComponent(*folder, name);
}

}  // namespace sorvik
