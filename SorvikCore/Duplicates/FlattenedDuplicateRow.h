#pragma once
// One visible row of the duplicate tree list: a folder or a copy at its
// nesting depth (0 for the root's children), and for a folder whether its
// children follow as rows.
//
// A fully open tree of a large scan lists hundreds of thousands of rows, so
// a row is only the address of its node and two small numbers (16 bytes):
// its id and every text it shows are read from the node when asked. The
// rows come in a FlattenedDuplicateRows, which holds the tree their nodes
// lie in for as long as the rows are kept.

#include "SorvikCore/Duplicates/DuplicateTreeNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sorvik {

struct FlattenedDuplicateRow {
  FlattenedDuplicateRow(const DuplicateTreeNode& node, int32_t depth, bool isExpanded)
      : node(&node), depth(depth), isExpanded(isExpanded) {}

  const DuplicateTreeNode* node;  // never null; lies in the tree its rows hold
  int32_t depth = 0;
  bool isExpanded = false;  // always false for a copy

  // The node's id, made as it is read.
  std::string id() const { return node->id(); }

  friend bool operator==(const FlattenedDuplicateRow& left, const FlattenedDuplicateRow& right) {
    return (left.node == right.node || *left.node == *right.node) && left.depth == right.depth &&
           left.isExpanded == right.isExpanded;
  }
};

static_assert(sizeof(FlattenedDuplicateRow) == 16);

// The rows in display order, and the tree they were made of (the whole tree,
// or the one a filter made): the rows name its nodes by address, so it is
// held here, shared, as long as they are. Read like a vector of rows.
class FlattenedDuplicateRows {
 public:
  using value_type = FlattenedDuplicateRow;
  using const_iterator = std::vector<FlattenedDuplicateRow>::const_iterator;

  FlattenedDuplicateRows() = default;
  FlattenedDuplicateRows(DuplicateTreeNodeRef tree, std::vector<FlattenedDuplicateRow> rows)
      : tree_(std::move(tree)), rows_(std::move(rows)) {}

  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const FlattenedDuplicateRow& operator[](size_t index) const { return rows_[index]; }
  const FlattenedDuplicateRow& front() const { return rows_.front(); }
  const FlattenedDuplicateRow& back() const { return rows_.back(); }
  const FlattenedDuplicateRow* data() const { return rows_.data(); }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  // The tree the rows lie in; nothing when there are no rows.
  const DuplicateTreeNodeRef& tree() const { return tree_; }
  // The bytes the rows themselves take (the tree is the engine's).
  size_t memoryBytes() const { return rows_.capacity() * sizeof(FlattenedDuplicateRow); }

  friend bool operator==(const FlattenedDuplicateRows& left, const FlattenedDuplicateRows& right) {
    return left.rows_ == right.rows_;
  }

 private:
  DuplicateTreeNodeRef tree_;
  std::vector<FlattenedDuplicateRow> rows_;
};

}  // namespace sorvik
