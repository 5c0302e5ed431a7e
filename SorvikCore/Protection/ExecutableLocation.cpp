/*
 * Judges who could alter what lies at a path. Both public checks resolve links first, then
 * everyPartFrom climbs to "/" and stops at the first part that breaks the given rule. A missing
 * file is climbed past in isAdministratorOnly but fails isClosedToOthers.
 */
#include "SorvikCore/Protection/ExecutableLocation.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>

namespace sorvik::ExecutableLocation {
namespace {

// Whether `closed` holds for `resolved` and every folder above it.
bool everyPartFrom(const std::string& resolved, const std::function<bool(const struct stat&)>& closed) {
  // `resolved` must be absolute, as the climb ends only at "/": /usr/bin/env, /usr/bin, /usr, /. A
  // part that cannot be examined counts as failing.
  for (std::string current = resolved;; current = std::string(vorn::deletingLastPathComponent(current))) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !closed(status)) {
      return false;
    }
    if (current == "/") {
      return true;
    }
  }
}

// Mode 0755 has neither bit; 0775 has the group bit.
bool openToGroupOrOthers(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

bool isAdministratorOnly(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  // The nearest part of the path that exists, with every link resolved.
  std::string existing = vorn::standardizedPath(path);
  std::optional<std::string> resolved;
  while (!(resolved = vorn::realPath(existing))) {
    // Tested before shortening, since "/" has no parent to try next.
    if (existing == "/") {
      return false;
    }
    existing = std::string(vorn::deletingLastPathComponent(existing));
  }
  return everyPartFrom(*resolved,
                       [](const struct stat& status) { return status.st_uid == 0 && !openToGroupOrOthers(status); });
}

bool isClosedToOthers(const std::string& path, uid_t user) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  const std::optional<std::string> resolved = vorn::realPath(path);
  return resolved && everyPartFrom(*resolved, [user](const struct stat& status) {
           // Mode 1777 passes on a folder but not on a file, and the owner rule still applies.
           const bool sharedButSticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
           return (status.st_uid == 0 || status.st_uid == user) && (!openToGroupOrOthers(status) || sharedButSticky);
         });
}

}  // namespace sorvik::ExecutableLocation
