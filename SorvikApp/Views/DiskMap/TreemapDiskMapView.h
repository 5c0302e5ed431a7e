#pragma once
// The disk map as a squarified treemap: a glass card with a header above
// the canvas, which draws one rounded tile per large child of the folder
// shown (the rest gathered in one "+n more items" tile; what the folder holds
// unlisted, and a child that could not be read, marked), names and sizes
// where a tile is large enough, highlights the shared hovered node with a
// tooltip and opens a folder tile on a click. The tiles come from the
// card's one-entry layout cache, so hovers and repaints never lay them out
// again. Space previews the focused item while the canvas has the focus.
// Assistive technology reads each tile drawn as an item of the map
// (DiskMapAccessibility).
// GUI thread only; the view model outlives the card.

#include "SorvikApp/Views/DiskMap/DiskMapAccessibility.h"
#include "SorvikApp/Views/DiskMap/TreemapLayoutCache.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace sorvik {

class CleanWorkspaceViewModel;
class DiskHoverMonitor;
struct TreemapCanvasFonts;

class TreemapInteractiveCanvas : public QWidget, public diskMapAccessibility::DrawnItems {
  Q_OBJECT

 public:
  TreemapInteractiveCanvas(DiskHoverMonitor& hoverMonitor, TreemapLayoutCache& layoutCache,
                           QWidget* parent = nullptr);
  ~TreemapInteractiveCanvas() override;

  void setActiveNode(const DiskNode& activeNode);
  // The language of the labels drawn on the tiles and in the tooltip.
  void setLanguage(vorn::VornLanguage language);
  // Asked for by a click on any tile but the gathering one and the
  // folder's unlisted part.
  std::function<void(const DiskNode&)> onDrillInto;

  // The tiles for the canvas's present size.
  const std::vector<TreemapTile>& tiles();
  // Those of them drawn (their inset rectangle not too small), by their
  // index in tiles().
  const std::vector<size_t>& drawnTiles();
  // The tile whose id is the monitor's hovered id, if any.
  const TreemapTile* hoveredTile();
  int paintCount() const { return paintCount_; }
  // The tooltip's capsule while one is shown.
  std::optional<QRectF> tooltipRect();

  // The disk palette, entry for entry the sunburst's.
  static QColor paletteColor(int colorIndex);
  // A tile's name as drawn `width` wide: shortened in the middle, the texts
  // the map writes itself ("+12 more items", "1,234 smaller files") at
  // their end, so that their count stays.
  static QString shownName(const TreemapTile& tile, vorn::VornLanguage language, const QFontMetricsF& metrics,
                           double width);

  // The tiles drawn, as assistive technology reads them.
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
  // What a click on a tile does: opens a folder, selects a file; nothing
  // for the gathering tile and a folder's unlisted part.
  static bool opens(const TreemapTile& tile);
  void open(const TreemapTile& tile);
  const TreemapTile& drawnTile(int index);
  void paintTooltip(QPainter& painter, const TreemapTile& tile);
  // The tooltip's capsule moved to the corner that covers no label.
  QRectF placedTooltip(const QRectF& capsule);
  void drawTile(QPainter& painter, const TreemapTile& tile, bool hovered) const;
  // The tiles drawn once into an image, and with the hovered tile lit: a
  // repaint lays an image on the canvas and the tooltip over it.
  const QImage& restingLayer();
  const QImage& hoveredLayer(const TreemapTile& tile);

  DiskHoverMonitor& hoverMonitor_;
  TreemapLayoutCache& layoutCache_;
  std::unique_ptr<const TreemapCanvasFonts> fonts_;
  std::optional<DiskNode> activeNode_;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
  std::optional<QPointF> pressedAt_;
  // The tile the press landed on, by its node's id: a release on another
  // one (a new layout came in between) is no click.
  std::optional<std::string> pressedOn_;
  int paintCount_ = 0;
  QImage resting_;
  QImage hovered_;
  std::string layerKey_;
  const TreemapTile* layerTiles_ = nullptr;
  QSize layerSize_;
  std::optional<std::string> hoveredLayerID_;
  // Where the resting layer's labels lie (their text, not their tile's
  // width): the hover chip keeps off them.
  std::vector<TreemapRect> labelRects_;
  // drawnTiles(), for the layout the cache built last (its build count).
  std::vector<size_t> drawnTiles_;
  std::optional<size_t> drawnTilesBuild_;
};

class TreemapDiskMapView : public vorn::VornGlassCard {
  Q_OBJECT

 public:
  // Shows `activeNode` of `vm`'s disk result; a tile click calls drillInto.
  TreemapDiskMapView(CleanWorkspaceViewModel& vm, const DiskNode& activeNode, QWidget* parent = nullptr);

  void setActiveNode(const DiskNode& activeNode);
  void setLanguage(vorn::VornLanguage language);

  TreemapInteractiveCanvas* canvas() const { return canvas_; }
  const TreemapLayoutCache& layoutCache() const { return layoutCache_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* hintLabel() const { return hint_; }

 private:
  CleanWorkspaceViewModel& vm_;
  TreemapLayoutCache layoutCache_;
  TreemapInteractiveCanvas* canvas_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace sorvik
