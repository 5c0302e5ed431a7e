/*
 * Turns a folder's children into tiles whose areas follow their sizes. Children with a size are
 * sorted largest first, those beyond the tile limit are merged into one node, and each size is
 * scaled to a share of the rectangle's area. Rows are then filled greedily: an item joins the
 * current row while that does not worsen the row's least square tile, and a finished row is cut
 * off the rectangle that is left for the next.
 */
#include "SorvikCore/Models/SquarifiedTreemapLayout.h"

#include "VornKit/Localization/VornCountText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvik {

TreemapRect TreemapRect::standardized() const {
  TreemapRect result = *this;
  // A negative extent is turned round its origin: x 10 with width -4 becomes x 6 with width 4,
  // covering the same span.
  if (result.width < 0) {
    result.x += result.width;
    result.width = -result.width;
  }
  if (result.height < 0) {
    result.y += result.height;
    result.height = -result.height;
  }
  return result;
}

TreemapTile::TreemapTile(DiskNode node, TreemapRect rect, double percentOfParent, int colorIndex)
    : id(node.id()), node(std::move(node)), rect(rect), percentOfParent(percentOfParent), colorIndex(colorIndex) {}

namespace SquarifiedTreemapLayout {
namespace {

struct RowItem {
  const DiskNode* node;
  double area;
  double pct;
  int colorIndex;
};

// The worst aspect ratio among the first `count` items if they fill a strip along `side`; 1 is a
// perfect square. With side 4, one item of area 4 is a 4 by 1 tile and gives 4, while two such
// items are 2 by 2 tiles and give 1, so the second is welcome. A strip without a usable area gives
// infinity, the worst possible.
double worst(const std::vector<RowItem>& row, size_t count, double side) {
  double sum = 0, largest = 0, smallest = std::numeric_limits<double>::infinity();
  for (size_t index = 0; index < count; ++index) {
    sum += row[index].area;
    largest = std::max(largest, row[index].area);
    smallest = std::min(smallest, row[index].area);
  }
  if (side <= 0 || sum <= 0 || smallest <= 0) {
    return std::numeric_limits<double>::infinity();
  }
  const double sideSquared = side * side;
  return std::max(sideSquared * largest / (sum * sum), (sum * sum) / (sideSquared * smallest));
}

// Places one row along the shorter side of `remaining` and shrinks `remaining` to what is left. In
// an area 100 wide and 50 high, a row of total area 1000 becomes a column 20 wide at the left,
// leaving 80 by 50.
void layoutRow(const std::vector<RowItem>& row, TreemapRect& remaining, std::vector<TreemapTile>& output) {
  double sum = 0;
  for (const RowItem& item : row) {
    sum += item.area;
  }
  if (row.empty() || !(sum > 0)) {
    return;
  }
  const TreemapRect area = remaining.standardized();
  const double minX = area.x, minY = area.y, maxX = area.x + area.width, maxY = area.y + area.height;
  if (area.width >= area.height) {
    const double columnWidth = std::min(sum / std::max(area.height, 0.000001), area.width);
    double y = minY;
    for (size_t index = 0; index < row.size(); ++index) {
      // The last tile takes all the height that is left, so rounding in the earlier tiles leaves
      // no gap at the end of the column.
      double height = std::max(0.0, maxY - y);
      if (index + 1 < row.size()) {
        height = std::min(row[index].area / std::max(columnWidth, 0.000001), height);
      }
      output.emplace_back(*row[index].node, TreemapRect{minX, y, columnWidth, height}, row[index].pct,
                          row[index].colorIndex);
      y += height;
    }
    remaining = {minX + columnWidth, minY, std::max(0.0, area.width - columnWidth), area.height};
  } else {
    const double rowHeight = std::min(sum / std::max(area.width, 0.000001), area.height);
    double x = minX;
    for (size_t index = 0; index < row.size(); ++index) {
      double width = std::max(0.0, maxX - x);
      if (index + 1 < row.size()) {
        width = std::min(row[index].area / std::max(rowHeight, 0.000001), width);
      }
      output.emplace_back(*row[index].node, TreemapRect{x, minY, width, rowHeight}, row[index].pct,
                          row[index].colorIndex);
      x += width;
    }
    remaining = {minX, minY + rowHeight, area.width, std::max(0.0, area.height - rowHeight)};
  }
}

}  // namespace

std::vector<TreemapTile> compute(const std::vector<DiskNode>& children, TreemapRect rect, int maxTiles) {
  const TreemapRect bounds = rect.standardized();
  // Too small to draw in, or not a real rectangle (a coordinate or the area
  // is not finite).
  if (!(bounds.width > 1) || !(bounds.height > 1) || !std::isfinite(bounds.x) || !std::isfinite(bounds.y) ||
      !std::isfinite(bounds.width * bounds.height)) {
    return {};
  }
  std::vector<const DiskNode*> kept;
  for (const DiskNode& child : children) {
    if (child.effectiveSize() > 0) {
      kept.push_back(&child);
    }
  }
  // Stable, so children that the order holds equal keep their incoming sequence and the layout
  // does not change between calls.
  std::stable_sort(kept.begin(), kept.end(), [](const DiskNode* left, const DiskNode* right) {
    return DiskNode::sortDescending(*left, *right);
  });
  if (kept.empty()) {
    return {};
  }

  // One tile is held back for the merged rest: with a limit of 5 and ten sized children, four get
  // their own tile and six are merged. A limit of 2 or less, even a negative one, still gives one
  // child its own tile.
  const size_t ownTiles = maxTiles <= 2 ? 1 : static_cast<size_t>(maxTiles - 1);
  std::vector<const DiskNode*> visible(kept.begin(), kept.begin() + static_cast<ptrdiff_t>(std::min(ownTiles, kept.size())));
  std::optional<DiskNode> other;
  if (kept.size() > ownTiles) {
    const size_t hidden = kept.size() - ownTiles;
    int64_t allocated = 0, logical = 0, files = 0;
    for (size_t index = ownTiles; index < kept.size(); ++index) {
      allocated += kept[index]->allocatedSize();
      logical += kept[index]->logicalSize();
      files += kept[index]->fileCount();
    }
    other.emplace(otherTileId,
                  "+" + std::to_string(hidden) + " more " +
                      vorn::englishNoun(static_cast<int64_t>(hidden), "item", "items"),
                  kept[ownTiles]->path(), true,
                  allocated, logical, files);
    // Points into `other`, which must therefore outlive the rows built below; the tiles hold nodes
    // of their own.
    visible.push_back(&*other);
  }

  double total = 0;
  for (const DiskNode* node : visible) {
    total += static_cast<double>(node->effectiveSize());
  }
  if (!(total > 0)) {
    return {};
  }
  std::vector<RowItem> items;
  items.reserve(visible.size());
  for (size_t index = 0; index < visible.size(); ++index) {
    const double size = static_cast<double>(visible[index]->effectiveSize());
    // Areas are shares of the whole rectangle, not of what remains, so they need no rescaling as
    // rows are cut off.
    items.push_back({visible[index], bounds.width * bounds.height * size / total, size / total * 100.0,
                     static_cast<int>(index)});
  }

  std::vector<TreemapTile> output;
  output.reserve(items.size());
  TreemapRect remaining = bounds;
  size_t next = 0;
  while (next < items.size()) {
    // Once the strip left is half a unit or thinner, the items still waiting get no tile, so the
    // result can be shorter than `items`.
    if (!(remaining.width > 0.5) || !(remaining.height > 0.5)) {
      break;
    }
    const double side = std::min(remaining.width, remaining.height);
    // Each row starts with one item unconditionally, which guarantees that the outer loop moves
    // on.
    std::vector<RowItem> row{items[next++]};
    while (next < items.size()) {
      row.push_back(items[next]);
      const double with = worst(row, row.size(), side);
      const double without = worst(row, row.size() - 1, side);
      // A tie lets the item in. Otherwise it is taken back out and `next` stays on it, so it opens
      // the following row.
      if (with <= without) {
        ++next;
      } else {
        row.pop_back();
        break;
      }
    }
    layoutRow(row, remaining, output);
  }
  return output;
}

}  // namespace SquarifiedTreemapLayout
}  // namespace sorvik
