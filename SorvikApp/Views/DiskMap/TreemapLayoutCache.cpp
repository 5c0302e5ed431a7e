/*
 * Lays out the treemap for one folder and size, keeps the result for the next call, and holds the
 * geometry rules that drawing and hit testing share. A call builds a key from the folder and the
 * rounded size; a match on key and record returns the kept tiles, anything else lays them out anew
 * and replaces them. The returned reference is to the cache's own vector, so a later miss changes
 * what it refers to. The helpers below the cache keep no state.
 */
#include "SorvikApp/Views/DiskMap/TreemapLayoutCache.h"

#include "SorvikApp/Views/DiskMap/DiskMapParts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvik {

namespace {

// Halves away from zero; what cannot be an integer counts as 0.
long long wholePixels(double value) {
  // Keeps llround() within long long, whose range ends near 9.22e18; NaN and infinity would have
  // no defined result.
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e15) {
    return 0;
  }
  return std::llround(value);
}

}  // namespace

std::string TreemapLayoutCache::cacheKey(const DiskNode& active, double width, double height) {
  std::string key(active.id());
  key += '|';
  key += std::to_string(active.effectiveSize());
  key += '|';
  key += std::to_string(active.childCount());
  key += '|';
  key += std::to_string(wholePixels(width));
  key += 'x';
  key += std::to_string(wholePixels(height));
  return key;
}

const std::vector<TreemapTile>& TreemapLayoutCache::tiles(const DiskNode& active, double width, double height) {
  std::string key = cacheKey(active, width, height);
  // The record's address is compared as well, since another scan can yield the same id, size and
  // child count. A hit may return tiles laid out for a slightly different size: widths 299.8 and
  // 300.2 both give 300.
  if (key == lastKey_ && cachedNode_ && &cachedNode_->record() == &active.record()) {
    return cachedTiles_;
  }
  lastKey_ = std::move(key);
  cachedNode_ = active;
  // A size that is not finite gives no tiles, yet still counts as a build and is cached under 0.
  const bool usable = std::isfinite(width) && std::isfinite(height);
  cachedTiles_ = usable ? SquarifiedTreemapLayout::compute(DiskMapParts::treemapChildren(active),
                                                           TreemapRect{0, 0, width, height}, maxTiles)
                        : std::vector<TreemapTile>{};
  ++builds_;
  return cachedTiles_;
}

namespace TreemapTileDrawing {

TreemapRect drawnRect(const TreemapRect& tile) {
  return TreemapRect{tile.x + 2, tile.y + 2, tile.width - 4, tile.height - 4};
}

// A 5 wide tile is inset to 1 and left out; a 3 wide one becomes -1 and fails here too.
bool isDrawn(const TreemapRect& drawn) { return drawn.width > 1 && drawn.height > 1; }

double cornerRadius(const TreemapRect& drawn) { return std::min(std::min(drawn.width, drawn.height) * 0.22, 8.0); }

Labels labels(const TreemapRect& drawn) {
  if (drawn.width < 68 || drawn.height < 36) {
    return Labels::none;
  }
  return drawn.height >= 44 ? Labels::nameAndSize : Labels::name;
}

TreemapRect hoverChipRect(const std::vector<TreemapRect>& labels, double canvasWidth, double canvasHeight,
                          double width, double height) {
  constexpr double inset = 8;
  const double left = inset;
  const double top = inset;
  // On a canvas narrower than the chip the right corners fall back to the left inset: 100 - 8 -
  // 120 is -28, so 8 is used.
  const double right = std::max(inset, canvasWidth - inset - width);
  const double bottom = std::max(inset, canvasHeight - inset - height);
  const TreemapRect corners[] = {{left, top, width, height},
                                 {left, bottom, width, height},
                                 {right, top, width, height},
                                 {right, bottom, width, height}};
  const auto overlaps = [](const TreemapRect& a, const TreemapRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  const TreemapRect* best = &corners[0];
  size_t fewest = std::numeric_limits<size_t>::max();
  for (const TreemapRect& corner : corners) {
    const auto covered = static_cast<size_t>(
        std::count_if(labels.begin(), labels.end(), [&](const TreemapRect& label) { return overlaps(corner, label); }));
    // Strictly fewer, so a tie keeps the earlier corner: counts of 2, 1, 1, 3 choose bottom-left.
    if (covered < fewest) {
      fewest = covered;
      best = &corner;
    }
    if (covered == 0) {
      break;
    }
  }
  return *best;
}

}  // namespace TreemapTileDrawing

std::optional<size_t> treemapTileAt(const std::vector<TreemapTile>& tiles, double x, double y) {
  for (size_t index = 0; index < tiles.size(); ++index) {
    const TreemapRect& rect = tiles[index].rect;
    // Neighbours that share an edge at x = 50 do not both match there: the right one holds the
    // point.
    if (rect.x <= x && x < rect.x + rect.width && rect.y <= y && y < rect.y + rect.height) {
      return index;
    }
  }
  return std::nullopt;
}

}  // namespace sorvik
