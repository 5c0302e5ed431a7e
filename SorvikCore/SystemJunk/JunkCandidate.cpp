/*
 * Keeps the claimed locations free of overlap, looking up each ancestor of a new path and then the
 * nearest claimed path below it.
 */
#include "SorvikCore/SystemJunk/JunkCandidate.h"

#include "VornKit/Utilities/PathText.h"

namespace sorvik {

bool ClaimedJunkPaths::claim(const std::string& path) {
  if (path.empty() || paths_.contains(path)) {
    return false;
  }
  for (std::string_view ancestor = vorn::deletingLastPathComponent(path); !ancestor.empty();
       ancestor = vorn::deletingLastPathComponent(ancestor)) {
    if (paths_.contains(std::string(ancestor))) {
      return false;
    }
    if (ancestor == "/") {
      break;
    }
  }
  // The slash keeps siblings apart: with /a/bc claimed, /a/b can still be claimed.
  const std::string inside = path == "/" ? path : path + "/";
  const auto next = paths_.lower_bound(inside);
  if (next != paths_.end() && next->compare(0, inside.size(), inside) == 0) {
    return false;
  }
  paths_.insert(path);
  return true;
}

}  // namespace sorvik
