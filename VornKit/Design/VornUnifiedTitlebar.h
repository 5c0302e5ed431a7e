#pragma once
// The kit's window chrome for suite windows whose content draws the top
// bar: the measurements a header bar needs to leave room for the window's
// own buttons and a sidebar needs to start below them, and what a double
// click on the header's empty background does. On this desktop the window
// stays decorated by the window manager (client-side decorations only
// where the platform theme asks for them), so a window usually measures
// no buttons inside its content and the fallbacks apply. Values only; GUI
// thread for the window-facing parts.

#include <string_view>

namespace vorn {

enum class VornUnifiedTitlebarMode { unifiedHeader, fullHeightSidebar };

struct VornUnifiedTitlebarMetrics {
  double leadingClearance = 93;
  double trafficLightCenterY = 26;
  double trafficLightBottomY = 33;
  double sidebarTopClearance = 37;
  bool isFullScreen = false;

  static constexpr double standardHeight = 52;
  static constexpr double fallbackLeadingClearance = 93;
  static constexpr double fullscreenLeadingMargin = 16;
  static constexpr double trafficLightGap = 14;
  static constexpr double sidebarTrafficLightVerticalGap = 14;

  // From values already measured: the buttons' right edge, centre and
  // bottom (measured down from the window's top; 0 when nothing was
  // measured). In full screen the leading clearance and the sidebar's are
  // `fullscreenLeading`.
  static VornUnifiedTitlebarMetrics calculate(double trafficLightMaxX, double trafficLightCenterY,
                                              double trafficLightBottomY, bool isFullScreen,
                                              double fullscreenLeading = fullscreenLeadingMargin,
                                              double gap = trafficLightGap,
                                              double sidebarVerticalGap = sidebarTrafficLightVerticalGap);

  friend bool operator==(const VornUnifiedTitlebarMetrics&, const VornUnifiedTitlebarMetrics&) = default;
};

// What a double click on a header's empty background does, by the desktop's
// title-bar double-click preference ("Minimize", "None", anything else or
// nothing: zoom, that is maximise or restore).
enum class VornTitlebarDoubleClick { zoom, minimize, none };
VornTitlebarDoubleClick titlebarDoubleClickAction(std::string_view preference);

// Remembers the last metrics published and tells whether new ones differ:
// equal measurements are never published twice in a row.
class VornTitlebarMetricsReporter {
 public:
  bool shouldReport(const VornUnifiedTitlebarMetrics& metrics) {
    if (reported_ && last_ == metrics) {
      return false;
    }
    reported_ = true;
    last_ = metrics;
    return true;
  }

 private:
  bool reported_ = false;
  VornUnifiedTitlebarMetrics last_;
};

}  // namespace vorn
