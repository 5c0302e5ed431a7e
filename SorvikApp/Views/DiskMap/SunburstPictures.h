#pragma once
// The sunburst canvas's drawn pictures, one owner for all of them, and the
// one rule for when each is stale:
// - resting: the guide circles and every sector at full opacity;
// - dimmed: the same with every sector at 0.72, once a node is hovered;
// - hovered: the dimmed picture with the hovered sector lifted out of it;
// - hub: the disc over the centre with the folder's name, size and count.
//
// What each picture shows, and so what makes it stale (isStale()):
//
//              sectors  size  pixel ratio  hovered node  hub
//   resting       x      x        x
//   dimmed        x      x        x
//   hovered       x      x        x             x
//   hub                  x        x                       x
//
// `sectors` counts the sector lists handed in: a new folder, a rescan or a
// pruned tree gives a new list, the same folder again the same one (see
// SunburstLayoutCache). `hub` is what the hub shows: lit or not, the way
// up, the language and its three lines. The colours are the design's
// tokens, constants of the build: no picture goes stale with a theme. A
// stale picture is drawn again; a picture made from one goes with it (a
// new resting picture drops the dimmed and hovered ones, a new dimmed one
// the hovered one).
//
// The resting and dimmed pictures are drawn on a worker (tens of
// milliseconds for a large folder), the dimmed one as soon as the resting
// one is laid down, hovered or not, so that the first hover finds it ready
// (drawn beside the resting one, it delayed that one's frame: two workers
// on the processors, and a frame for the dimmed picture that showed no
// change); the hovered and hub ones on the GUI
// thread (a copy and one sector; a disc and three lines). Until the resting
// picture of the current sectors and size arrives, the last one is shown
// fitted to the current circle, or no sectors at all; never a picture half
// drawn. New sectors, a new size or a new runner drop the pictures in
// flight. The last resting picture any canvas drew is kept for the next
// canvas (a switch back to the map makes a new panel), which takes it for
// the same sectors' shapes and colours at the same size and pixel ratio.
//
// GUI thread only, but drawSunburstLayer, which any thread may run.

#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace sorvik {

// The outline of one annular sector: the outer arc clockwise from `startRad`
// to `endRad` (radians from 12 o'clock), the inner arc back, closed.
QPainterPath sunburstSectorPath(const SunburstGeometry& geometry, double startRad, double endRad,
                                double innerRatio, double outerRatio);

// What a sector picture is drawn from: plain values a worker may read.
struct SunburstSectorShape {
  double startRad;
  double endRad;
  double innerRatio;
  double outerRatio;
  vorn::VornColor color;

  friend bool operator==(const SunburstSectorShape&, const SunburstSectorShape&) = default;
};

struct SunburstLayerOrder {
  std::shared_ptr<const std::vector<SunburstSectorShape>> sectors;
  SunburstGeometry geometry;
  QSize size;
  qreal ratio = 1;
  double opacity = 1;  // of every sector: 1 at rest, 0.72 dimmed
};

// The guide circles and the sectors at `order.opacity`, on a transparent
// image of the canvas's size. Any thread. Stops early with a null image
// once `dropped` is set.
QImage drawSunburstLayer(const SunburstLayerOrder& order, const std::atomic<bool>& dropped);

// Everything a picture of the canvas is drawn for.
struct SunburstPictureInputs {
  std::uint64_t sectors = 0;
  QSize size;
  qreal ratio = 0;
  std::optional<std::string> hovered;
  QString hub;
};

enum class SunburstPicture { resting, dimmed, hovered, hub };

class SunburstPictures {
 public:
  using Segments = std::shared_ptr<const std::vector<SunburstSegment>>;
  // Runs `draw` on a worker and hands its picture to `done` on the GUI
  // thread, unless `context` is gone by then.
  using Runner =
      std::function<void(QObject* context, std::function<QImage()> draw, std::function<void(QImage)> done)>;

  // A worker's picture that comes back after `context` (the canvas) is gone
  // is dropped; `arrived` runs when one came back and is kept.
  SunburstPictures(QObject& context, std::function<void()> arrived);
  ~SunburstPictures();
  SunburstPictures(const SunburstPictures&) = delete;
  SunburstPictures& operator=(const SunburstPictures&) = delete;

  // The one rule: whether `picture`, drawn for `drawnFor`, is stale `now`.
  static bool isStale(SunburstPicture picture, const SunburstPictureInputs& drawnFor,
                      const SunburstPictureInputs& now);

  // The sectors shown; a list other than the last one moves `sectors()` on.
  void setSectors(Segments segments);
  std::uint64_t sectors() const { return sectorsSerial_; }
  // The canvas took another size or pixel ratio.
  void sizeChanged() { dropInFlight(); }
  void setRunner(Runner runner);

  // Takes the kept picture or asks a worker for the resting picture, and
  // once that one is current for the dimmed one, unless one is on its way.
  void request(const SunburstPictureInputs& now);
  // Asks for what `now` needs, then lays the sectors down as far as they
  // are drawn: the hovered picture (dimmed all round when `hovered` has no
  // sector) or the resting one; the last resting one fitted to the circle
  // while the current one is drawn.
  void paintSectors(QPainter& painter, const SunburstPictureInputs& now, const SunburstSegment* hovered);
  // The hub's picture for `now`: the kept one, or a new one from `draw`.
  const QPixmap& hub(const SunburstPictureInputs& now, const std::function<QPixmap()>& draw);

  // Whether what paintSectors lays down is drawn for `now` (the dimmed
  // picture too while a node is hovered).
  bool isCurrent(const SunburstPictureInputs& now) const;
  // Pictures asked for and not yet handed back or dropped.
  int inFlight() const;
  // The resting picture's key (a new canvas may take the last one drawn).
  qint64 restingKey() const { return resting_.image.cacheKey(); }

 private:
  template <typename Image>
  struct Kept {
    Image image;
    SunburstPictureInputs drawnFor;

    bool isCurrent(SunburstPicture picture, const SunburstPictureInputs& now) const {
      return !image.isNull() && !isStale(picture, drawnFor, now);
    }
  };
  // A picture being drawn: its generation and the flag that stops it.
  struct Job {
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> dropped;
  };

  // Stops the pictures in flight: their results are dropped.
  void dropInFlight();
  SunburstLayerOrder layerOrder(const SunburstPictureInputs& now, double opacity) const;
  void start(std::optional<Job>& job, const SunburstPictureInputs& now, SunburstPicture picture);
  void finish(std::uint64_t generation, SunburstPicture picture, QImage image, const SunburstLayerOrder& order,
              const SunburstPictureInputs& drawnFor);
  void keepResting(QImage image, const SunburstPictureInputs& drawnFor, SunburstGeometry geometry,
                   std::shared_ptr<const std::vector<SunburstSectorShape>> shapes);
  const QImage& hoveredLayer(const SunburstPictureInputs& now, const SunburstSegment* hovered);

  QObject& context_;
  std::function<void()> arrived_;
  Runner runner_;
  Segments segments_;
  std::uint64_t sectorsSerial_ = 0;
  Kept<QImage> resting_;
  // Where the resting picture's circle lies, and the shapes it was drawn
  // from (the dimmed picture of the same sectors takes them again).
  SunburstGeometry restingGeometry_;
  std::shared_ptr<const std::vector<SunburstSectorShape>> restingShapes_;
  Kept<QImage> dimmed_;
  Kept<QImage> hovered_;
  Kept<QPixmap> hub_;
  // Bumped whenever the pictures in flight stop counting.
  std::uint64_t generation_ = 0;
  std::optional<Job> restingJob_;
  std::optional<Job> dimmedJob_;
};

}  // namespace sorvik
