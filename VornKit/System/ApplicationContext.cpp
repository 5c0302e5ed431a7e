/*
 * Keeps one process-wide application name behind a mutex and finds the resources folder with its
 * help. The lookup turns the executable's path into two candidate folders and returns the first
 * that exists and passes the ownership walk up to the root. The name is read again at each lookup,
 * so it must be set before the shared folder can be found under it.
 */
#include "VornKit/System/ApplicationContext.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vorn {
namespace {

std::mutex nameMutex;

// Returns a reference to the shared string, so the caller must hold nameMutex while using it.
std::string& storedName() {
  static std::string name = program_invocation_short_name;
  return name;
}

}  // namespace

std::string applicationName() {
  std::lock_guard lock(nameMutex);
  return storedName();
}

void setApplicationName(std::string name) {
  std::lock_guard lock(nameMutex);
  storedName() = std::move(name);
}

std::optional<std::filesystem::path> applicationResourcesDirectory() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  return applicationResourcesDirectory(executable);
}

std::optional<std::filesystem::path> applicationResourcesDirectory(const std::filesystem::path& executable) {
  std::error_code error;
  const std::string lowerName = ascii::lowercased(applicationName());
  const auto folder = executable.parent_path();
  // For /opt/x/bin/tool the candidates are /opt/x/bin/Resources, then /opt/x/share/ plus the
  // lower-case name.
  for (const auto& candidate : {folder / "Resources", folder.parent_path() / "share" / lowerName}) {
    if (std::filesystem::is_directory(candidate, error) && onlyRootOrUserCanChange(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool onlyRootOrUserCanChange(const std::filesystem::path& folder) {
  const std::optional<std::string> resolved = realPath(folder);
  if (!resolved) {
    return false;
  }
  const std::filesystem::path real = *resolved;
  const uid_t user = ::geteuid();
  bool first = true;
  for (std::filesystem::path current = real;; current = current.parent_path()) {
    struct stat status {};
    if (::stat(current.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        (status.st_uid != 0 && status.st_uid != user)) {
      return false;
    }
    const bool othersCanWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A parent with mode 1777 passes thanks to its sticky bit; the folder itself fails with it,
    // since others could still add files there.
    if (othersCanWrite && (first || (status.st_mode & S_ISVTX) == 0)) {
      return false;
    }
    // The root is its own parent, so the walk must end here, after the root was checked too.
    if (current == current.root_path()) {
      return true;
    }
    first = false;
  }
}

}  // namespace vorn
