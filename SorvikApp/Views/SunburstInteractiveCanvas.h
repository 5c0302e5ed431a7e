#pragma once
// The sunburst of the folder shown: three rings of sectors around a centre
// hub that names the folder, its size and its file count. Hovering a sector
// highlights it (the others dim) and shows its tooltip; a click opens it
// (a folder) or selects it (a file), except the sector of what a folder
// holds unlisted, which opens nothing; a click on the hub goes one level up.
// The hovered node is the workspace's shared one (DiskHoverMonitor), so a
// largest-items row lights its sector too; the canvas repaints when that
// node changes and only then (moving within one sector writes nothing).
//
// The canvas owns no scan data: the panel hands it the folder and the
// sectors its layout cache made. Space previews the focused item while the
// canvas has the keyboard focus. GUI thread only; the monitor outlives the
// canvas.
//
// The sectors are drawn into pictures off the GUI thread (tens of
// milliseconds for a large folder), once per list, canvas size and pixel
// ratio: the resting picture, and the dimmed one when a sector is first
// hovered. A paint only lays a finished picture down. Until the picture for
// the current sectors arrives the canvas shows the last one it had, fitted
// to the current circle, or no sectors at all; never a picture half drawn.
// New sectors or a new size drop the pictures still being drawn.

#include "SorvikApp/Views/SunburstHoverState.h"
#include "SorvikApp/Views/SunburstLayoutCache.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvik {

class DiskHoverMonitor;
struct SunburstCanvasFonts;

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

class SunburstInteractiveCanvas : public QWidget {
  Q_OBJECT

 public:
  using Segments = std::shared_ptr<const std::vector<SunburstSegment>>;
  // Runs `draw` on a worker and hands its picture to `done` on the GUI
  // thread, unless `context` is gone by then. Tests hold pictures back and
  // hand them over in any order.
  using PictureRunner =
      std::function<void(QObject* context, std::function<QImage()> draw, std::function<void(QImage)> done)>;

  explicit SunburstInteractiveCanvas(DiskHoverMonitor& hoverMonitor, QWidget* parent = nullptr);
  ~SunburstInteractiveCanvas() override;

  // The folder shown, its sectors, whether the hub can go up, and the
  // language of the texts.
  void setContent(const DiskNode& activeNode, Segments segments, bool canDrillUp, vorn::VornLanguage language);

  // Asked for by a click on the hub (whether or not it can go up) and by a
  // click on a sector (but a folder's unlisted part).
  std::function<void()> onDrillUp;
  std::function<void(const DiskNode&)> onDrillInto;

  const std::vector<SunburstSegment>& segments() const { return *segments_; }
  // The folder shown, once content was handed in.
  const std::optional<DiskNode>& activeNode() const { return activeNode_; }
  bool canDrillUp() const { return canDrillUp_; }
  bool isHubHovered() const { return hover_.isHubHovered(); }
  SunburstGeometry drawingGeometry() const;
  // The first sector whose id is the monitor's hovered id, if any.
  const SunburstSegment* hoveredSegment() const;
  // Paints so far (a test's probe that hovering within a sector repaints nothing).
  int paintCount() const { return paintCount_; }
  // The resting picture's key (a test's probe that a new canvas for the same
  // sectors at the same size reuses the last one drawn).
  qint64 restingLayerKey() const { return resting_.cacheKey(); }
  // Whether what a paint would lay down is drawn for the current sectors,
  // size and pixel ratio (the dimmed picture too while a sector is hovered).
  bool isPictureCurrent() const;
  // Pictures asked for and not yet handed back or dropped.
  int picturesInFlight() const;
  void setPictureRunner(PictureRunner runner);
  // The tooltip's card, in canvas coordinates, while one is shown.
  std::optional<QRectF> tooltipRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the pictures are drawn for: the sectors, the size, the ratio.
  struct PictureKey {
    std::uint64_t content = 0;  // contentSerial_ of the sectors
    QSize size;
    qreal ratio = 0;

    friend bool operator==(const PictureKey&, const PictureKey&) = default;
  };
  // A picture being drawn: its generation and the flag that stops it.
  struct PictureJob {
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> dropped;
  };

  PictureKey currentKey() const;
  // Takes the kept picture or asks a worker for the resting picture (and
  // for the dimmed one when `hovered`), unless one is on its way.
  void requestPictures(bool hovered);
  SunburstLayerOrder layerOrder(double opacity);
  void startPicture(std::optional<PictureJob>& job, double opacity, bool resting);
  void finishPicture(std::uint64_t generation, bool resting, QImage image, SunburstLayerOrder order);
  // Stops the pictures in flight: their results are dropped.
  void dropPictures();
  // The dimmed picture with the hovered sector lifted out of it.
  const QImage& hoveredLayer(const std::string& hoveredID, const SunburstSegment* hovered);
  void paintSectors(QPainter& painter, const SunburstSegment* hovered);
  // The disc over the centre and the folder's name, size and file count.
  void paintHub(QPainter& painter, const SunburstGeometry& geometry, bool lit);
  void drawHub(QPainter& painter, const SunburstGeometry& geometry, bool lit) const;
  void paintHubLabel(QPainter& painter, const SunburstGeometry& geometry) const;
  double hubLabelHeight() const;
  static constexpr double hubLabelSpacing = 3;
  static constexpr double hubSymbolSide = 14;
  void paintTooltip(QPainter& painter, const SunburstSegment& segment) const;
  QRectF tooltipCard(const SunburstSegment& segment) const;

  DiskHoverMonitor& hoverMonitor_;
  // Made once: a paint makes no font.
  std::unique_ptr<const SunburstCanvasFonts> fonts_;
  std::optional<DiskNode> activeNode_;
  Segments segments_;
  bool canDrillUp_ = false;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
  SunburstHoverState hover_;
  PictureRunner pictureRunner_;
  // Counts the sector lists handed in (a list's address may come again).
  std::uint64_t contentSerial_ = 0;
  // The last resting picture, drawn for `restingKey_` at `restingGeometry_`
  // (an older key: shown fitted to the current circle until the new one comes).
  QImage resting_;
  PictureKey restingKey_;
  SunburstGeometry restingGeometry_;
  std::shared_ptr<const std::vector<SunburstSectorShape>> restingSectors_;
  // Drawn for `restingKey_` only.
  QImage dimmed_;
  QImage hovered_;
  std::optional<std::string> hoveredLayerID_;
  // Bumped whenever the pictures in flight stop counting.
  std::uint64_t generation_ = 0;
  std::optional<PictureJob> restingJob_;
  std::optional<PictureJob> dimmedJob_;
  std::optional<QPointF> pressedAt_;
  // The hub as last drawn, and what it showed where.
  QPixmap hubPicture_;
  QString hubPictureKey_;
  int paintCount_ = 0;
};

}  // namespace sorvik
