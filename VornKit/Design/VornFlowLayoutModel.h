#pragma once
// The arithmetic of the wrapping flow layout, free of any widget: items keep
// their ideal sizes and fill lines left to right; items on a line share its
// top edge; a line's first item is never wrapped, however wide it is.
// Measuring wraps as soon as an item passes the available width, placing
// allows half a pixel of overshoot before it wraps, so for an item that just
// touches the edge the measurement may count one line more than is placed.

#include <optional>
#include <vector>

namespace vorn {

struct VornFlowSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const VornFlowSize&, const VornFlowSize&) = default;
};

struct VornFlowPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const VornFlowPoint&, const VornFlowPoint&) = default;
};

struct VornFlowRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct VornFlowLayoutModel {
  double spacing = 8;      // between neighbours on a line
  double lineSpacing = 8;  // between lines

  // The size the items need under a proposed width (nothing: unspecified).
  // The width is the proposal when it is finite, else the widest line.
  VornFlowSize sizeThatFits(std::optional<double> proposedWidth, const std::vector<VornFlowSize>& items) const;
  // The top-left corner of every item, in order, inside `bounds`.
  std::vector<VornFlowPoint> place(const VornFlowRect& bounds, const std::vector<VornFlowSize>& items) const;
};

}  // namespace vorn
