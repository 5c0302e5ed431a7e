#pragma once
// One visible row of the duplicate tree list: a folder or a copy at its
// nesting depth (0 for the root's children), and for a folder whether its
// children follow as rows. The row shares its node's subtree.

#include "SorvikCore/Duplicates/DuplicateTreeNode.h"

#include <cstdint>
#include <string>

namespace sorvik {

struct FlattenedDuplicateRow {
  FlattenedDuplicateRow(DuplicateTreeNodeRef node, int64_t depth, bool isExpanded)
      : id(node->id()), node(std::move(node)), depth(depth), isExpanded(isExpanded) {}

  std::string id;  // the node's id
  DuplicateTreeNodeRef node;  // never null
  int64_t depth = 0;
  bool isExpanded = false;  // always false for a copy

  friend bool operator==(const FlattenedDuplicateRow& left, const FlattenedDuplicateRow& right) {
    return left.id == right.id && *left.node == *right.node && left.depth == right.depth &&
           left.isExpanded == right.isExpanded;
  }
};

}  // namespace sorvik
