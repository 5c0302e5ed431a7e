/*
 * Resolves a tool's name to the path of an executable by building the full list of candidate paths
 * first and testing them afterwards. Both kinds of search refuse a name that is not bare, collect
 * candidates in order of preference and hand them to firstExecutable, which returns the first that
 * passes isExecutableFile. The order of the push_back calls is therefore the precedence between
 * folders. Nothing is cached, so each call sees PATH and the disk as they are then.
 */
#include "VornKit/System/VornBinaryLocator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vorn::VornBinaryLocator {
namespace {

// A name with a slash would step out of the folders searched.
bool isBareName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

// "<entry>/<tool>" for each absolute entry of PATH, in its order.
void appendSearchPathCandidates(const std::string& tool, std::vector<std::filesystem::path>& candidates) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return;
  }
  const std::string_view entries(path);
  size_t start = 0;
  // With "/a:/b" the first pass takes "/a" and moves start to 3; the second finds no colon, takes
  // "/b" up to the end at 5 and sets start to 6, which ends the loop. An empty PATH gives one
  // empty entry, which is skipped.
  while (start <= entries.size()) {
    const size_t colon = std::min(entries.find(':', start), entries.size());
    const auto entry = entries.substr(start, colon - start);
    if (!entry.empty() && entry.front() == '/') {
      candidates.push_back(std::filesystem::path(entry) / tool);
    }
    start = colon + 1;
  }
}

std::optional<std::filesystem::path> firstExecutable(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    if (isExecutableFile(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

bool isExecutableFile(const std::filesystem::path& candidate) {
  struct stat status {};
  // The file type has to be tested as well, because access with X_OK also succeeds for a folder
  // that may be searched.
  if (::stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  return ::access(candidate.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> locate(std::string_view name, const VornBundle& bundle,
                                            const std::vector<std::filesystem::path>& extraSearchDirectories) {
  if (!isBareName(name)) {
    return std::nullopt;
  }
  const std::string tool(name);
  std::vector<std::filesystem::path> candidates;
  if (bundle.resourcesDirectory) {
    candidates.push_back(*bundle.resourcesDirectory / "bin" / tool);
    candidates.push_back(*bundle.resourcesDirectory / tool);
  }
  for (const auto& folder : extraSearchDirectories) {
    candidates.push_back(folder / tool);
  }
  // A folder that is also in PATH is simply listed twice; the earlier place decides.
  for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"}) {
    candidates.push_back(std::filesystem::path(folder) / tool);
  }
  appendSearchPathCandidates(tool, candidates);
  return firstExecutable(candidates);
}

std::optional<std::filesystem::path> locate(std::string_view name,
                                            const std::vector<std::filesystem::path>& extraSearchDirectories) {
  return locate(name, VornBundle::main(), extraSearchDirectories);
}

std::optional<std::filesystem::path> locateOnSearchPath(std::string_view name) {
  if (!isBareName(name)) {
    return std::nullopt;
  }
  std::vector<std::filesystem::path> candidates;
  appendSearchPathCandidates(std::string(name), candidates);
  return firstExecutable(candidates);
}

}  // namespace vorn::VornBinaryLocator
