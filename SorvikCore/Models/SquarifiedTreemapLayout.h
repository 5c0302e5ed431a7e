#pragma once
// Lays the children of one folder out as rectangles filling a given
// rectangle in proportion to their sizes, in rows whose tiles stay close to
// square. The largest children get tiles of their own and the rest share one
// "other" tile, laid out last. A pure function; drawing belongs to the view.

#include "SorvikCore/Models/DiskNode.h"

#include <string>
#include <vector>

namespace sorvik {

struct TreemapRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // With non-negative width and height.
  TreemapRect standardized() const;
  friend bool operator==(const TreemapRect&, const TreemapRect&) = default;
};

struct TreemapTile {
  TreemapTile(DiskNode node, TreemapRect rect, double percentOfParent, int colorIndex);

  std::string id;  // the node's id
  DiskNode node;
  TreemapRect rect;
  double percentOfParent = 0;  // share of all laid-out sizes, 0...100
  int colorIndex = 0;          // position in the laid-out order

  friend bool operator==(const TreemapTile&, const TreemapTile&) = default;
};

namespace SquarifiedTreemapLayout {

inline constexpr const char* otherTileId = "__treemap_other__";

// Tiles in layout order; at most max(1, maxTiles − 1) children get their own
// tile, the others one "+N more items" tile ("+1 more item"). Empty for a
// rectangle 1 wide or high or smaller, or when no child has a size.
// (A folder's children as the tree holds them: `folder.children().toVector()`.)
std::vector<TreemapTile> compute(const std::vector<DiskNode>& children, TreemapRect rect, int maxTiles);

}  // namespace SquarifiedTreemapLayout
}  // namespace sorvik
