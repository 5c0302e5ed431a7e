#pragma once
// What the pointer does to the sunburst's hover: over the hub it lights the
// hub (when the canvas can go up) and clears the shared hovered node; over a
// sector it hands that sector's id to the shared monitor; outside it clears
// both. Each value is written only when it changes, so moving within one
// sector writes nothing and causes no repaint. GUI thread.

#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"

#include <vector>

namespace sorvik {

class SunburstHoverState {
 public:
  bool isHubHovered() const { return hubHovered_; }

  // The pointer at a point whose hit is `hit`. True when the hub flag changed.
  bool pointerMoved(const SunburstHit& hit, const std::vector<SunburstSegment>& segments,
                    DiskHoverMonitor& monitor);
  // The pointer left the canvas. True when the hub flag changed.
  bool pointerLeft(DiskHoverMonitor& monitor);

 private:
  bool setHub(bool hovered);

  bool hubHovered_ = false;
};

}  // namespace sorvik
