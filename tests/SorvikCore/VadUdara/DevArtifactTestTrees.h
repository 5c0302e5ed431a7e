#pragma once
// Fixture helpers of the developer-artefact tests: a folder tree written in
// one call, and the size tree a disk scan would have produced for it.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskNode.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sorvik::testing {

// Writes each entry below `folder`: a path ending in "/" is a folder, any
// other a file of `fileSize` bytes.
inline void writeTree(const TemporaryFolder& folder, const std::vector<std::string>& entries,
                      size_t fileSize = 100) {
  for (const std::string& entry : entries) {
    if (entry.ends_with('/')) {
      folder.makeFolder(entry.substr(0, entry.size() - 1));
    } else {
      folder.writeFile(entry, std::string(fileSize, 'x'));
    }
  }
}

// The size tree of `path` with every folder's totals measured on disk (files
// only, links left out), as a scan that lists every node would give it.
inline DiskNode measuredDiskTree(const std::filesystem::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  const std::string name = path.filename().string();
  if (!S_ISDIR(status.st_mode)) {
    const int64_t size = S_ISREG(status.st_mode) ? static_cast<int64_t>(status.st_size) : 0;
    const int64_t allocated = S_ISREG(status.st_mode) ? static_cast<int64_t>(status.st_blocks) * 512 : 0;
    return DiskNode(std::nullopt, name, path.string(), false, allocated, size, S_ISREG(status.st_mode) ? 1 : 0);
  }
  std::vector<DiskNode> children;
  int64_t allocated = 0, logical = 0, files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    DiskNode child = measuredDiskTree(entry.path());
    allocated += child.allocatedSize();
    logical += child.logicalSize();
    files += child.fileCount();
    children.push_back(std::move(child));
  }
  DiskNode::sortChildren(children);
  return DiskNode(std::nullopt, name, path.string(), true, allocated, logical, files, std::move(children));
}

// What a test compares of an item: where it is (relative to a root), its
// kind, its project name, its size and its file count.
using ItemFacts = std::tuple<std::string, DevArtifactKind, std::string, int64_t, int64_t>;

inline std::vector<ItemFacts> factsOf(const std::vector<DevArtifactItem>& items, const std::filesystem::path& root) {
  std::vector<ItemFacts> facts;
  for (const DevArtifactItem& item : items) {
    facts.emplace_back(std::filesystem::path(item.url).lexically_relative(root).string(), item.kind, item.projectName,
                       item.reclaimableBytes, item.fileCount);
  }
  return facts;
}

// The size the detector reports for the folder at `path`: the blocks of the
// regular files below it and of its folders, its own among them.
inline int64_t reclaimableBytes(const std::filesystem::path& path) {
  return measuredDiskTree(path).effectiveSize() + folderBlocksOf(path);
}

}  // namespace sorvik::testing
