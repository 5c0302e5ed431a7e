#pragma once
// A region the user drags out of its window to tear something off (a tab, a
// card): an open hand over it, a closed one once the drag has gone 8
// pixels; it reports when the pointer leaves the window (plus a 4-pixel
// margin) and comes back, and where it was released outside
// (VornTearOffTracker). A press on it never moves a floating panel that
// holds it. The region draws nothing itself: what it shows is the caller's
// content, laid over it or inside it. GUI thread only.

#include "VornKit/Design/VornFloatingPanel.h"

#include <QPoint>
#include <QWidget>

namespace vorn {

class VornTearOffDragRegion : public QWidget {
  Q_OBJECT

 public:
  explicit VornTearOffDragRegion(QWidget* parent = nullptr);
  ~VornTearOffDragRegion() override;

  const VornTearOffTracker& tracker() const { return tracker_; }

 signals:
  // true when the pointer has left the window, false when it is back or
  // the drag ended.
  void tearOffStateChanged(bool outside);
  // The pointer's screen position at a release outside the window.
  void tearOffDropped(QPoint screenPosition);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void apply(const VornTearOffTracker::Outcome& outcome);

  VornTearOffTracker tracker_;
  bool cursorPushed_ = false;
};

}  // namespace vorn
