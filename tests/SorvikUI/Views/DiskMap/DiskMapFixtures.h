#pragma once
// Small size trees for the disk-map tests: files and folders named by their
// paths (the name is the last component), sizes as given, children in the
// order given (the maps never sort).

#include "SorvikCore/Models/DiskNode.h"
#include "VornKit/Utilities/PathText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik::testing {

inline std::string lastComponent(const std::string& path) { return std::string(vorn::lastPathComponent(path)); }

inline DiskNode diskFile(const std::string& path, int64_t size) {
  return DiskNode(std::nullopt, lastComponent(path), path, false, size, size, 1);
}

// A folder whose size is `size`, or the sum of its children when negative.
inline DiskNode diskFolder(const std::string& path, std::vector<DiskNode> children, int64_t size = -1) {
  int64_t total = 0;
  int64_t files = 0;
  for (const DiskNode& child : children) {
    total += child.effectiveSize();
    files += child.fileCount();
  }
  const int64_t own = size < 0 ? total : size;
  return DiskNode(std::nullopt, lastComponent(path), path, true, own, own, files, std::move(children));
}

// A folder of `count` files of `size` bytes each, named f0, f1, ...
inline DiskNode diskFolderOfFiles(const std::string& path, int count, int64_t size) {
  std::vector<DiskNode> children;
  for (int index = 0; index < count; ++index) {
    children.push_back(diskFile(path + "/f" + std::to_string(index), size));
  }
  return diskFolder(path, std::move(children));
}

}  // namespace sorvik::testing
