/*
 * Walks the items with a running position, starting a new line when the next one would pass the
 * right edge. The two walks differ in their starting point and in the tolerance at that edge.
 */
#include "VornKit/Design/VornFlowLayoutModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

VornFlowSize VornFlowLayoutModel::sizeThatFits(std::optional<double> proposedWidth,
                                               const std::vector<VornFlowSize>& items) const {
  const double maxWidth = proposedWidth.value_or(std::numeric_limits<double>::infinity());
  double x = 0;
  double y = 0;
  double lineHeight = 0;
  double widest = 0;
  for (const VornFlowSize& item : items) {
    double end = x + item.width;
    // With a width of 100 and a spacing of 8, items 60 and 40 wide end at 108, so the second
    // wraps.
    if (x > 0 && maxWidth < end) {
      y += lineHeight + lineSpacing;
      lineHeight = 0;
      x = 0;
      end = item.width;
    }
    // `end` leaves out the spacing after the item, so a line's width has no trailing gap.
    widest = std::max(widest, end);
    lineHeight = std::max(lineHeight, item.height);
    x += item.width + spacing;
  }
  const bool finite = proposedWidth.has_value() && std::isfinite(*proposedWidth);
  return {finite ? *proposedWidth : widest, y + lineHeight};
}

std::vector<VornFlowPoint> VornFlowLayoutModel::place(const VornFlowRect& bounds,
                                                      const std::vector<VornFlowSize>& items) const {
  std::vector<VornFlowPoint> origins;
  origins.reserve(items.size());
  const double minX = bounds.x;
  const double maxX = bounds.x + bounds.width;
  double x = minX;
  double y = bounds.y;
  double lineHeight = 0;
  for (const VornFlowSize& item : items) {
    // Compared with `minX`, since the bounds need not start at 0. The height of the bounds is not
    // looked at: lines may run past the bottom.
    if (x > minX && x + item.width > maxX + 0.5) {
      y += lineHeight + lineSpacing;
      x = minX;
      lineHeight = 0;
    }
    origins.push_back({x, y});
    lineHeight = std::max(lineHeight, item.height);
    x += item.width + spacing;
  }
  return origins;
}

}  // namespace vorn
