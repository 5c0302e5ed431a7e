#pragma once
// The kit's window chrome for suite windows whose content draws the top
// bar: the measurements a header bar needs to leave room for the window's
// own buttons and a sidebar needs to start below them, the padding each
// takes from them, and what a double click on the header's empty
// background does. On this desktop the window keeps the frame the desktop
// draws, with its buttons in it: a framed window's content lies below them
// and is as clear of them as in full screen; where the desktop gives no
// frame, nothing says where buttons would be and the fallbacks apply.
// Values only; VornTitlebarMetricsObserver watches a window.

#include <optional>
#include <string_view>

namespace vorn {

enum class VornUnifiedTitlebarMode { unifiedHeader, fullHeightSidebar };

// What can be told of a window here: the window system shows the standard
// buttons in a frame of its own, so their place cannot be read, only
// whether the window is full screen and framed.
struct VornTitlebarWindowFacts {
  bool isFullScreen = false;
  // The window asks the desktop for its frame (it is not frameless).
  bool asksForFrame = true;
  // The frame's extent on each side as the window system reports it; none
  // until the window has been shown (then the frame asked for counts).
  std::optional<int> frameTop;
  std::optional<int> frameSides;  // left + right + bottom
};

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

  // The metrics of a window from what can be told of it: full screen, the
  // desktop's frame around it, or neither (the fallbacks).
  static VornUnifiedTitlebarMetrics measure(const VornTitlebarWindowFacts& facts,
                                            double fullscreenLeading = fullscreenLeadingMargin,
                                            double gap = trafficLightGap);

  friend bool operator==(const VornUnifiedTitlebarMetrics&, const VornUnifiedTitlebarMetrics&) = default;
};

// The padding a unified header bar takes: the leading clearance at its
// leading edge, `trailing` at the other, `vertical` above and below.
struct VornHeaderBarPadding {
  double leading = 0;
  double trailing = 0;
  double top = 0;
  double bottom = 0;

  friend bool operator==(const VornHeaderBarPadding&, const VornHeaderBarPadding&) = default;
};
VornHeaderBarPadding headerBarPadding(const VornUnifiedTitlebarMetrics& metrics, double trailing, double vertical);
// A sidebar's top padding: `extraTop` and the sidebar's clearance.
double sidebarTopPadding(const VornUnifiedTitlebarMetrics& metrics, double extraTop);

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
