#pragma once
// The treemap's tiles for the folder shown and the canvas size, laid out by
// the squarified layout (at most 43 children of their own and one tile that
// gathers the rest) over the folder's children as DiskMapParts gives them
// (its unlisted part a tile of its own, a child that could not be read kept
// at a stand-in size), kept in a one-entry cache keyed by the folder and the
// canvas size in whole pixels: hovers and small resizes reuse the tiles.
// Also the drawing rules every tile follows (inset, corner radius, which
// labels fit) and the half-open hit test. Pure layout, no widget. GUI thread.

#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/SquarifiedTreemapLayout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class TreemapLayoutCache {
 public:
  static constexpr int maxTiles = 44;

  // "<id>|<effective size>|<child count>|<W>x<H>", W and H the size rounded
  // to whole pixels (halves away from zero); a size that is not finite or
  // too large for an integer counts as 0.
  static std::string cacheKey(const DiskNode& active, double width, double height);

  // The tiles of the folder's children in a width × height canvas at (0, 0).
  const std::vector<TreemapTile>& tiles(const DiskNode& active, double width, double height);

  const std::string& lastKey() const { return lastKey_; }
  const std::vector<TreemapTile>& cachedTiles() const { return cachedTiles_; }
  size_t builds() const { return builds_; }

 private:
  std::string lastKey_;
  // As the sunburst's cache: a rescan with the same key still lays out anew.
  std::optional<DiskNode> cachedNode_;
  std::vector<TreemapTile> cachedTiles_;
  size_t builds_ = 0;
};

// How a tile is drawn.
namespace TreemapTileDrawing {

enum class Labels { none, name, nameAndSize };

// The tile's rectangle inset by 2 on every side.
TreemapRect drawnRect(const TreemapRect& tile);
// Whether the inset rectangle is drawn at all: more than 1 wide and high.
bool isDrawn(const TreemapRect& drawn);
// min(shorter side × 0.22, 8).
double cornerRadius(const TreemapRect& drawn);
// The name from 68 × 36 on, the size as well from 68 × 44 on.
Labels labels(const TreemapRect& drawn);

// Where the hover chip (`width` × `height`) lies, 8 in from a corner of the
// canvas: the top-left one unless it covers one of the tiles' `labels` (the
// largest tile's lies there), else the first of bottom-left, top-right and
// bottom-right that covers none, else the corner that covers the fewest.
TreemapRect hoverChipRect(const std::vector<TreemapRect>& labels, double canvasWidth, double canvasHeight,
                          double width, double height);

}  // namespace TreemapTileDrawing

// The first tile in list order whose full (not inset) rectangle holds the
// point, a rectangle holding its left and top edges but not its right and
// bottom ones; none outside every tile.
std::optional<size_t> treemapTileAt(const std::vector<TreemapTile>& tiles, double x, double y);

}  // namespace sorvik
