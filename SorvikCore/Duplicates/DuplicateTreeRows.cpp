#include "SorvikCore/Duplicates/DuplicateTreeBuilder.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>

namespace sorvik::DuplicateTreeBuilder {
namespace {

constexpr int64_t maximumReservedRows = 2048;

class RowCollector {
 public:
  RowCollector(const std::unordered_set<std::string>& expandedDirIDs, bool forceExpansion)
      : expandedDirIDs_(expandedDirIDs), forceExpansion_(forceExpansion) {}

  // Depth first: an open folder's rows follow it at once, closed folders are
  // not descended.
  void visit(const std::vector<DuplicateTreeNodeRef>& children, int64_t depth) {
    for (const DuplicateTreeNodeRef& child : children) {
      if (!child->isDirectory()) {
        rows.emplace_back(child, depth, false);
        continue;
      }
      const bool isExpanded = forceExpansion_ || expandedDirIDs_.contains(child->id());
      rows.emplace_back(child, depth, isExpanded);
      if (isExpanded) {
        visit(child->children(), depth + 1);
      }
    }
  }

  std::vector<FlattenedDuplicateRow> rows;

 private:
  const std::unordered_set<std::string>& expandedDirIDs_;
  const bool forceExpansion_;
};

}  // namespace

std::vector<FlattenedDuplicateRow> flattenVisibleRows(const DuplicateTreeNode& root,
                                                      const std::unordered_set<std::string>& expandedDirIDs,
                                                      std::string_view searchQuery) {
  const std::string_view query = vorn::unicode::trimmingWhitespace(searchQuery);
  DuplicateTreeNodeRef filtered;
  const DuplicateTreeNode* shown = &root;
  if (!query.empty()) {
    filtered = root.filtered(query);
    if (!filtered) {
      return {};
    }
    shown = filtered.get();
  }
  RowCollector collector(expandedDirIDs, !query.empty());
  collector.rows.reserve(static_cast<size_t>(std::min(2 * shown->duplicateFileCount(), maximumReservedRows)));
  collector.visit(shown->children(), 0);
  return std::move(collector.rows);
}

}  // namespace sorvik::DuplicateTreeBuilder
