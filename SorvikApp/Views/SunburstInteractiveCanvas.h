#pragma once
// The sunburst of the folder shown: three rings of sectors around a centre
// hub that names the folder, its size and its file count. Hovering a sector
// highlights it (the others dim) and shows its tooltip; a click opens it
// (a folder) or selects it (a file); a click on the hub goes one level up.
// The hovered node is the workspace's shared one (DiskHoverMonitor), so a
// largest-items row lights its sector too; the canvas repaints when that
// node changes and only then (moving within one sector writes nothing).
//
// The canvas owns no scan data: the panel hands it the folder and the
// sectors its layout cache made. The sectors' outlines are made once per
// list and canvas size. Space previews the focused item while the canvas
// has the keyboard focus. GUI thread only; the monitor outlives the canvas.

#include "SorvikApp/Views/SunburstHoverState.h"
#include "SorvikApp/Views/SunburstLayoutCache.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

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

class SunburstInteractiveCanvas : public QWidget {
  Q_OBJECT

 public:
  using Segments = std::shared_ptr<const std::vector<SunburstSegment>>;

  explicit SunburstInteractiveCanvas(DiskHoverMonitor& hoverMonitor, QWidget* parent = nullptr);
  ~SunburstInteractiveCanvas() override;

  // The folder shown, its sectors, whether the hub can go up, and the
  // language of the texts.
  void setContent(const DiskNode& activeNode, Segments segments, bool canDrillUp, vorn::VornLanguage language);

  // Asked for by a click on the hub (whether or not it can go up) and by a
  // click on a sector.
  std::function<void()> onDrillUp;
  std::function<void(const DiskNode&)> onDrillInto;

  const std::vector<SunburstSegment>& segments() const { return *segments_; }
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
  void ensurePaths();
  // The sectors and guide circles drawn once into an image: all at their
  // own opacity, all dimmed, and the dimmed ones with the hovered sector
  // lifted out of them, so that a repaint only lays images on the canvas.
  const QImage& restingLayer();
  const QImage& hoveredLayer(const std::string& hoveredID, const SunburstSegment* hovered);
  QImage drawLayer(double dimming);
  void paintHubLabel(QPainter& painter, const SunburstGeometry& geometry) const;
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
  // The sectors' outlines for `pathsFor_` at `pathsSize_`.
  std::vector<QPainterPath> paths_;
  const std::vector<SunburstSegment>* pathsFor_ = nullptr;
  QSize pathsSize_;
  qreal layerRatio_ = 0;
  QImage resting_;
  QImage dimmed_;
  QImage hovered_;
  std::optional<std::string> hoveredLayerID_;
  std::optional<QPointF> pressedAt_;
  int paintCount_ = 0;
};

}  // namespace sorvik
