#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <memory>
#include <utility>

namespace sorvik::DuplicateTreeBuilder {
namespace {

// Depth first: an open folder's rows follow it at once, closed folders are
// not descended. The rows are counted first and then made into room of
// their exact size: a fully open tree of a large scan lists hundreds of
// thousands of them, and a vector grown by doubling would hold up to twice
// their room, and both its old and new room while it grows.
template <typename IsOpen>
class RowCollector {
 public:
  explicit RowCollector(IsOpen isOpen) : isOpen_(std::move(isOpen)) {}

  // The first pass: how many rows, and whether each folder met is open (in
  // the order met, for the second).
  size_t count(const std::vector<DuplicateTreeNodeRef>& children) {
    size_t rows = children.size();
    for (const DuplicateTreeNodeRef& child : children) {
      if (child->isDirectory()) {
        const bool open = isOpen_(*child);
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
  IsOpen isOpen_;
  std::vector<bool> opened_;
  size_t nextFolder_ = 0;
};

// The rows of `root` (of the filtered tree with a search text), the open
// folders told by `isOpen(folder, tree)`, where `tree` is the tree the
// folder lies in.
template <typename IsOpen>
FlattenedDuplicateRows flatten(const DuplicateTreeNode& root, std::string_view searchQuery, IsOpen isOpen) {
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
  // A search opens every folder of the filtered tree.
  const bool everyFolder = !query.empty();
  RowCollector collector([&](const DuplicateTreeNode& folder) { return everyFolder || isOpen(folder, root); });
  collector.rows.reserve(collector.count(shown->children()));
  collector.collect(shown->children(), 0);
  return {std::move(shown), std::move(collector.rows)};
}

}  // namespace

FlattenedDuplicateRows flattenVisibleRows(const DuplicateTreeNode& root, const DuplicateOpenFolders& expandedDirIDs,
                                          std::string_view searchQuery) {
  // Each folder's id, where one is read, is made in one reused buffer.
  std::string buffer;
  return flatten(root, searchQuery, [&](const DuplicateTreeNode& folder, const DuplicateTreeNode& tree) {
    return expandedDirIDs.isOpen(folder, tree, buffer);
  });
}

}  // namespace sorvik::DuplicateTreeBuilder
