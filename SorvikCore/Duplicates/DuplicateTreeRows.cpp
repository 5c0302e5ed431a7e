#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <memory>

namespace sorvik::DuplicateTreeBuilder {
namespace {

// Depth first: an open folder's rows follow it at once, closed folders are
// not descended. The rows are counted first and then made into room of
// their exact size: a fully open tree of a large scan lists hundreds of
// thousands of them, and a vector grown by doubling would hold up to twice
// their room, and both its old and new room while it grows.
class RowCollector {
 public:
  RowCollector(const std::unordered_set<std::string>& expandedDirIDs, bool forceExpansion)
      : expandedDirIDs_(expandedDirIDs), forceExpansion_(forceExpansion) {}

  // The first pass: how many rows, and whether each folder met is open (in
  // the order met, for the second).
  size_t count(const std::vector<DuplicateTreeNodeRef>& children) {
    size_t rows = children.size();
    for (const DuplicateTreeNodeRef& child : children) {
      if (child->isDirectory()) {
        const bool open = isOpen(*child);
        opened_.push_back(open);
        if (open) {
          rows += count(child->children());
        }
      }
    }
    return rows;
  }

  void collect(const std::vector<DuplicateTreeNodeRef>& children, int32_t depth) {
    for (const DuplicateTreeNodeRef& child : children) {
      if (!child->isDirectory()) {
        rows.emplace_back(*child, depth, false);
        continue;
      }
      const bool open = opened_[nextFolder_++];
      rows.emplace_back(*child, depth, open);
      if (open) {
        collect(child->children(), depth + 1);
      }
    }
  }

  std::vector<FlattenedDuplicateRow> rows;

 private:
  bool isOpen(const DuplicateTreeNode& folder) {
    // Each folder's id is made in one reused buffer, not a text of its own.
    return forceExpansion_ || (!expandedDirIDs_.empty() && expandedDirIDs_.contains(folder.id(idBuffer_)));
  }

  const std::unordered_set<std::string>& expandedDirIDs_;
  const bool forceExpansion_;
  std::vector<bool> opened_;
  size_t nextFolder_ = 0;
  std::string idBuffer_;
};

}  // namespace

FlattenedDuplicateRows flattenVisibleRows(const DuplicateTreeNode& root,
                                          const std::unordered_set<std::string>& expandedDirIDs,
                                          std::string_view searchQuery) {
  const std::string_view query = vorn::unicode::trimmingWhitespace(searchQuery);
  DuplicateTreeNodeRef shown;
  if (!query.empty()) {
    shown = root.filtered(query);
    if (!shown) {
      return {};
    }
  } else if (root.children().empty()) {
    return {};
  } else {
    // The rows' hold on the tree: the root's values, shared, not copied.
    shown = std::make_shared<const DuplicateTreeNode>(root);
  }
  RowCollector collector(expandedDirIDs, !query.empty());
  collector.rows.reserve(collector.count(shown->children()));
  collector.collect(shown->children(), 0);
  return {std::move(shown), std::move(collector.rows)};
}

}  // namespace sorvik::DuplicateTreeBuilder
