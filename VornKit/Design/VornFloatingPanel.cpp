/*
 * Works out panel positions and steps two mouse state machines, touching no window or cursor
 * itself. panelOriginForShow takes the screen from panelScreen and the position on it from
 * centredPanelOrigin. The trackers expect a press, then moves, then a release, and answer with an
 * Outcome the caller has to carry out. cursorPushed_ remembers a push until its pop is handed out,
 * so an Outcome the caller drops would leave the cursor out of step.
 */
#include "VornKit/Design/VornFloatingPanel.h"

#include <cmath>

namespace vorn {

std::optional<VornPanelScreen> panelScreen(const std::vector<VornPanelScreen>& screens, QPointF pointer,
                                           std::optional<size_t> mainIndex) {
  for (const VornPanelScreen& screen : screens) {
    if (screen.frame.contains(pointer)) {
      return screen;
    }
  }
  // The index is checked against the list, so a stale or missing one falls through to the first
  // screen.
  if (mainIndex && *mainIndex < screens.size()) {
    return screens[*mainIndex];
  }
  if (!screens.empty()) {
    return screens.front();
  }
  return std::nullopt;
}

QPointF centredPanelOrigin(const QRectF& visibleFrame, const QSizeF& size) {
  const double x = visibleFrame.center().x() - size.width() * 0.5;
  // In a 1920x1080 area at the origin, a 400x300 panel gets x = 960 - 200 = 760 and top = 540 -
  // 150 - 40 = 350. The clamp below acts once a panel is over 32 pixels taller than the area: at
  // height 1200, top -100 would end at 1100, past 1056, so top becomes -144.
  double top = visibleFrame.center().y() - size.height() * 0.5 - 40;
  // y downward: "not below the visible bottom edge plus 24".
  if (top + size.height() > visibleFrame.bottom() - 24) {
    top = visibleFrame.bottom() - 24 - size.height();
  }
  return {x, top};
}

std::optional<QPointF> panelOriginForShow(std::optional<QRectF> anchor, bool centredOnActiveScreen,
                                          const std::vector<VornPanelScreen>& screens, QPointF pointer,
                                          std::optional<size_t> mainIndex, const QSizeF& size) {
  if (anchor) {
    return anchor->topLeft();  // its size is not used, nothing is clamped
  }
  if (!centredOnActiveScreen) {
    return std::nullopt;
  }
  const std::optional<VornPanelScreen> screen = panelScreen(screens, pointer, mainIndex);
  if (!screen) {
    return std::nullopt;
  }
  return centredPanelOrigin(screen->visibleFrame, size);
}

VornPanelDragTracker::Outcome VornPanelDragTracker::mouseDown(bool onControl, QPointF pointer, QPointF origin) {
  Outcome outcome;
  // A new press always starts from idle, without reporting a cancellation.
  armed_ = false;
  dragging_ = false;
  if (cursorPushed_) {
    cursorPushed_ = false;
    outcome.popCursor = true;
  }
  // Left unarmed, so the moves that follow are forwarded and the control keeps its own drag.
  if (onControl) {
    return outcome;
  }
  armed_ = true;
  startPointer_ = pointer;
  startOrigin_ = origin;
  return outcome;
}

VornPanelDragTracker::Outcome VornPanelDragTracker::mouseDragged(QPointF pointer) {
  Outcome outcome;
  if (!armed_) {
    return outcome;
  }
  const QPointF delta = pointer - startPointer_;
  if (!dragging_) {
    // Tested until the drag begins, not after: an offset of (3, 2) is about 3.6 and still a click,
    // (3, 3) is about 4.2 and starts it. Coming back near the start later keeps dragging.
    if (std::hypot(delta.x(), delta.y()) < threshold) {
      return outcome;
    }
    dragging_ = true;
    if (!cursorPushed_) {
      cursorPushed_ = true;
      outcome.pushCursor = true;
    }
    outcome.events.push_back(Event::began);
  }
  outcome.forward = false;
  // Counted from the press, not from the previous move, so rounding in the caller cannot add up.
  outcome.moveTo = startOrigin_ + delta;
  outcome.events.push_back(Event::moved);
  return outcome;
}

VornPanelDragTracker::Outcome VornPanelDragTracker::mouseUp() {
  Outcome outcome;
  // A press that never became a drag is a plain click, and its release is forwarded.
  if (!dragging_) {
    armed_ = false;
    return outcome;
  }
  armed_ = false;
  dragging_ = false;
  if (cursorPushed_) {
    cursorPushed_ = false;
    outcome.popCursor = true;
  }
  outcome.forward = false;
  outcome.synthesiseFarAwayRelease = true;
  outcome.events.push_back(Event::ended);
  return outcome;
}

VornPanelDragTracker::Outcome VornPanelDragTracker::reset(bool notifyCancelled) {
  Outcome outcome;
  const bool wasDragging = dragging_;
  armed_ = false;
  dragging_ = false;
  if (cursorPushed_) {
    cursorPushed_ = false;
    outcome.popCursor = true;
  }
  // Without a running drag nothing is reported, so a second reset in a row is silent.
  if (notifyCancelled && wasDragging) {
    outcome.events.push_back(Event::cancelled);
  }
  return outcome;
}

void VornTearOffTracker::mouseDown(QPointF pointer) {
  tracking_ = true;
  outside_ = false;
  start_ = pointer;
}

VornTearOffTracker::Outcome VornTearOffTracker::mouseDragged(QPointF pointer, std::optional<QRectF> windowFrame) {
  Outcome outcome;
  if (!tracking_ || !windowFrame) {
    return outcome;
  }
  const QPointF delta = pointer - start_;
  if (std::hypot(delta.x(), delta.y()) < threshold) {
    return outcome;  // nothing is evaluated: the state stays as it was
  }
  if (!cursorPushed_) {
    cursorPushed_ = true;
    outcome.pushCursor = true;
  }
  // With a margin of 4, a window whose right edge is at 800 counts x = 803 as inside and 805 as
  // outside.
  const QRectF grown = windowFrame->adjusted(-windowMargin, -windowMargin, windowMargin, windowMargin);
  const bool outside = !grown.contains(pointer);
  if (outside != outside_) {
    outside_ = outside;
    outcome.outsideChanges.push_back(outside);
  }
  return outcome;
}

VornTearOffTracker::Outcome VornTearOffTracker::mouseUp(QPointF pointer) {
  Outcome outcome;
  if (!tracking_) {
    return outcome;
  }
  // Kept before the flag is cleared: the outside state is reported as over first, and the drop is
  // still delivered.
  const bool wasOutside = outside_;
  tracking_ = false;
  if (outside_) {
    outside_ = false;
    outcome.outsideChanges.push_back(false);
  }
  if (cursorPushed_) {
    cursorPushed_ = false;
    outcome.popCursor = true;
  }
  if (wasOutside) {
    outcome.droppedAt = pointer;
  }
  return outcome;
}

}  // namespace vorn
