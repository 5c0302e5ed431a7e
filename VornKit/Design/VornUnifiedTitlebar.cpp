/*
 * Works out how far a window's content must stay clear of the title-bar buttons, from the
 * arguments alone. measure() picks one of three cases from the window's facts: full screen, framed
 * by the desktop, or neither; the first and last go through calculate(). The padding functions
 * turn the resulting metrics into insets, and a separate lookup maps the desktop's preference
 * string to a double-click action.
 */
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
  // A right edge of 70.5 with a gap of 14 gives 85; zero or less counts as not measured.
  metrics.leadingClearance = trafficLightMaxX > 0 ? std::ceil(trafficLightMaxX + gap) : fallbackLeadingClearance;
  metrics.trafficLightCenterY = trafficLightCenterY > 0 ? trafficLightCenterY : 26;
  // The measurement's fallback bottom is 23 (not the default's 33).
  metrics.trafficLightBottomY = trafficLightBottomY > 0 ? trafficLightBottomY : 23;
  // With the fallback bottom and the default gap this is 23 + 14 = 37.
  metrics.sidebarTopClearance = std::ceil(metrics.trafficLightBottomY + sidebarVerticalGap);
  metrics.isFullScreen = false;
  return metrics;
}

VornUnifiedTitlebarMetrics VornUnifiedTitlebarMetrics::measure(const VornTitlebarWindowFacts& facts,
                                                               double fullscreenLeading, double gap) {
  if (facts.isFullScreen) {
    return calculate(0, 0, 0, true, fullscreenLeading, gap);
  }
  // A frame not yet reported counts as present. One reported as 0 on top still counts if its sides
  // have any extent; 0 for both means no frame.
  const bool framed = facts.asksForFrame && (!facts.frameTop || *facts.frameTop > 0 || facts.frameSides.value_or(0) > 0);
  if (framed) {
    // The buttons are the desktop's, in its frame above the content: none
    // reaches into it.
    return {fullscreenLeading, 26, 0, fullscreenLeading, false};
  }
  return calculate(0, 0, 0, false, fullscreenLeading, gap);
}

VornHeaderBarPadding headerBarPadding(const VornUnifiedTitlebarMetrics& metrics, double trailing, double vertical) {
  return {metrics.leadingClearance, trailing, vertical, vertical};
}

double sidebarTopPadding(const VornUnifiedTitlebarMetrics& metrics, double extraTop) {
  return extraTop + metrics.sidebarTopClearance;
}

// Matching is exact and case-sensitive: "minimize" or an empty string zooms.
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
