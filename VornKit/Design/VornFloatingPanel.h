#pragma once
// The rules of the kit's floating tool panels, apart from any window: where
// a panel opens (at an anchor, or centred a little above the middle of the
// visible area of the screen under the pointer), when dragging a panel by
// its background starts, moves and ends, and when a tear-off region has
// been dragged out of its window and dropped. Positions are screen pixels
// with y growing downward (Qt's convention). Plain values and small state
// machines; the windows that use them feed them their events on the GUI
// thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace vorn {

struct VornPanelScreen {
  QRectF frame;         // the whole screen
  QRectF visibleFrame;  // without panels and docks
};

// The screen whose frame holds the pointer, else the main one, else the
// first; nothing without screens.
std::optional<VornPanelScreen> panelScreen(const std::vector<VornPanelScreen>& screens, QPointF pointer,
                                           std::optional<size_t> mainIndex);

// A panel of `size` centred on `visibleFrame`, 40 pixels above the middle,
// and never closer than 24 pixels to the visible area's bottom edge.
QPointF centredPanelOrigin(const QRectF& visibleFrame, const QSizeF& size);

// Where show() puts a panel: an anchor's origin wins; else, when asked to
// centre, centred on the pointer's screen; else nothing (it stays put).
std::optional<QPointF> panelOriginForShow(std::optional<QRectF> anchor, bool centredOnActiveScreen,
                                          const std::vector<VornPanelScreen>& screens, QPointF pointer,
                                          std::optional<size_t> mainIndex, const QSizeF& size);

// Dragging a panel by any part that is not an interactive control.
class VornPanelDragTracker {
 public:
  static constexpr double threshold = 4;

  enum class Event { began, moved, ended, cancelled };
  struct Outcome {
    bool forward = true;                // the event goes on to the panel's content
    std::optional<QPointF> moveTo;      // the panel's new origin
    std::vector<Event> events;          // in the order they are reported
    bool pushCursor = false;            // show the closed hand
    bool popCursor = false;             // take the closed hand away
    bool synthesiseFarAwayRelease = false;  // the content gets a release it cannot hit
  };

  // `onControl`: the press landed on (or inside) a text field, text view,
  // slider, scroll bar or a view that tracks drags itself.
  Outcome mouseDown(bool onControl, QPointF pointer, QPointF origin);
  Outcome mouseDragged(QPointF pointer);
  Outcome mouseUp();
  // Escape, loss of key status or the panel being hidden; the panel stays
  // where the drag left it.
  Outcome reset(bool notifyCancelled);

  bool isArmed() const { return armed_; }
  bool isDragging() const { return dragging_; }
  bool isCursorPushed() const { return cursorPushed_; }

 private:
  bool armed_ = false;
  bool dragging_ = false;
  bool cursorPushed_ = false;
  QPointF startPointer_;
  QPointF startOrigin_;
};

// Dragging a tear-off region out of its window.
class VornTearOffTracker {
 public:
  static constexpr double threshold = 8;
  static constexpr double windowMargin = 4;

  struct Outcome {
    std::vector<bool> outsideChanges;  // reported states, in order
    std::optional<QPointF> droppedAt;  // the release outside the window
    bool pushCursor = false;
    bool popCursor = false;
  };

  void mouseDown(QPointF pointer);
  // `windowFrame`: nothing when the region is in no window.
  Outcome mouseDragged(QPointF pointer, std::optional<QRectF> windowFrame);
  Outcome mouseUp(QPointF pointer);

  bool isTracking() const { return tracking_; }
  bool isOutside() const { return outside_; }

 private:
  bool tracking_ = false;
  bool outside_ = false;
  bool cursorPushed_ = false;
  QPointF start_;
};

}  // namespace vorn
