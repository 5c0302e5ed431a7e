#pragma once
// What the disk map shows, frame by frame, for the benchmark that drives the
// window from outside as a user would (bench/tools/sorvik-map-drill): it
// reads where the sectors lie, moves the pointer or clicks there, and times
// its own input against the frame that shows the result. Printed on standard
// output, tab-separated, once a frame has laid down the map's finished
// picture with a folder or a hovered sector other than the last printed:
//
//   sorvik: hub    <x> <y>                      where the hub lies (a new folder's map)
//   sorvik: sector <x> <y> <path>               a top-ring folder sector (a new folder's map)
//   sorvik: map    <µs> <hovered path or -> <folder path>
//
// and, from the start on, the moments the first map waits for
// (VornKit/Utilities/TimelineMarks.h: the window's first exposure, the
// scan, its hand-over, the map's picture asked for, drawn and arrived):
//
//   sorvik: mark   <µs> <what>
//
// Places are in screen pixels; <µs> is the monotonic clock (CLOCK_MONOTONIC,
// the clock of std::chrono::steady_clock) when the frame's event was done,
// so another process can compare it with its own. GUI thread only.

#include <QObject>

#include <string>

namespace sorvik {

class SunburstInteractiveCanvas;

class MapMarks : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Called after the frame that painted `canvas` (a queued call: the frame's
  // event, its flush to the screen included, is over by then).
  void framePainted(SunburstInteractiveCanvas* canvas, const std::string& folder, const std::string& hovered);

  std::string lastFolder_;
  std::string lastHovered_;
  bool pending_ = false;
  bool windowExposed_ = false;
};

}  // namespace sorvik
