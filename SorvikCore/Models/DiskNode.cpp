#include "SorvikCore/Models/DiskNode.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SizeOrdering.h"
#include "SorvikCore/Models/ValueHashing.h"

#include <algorithm>
#include <numeric>

namespace sorvik {

DiskNode::DiskNode(std::optional<std::string> id, std::string name, std::string path,
                   bool isDirectory, int64_t allocatedSize, int64_t logicalSize, int64_t fileCount,
                   std::vector<DiskNode> children, std::optional<Date> modificationDate)
    : name(std::move(name)),
      path(std::move(path)),
      isDirectory(isDirectory),
      allocatedSize(allocatedSize),
      logicalSize(logicalSize),
      fileCount(fileCount),
      children(std::move(children)),
      modificationDate(modificationDate) {
  if (id && *id != this->path) {
    customId_ = std::move(*id);
  }
}

bool liesStrictlyUnder(const std::string& target, const std::string& folderPath) {
  if (folderPath == "/") {
    return target.size() > 1 && target[0] == '/';
  }
  return target.size() > folderPath.size() && target[folderPath.size()] == '/' &&
         target.compare(0, folderPath.size(), folderPath) == 0;
}

const DiskNode* DiskNode::node(const std::string& target) const {
  if (path == target) {
    return this;
  }
  if (!isDirectory) {
    return nullptr;
  }
  for (const DiskNode& child : children) {
    if (child.path == target) {
      return &child;
    }
    if (child.isDirectory && liesStrictlyUnder(target, child.path)) {
      if (const DiskNode* found = child.node(target)) {
        return found;
      }
    }
  }
  return nullptr;
}

std::vector<const DiskNode*> DiskNode::breadcrumbPath(const std::string& target) const {
  if (path == target) {
    return {this};
  }
  if (!isDirectory) {
    return {};
  }
  for (const DiskNode& child : children) {
    if (child.path == target) {
      return {this, &child};
    }
    if (child.isDirectory && liesStrictlyUnder(target, child.path)) {
      std::vector<const DiskNode*> chain{this};
      const auto rest = child.breadcrumbPath(target);
      chain.insert(chain.end(), rest.begin(), rest.end());
      return chain;
    }
  }
  return {this};
}

std::optional<DiskNode> DiskNode::removingPaths(const std::unordered_set<std::string>& removed) const {
  if (removed.contains(path)) {
    return std::nullopt;
  }
  if (!isDirectory || removed.empty()) {
    return *this;
  }
  DiskNode copy(std::nullopt, name, path, true, allocatedSize, logicalSize, fileCount, {},
                modificationDate);
  copy.customId_ = customId_;
  copy.children.reserve(children.size());
  for (const DiskNode& child : children) {
    auto kept = child.removingPaths(removed);
    // What the child gave up, taken off this folder's totals (saturating:
    // an absurd figure must not wrap a total around).
    const auto dropBy = [](int64_t& total, int64_t before, int64_t after) {
      total = saturatingSubtract(total, saturatingSubtract(before, after));
    };
    dropBy(copy.allocatedSize, child.allocatedSize, kept ? kept->allocatedSize : 0);
    dropBy(copy.logicalSize, child.logicalSize, kept ? kept->logicalSize : 0);
    dropBy(copy.fileCount, child.fileCount, kept ? kept->fileCount : 0);
    if (kept) {
      copy.children.push_back(std::move(*kept));
    }
  }
  sortChildren(copy.children);
  return copy;
}

bool DiskNode::sortDescending(const DiskNode& left, const DiskNode& right) {
  return ordersBefore({left.allocatedSize, left.logicalSize, left.name},
                      {right.allocatedSize, right.logicalSize, right.name});
}

void DiskNode::sortChildren(std::vector<DiskNode>& nodes) {
  if (nodes.size() < 2) {
    return;
  }
  // Nodes are large; order indices and move every node once.
  std::vector<uint32_t> order(nodes.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t left, uint32_t right) { return sortDescending(nodes[left], nodes[right]); });
  bool alreadySorted = true;
  for (uint32_t index = 0; index < order.size() && alreadySorted; ++index) {
    alreadySorted = order[index] == index;
  }
  if (alreadySorted) {
    return;
  }
  std::vector<DiskNode> sorted;
  sorted.reserve(nodes.size());
  for (const uint32_t index : order) {
    sorted.push_back(std::move(nodes[index]));
  }
  nodes.swap(sorted);
}

bool operator==(const DiskNode& left, const DiskNode& right) {
  return left.id() == right.id() && left.name == right.name && left.path == right.path &&
         left.isDirectory == right.isDirectory && left.allocatedSize == right.allocatedSize &&
         left.logicalSize == right.logicalSize && left.fileCount == right.fileCount &&
         left.children == right.children && left.modificationDate == right.modificationDate;
}

}  // namespace sorvik

size_t std::hash<sorvik::DiskNode>::operator()(const sorvik::DiskNode& node) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(node.id(), node.name, node.path, node.isDirectory, node.allocatedSize,
                 node.logicalSize, node.fileCount);
  for (const auto& child : node.children) {
    hasher.combine((*this)(child));
  }
  hasher.combine(node.modificationDate);
  return hasher.value();
}
