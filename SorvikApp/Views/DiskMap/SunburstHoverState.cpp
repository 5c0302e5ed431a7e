/*
 * Keeps at most one of two hovers after a pointer call: the hub flag held here, or a node id
 * handed to the shared monitor. The returned bool speaks for the hub flag alone.
 */
#include "SorvikApp/Views/DiskMap/SunburstHoverState.h"

namespace sorvik {

namespace {

void clearHovered(DiskHoverMonitor& monitor) {
  if (monitor.hoveredNodeID.get()) {
    monitor.hoveredNodeID.set(std::nullopt);
  }
}

}  // namespace

bool SunburstHoverState::setHub(bool hovered) {
  if (hubHovered_ == hovered) {
    return false;
  }
  hubHovered_ = hovered;
  return true;
}

bool SunburstHoverState::pointerMoved(const SunburstHit& hit, const std::vector<SunburstSegment>& segments,
                                      DiskHoverMonitor& monitor) {
  if (hit.kind == SunburstHitKind::hub) {
    const bool changed = setHub(true);
    clearHovered(monitor);
    return changed;
  }
  const bool changed = setHub(false);
  // The index is checked against the list passed in, so a hit that no longer fits it clears the
  // hover.
  if (hit.kind == SunburstHitKind::segment && hit.segmentIndex < segments.size()) {
    monitor.setHovered(segments[hit.segmentIndex].id);
  } else {
    monitor.setHovered(std::nullopt);
  }
  return changed;
}

bool SunburstHoverState::pointerLeft(DiskHoverMonitor& monitor) {
  const bool changed = setHub(false);
  clearHovered(monitor);
  return changed;
}

}  // namespace sorvik
