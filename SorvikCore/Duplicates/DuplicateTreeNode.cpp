#include "SorvikCore/Duplicates/DuplicateTreeNode.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Utilities/UnicodeText.h"

namespace sorvik {
namespace {

bool contains(std::string_view text, std::string_view loweredQuery) {
  return vorn::unicode::lowercased(text).find(loweredQuery) != std::string::npos;
}

// `node` filtered by a query that is already trimmed, lower-cased and not empty.
DuplicateTreeNodeRef filteredByPreparedQuery(const DuplicateTreeNodeRef& node, std::string_view query) {
  if (!node->isDirectory) {
    const bool matches = contains(node->name, query) || contains(node->path, query) ||
                         (node->hash && contains(*node->hash, query));
    return matches ? node : nullptr;
  }
  if (contains(node->name, query)) {
    return node;
  }
  std::vector<DuplicateTreeNodeRef> kept;
  int64_t copies = 0;
  int64_t bytes = 0;
  for (const DuplicateTreeNodeRef& child : node->children) {
    if (DuplicateTreeNodeRef match = filteredByPreparedQuery(child, query)) {
      copies += match->duplicateFileCount;
      bytes = saturatingAdd(bytes, match->totalBytes);
      kept.push_back(std::move(match));
    }
  }
  if (kept.empty()) {
    return nullptr;
  }
  return std::make_shared<const DuplicateTreeNode>(node->id, node->name, node->path, true, copies, bytes,
                                                   node->uniqueGroupCount, std::move(kept), std::nullopt,
                                                   std::nullopt, 0, DuplicateSiblingURLs{}, std::nullopt);
}

}  // namespace

DuplicateTreeNode::DuplicateTreeNode(std::optional<std::string> id, std::string name, std::string path,
                                     bool isDirectory, int64_t duplicateFileCount, int64_t totalBytes,
                                     int64_t uniqueGroupCount, std::vector<DuplicateTreeNodeRef> children,
                                     std::optional<std::string> fileURL, std::optional<std::string> hash,
                                     int64_t groupCopyCount, DuplicateSiblingURLs siblingURLs,
                                     std::optional<Date> modificationDate)
    : id(id ? std::move(*id) : (isDirectory ? "dir:" : "file:") + path),
      name(std::move(name)),
      path(std::move(path)),
      isDirectory(isDirectory),
      duplicateFileCount(duplicateFileCount),
      totalBytes(totalBytes),
      uniqueGroupCount(uniqueGroupCount),
      children(std::move(children)),
      fileURL(std::move(fileURL)),
      hash(std::move(hash)),
      groupCopyCount(groupCopyCount),
      siblingURLs(std::move(siblingURLs)),
      modificationDate(modificationDate) {}

std::unordered_set<std::string> DuplicateTreeNode::allDirectoryIDs() const {
  std::unordered_set<std::string> ids;
  if (!isDirectory) {
    return ids;
  }
  std::vector<const DuplicateTreeNode*> pending{this};
  while (!pending.empty()) {
    const DuplicateTreeNode* folder = pending.back();
    pending.pop_back();
    ids.insert(folder->id);
    for (const DuplicateTreeNodeRef& child : folder->children) {
      if (child->isDirectory) {
        pending.push_back(child.get());
      }
    }
  }
  return ids;
}

DuplicateTreeNodeRef DuplicateTreeNode::filtered(std::string_view query) const {
  const std::string prepared = vorn::unicode::lowercased(vorn::unicode::trimmingWhitespace(query));
  // The top node is copied once (its children stay shared) so that the
  // result can be held like any other subtree.
  const auto self = std::make_shared<const DuplicateTreeNode>(*this);
  if (prepared.empty()) {
    return self;
  }
  return filteredByPreparedQuery(self, prepared);
}

bool operator==(const DuplicateTreeNode& left, const DuplicateTreeNode& right) {
  if (left.id != right.id || left.name != right.name || left.path != right.path ||
      left.isDirectory != right.isDirectory || left.duplicateFileCount != right.duplicateFileCount ||
      left.totalBytes != right.totalBytes || left.uniqueGroupCount != right.uniqueGroupCount ||
      left.children.size() != right.children.size() || left.fileURL != right.fileURL ||
      left.hash != right.hash || left.groupCopyCount != right.groupCopyCount ||
      left.siblingURLs != right.siblingURLs || left.modificationDate != right.modificationDate) {
    return false;
  }
  for (size_t index = 0; index < left.children.size(); ++index) {
    const DuplicateTreeNodeRef& a = left.children[index];
    const DuplicateTreeNodeRef& b = right.children[index];
    if (a != b && (a == nullptr || b == nullptr || !(*a == *b))) {
      return false;
    }
  }
  return true;
}

}  // namespace sorvik

size_t std::hash<sorvik::DuplicateTreeNode>::operator()(const sorvik::DuplicateTreeNode& node) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(node.id, node.name, node.path, node.isDirectory, node.duplicateFileCount, node.totalBytes,
                 node.uniqueGroupCount, node.children.size(), node.fileURL, node.hash, node.groupCopyCount,
                 node.siblingURLs.size(), node.modificationDate);
  for (const auto& child : node.children) {
    hasher.combine(child ? (*this)(*child) : size_t{0});
  }
  for (const auto& sibling : node.siblingURLs) {
    hasher.combine(sibling);
  }
  return hasher.value();
}
