/*
 * Divides a folder's full circle among its children by bytes, repeats this inside each sector wide
 * enough to hold more, and finds the sector under a point. The cache answers from its last list
 * when it is given the same node, and otherwise runs the recursive builder from 12 o'clock with a
 * full turn. The builder appends to one flat list, and a hit's index refers to that list.
 * Hit-testing therefore needs the same list that was painted and a geometry made for the same
 * canvas size.
 */
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"

#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvik {

namespace {

constexpr int deepestDepth = 2;

struct LevelBuilder {
  double rootSize;
  std::vector<SunburstSegment>& result;

  // One level of `folder`'s children inside [rangeStart, rangeEnd], then,
  // right after each sector, the level below it; last, the folder's
  // unlisted part. A child that could not be read and holds nothing
  // measured takes a stand-in sweep (DiskMapParts).
  void appendLevel(const DiskNode& folder, int depth, double rangeStart, double rangeEnd,
                   const std::optional<vorn::VornColor>& parentColor) {
    // The negated comparison also turns away a NaN span. A sector exactly at the minimum is drawn,
    // but its children are not laid out.
    const double span = rangeEnd - rangeStart;
    if (depth > deepestDepth || !(span > SunburstLayoutCache::minimumSpan)) {
      return;
    }
    const DiskNodeRecord& parent = folder.record();
    const size_t count = parent.childCount();
    ByteCountTotal summed;
    int64_t standIns = 0;
    for (size_t index = 0; index < count; ++index) {
      if (DiskMapParts::takesStandIn(parent.children[index])) {
        ++standIns;
      } else {
        summed.add(parent.children[index].effectiveSize());
      }
    }
    const DiskMapParts::Unlisted rest = DiskMapParts::unlisted(parent);
    summed.add(rest.bytes);
    const int64_t standIn = DiskMapParts::standInBytes(summed.value(), standIns);
    // At most 12 % of the sized total together (or one byte each): no overflow.
    summed.add(standIn * standIns);
    const int64_t total = summed.value();
    if (total < 1) {
      return;
    }
    const auto [inner, outer] = SunburstLayoutCache::ringBounds[static_cast<size_t>(depth)];
    const DiskNodeChildren children = folder.children();
    double start = rangeStart;
    for (size_t index = 0; index < count; ++index) {
      const DiskNodeRecord& record = parent.children[index];
      const int64_t size = record.effectiveSize();
      const int64_t laidOut = DiskMapParts::takesStandIn(record) ? standIn : size;
      // On a full circle, a child with 25 of 100 bytes sweeps about 1.571 radians, and one below
      // roughly 0.22 % of the total falls under the minimum.
      const double sweep = span * (static_cast<double>(laidOut) / static_cast<double>(total));
      if (sweep < SunburstLayoutCache::minimumSpan) {
        // The node's place stays empty.
        start += sweep;
        continue;
      }
      vorn::VornColor color = SunburstLayoutCache::paletteColor(static_cast<long long>(index));
      // Deeper sectors keep the hue of their first-ring ancestor and fade by depth and sibling
      // position. At depth 1, index 3 gives 0.9 - 0.14 - 0.12 = 0.64; at depth 2 it would give
      // 0.50 and is held at 0.55.
      if (parentColor) {
        color = *parentColor;
        color.alpha *= std::max(0.9 - 0.14 * depth - 0.04 * static_cast<double>(index % 4), 0.55);
      }
      if (record.has(DiskNodeRecord::unreadable)) {
        color = SunburstLayoutCache::unreadableColor;
      }
      // Rounding in the running sum could carry the last sector past its parent's edge.
      const double end = std::min(start + sweep, rangeEnd);
      DiskNode child = children[index];
      const bool descends = child.isDirectory() && child.childCount() > 0 && depth + 1 <= deepestDepth;
      std::string id(child.id());
      result.push_back(SunburstSegment{std::move(id), std::move(child), depth, start, end, inner, outer, color,
                                       static_cast<double>(size) / rootSize * 100.0});
      if (descends) {
        // The node is copied out first: the recursion appends to `result`.
        const DiskNode below = result.back().node;
        // The first-ring colour is passed down unfaded, so the alpha factors do not multiply from
        // level to level.
        appendLevel(below, depth + 1, start, end, parentColor ? *parentColor : color);
      }
      start = end;
    }
    const double sweep = span * (static_cast<double>(rest.bytes) / static_cast<double>(total));
    if (rest.bytes > 0 && sweep >= SunburstLayoutCache::minimumSpan) {
      DiskNode part = *DiskMapParts::unlistedPart(folder);
      std::string id(part.id());
      result.push_back(SunburstSegment{std::move(id), std::move(part), depth, start, std::min(start + sweep, rangeEnd),
                                       inner, outer, SunburstLayoutCache::unlistedColor,
                                       static_cast<double>(rest.bytes) / rootSize * 100.0});
    }
  }
};

}  // namespace

vorn::VornColor SunburstLayoutCache::paletteColor(long long index) {
  const long long size = static_cast<long long>(basePalette.size());
  // The second modulo handles negative indexes: -1 gives -1, then 9, then 9.
  return basePalette[static_cast<size_t>(((index % size) + size) % size)];
}

std::string SunburstLayoutCache::cacheKey(const DiskNode& active) {
  std::string key(active.id());
  key += '|';
  key += std::to_string(active.effectiveSize());
  key += '|';
  key += std::to_string(active.childCount());
  return key;
}

// The returned reference lasts only until a different folder replaces the list; a holder that
// outlives that needs the shared pointer.
const std::vector<SunburstSegment>& SunburstLayoutCache::segments(const DiskNode& active) {
  // The stored record first: while the pointer moves, the same node comes
  // back every time and the comparison costs no text at all.
  const bool sameStoredNode = cachedNode_ && &cachedNode_->record() == &active.record() &&
                              cachedNode_->storage() == active.storage() && cachedNode_->path() == active.path();
  if (sameStoredNode) {
    return *cachedSegments_;
  }
  std::string key = cacheKey(active);
  if (key == cachedKey_ && cachedNode_ && cachedNode_->sharesChildrenWith(active)) {
    // The same folder read through another handle of the same tree (or a
    // pruned tree that took this folder over unchanged).
    cachedNode_ = active;
    // With the new handle stored, the next call for it matches by record address and builds no
    // key.
    return *cachedSegments_;
  }
  cachedKey_ = std::move(key);
  cachedNode_ = active;
  cachedSegments_ = std::make_shared<const std::vector<SunburstSegment>>(buildSegments(active));
  ++builds_;
  return *cachedSegments_;
}

std::vector<SunburstSegment> SunburstLayoutCache::buildSegments(const DiskNode& active) {
  std::vector<SunburstSegment> result;
  // At least one byte, so that the percentages of an empty folder do not divide by zero.
  LevelBuilder builder{static_cast<double>(std::max<int64_t>(active.effectiveSize(), 1)), result};
  builder.appendLevel(active, 0, 0, 2 * std::numbers::pi, std::nullopt);
  return result;
}

SunburstGeometry SunburstGeometry::forSize(double width, double height) {
  // An 880 by 620 canvas gives centre (440, 310) and radius 310 - 12 = 298.
  return SunburstGeometry{width / 2, height / 2, std::max(std::min(width, height) / 2 - 12, 80.0)};
}

SunburstHit SunburstGeometry::hitTest(const std::vector<SunburstSegment>& segments, double x, double y) const {
  const double dx = x - centerX;
  const double dy = y - centerY;
  const double distance = std::hypot(dx, dy) / std::max(radius, 1.0);
  if (distance <= hubHitRatio) {
    return {SunburstHitKind::hub, 0};
  }
  // Screen y grows downwards, so atan2 already runs clockwise, from 3 o'clock; the quarter turn
  // moves zero to 12 o'clock. A point at the upper left gives -3π/4, then -π/4, and wraps to 7π/4.
  double angle = std::atan2(dy, dx) + std::numbers::pi / 2;
  if (angle < 0) {
    angle += 2 * std::numbers::pi;
  }
  for (size_t index = 0; index < segments.size(); ++index) {
    const SunburstSegment& segment = segments[index];
    // On an edge shared by two neighbours, the earlier sector wins.
    if (segment.innerRatio <= distance && distance <= segment.outerRatio && segment.startRad <= angle &&
        angle <= segment.endRad) {
      return {SunburstHitKind::segment, index};
    }
  }
  return {};
}

}  // namespace sorvik
