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
// What it paints is drawn once into pictures kept by SunburstPictures
// (the sectors on a worker), which also says when each is stale; a paint
// only lays the pictures down and adds the tooltip.
//
// Assistive technology reads each sector as an item of the map
// (DiskMapAccessibility), from the sectors the canvas shows.

#include "SorvikApp/Views/DiskMap/DiskMapAccessibility.h"
#include "SorvikApp/Views/DiskMap/SunburstHoverState.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "SorvikApp/Views/DiskMap/SunburstPictures.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class DiskHoverMonitor;
struct SunburstCanvasFonts;

class SunburstInteractiveCanvas : public QWidget, public diskMapAccessibility::DrawnItems {
  Q_OBJECT

 public:
  using Segments = std::shared_ptr<const std::vector<SunburstSegment>>;
  // Tests hold pictures back and hand them over in any order.
  using PictureRunner = SunburstPictures::Runner;

  explicit SunburstInteractiveCanvas(DiskHoverMonitor& hoverMonitor, QWidget* parent = nullptr);
  ~SunburstInteractiveCanvas() override;

  // The folder shown, its sectors, whether the hub can go up, and the
  // language of the texts.
  void setContent(const DiskNode& activeNode, Segments segments, bool canDrillUp, vorn::VornLanguage language);

  // Asked for by a click on the hub (whether or not it can go up) and by a
  // click on a sector (but a folder's unlisted part).
  std::function<void()> onDrillUp;
  std::function<void(const DiskNode&)> onDrillInto;
  // Called by each paint that laid down the finished picture of what the
  // canvas shows (not one still being drawn).
  std::function<void()> onPictureLaidDown;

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
  qint64 restingLayerKey() const { return pictures_.restingKey(); }
  // Whether what a paint would lay down is drawn for the current sectors,
  // size and pixel ratio (the dimmed picture too while a sector is hovered).
  bool isPictureCurrent() const { return pictures_.isCurrent(pictureInputs()); }
  // Pictures asked for and not yet handed back or dropped.
  int picturesInFlight() const { return pictures_.inFlight(); }
  void setPictureRunner(PictureRunner runner) { pictures_.setRunner(std::move(runner)); }
  // The tooltip's card, in canvas coordinates, while one is shown.
  std::optional<QRectF> tooltipRect() const;
  // The smallest rectangle holding the sector, in canvas coordinates.
  QRectF sectorBounds(const SunburstSegment& segment) const;

  // The sectors, as assistive technology reads them.
  int drawnItemCount() override;
  std::string_view drawnItemId(int index) override;
  QString drawnItemName(int index) override;
  QString drawnItemDescription(int index) override;
  QRect drawnItemRect(int index) override;
  int drawnItemAt(QPoint at) override;
  bool isDrawnItemHovered(int index) override;
  bool drawnItemOpens(int index) override;
  void openDrawnItem(int index) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the pictures are drawn for now.
  SunburstPictureInputs pictureInputs() const;
  // Asks a worker for the sectors' picture now rather than at the next
  // frame, where the canvas has its size for good: shown, with sectors, in
  // a window already on screen. A window not yet exposed is laid out again
  // as it first shows, and a picture asked for before then would be drawn
  // twice; its first frame asks.
  void requestPictureAhead();
  // The disc over the centre and the folder's name, size and file count.
  void paintHub(QPainter& painter, const SunburstPictureInputs& now);
  void drawHub(QPainter& painter, const SunburstGeometry& geometry, bool lit) const;
  void paintHubLabel(QPainter& painter, const SunburstGeometry& geometry) const;
  double hubLabelHeight() const;
  static constexpr double hubLabelSpacing = 3;
  static constexpr double hubSymbolSide = 14;
  void paintTooltip(QPainter& painter, const SunburstSegment& segment) const;
  QRectF tooltipCard(const SunburstSegment& segment) const;
  // What a click on the sector does: opens a folder, selects a file;
  // nothing for a folder's unlisted part.
  static bool opens(const SunburstSegment& segment);
  void open(size_t index);
  // What a click at `at` lands on: "" for the hub, a sector's node id, or
  // none.
  std::optional<std::string> hitItem(const QPointF& at) const;

  DiskHoverMonitor& hoverMonitor_;
  // Made once: a paint makes no font.
  std::unique_ptr<const SunburstCanvasFonts> fonts_;
  std::optional<DiskNode> activeNode_;
  Segments segments_;
  bool canDrillUp_ = false;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
  SunburstHoverState hover_;
  SunburstPictures pictures_;
  std::optional<QPointF> pressedAt_;
  // What the press landed on: the hub, or a sector by its node's id. A
  // release on anything else (a new layout came in between) is no click.
  std::optional<std::string> pressedOn_;
  int paintCount_ = 0;
};

}  // namespace sorvik
