#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "SorvikCore/Duplicates/DuplicateFilePaths.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <map>
#include <memory>

namespace sorvik::DuplicateTreeBuilder {
namespace {

using duplicates_detail::standardizedFilePath;

// A folder while the tree is being built; frozen into a node at the end.
struct MutableDirNode {
  MutableDirNode(std::string name, std::string path) : name(std::move(name)), path(std::move(path)) {}

  std::string name;
  std::string path;
  std::map<std::string, std::unique_ptr<MutableDirNode>> subdirs;  // by name
  std::vector<DuplicateTreeNodeRef> leaves;                        // in the order added

  struct Frozen {
    DuplicateTreeNodeRef node;
    std::unordered_set<std::string> hashes;
  };

  Frozen freeze() const;
};

// Folders before copies, then more bytes first, then names in the user's order.
bool precedesInChildOrder(const DuplicateTreeNodeRef& left, const DuplicateTreeNodeRef& right) {
  if (left->isDirectory != right->isDirectory) {
    return left->isDirectory;
  }
  if (left->totalBytes != right->totalBytes) {
    return left->totalBytes > right->totalBytes;
  }
  return vorn::unicode::localizedStandardCompare(left->name, right->name) < 0;
}

MutableDirNode::Frozen MutableDirNode::freeze() const {
  Frozen result;
  std::vector<DuplicateTreeNodeRef> children;
  children.reserve(subdirs.size() + leaves.size());
  int64_t copies = 0;
  int64_t bytes = 0;
  for (const auto& [subdirName, subdir] : subdirs) {
    Frozen frozen = subdir->freeze();
    copies += frozen.node->duplicateFileCount;
    bytes = saturatingAdd(bytes, frozen.node->totalBytes);
    result.hashes.merge(frozen.hashes);
    children.push_back(std::move(frozen.node));
  }
  for (const DuplicateTreeNodeRef& leaf : leaves) {
    if (leaf->hash) {
      result.hashes.insert(*leaf->hash);
    }
    bytes = saturatingAdd(bytes, leaf->totalBytes);
    ++copies;
    children.push_back(leaf);
  }
  std::stable_sort(children.begin(), children.end(), precedesInChildOrder);
  result.node = std::make_shared<const DuplicateTreeNode>(
      std::nullopt, name, path, true, copies, bytes, static_cast<int64_t>(result.hashes.size()),
      std::move(children), std::nullopt, std::nullopt, 0, std::vector<std::string>{}, std::nullopt);
  return result;
}

// The components of the path's parent folder, the first being "/" for an
// absolute path.
std::vector<std::string_view> parentComponents(std::string_view path) {
  std::vector<std::string_view> components;
  const std::string_view parent = vorn::deletingLastPathComponent(path);
  if (parent.starts_with('/')) {
    components.push_back("/");
  }
  size_t start = 0;
  while (start < parent.size()) {
    size_t end = parent.find('/', start);
    if (end == std::string_view::npos) {
      end = parent.size();
    }
    if (end > start) {
      components.push_back(parent.substr(start, end - start));
    }
    start = end + 1;
  }
  return components;
}

// The deepest folder that holds every path: "/" when they share nothing.
std::string commonParentPath(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    return "/";
  }
  std::vector<std::string_view> common = parentComponents(paths.front());
  for (size_t index = 1; index < paths.size() && !common.empty(); ++index) {
    const std::vector<std::string_view> components = parentComponents(paths[index]);
    const auto mismatch = std::mismatch(common.begin(), common.end(), components.begin(), components.end());
    common.erase(mismatch.first, common.end());
  }
  if (common.empty()) {
    return "/";
  }
  std::string joined;
  for (const std::string_view component : common) {
    if (component == "/") {
      joined = "/";
    } else {
      joined = vorn::appendingPathComponent(joined, component);
    }
  }
  return joined;
}

// The components of `fullPath` below `rootPath`, or of the whole path when
// it does not lie strictly below.
std::vector<std::string> relativePathComponents(std::string_view fullPath, std::string_view rootPath) {
  std::string_view rest = fullPath;
  if (rootPath != "/" && fullPath.size() > rootPath.size() && fullPath.starts_with(rootPath) &&
      fullPath[rootPath.size()] == '/') {
    rest = fullPath.substr(rootPath.size() + 1);
  } else if (fullPath.starts_with('/')) {
    rest = fullPath.substr(1);
  }
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) {
      end = rest.size();
    }
    if (end > start) {
      components.emplace_back(rest.substr(start, end - start));
    }
    start = end + 1;
  }
  return components;
}

std::string chooseRootPath(const std::vector<std::string>& paths, const std::optional<std::string>& anchor) {
  if (anchor) {
    const std::string_view trimmed = vorn::unicode::trimmingWhitespace(*anchor);
    if (!trimmed.empty()) {
      const std::string anchorPath = standardizedFilePath(trimmed);
      const bool holdsEveryCopy = std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return path == anchorPath || (path.starts_with(anchorPath) && path.size() > anchorPath.size() &&
                                      path[anchorPath.size()] == '/');
      });
      if (holdsEveryCopy) {
        return anchorPath;
      }
    }
  }
  return commonParentPath(paths);
}

}  // namespace

DuplicateTreeNodeRef build(const std::vector<DuplicateGroup>& groups, const std::optional<std::string>& anchorRootPath) {
  std::vector<std::string> paths;
  for (const DuplicateGroup& group : groups) {
    for (const std::string& file : group.files) {
      paths.push_back(standardizedFilePath(file));
    }
  }
  if (paths.empty()) {
    return nullptr;
  }
  const std::string rootPath = chooseRootPath(paths, anchorRootPath);
  std::string rootName(vorn::lastPathComponent(rootPath));
  if (rootName.empty()) {
    rootName = "/";
  }
  MutableDirNode root(std::move(rootName), rootPath);
  const std::string prefix = rootPath == "/" ? std::string() : rootPath;

  size_t pathIndex = 0;
  for (const DuplicateGroup& group : groups) {
    const size_t groupStart = pathIndex;
    for (size_t fileIndex = 0; fileIndex < group.files.size(); ++fileIndex, ++pathIndex) {
      const std::string& path = paths[pathIndex];
      const std::vector<std::string> components = relativePathComponents(path, rootPath);
      if (components.empty()) {
        continue;
      }
      MutableDirNode* folder = &root;
      std::string folderPath = prefix;
      for (size_t level = 0; level + 1 < components.size(); ++level) {
        folderPath += '/';
        folderPath += components[level];
        std::unique_ptr<MutableDirNode>& subdir = folder->subdirs[components[level]];
        if (!subdir) {
          subdir = std::make_unique<MutableDirNode>(components[level], folderPath);
        }
        folder = subdir.get();
      }

      std::vector<std::string> siblings;
      siblings.reserve(group.files.size());
      for (size_t other = 0; other < group.files.size(); ++other) {
        if (paths[groupStart + other] != path) {
          siblings.push_back(group.files[other]);
        }
      }
      std::optional<Date> date;
      if (const auto listed = group.modificationDates.find(group.files[fileIndex]);
          listed != group.modificationDates.end()) {
        date = listed->second;
      } else if (const auto standardized = group.modificationDates.find(path);
                 standardized != group.modificationDates.end()) {
        date = standardized->second;
      }
      folder->leaves.push_back(std::make_shared<const DuplicateTreeNode>(
          std::nullopt, std::string(vorn::lastPathComponent(path)), path, false, 1, group.fileSize, 1,
          std::vector<DuplicateTreeNodeRef>{}, path, group.hash, static_cast<int64_t>(group.files.size()),
          std::move(siblings), date));
    }
  }
  return root.freeze().node;
}

}  // namespace sorvik::DuplicateTreeBuilder
