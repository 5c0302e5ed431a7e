#include "SorvikApp/Views/DiskMap/SunburstPictures.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/TimelineMarks.h"

#include <QPainter>

#include <algorithm>
#include <numbers>

namespace sorvik {

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
const QColor sectorEdge = vorn::withAlpha(QColor(0x0B, 0x21, 0x24), 0.68);

// Which inputs each picture shows: the header's table, once.
struct Shows {
  bool sectors;
  bool size;
  bool ratio;
  bool hovered;
  bool hub;
};

constexpr Shows shows(SunburstPicture picture) {
  switch (picture) {
    case SunburstPicture::resting:
    case SunburstPicture::dimmed:
      return {true, true, true, false, false};
    case SunburstPicture::hovered:
      return {true, true, true, true, false};
    case SunburstPicture::hub:
      return {false, true, true, false, true};
  }
  return {true, true, true, true, true};
}

// The last resting picture any canvas drew, with what it was drawn from
// (the sectors' shapes and colours, the canvas's size and pixel ratio; no
// node, so that it keeps no tree alive). A switch back to the map makes a
// new panel and canvas for the folder it showed, and its first frame then
// only copies the picture. GUI thread only.
struct KeptRestingLayer {
  std::shared_ptr<const std::vector<SunburstSectorShape>> sectors;
  QSize size;
  qreal ratio = 0;
  QImage image;
  SunburstGeometry geometry;

  bool matches(const std::vector<SunburstSegment>& segments, QSize canvasSize, qreal canvasRatio) const {
    return !image.isNull() && sectors != nullptr && size == canvasSize && ratio == canvasRatio &&
           std::equal(sectors->begin(), sectors->end(), segments.begin(), segments.end(),
                      [](const SunburstSectorShape& sector, const SunburstSegment& segment) {
                        return sector == SunburstSectorShape{segment.startRad, segment.endRad, segment.innerRatio,
                                                             segment.outerRatio, segment.color};
                      });
  }
};

KeptRestingLayer& keptRestingLayer() {
  static KeptRestingLayer kept;
  return kept;
}

void runOnWorker(QObject* context, std::function<QImage()> draw, std::function<void(QImage)> done) {
  vorn::backgroundWork::run<QImage>(context, std::move(draw), std::move(done));
}

// "map picture asked 880x620": a mark of the sectors' picture.
std::string pictureMark(std::string_view what, QSize size) {
  return "map picture " + std::string(what) + " " + std::to_string(size.width()) + "x" +
         std::to_string(size.height());
}

SunburstGeometry geometryOf(const SunburstPictureInputs& inputs) {
  return SunburstGeometry::forSize(inputs.size.width(), inputs.size.height());
}

}  // namespace

QPainterPath sunburstSectorPath(const SunburstGeometry& geometry, double startRad, double endRad,
                                double innerRatio, double outerRatio) {
  const QPointF center(geometry.centerX, geometry.centerY);
  const double outer = geometry.radius * outerRatio;
  const double inner = geometry.radius * innerRatio;
  const QRectF outerBox(center.x() - outer, center.y() - outer, 2 * outer, 2 * outer);
  const QRectF innerBox(center.x() - inner, center.y() - inner, 2 * inner, 2 * inner);
  // Qt's angles grow counter-clockwise from 3 o'clock, in degrees.
  const double qtStart = 90.0 - startRad * degreesPerRadian;
  const double sweep = (endRad - startRad) * degreesPerRadian;
  QPainterPath path;
  path.arcMoveTo(outerBox, qtStart);
  path.arcTo(outerBox, qtStart, -sweep);
  path.arcTo(innerBox, qtStart - sweep, sweep);
  path.closeSubpath();
  return path;
}

QImage drawSunburstLayer(const SunburstLayerOrder& order, const std::atomic<bool>& dropped) {
  QImage layer(order.size * order.ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(order.ratio);
  layer.fill(Qt::transparent);
  QPainter painter(&layer);
  painter.setRenderHint(QPainter::Antialiasing);
  const SunburstGeometry& geometry = order.geometry;
  const QPointF center(geometry.centerX, geometry.centerY);
  painter.setBrush(Qt::NoBrush);
  // One-pixel edges are cosmetic: drawn by the fast stroker, not outlined as paths.
  QPen guide(vorn::withAlphaScaled(vorn::vornWhite(1), 0.05), 1);
  guide.setCosmetic(true);
  painter.setPen(guide);
  for (const double ratioOfRadius : {0.54, 0.765, 0.96}) {
    painter.drawEllipse(center, geometry.radius * ratioOfRadius, geometry.radius * ratioOfRadius);
  }
  const std::vector<SunburstSectorShape>& sectors = *order.sectors;
  std::vector<QPainterPath> paths;
  paths.reserve(sectors.size());
  for (const SunburstSectorShape& sector : sectors) {
    paths.push_back(sunburstSectorPath(geometry, sector.startRad, sector.endRad, sector.innerRatio, sector.outerRatio));
  }
  // A picture a newer layout dropped would never be shown: the worker
  // stops between sectors once it is dropped (a folder's map has a few
  // hundred sectors: a dimmed picture still drawn when the next folder is
  // opened gives way within a tenth of its time).
  constexpr size_t checkEvery = 16;
  // The sectors are filled without antialiasing (a fifth of the cost of
  // the antialiased fill) and their antialiased edges are drawn over them,
  // which hides the stepped border of every fill.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  for (size_t index = 0; index < sectors.size(); ++index) {
    if (index % checkEvery == 0 && dropped.load(std::memory_order_relaxed)) {
      return {};
    }
    painter.setBrush(vorn::withAlphaScaled(sectors[index].color, order.opacity));
    painter.drawPath(paths[index]);
  }
  // The edges are stroked ring by ring, one path a ring: the stroker's
  // set-up once a ring rather than once a sector. The rings lie apart (their
  // edges share no pixel) and a ring's sectors keep their order, so every
  // pixel is blended as sector by sector.
  struct Ring {
    double inner;
    double outer;
    QPainterPath edges;
  };
  std::vector<Ring> rings;
  for (size_t index = 0; index < sectors.size(); ++index) {
    const SunburstSectorShape& sector = sectors[index];
    auto ring = std::find_if(rings.begin(), rings.end(), [&](const Ring& candidate) {
      return candidate.inner == sector.innerRatio && candidate.outer == sector.outerRatio;
    });
    if (ring == rings.end()) {
      ring = rings.insert(rings.end(), Ring{sector.innerRatio, sector.outerRatio, {}});
    }
    ring->edges.addPath(paths[index]);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen edge(sectorEdge, 1);
  edge.setCosmetic(true);
  painter.setPen(edge);
  painter.setBrush(Qt::NoBrush);
  for (const Ring& ring : rings) {
    if (dropped.load(std::memory_order_relaxed)) {
      return {};
    }
    painter.drawPath(ring.edges);
  }
  painter.end();
  return layer;
}

SunburstPictures::SunburstPictures(QObject& context, std::function<void()> arrived)
    : context_(context),
      arrived_(std::move(arrived)),
      runner_(runOnWorker),
      segments_(std::make_shared<const std::vector<SunburstSegment>>()) {}

SunburstPictures::~SunburstPictures() { dropInFlight(); }

bool SunburstPictures::isStale(SunburstPicture picture, const SunburstPictureInputs& drawnFor,
                               const SunburstPictureInputs& now) {
  const Shows shown = shows(picture);
  return (shown.sectors && drawnFor.sectors != now.sectors) || (shown.size && drawnFor.size != now.size) ||
         (shown.ratio && drawnFor.ratio != now.ratio) || (shown.hovered && drawnFor.hovered != now.hovered) ||
         (shown.hub && drawnFor.hub != now.hub);
}

void SunburstPictures::setSectors(Segments segments) {
  if (segments == segments_) {
    return;
  }
  dropInFlight();
  ++sectorsSerial_;
  segments_ = std::move(segments);
}

void SunburstPictures::setRunner(Runner runner) {
  dropInFlight();
  runner_ = std::move(runner);
}

bool SunburstPictures::isCurrent(const SunburstPictureInputs& now) const {
  return resting_.isCurrent(SunburstPicture::resting, now) &&
         (!now.hovered.has_value() || dimmed_.isCurrent(SunburstPicture::dimmed, now));
}

int SunburstPictures::inFlight() const { return (restingJob_ ? 1 : 0) + (dimmedJob_ ? 1 : 0); }

void SunburstPictures::dropInFlight() {
  ++generation_;
  for (std::optional<Job>* job : {&restingJob_, &dimmedJob_}) {
    if (*job) {
      (*job)->dropped->store(true, std::memory_order_relaxed);
      job->reset();
    }
  }
}

SunburstLayerOrder SunburstPictures::layerOrder(const SunburstPictureInputs& now, double opacity) const {
  if (restingShapes_ == nullptr || resting_.drawnFor.sectors != now.sectors) {
    auto shapes = std::make_shared<std::vector<SunburstSectorShape>>();
    shapes->reserve(segments_->size());
    for (const SunburstSegment& segment : *segments_) {
      shapes->push_back({segment.startRad, segment.endRad, segment.innerRatio, segment.outerRatio, segment.color});
    }
    return {std::move(shapes), geometryOf(now), now.size, now.ratio, opacity};
  }
  return {restingShapes_, geometryOf(now), now.size, now.ratio, opacity};
}

void SunburstPictures::start(std::optional<Job>& job, const SunburstPictureInputs& now, SunburstPicture picture) {
  job = Job{generation_, std::make_shared<std::atomic<bool>>(false)};
  SunburstLayerOrder order = layerOrder(now, picture == SunburstPicture::resting ? 1.0 : 0.72);
  const bool marked = picture == SunburstPicture::resting && vorn::timelineMarks::areOn();
  if (marked) {
    vorn::timelineMarks::mark(pictureMark("asked", order.size));
  }
  runner_(
      &context_,
      [order, marked, dropped = job->dropped] {
        QImage image = drawSunburstLayer(order, *dropped);
        if (marked) {
          vorn::timelineMarks::mark(pictureMark(image.isNull() ? "dropped" : "drawn", order.size));
        }
        return image;
      },
      [this, generation = generation_, picture, order, drawnFor = now](QImage image) {
        finish(generation, picture, std::move(image), order, drawnFor);
      });
}

void SunburstPictures::request(const SunburstPictureInputs& now) {
  if (!resting_.isCurrent(SunburstPicture::resting, now)) {
    if (restingJob_) {
      return;
    }
    const KeptRestingLayer& kept = keptRestingLayer();
    if (!kept.matches(*segments_, now.size, now.ratio)) {
      start(restingJob_, now, SunburstPicture::resting);
      return;
    }
    keepResting(kept.image, now, kept.geometry, kept.sectors);
  }
  if (!dimmed_.isCurrent(SunburstPicture::dimmed, now) && !dimmedJob_) {
    start(dimmedJob_, now, SunburstPicture::dimmed);
  }
}

void SunburstPictures::finish(std::uint64_t generation, SunburstPicture picture, QImage image,
                              const SunburstLayerOrder& order, const SunburstPictureInputs& drawnFor) {
  if (generation != generation_) {
    return;  // drawn for sectors or a size no longer shown
  }
  (picture == SunburstPicture::resting ? restingJob_ : dimmedJob_).reset();
  if (image.isNull()) {
    return;
  }
  if (picture == SunburstPicture::resting) {
    vorn::timelineMarks::mark("map picture arrived");
    keptRestingLayer() = {order.sectors, order.size, order.ratio, image, order.geometry};
    keepResting(std::move(image), drawnFor, order.geometry, order.sectors);
    // The dimmed picture of the same sectors, at once rather than at the
    // next frame.
    if (!dimmedJob_) {
      start(dimmedJob_, drawnFor, SunburstPicture::dimmed);
    }
  } else {
    dimmed_ = {std::move(image), drawnFor};
    hovered_ = {};
  }
  arrived_();
}

void SunburstPictures::keepResting(QImage image, const SunburstPictureInputs& drawnFor, SunburstGeometry geometry,
                                   std::shared_ptr<const std::vector<SunburstSectorShape>> shapes) {
  resting_ = {std::move(image), drawnFor};
  restingGeometry_ = geometry;
  restingShapes_ = std::move(shapes);
  dimmed_ = {};
  hovered_ = {};
}

const QImage& SunburstPictures::hoveredLayer(const SunburstPictureInputs& now, const SunburstSegment* hovered) {
  if (hovered == nullptr) {
    // An id no sector has (a row of a child too small for one): all dim.
    return dimmed_.image;
  }
  if (hovered_.isCurrent(SunburstPicture::hovered, now)) {
    return hovered_.image;
  }
  const QPainterPath lifted = sunburstSectorPath(geometryOf(now), hovered->startRad, hovered->endRad,
                                                 hovered->innerRatio, std::min(hovered->outerRatio + 0.015, 0.985));
  QImage image = dimmed_.image.copy();
  image.setDevicePixelRatio(dimmed_.image.devicePixelRatio());
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The dimmed sector goes first: the lifted one is not laid over it.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.fillPath(lifted, Qt::black);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(vorn::qColor(hovered->color));
  painter.setPen(QPen(vorn::withAlphaScaled(vorn::vornWhite(1), 0.95), 2));
  painter.drawPath(lifted);
  painter.end();
  hovered_ = {std::move(image), now};
  return hovered_.image;
}

void SunburstPictures::paintSectors(QPainter& painter, const SunburstPictureInputs& now,
                                    const SunburstSegment* hovered) {
  request(now);
  if (resting_.image.isNull()) {
    return;  // nothing drawn yet: no sectors rather than a part of them
  }
  if (!resting_.isCurrent(SunburstPicture::resting, now)) {
    // The last picture, its circle laid over the current one.
    const SunburstGeometry geometry = geometryOf(now);
    const double scale = geometry.radius / restingGeometry_.radius;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(geometry.centerX, geometry.centerY);
    painter.scale(scale, scale);
    painter.translate(-restingGeometry_.centerX, -restingGeometry_.centerY);
    painter.drawImage(QPointF(0, 0), resting_.image);
    painter.restore();
    return;
  }
  if (now.hovered.has_value() && dimmed_.isCurrent(SunburstPicture::dimmed, now)) {
    painter.drawImage(QPointF(0, 0), hoveredLayer(now, hovered));
  } else {
    painter.drawImage(QPointF(0, 0), resting_.image);
  }
}

const QPixmap& SunburstPictures::hub(const SunburstPictureInputs& now, const std::function<QPixmap()>& draw) {
  if (!hub_.isCurrent(SunburstPicture::hub, now)) {
    hub_ = {draw(), now};
  }
  return hub_.image;
}

}  // namespace sorvik
