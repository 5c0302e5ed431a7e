#include "SorvikCore/Protection/ExecutableLocation.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace sorvik::ExecutableLocation {
namespace {

bool ownedByRootAndClosed(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && status.st_uid == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool isAdministratorOnly(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  // The nearest part of the path that exists, with every link resolved.
  std::string existing = vorn::standardizedPath(path);
  std::optional<std::string> resolved;
  while (!(resolved = vorn::realPath(existing))) {
    if (existing == "/") {
      return false;
    }
    existing = std::string(vorn::deletingLastPathComponent(existing));
  }
  for (std::string current = *resolved;; current = std::string(vorn::deletingLastPathComponent(current))) {
    if (!ownedByRootAndClosed(current)) {
      return false;
    }
    if (current == "/") {
      return true;
    }
  }
}

}  // namespace sorvik::ExecutableLocation
