/*
 * Watches events and, when a paint is about to show a folder or hovered sector other than the last
 * printed pair, queues a call that prints the map's positions and a time stamp. eventFilter
 * compares and copies the texts before the paint; framePainted prints them afterwards and only
 * then stores them as the last pair. The filter returns false on every path, so it holds no event
 * back.
 */
#include "SorvikApp/App/MapMarks.h"

#include "SorvikApp/ViewModels/ThreadHandOff.h"
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"
#include "VornKit/Utilities/TimelineMarks.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace sorvik {

namespace {

// How many top-ring folder sectors a new map names (the largest first).
constexpr int sectorsNamed = 8;

}  // namespace

bool MapMarks::eventFilter(QObject* watched, QEvent* event) {
  // Posted from workers too: take their hand-over before reading.
  threadHandOff::acquired(event);
  // isWindowType() has to come before the cast, since watched may be any QObject. An expose event
  // also arrives when a window gets covered or hidden, hence the isExposed() test.
  if (event->type() == QEvent::Expose && !windowExposed_ && watched->isWindowType() &&
      static_cast<QWindow*>(watched)->isExposed()) {
    windowExposed_ = true;
    vorn::timelineMarks::mark("window exposed");
  }
  if (event->type() != QEvent::Paint || pending_) {
    return false;
  }
  auto* canvas = qobject_cast<SunburstInteractiveCanvas*>(watched);
  // The paint about to run lays down the finished picture only when it is
  // current now.
  if (canvas == nullptr || !canvas->activeNode() || canvas->segments().empty() || !canvas->isPictureCurrent()) {
    return false;
  }
  const SunburstSegment* hovered = canvas->hoveredSegment();
  std::string folder = canvas->activeNode()->path();
  std::string hoveredPath = hovered != nullptr ? hovered->node.path() : std::string("-");
  if (folder == lastFolder_ && hoveredPath == lastHovered_) {
    return false;
  }
  // One call at a time: until it runs, further paints pass unexamined. The call clears the flag
  // before it looks at the canvas, so a canvas destroyed meanwhile does not stop later reports.
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this, canvas = QPointer(canvas), folder = std::move(folder), hoveredPath = std::move(hoveredPath)] {
        pending_ = false;
        if (canvas) {
          framePainted(canvas, folder, hoveredPath);
        }
      },
      Qt::QueuedConnection);
  return false;
}

void MapMarks::framePainted(SunburstInteractiveCanvas* canvas, const std::string& folder, const std::string& hovered) {
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  if (folder != lastFolder_) {
    const SunburstGeometry geometry = canvas->drawingGeometry();
    const QPoint hub = canvas->mapToGlobal(QPoint(static_cast<int>(geometry.centerX), static_cast<int>(geometry.centerY)));
    std::printf("sorvik: hub\t%d\t%d\n", hub.x(), hub.y());
    int named = 0;
    for (const SunburstSegment& segment : canvas->segments()) {
      // Counts printed sectors, so skipped segments do not use up the limit.
      if (named == sectorsNamed) {
        break;
      }
      if (segment.depth != 0 || !segment.node.isDirectory() || DiskMapParts::isUnlistedPart(segment.id)) {
        continue;
      }
      // The point is the middle of the sector, with angles running clockwise from the top. From 0
      // to π the middle is π/2: sine 1 and cosine 0 put it straight right of the centre. With
      // ratios 0.4 and 0.6 and a radius of 200 it lies 100 out.
      const double angle = (segment.startRad + segment.endRad) / 2;
      const double radius = geometry.radius * (segment.innerRatio + segment.outerRatio) / 2;
      const QPoint at = canvas->mapToGlobal(QPoint(static_cast<int>(geometry.centerX + radius * std::sin(angle)),
                                                   static_cast<int>(geometry.centerY - radius * std::cos(angle))));
      std::printf("sorvik: sector\t%d\t%d\t%s\n", at.x(), at.y(), segment.node.path().c_str());
      ++named;
    }
  }
  std::printf("sorvik: map\t%lld\t%s\t%s\n", static_cast<long long>(now.count()), hovered.c_str(), folder.c_str());
  std::fflush(stdout);
  lastFolder_ = folder;
  lastHovered_ = hovered;
}

}  // namespace sorvik
