#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <cmath>

namespace vorn {

VornUnifiedTitlebarMetrics VornUnifiedTitlebarMetrics::calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                                 double trafficLightBottomY, bool isFullScreen,
                                                                 double fullscreenLeading, double gap,
                                                                 double sidebarVerticalGap) {
  if (isFullScreen) {
    return {fullscreenLeading, 26, 0, fullscreenLeading, true};
  }
  VornUnifiedTitlebarMetrics metrics;
  metrics.leadingClearance = trafficLightMaxX > 0 ? std::ceil(trafficLightMaxX + gap) : fallbackLeadingClearance;
  metrics.trafficLightCenterY = trafficLightCenterY > 0 ? trafficLightCenterY : 26;
  // The measurement's fallback bottom is 23 (not the default's 33).
  metrics.trafficLightBottomY = trafficLightBottomY > 0 ? trafficLightBottomY : 23;
  metrics.sidebarTopClearance = std::ceil(metrics.trafficLightBottomY + sidebarVerticalGap);
  metrics.isFullScreen = false;
  return metrics;
}

VornTitlebarDoubleClick titlebarDoubleClickAction(std::string_view preference) {
  if (preference == "Minimize") {
    return VornTitlebarDoubleClick::minimize;
  }
  if (preference == "None") {
    return VornTitlebarDoubleClick::none;
  }
  return VornTitlebarDoubleClick::zoom;
}

}  // namespace vorn
