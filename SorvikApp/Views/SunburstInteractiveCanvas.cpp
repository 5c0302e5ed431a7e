/*
 * Paints a folder's sunburst map from pictures drawn beforehand, and turns clicks on it into calls
 * to open a folder or go up. New sectors, a resize or a hover lead to a request for pictures; a
 * runner draws them from a copied order, and the finished image is stored and brings a repaint.
 * Painting lays down the resting or dimmed sectors, then the hub, then the tooltip. A generation
 * number turns away results that came too late, and a key of content, size and pixel ratio tells
 * whether the stored picture still fits. Hover is shared through the monitor.
 */
#include "SorvikApp/Views/SunburstInteractiveCanvas.h"

#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMapParts.h"
#include "SorvikApp/Views/DiskMapTexts.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvik {

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
const QColor sectorEdge = [] {
  QColor color(0x0B, 0x21, 0x24);
  color.setAlphaF(0.68F);
  return color;
}();

// Multiplies the colour's own alpha and does not replace it: alpha 0.5 with factor 0.72 gives
// 0.36.
QColor withOpacity(const vorn::VornColor& color, double factor) {
  vorn::VornColor scaled = color;
  scaled.alpha *= factor;
  return vorn::qColor(scaled);
}

QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

QString qText(const std::string& text) { return QString::fromStdString(text); }

// The name is a string_view, which need not end in a null character, so its length is passed
// along.
QString nodeName(const DiskNode& node) {
  const std::string_view name = node.name();
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The hub's last line: the folder's file count, or, for a folder that
// could not be read at all, that.
std::string hubCountText(const DiskNode& folder, vorn::VornLanguage language) {
  if (DiskMapParts::couldNotBeReadAtAll(folder)) {
    return DiskMapParts::unreadableText(folder, language);
  }
  return DiskMapTexts::fileCount(folder.fileCount(), language);
}

}  // namespace

// One set of fonts for each canvas. Measuring and painting must take the same member: the hub's
// height and the tooltip's width are worked out from these fonts before anything is drawn with
// them.
struct SunburstCanvasFonts {
  QFont hubName = vorn::VornFonts::system(13, QFont::DemiBold);
  QFont hubSize = vorn::VornFonts::system(15, QFont::Bold);
  QFont caption2 = vorn::VornFonts::system(11);
  QFont tipName = vorn::VornFonts::system(12.5, QFont::DemiBold);
  QFont caption = vorn::VornFonts::system(12);
  QFont captionSemibold = vorn::VornFonts::system(12, QFont::DemiBold);
};

// Sector angles run clockwise from 12 o'clock in radians. A start of 0 becomes Qt's 90 degrees,
// and a start of pi/2 becomes 0, which is 3 o'clock. The path follows the outer arc clockwise and
// the inner arc back.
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
  // arcTo first draws a line from the current point to the new arc's start, which makes one radial
  // side; closing the subpath makes the other.
  path.arcTo(innerBox, qtStart - sweep, sweep);
  path.closeSubpath();
  return path;
}

// Reads only the order and the flag, no widget, so it can run away from the GUI thread. Gives a
// null image when it was dropped on the way.
QImage drawSunburstLayer(const SunburstLayerOrder& order, const std::atomic<bool>& dropped) {
  // The image is sized in device pixels but painted in logical ones: a canvas of 400 by 300 at
  // ratio 2 gets 800 by 600 pixels, and the ratio set on the image makes the painter scale by 2.
  QImage layer(order.size * order.ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(order.ratio);
  layer.fill(Qt::transparent);
  QPainter painter(&layer);
  painter.setRenderHint(QPainter::Antialiasing);
  const SunburstGeometry& geometry = order.geometry;
  const QPointF center(geometry.centerX, geometry.centerY);
  painter.setBrush(Qt::NoBrush);
  // One-pixel edges are cosmetic: drawn by the fast stroker, not outlined as paths.
  QPen guide(withOpacity(vorn::vornWhite(1), 0.05), 1);
  guide.setCosmetic(true);
  painter.setPen(guide);
  for (const double ratioOfRadius : {0.54, 0.765, 0.96}) {
    painter.drawEllipse(center, geometry.radius * ratioOfRadius, geometry.radius * ratioOfRadius);
  }
  const std::vector<SunburstSectorShape>& sectors = *order.sectors;
  // The paths are built once because both passes below, the fills and the edges, draw the same
  // ones.
  std::vector<QPainterPath> paths;
  paths.reserve(sectors.size());
  for (const SunburstSectorShape& sector : sectors) {
    paths.push_back(sunburstSectorPath(geometry, sector.startRad, sector.endRad, sector.innerRatio, sector.outerRatio));
  }
  // A picture a newer layout dropped would never be shown: the worker
  // stops between sectors once it is dropped.
  constexpr size_t checkEvery = 256;
  // The sectors are filled without antialiasing (a fifth of the cost of
  // the antialiased fill) and their antialiased edges are drawn over them,
  // which hides the stepped border of every fill.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  for (size_t index = 0; index < sectors.size(); ++index) {
    // Index 0 is checked too, so a picture dropped before its turn came ends without a single
    // fill; 600 sectors are checked at 0, 256 and 512. Relaxed order is enough, as the flag guards
    // no other data.
    if (index % checkEvery == 0 && dropped.load(std::memory_order_relaxed)) {
      return {};
    }
    painter.setBrush(withOpacity(sectors[index].color, order.opacity));
    painter.drawPath(paths[index]);
  }
  // The edges wait until every sector is filled; drawn along with the fills, they would be partly
  // covered by the next sector's fill.
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen edge(sectorEdge, 1);
  edge.setCosmetic(true);
  painter.setPen(edge);
  painter.setBrush(Qt::NoBrush);
  for (size_t index = 0; index < paths.size(); ++index) {
    if (index % checkEvery == 0 && dropped.load(std::memory_order_relaxed)) {
      return {};
    }
    painter.drawPath(paths[index]);
  }
  // The painter has to be closed before the image is handed on.
  painter.end();
  return layer;
}

namespace {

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

  // Compares by value, since another canvas has its own list of segments even for the same folder.
  // The form of std::equal with both ends also fails on lists of different length. A null image
  // never matches, so the slot is harmless before the first picture.
  bool matches(const std::vector<SunburstSegment>& segments, QSize canvasSize, qreal canvasRatio) const {
    return !image.isNull() && sectors != nullptr && size == canvasSize && ratio == canvasRatio &&
           std::equal(sectors->begin(), sectors->end(), segments.begin(), segments.end(),
                      [](const SunburstSectorShape& sector, const SunburstSegment& segment) {
                        return sector == SunburstSectorShape{segment.startRad, segment.endRad, segment.innerRatio,
                                                             segment.outerRatio, segment.color};
                      });
  }
};

// A single slot: each finished resting picture, of whichever canvas, replaces the one before.
KeptRestingLayer& keptRestingLayer() {
  static KeptRestingLayer kept;
  return kept;
}

void runOnWorker(QObject* context, std::function<QImage()> draw, std::function<void(QImage)> done) {
  vorn::backgroundWork::run<QImage>(context, std::move(draw), std::move(done));
}

}  // namespace

// The segment list starts as an empty vector and is never null, which lets painting and hit
// testing dereference it without a check.
SunburstInteractiveCanvas::SunburstInteractiveCanvas(DiskHoverMonitor& hoverMonitor, QWidget* parent)
    : QWidget(parent),
      hoverMonitor_(hoverMonitor),
      fonts_(std::make_unique<const SunburstCanvasFonts>()),
      segments_(std::make_shared<const std::vector<SunburstSegment>>()),
      pictureRunner_(runOnWorker) {
  // Without tracking, Qt sends move events only while a button is held, and hovering would do
  // nothing.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The Space bar previews the focused item here (see SpaceKeyPreviewFilter).
  setProperty("previewsOnSpace", true);
  setMinimumSize(380, 300);
  // The monitor announces a change before it stores it; a repaint is only
  // asked for here and runs after the store.
  connect(&hoverMonitor_, &ObservableObject::objectWillChange, this, [this] { update(); });
}

// Work still under way is told to stop. The flag is shared with the worker, so it can be read
// there after the canvas is gone.
SunburstInteractiveCanvas::~SunburstInteractiveCanvas() { dropPictures(); }

// Lists are told apart by pointer, not by content. The same pointer keeps the pictures and only
// renews the hub's texts and the language; another pointer raises the serial, which makes the
// stored pictures stale. They stay on screen until the new one arrives.
void SunburstInteractiveCanvas::setContent(const DiskNode& activeNode, Segments segments, bool canDrillUp,
                                           vorn::VornLanguage language) {
  activeNode_ = activeNode;
  if (segments == nullptr) {
    segments = std::make_shared<const std::vector<SunburstSegment>>();
  }
  if (segments != segments_) {
    dropPictures();
    ++contentSerial_;
  }
  segments_ = std::move(segments);
  canDrillUp_ = canDrillUp;
  language_ = language;
  setAccessibleName(qText(vorn::vornText("Sunburst disk map of ", "Sunburst disk haritası: ", language)) +
                    nodeName(activeNode));
  update();
  // A shown canvas (a drill, a click on the hub) has its size: the worker
  // starts on the new sectors' picture now, not at the frame asked for
  // above, which would come a frame's wait and paint later.
  if (isVisible() && !segments_->empty()) {
    requestPictures(hoverMonitor_.hoveredNodeID.get().has_value());
  }
}

// Pictures asked of the former runner are dropped, so their results are turned away. A runner must
// call its done function on the GUI thread, because finishPicture changes the canvas's members
// without a lock.
void SunburstInteractiveCanvas::setPictureRunner(PictureRunner runner) {
  dropPictures();
  pictureRunner_ = std::move(runner);
}

SunburstGeometry SunburstInteractiveCanvas::drawingGeometry() const {
  return SunburstGeometry::forSize(width(), height());
}

// Searches the list from the start. The pointer leads into the current list and must not be kept
// past a setContent. It is null when nothing is hovered, and also when the hovered id has no
// sector here.
const SunburstSegment* SunburstInteractiveCanvas::hoveredSegment() const {
  const std::optional<std::string>& hovered = hoverMonitor_.hoveredNodeID.get();
  if (!hovered) {
    return nullptr;
  }
  for (const SunburstSegment& segment : *segments_) {
    if (segment.id == *hovered) {
      return &segment;
    }
  }
  return nullptr;
}

// Whatever changes the look of the resting sectors has to be part of this key, or an outdated
// picture would pass as current.
SunburstInteractiveCanvas::PictureKey SunburstInteractiveCanvas::currentKey() const {
  return {contentSerial_, size(), devicePixelRatioF()};
}

// While something is hovered the dimmed picture must be there as well, since the frame is then
// made from it.
bool SunburstInteractiveCanvas::isPictureCurrent() const {
  if (resting_.isNull() || restingKey_ != currentKey()) {
    return false;
  }
  return !hoverMonitor_.hoveredNodeID.get().has_value() || !dimmed_.isNull();
}

int SunburstInteractiveCanvas::picturesInFlight() const {
  return (restingJob_ ? 1 : 0) + (dimmedJob_ ? 1 : 0);
}

// Raises the generation and also sets each job's flag. The flag only saves work: a worker past its
// last check still delivers an image, and it is the generation that turns it away. The stored
// pictures are kept on purpose, so that a frame can be painted until new ones come.
void SunburstInteractiveCanvas::dropPictures() {
  ++generation_;
  for (std::optional<PictureJob>* job : {&restingJob_, &dimmedJob_}) {
    if (*job) {
      (*job)->dropped->store(true, std::memory_order_relaxed);
      job->reset();
    }
  }
}

// The worker gets plain shapes and colours, not the segments with their nodes. When the resting
// picture is of the current content its list is shared, so a dimmed picture or one for a new size
// copies no sectors again.
SunburstLayerOrder SunburstInteractiveCanvas::layerOrder(double opacity) {
  if (restingSectors_ == nullptr || restingKey_.content != contentSerial_) {
    auto sectors = std::make_shared<std::vector<SunburstSectorShape>>();
    sectors->reserve(segments_->size());
    for (const SunburstSegment& segment : *segments_) {
      sectors->push_back(
          {segment.startRad, segment.endRad, segment.innerRatio, segment.outerRatio, segment.color});
    }
    return {std::move(sectors), drawingGeometry(), size(), devicePixelRatioF(), opacity};
  }
  return {restingSectors_, drawingGeometry(), size(), devicePixelRatioF(), opacity};
}

// The job is recorded before the runner is called: a runner that finishes at once resets it
// through finishPicture, and recording it afterwards would leave a job that never ends. Both
// functions hold their own copy of the order.
void SunburstInteractiveCanvas::startPicture(std::optional<PictureJob>& job, double opacity, bool resting) {
  job = PictureJob{generation_, std::make_shared<std::atomic<bool>>(false)};
  SunburstLayerOrder order = layerOrder(opacity);
  pictureRunner_(
      this, [order, dropped = job->dropped] { return drawSunburstLayer(order, *dropped); },
      [this, generation = generation_, resting, order](QImage image) {
        finishPicture(generation, resting, std::move(image), order);
      });
}

// Runs at every paint, so it must cost little and never start the same picture twice. The resting
// picture comes first; the dimmed one is asked for only when that is current and something is
// hovered.
void SunburstInteractiveCanvas::requestPictures(bool hovered) {
  const PictureKey wanted = currentKey();
  if (restingKey_ != wanted || resting_.isNull()) {
    if (restingJob_) {
      return;
    }
    const KeptRestingLayer& kept = keptRestingLayer();
    // Reached only with no resting job under way, so the comparison of all sectors is not repeated
    // at each frame while one is being drawn.
    if (kept.matches(*segments_, wanted.size, wanted.ratio)) {
      resting_ = kept.image;
      restingKey_ = wanted;
      restingGeometry_ = kept.geometry;
      restingSectors_ = kept.sectors;
      // The dimmed and hovered pictures belong to the resting one just replaced, and must go with
      // it.
      dimmed_ = QImage();
      hovered_ = QImage();
      hoveredLayerID_.reset();
    } else {
      // The dimmed picture is not started here. When the resting one is done it asks for a
      // repaint, and that paint comes back to this method and starts it if the hover still holds.
      startPicture(restingJob_, 1.0, true);
      return;
    }
  }
  if (hovered && dimmed_.isNull() && !dimmedJob_) {
    startPicture(dimmedJob_, 0.72, false);
  }
}

// Stores a finished picture and asks for a repaint. The job is reset only after the generation
// check, because a late result must not clear the job that has taken its place.
void SunburstInteractiveCanvas::finishPicture(std::uint64_t generation, bool resting, QImage image,
                                              SunburstLayerOrder order) {
  if (generation != generation_) {
    return;  // drawn for sectors or a size no longer shown
  }
  (resting ? restingJob_ : dimmedJob_).reset();
  // The job is already cleared at this point, so the next paint can ask for the picture again.
  if (image.isNull()) {
    return;
  }
  if (resting) {
    resting_ = image;
    // Size and ratio are those the picture was drawn for, not the canvas's present ones. If the
    // pixel ratio changed meanwhile, the key does not match and the next paint asks anew. The
    // content serial cannot have changed, as raising it also drops the jobs.
    restingKey_ = {contentSerial_, order.size, order.ratio};
    restingGeometry_ = order.geometry;
    restingSectors_ = order.sectors;
    dimmed_ = QImage();
    // QImage shares its pixels between copies, so keeping the picture here as well costs no second
    // image.
    keptRestingLayer() = {order.sectors, order.size, order.ratio, image, order.geometry};
  } else {
    dimmed_ = std::move(image);
  }
  // The hovered picture is made from the dimmed one and would show old sectors if it were kept.
  hovered_ = QImage();
  hoveredLayerID_.reset();
  update();
}

// Gives the dimmed picture with the hovered sector lifted out in full colour. One result is kept,
// by id, so repaints under the same hover only draw an image. The caller makes sure that the
// dimmed picture is there and current.
const QImage& SunburstInteractiveCanvas::hoveredLayer(const std::string& hoveredID, const SunburstSegment* hovered) {
  if (hovered == nullptr) {
    // An id no sector has (a row of a child too small for one): all dim.
    return dimmed_;
  }
  if (hoveredLayerID_ == hoveredID && !hovered_.isNull()) {
    return hovered_;
  }
  const SunburstGeometry geometry = drawingGeometry();
  // The lifted sector reaches 0.015 further out, but no further than 0.985 of the radius: 0.9
  // becomes 0.915, while 0.98 becomes 0.985.
  const QPainterPath lifted = sunburstSectorPath(geometry, hovered->startRad, hovered->endRad, hovered->innerRatio,
                                                 std::min(hovered->outerRatio + 0.015, 0.985));
  // A deep copy, so that painting leaves the dimmed picture whole for the next hover. It needs the
  // same pixel ratio, because the path is in logical coordinates.
  hovered_ = dimmed_.copy();
  hovered_.setDevicePixelRatio(dimmed_.devicePixelRatio());
  QPainter painter(&hovered_);
  painter.setRenderHint(QPainter::Antialiasing);
  // The dimmed sector goes first: the lifted one is not laid over it.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  // In Clear mode the brush's colour has no effect; the path only says which pixels become
  // transparent.
  painter.fillPath(lifted, Qt::black);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(vorn::qColor(hovered->color));
  painter.setPen(QPen(withOpacity(vorn::vornWhite(1), 0.95), 2));
  painter.drawPath(lifted);
  hoveredLayerID_ = hoveredID;
  return hovered_;
}

// Draws one of three things: an outdated picture scaled to fit, the dimmed picture with its lifted
// sector, or the resting one. A hover whose dimmed picture is not ready yet shows the resting
// sectors until it arrives.
void SunburstInteractiveCanvas::paintSectors(QPainter& painter, const SunburstSegment* hovered) {
  const std::optional<std::string>& hoveredID = hoverMonitor_.hoveredNodeID.get();
  requestPictures(hoveredID.has_value());
  if (resting_.isNull()) {
    return;  // nothing drawn yet: no sectors rather than a part of them
  }
  if (restingKey_ != currentKey()) {
    // The last picture, its circle laid over the current one.
    const SunburstGeometry geometry = drawingGeometry();
    const double scale = geometry.radius / restingGeometry_.radius;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Read from the last call to the first: the old centre moves to the origin, is scaled, then
    // moves to the new centre. With an old radius of 160 and a new one of 200 the scale is 1.25.
    painter.translate(geometry.centerX, geometry.centerY);
    painter.scale(scale, scale);
    painter.translate(-restingGeometry_.centerX, -restingGeometry_.centerY);
    painter.drawImage(QPointF(0, 0), resting_);
    painter.restore();
    return;
  }
  if (hoveredID && !dimmed_.isNull()) {
    painter.drawImage(QPointF(0, 0), hoveredLayer(*hoveredID, hovered));
  } else {
    painter.drawImage(QPointF(0, 0), resting_);
  }
}

// Only the jobs are dropped. The stored picture no longer fits the key, so the next paint shows it
// scaled and asks for one of the new size.
void SunburstInteractiveCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dropPictures();
}

// The order sets what lies on top: sectors, hub, tooltip. The hub lights up only where a click on
// it can go up a folder.
void SunburstInteractiveCanvas::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  const SunburstSegment* hovered = hoveredSegment();
  paintSectors(painter, hovered);
  painter.setRenderHint(QPainter::Antialiasing);
  paintHub(painter, drawingGeometry(), hover_.isHubHovered() && canDrillUp_);
  if (hovered != nullptr) {
    paintTooltip(painter, *hovered);
  }
}

// Three lines with two gaps, and with the arrow its side and a third gap. Both the hub's box and
// the label's first line depend on this sum, so a line added to the label has to be added here.
double SunburstInteractiveCanvas::hubLabelHeight() const {
  const double lines = QFontMetricsF(fonts_->hubName).height() + QFontMetricsF(fonts_->hubSize).height() +
                       QFontMetricsF(fonts_->caption2).height() + 2 * hubLabelSpacing;
  return canDrillUp_ ? lines + hubSymbolSide + hubLabelSpacing : lines;
}

void SunburstInteractiveCanvas::paintHub(QPainter& painter, const SunburstGeometry& geometry, bool lit) {
  // Drawn afresh, the disc and its three lines of text took a millisecond
  // and more of every frame (the scan's first map, each hover's): the hub is
  // kept as one picture of what it shows, over a box that holds the disc and
  // the label's widest line, on whole device pixels so that it lands on the
  // very pixels it would have been drawn on.
  const double radius = geometry.radius;
  // Half the side of a square that holds the disc, the widest line and the whole label, each with
  // 2 to spare. At radius 100 the lower lines are 0.52 * 100 + 40 = 92 wide, half of that is 46,
  // and the second term gives 48.
  const double half =
      std::max({radius * SunburstGeometry::hubDiscRatio + 2, radius * 0.26 + 22, hubLabelHeight() / 2 + 2});
  const qreal ratio = devicePixelRatioF();
  // Rounds down to a whole device pixel: at ratio 2, 100.3 becomes 200.6, then 200, then 100.0.
  const QPointF topLeft(std::floor((geometry.centerX - half) * ratio) / ratio,
                        std::floor((geometry.centerY - half) * ratio) / ratio);
  // The key names everything the hub's picture depends on, so whatever drawHub comes to show must
  // be added, or the old picture stays. The centre goes in relative to the corner, so a move by
  // whole device pixels can reuse the picture.
  QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                    .arg(geometry.centerX - topLeft.x())
                    .arg(geometry.centerY - topLeft.y())
                    .arg(radius)
                    .arg(ratio)
                    .arg(lit)
                    .arg(canDrillUp_)
                    .arg(static_cast<int>(language_));
  if (activeNode_) {
    key += QLatin1Char('\n') + nodeName(*activeNode_) + QLatin1Char('\n') +
           qText(vorn::VornByteFormatter::format(activeNode_->effectiveSize())) + QLatin1Char('\n') +
           qText(hubCountText(*activeNode_, language_));
  }
  if (key != hubPictureKey_ || hubPicture_.isNull()) {
    // Rounding the corner down moves the box by less than one device pixel; the spare pixels keep
    // its far side from being cut off.
    const int side = static_cast<int>(std::ceil(2 * half * ratio)) + 2;
    QPixmap picture(side, side);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter hub(&picture);
    hub.setRenderHint(QPainter::Antialiasing);
    // Lets drawHub work in the canvas's coordinates while it paints into the small picture.
    hub.translate(-topLeft);
    drawHub(hub, geometry, lit);
    hub.end();
    hubPicture_ = std::move(picture);
    hubPictureKey_ = std::move(key);
  }
  painter.drawPixmap(topLeft, hubPicture_);
}

void SunburstInteractiveCanvas::drawHub(QPainter& painter, const SunburstGeometry& geometry, bool lit) const {
  QColor hubFill = lit ? withOpacity(vorn::vornWhite(1), 0.16) : QColor(0x0B, 0x21, 0x24);
  if (!lit) {
    hubFill.setAlphaF(0.78F);
  }
  painter.setBrush(hubFill);
  painter.setPen(QPen(lit ? accent() : vorn::qColor(vorn::VornGlassTokens::borderSubtle), 1.4));
  const double hubRadius = geometry.radius * SunburstGeometry::hubDiscRatio;
  painter.drawEllipse(QPointF(geometry.centerX, geometry.centerY), hubRadius, hubRadius);
  paintHubLabel(painter, geometry);
}

// Stacks the lines downwards from half the label's height above the centre, moving y by each
// height and gap in the same terms as hubLabelHeight. The name is cut in its middle to 0.52 of the
// radius; the lower two lines get 40 more. Without a folder the disc stays blank.
void SunburstInteractiveCanvas::paintHubLabel(QPainter& painter, const SunburstGeometry& geometry) const {
  if (!activeNode_) {
    return;
  }
  const double width = geometry.radius * 0.52;
  const QFont& nameFont = fonts_->hubName;
  const QFont& sizeFont = fonts_->hubSize;
  const QFont& countFont = fonts_->caption2;
  const QFontMetricsF nameMetrics(nameFont);
  const QFontMetricsF sizeMetrics(sizeFont);
  const QFontMetricsF countMetrics(countFont);
  double y = geometry.centerY - hubLabelHeight() / 2;
  const double left = geometry.centerX - width / 2;
  if (canDrillUp_) {
    const QPixmap arrow = vorn::VornSymbolIcon::pixmap("arrow.uturn.up", static_cast<int>(hubSymbolSide), accent(),
                                                       devicePixelRatioF());
    painter.drawPixmap(QPointF(geometry.centerX - hubSymbolSide / 2, y), arrow);
    y += hubSymbolSide + hubLabelSpacing;
  }
  painter.setFont(nameFont);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textPrimary));
  painter.drawText(QRectF(left, y, width, nameMetrics.height()), Qt::AlignCenter,
                   nameMetrics.elidedText(nodeName(*activeNode_), Qt::ElideMiddle, width));
  y += nameMetrics.height() + hubLabelSpacing;
  painter.setFont(sizeFont);
  painter.setPen(accent());
  painter.drawText(QRectF(left - 20, y, width + 40, sizeMetrics.height()), Qt::AlignCenter,
                   qText(vorn::VornByteFormatter::format(activeNode_->effectiveSize())));
  y += sizeMetrics.height() + hubLabelSpacing;
  painter.setFont(countFont);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textSecondary));
  painter.drawText(QRectF(left - 20, y, width + 40, countMetrics.height()), Qt::AlignCenter,
                   countMetrics.elidedText(qText(hubCountText(*activeNode_, language_)), Qt::ElideRight, width + 40));
}

namespace {

struct TooltipTexts {
  QString name;
  QString size;
  QString percentage;
  QString files;  // empty for a file
  QString hint;   // empty for a file
};

// Both the card's measuring and its painting take their texts from here, so the two agree on what
// is shown.
TooltipTexts tooltipTexts(const SunburstSegment& segment, vorn::VornLanguage language) {
  TooltipTexts texts;
  texts.name = qText(DiskMapParts::label(segment.node, language));
  texts.size = qText(vorn::VornByteFormatter::format(segment.node.effectiveSize()));
  texts.percentage = qText(vorn::number::fixed(segment.percentOfRoot, 1) + "%");
  // The unlisted part is never opened.
  const bool opens = segment.node.isDirectory() && !DiskMapParts::isUnlistedPart(segment.id);
  // Comes before the file count: an unreadable node, folder or not, shows its note in that place.
  // A folder still gets the hint to open it.
  if (segment.node.isUnreadable()) {
    texts.files = qText("• " + DiskMapParts::unreadableText(segment.node, language));
  } else if (opens) {
    texts.files = qText("• " + DiskMapTexts::fileCount(segment.node.fileCount(), language));
  }
  if (opens) {
    texts.hint = qText(vorn::vornText("Click to open", "Açmak için tıkla", language));
  }
  return texts;
}

}  // namespace

// The fixed parts are margin 12, dot 10, gap 10 and margin 12, together 44; a hint adds 14 and its
// own width. On a canvas 380 wide with a hint of 60 the fixed parts are 118, so the text gets at
// most 380 - 16 - 118 = 246 and the card is at most 364 wide. paintTooltip takes the same numbers
// off again, so they must change together.
QRectF SunburstInteractiveCanvas::tooltipCard(const SunburstSegment& segment) const {
  const TooltipTexts texts = tooltipTexts(segment, language_);
  const QFontMetricsF nameMetrics(fonts_->tipName);
  const QFontMetricsF sizeMetrics(fonts_->captionSemibold);
  const QFontMetricsF captionMetrics(fonts_->caption);
  const QFontMetricsF hintMetrics(fonts_->caption2);
  double secondLine = sizeMetrics.horizontalAdvance(texts.size) + 8 + captionMetrics.horizontalAdvance(texts.percentage);
  if (!texts.files.isEmpty()) {
    secondLine += 8 + captionMetrics.horizontalAdvance(texts.files);
  }
  double others = 12 + 10 + 10 + 12;
  if (!texts.hint.isEmpty()) {
    others += 10 + 4 + hintMetrics.horizontalAdvance(texts.hint);
  }
  // The texts give way (the name shortened in its middle, the file count at
  // its end) so that the card stays within the canvas, 8 in from its sides.
  const double textWidth = std::max(
      0.0, std::min({std::max(nameMetrics.horizontalAdvance(texts.name), secondLine), 420.0,
                     this->width() - 16 - others}));
  const double width = others + textWidth;
  const double height = 8 + nameMetrics.height() + 2 + captionMetrics.height() + 8;
  return QRectF((this->width() - width) / 2, 4, width, height);
}

std::optional<QRectF> SunburstInteractiveCanvas::tooltipRect() const {
  if (const SunburstSegment* hovered = hoveredSegment()) {
    return tooltipCard(*hovered);
  }
  return std::nullopt;
}

// Paints into the rectangle of tooltipCard and shortens the texts to what it leaves them. The
// painter's state is saved and put back.
void SunburstInteractiveCanvas::paintTooltip(QPainter& painter, const SunburstSegment& segment) const {
  const TooltipTexts texts = tooltipTexts(segment, language_);
  const QRectF card = tooltipCard(segment);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 77));
  painter.drawRoundedRect(card.translated(0, 4).adjusted(-2, -1, 2, 3), 12, 12);
  painter.setBrush(QColor(0, 0, 0, 214));
  painter.drawRoundedRect(card, 10, 10);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(vorn::qColor(vorn::VornGlassTokens::borderStrong), 1));
  // Moved in by half a pixel so that the pen, 1 wide and centred on its line, stays inside the
  // card.
  painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);

  const QFontMetricsF nameMetrics(fonts_->tipName);
  const QFontMetricsF sizeMetrics(fonts_->captionSemibold);
  const QFontMetricsF captionMetrics(fonts_->caption);
  double x = card.left() + 12;
  painter.setPen(Qt::NoPen);
  painter.setBrush(vorn::qColor(segment.color));
  painter.drawEllipse(QRectF(x, card.center().y() - 5, 10, 10));
  x += 10 + 10;
  double textWidth = card.width() - 12 - 20 - 12;
  if (!texts.hint.isEmpty()) {
    textWidth -= 14 + QFontMetricsF(fonts_->caption2).horizontalAdvance(texts.hint);
  }
  double y = card.top() + 8;
  painter.setFont(fonts_->tipName);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(x, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(texts.name, Qt::ElideMiddle, textWidth));
  y += nameMetrics.height() + 2;
  double lineX = x;
  painter.setFont(fonts_->captionSemibold);
  painter.setPen(accent());
  // Drawing at a point places the baseline there. The whole line uses the caption font's ascent,
  // so its semibold and regular parts stand on one baseline.
  painter.drawText(QPointF(lineX, y + captionMetrics.ascent()), texts.size);
  lineX += sizeMetrics.horizontalAdvance(texts.size) + 8;
  painter.setFont(fonts_->caption);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textSecondary));
  painter.drawText(QPointF(lineX, y + captionMetrics.ascent()), texts.percentage);
  lineX += captionMetrics.horizontalAdvance(texts.percentage) + 8;
  if (!texts.files.isEmpty()) {
    // The file count gets what the size and percentage leave of the text width. On a narrow card
    // that can fall below zero, hence the lower bound.
    painter.drawText(QPointF(lineX, y + captionMetrics.ascent()),
                     captionMetrics.elidedText(texts.files, Qt::ElideRight, std::max(0.0, x + textWidth - lineX)));
  }
  if (!texts.hint.isEmpty()) {
    painter.setFont(fonts_->caption2);
    painter.setPen(vorn::qColor(vorn::VornGlassTokens::textMuted));
    const double hintWidth = QFontMetricsF(fonts_->caption2).horizontalAdvance(texts.hint);
    painter.drawText(QRectF(card.right() - 12 - hintWidth, card.top(), hintWidth + 1, card.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, texts.hint);
  }
  painter.restore();
}

// Tests the pointer against the same geometry and list that painting uses. A repaint is asked for
// only when the hover state reports a change, not at each move.
void SunburstInteractiveCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  const SunburstHit hit = drawingGeometry().hitTest(*segments_, at.x(), at.y());
  if (hover_.pointerMoved(hit, *segments_, hoverMonitor_)) {
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void SunburstInteractiveCanvas::leaveEvent(QEvent* event) {
  if (hover_.pointerLeft(hoverMonitor_)) {
    update();
  }
  QWidget::leaveEvent(event);
}

void SunburstInteractiveCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressedAt_ = event->position();
  }
  QWidget::mousePressEvent(event);
}

// Acts only on a left release that follows a left press on this canvas. What counts is the place
// of the release, not of the press.
void SunburstInteractiveCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QPointF pressed = *pressedAt_;
  pressedAt_.reset();
  const QPointF at = event->position();
  // A tap, not a drag.
  if (std::hypot(at.x() - pressed.x(), at.y() - pressed.y()) > 6) {
    return;
  }
  // The list may change under the call: the hit node is copied first.
  const SunburstHit hit = drawingGeometry().hitTest(*segments_, at.x(), at.y());
  if (hit.kind == SunburstHitKind::hub) {
    if (onDrillUp) {
      onDrillUp();
    }
  } else if (hit.kind == SunburstHitKind::segment) {
    // Holds on to the list the index was found in while the node is read from it; the copied node
    // then stays valid even if the call below puts new content in this canvas.
    const Segments keep = segments_;
    const DiskNode node = (*keep)[hit.segmentIndex].node;
    // What a folder holds unlisted has nothing to open.
    if (onDrillInto && !DiskMapParts::isUnlistedPart(node.id())) {
      onDrillInto(node);
    }
  }
}

}  // namespace sorvik
