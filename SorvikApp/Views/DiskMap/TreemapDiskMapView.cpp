/*
 * Draws a folder's children as a treemap on an interactive canvas and wraps that canvas in a card
 * with a title and a hint. Tiles come from a layout cache for the active node and the widget's
 * size; they are drawn once into a resting image, and the lit tile is drawn into a copy of it, so
 * a repaint mostly lays down an image and the tooltip. The hovered node's id lives in the hover
 * monitor, which mouse moves write to and painting reads from. The pictures, the label areas and
 * the list of drawn tiles each depend on the current layout, so the code that uses them asks for
 * the tiles or the resting image first. A click and the drawn-item functions open a tile through
 * the same path, which ends in the callback the card sets to drill into the folder.
 */
#include "SorvikApp/Views/DiskMap/TreemapDiskMapView.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/SunburstLayoutCache.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvik {

namespace {

QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

QColor white(double opacity) { return vorn::qColor(vorn::vornWhite(opacity)); }

// The second text of a tile: its size, or for a folder that could not be
// read at all (laid out at a stand-in size), that.
std::string tileSizeText(const DiskNode& node, vorn::VornLanguage language) {
  if (DiskMapParts::couldNotBeReadAtAll(node)) {
    return DiskMapParts::unreadableText(node, language);
  }
  return vorn::VornByteFormatter::format(node.effectiveSize(), language);
}

QRectF qRect(const TreemapRect& rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

}  // namespace

// Fonts and metrics made once per canvas instead of at each paint. Members are initialised in the
// order they are declared, so every font must stay above the metrics built from it.
struct TreemapCanvasFonts {
  QFont tileName = vorn::VornFonts::system(11, QFont::DemiBold);
  QFont tileSize = vorn::VornFonts::system(10, QFont::Medium);
  QFontMetricsF tileNameMetrics{tileName};
  QFont tipName = PanelStyle::font(PanelStyle::caption, QFont::DemiBold);
  QFontMetricsF tipNameMetrics{tipName};
  QFont tipSize = PanelStyle::font(PanelStyle::caption);
  QFontMetricsF tipSizeMetrics{tipSize};
  QFont tipPercentage = PanelStyle::font(PanelStyle::caption2);
  QFontMetricsF tipPercentageMetrics{tipPercentage};
};

// Shortens the tile's label to `width`. `metrics` must belong to the font the text is then drawn
// in, or the result may not fit: the tiles and the tooltip each pass their own.
QString TreemapInteractiveCanvas::shownName(const TreemapTile& tile, vorn::VornLanguage language,
                                           const QFontMetricsF& metrics, double width) {
  // A name from the disk keeps its start and its end (its extension); a
  // text the map writes itself begins with its count ("+12 more items",
  // "1,234 smaller files"), which stays.
  const bool written = tile.id == SquarifiedTreemapLayout::otherTileId || DiskMapParts::isUnlistedPart(tile.id);
  return metrics.elidedText(QString::fromStdString(DiskMapParts::label(tile.node, language)),
                            written ? Qt::ElideRight : Qt::ElideMiddle, width);
}

// The sunburst's palette, so that a colour index gives the same colour in both maps.
QColor TreemapInteractiveCanvas::paletteColor(int colorIndex) {
  return vorn::qColor(SunburstLayoutCache::paletteColor(colorIndex));
}

TreemapInteractiveCanvas::TreemapInteractiveCanvas(DiskHoverMonitor& hoverMonitor, TreemapLayoutCache& layoutCache,
                                                   QWidget* parent)
    : QWidget(parent),
      hoverMonitor_(hoverMonitor),
      layoutCache_(layoutCache),
      fonts_(std::make_unique<const TreemapCanvasFonts>()) {
  // Without tracking, Qt sends move events only while a button is held, and plain hovering would
  // light nothing.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("previewsOnSpace", true);
  diskMapAccessibility::installFactory();
  // update() only queues a paint, so the hovered id is read later, in paintEvent(), and several
  // changes in a row can end in one repaint. With `this` as the context, the connection ends with
  // the canvas.
  connect(&hoverMonitor_, &ObservableObject::objectWillChange, this, [this] { update(); });
}

// Defined here because TreemapCanvasFonts is a complete type only in this file, and deleting the
// owned fonts needs the complete type.
TreemapInteractiveCanvas::~TreemapInteractiveCanvas() = default;

// The pictures are not dropped here: restingLayer() compares the layout's key and address at the
// next paint and draws again if they changed.
void TreemapInteractiveCanvas::setActiveNode(const DiskNode& activeNode) {
  activeNode_ = activeNode;
  diskMapAccessibility::announceNewLayout(*this);
  update();
}

void TreemapInteractiveCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The tiles are laid out for the size.
  diskMapAccessibility::announceNewLayout(*this);
}

void TreemapInteractiveCanvas::setLanguage(vorn::VornLanguage language) {
  if (language == language_) {
    return;
  }
  // The checks in restingLayer() look at layout, size and pixel ratio, not at the language, so a
  // new language has to drop both pictures by hand.
  language_ = language;
  // The labels are drawn into the pictures.
  resting_ = QImage();
  hovered_ = QImage();
  hoveredLayerID_.reset();
  // The tiles' names and sizes are read in the language.
  diskMapAccessibility::announceNewLayout(*this);
  update();
}

// The tiles for the active node at the current size, or a shared empty list before a node is set.
// The reference belongs to the layout cache, so tiles should not be held across anything that may
// lay them out again.
const std::vector<TreemapTile>& TreemapInteractiveCanvas::tiles() {
  static const std::vector<TreemapTile> none;
  if (!activeNode_) {
    return none;
  }
  return layoutCache_.tiles(*activeNode_, width(), height());
}

// Indices into tiles() of the tiles large enough to be drawn, kept until the cache's build count
// moves. They are collected in ascending order, which the binary search in drawnItemAt() relies
// on.
const std::vector<size_t>& TreemapInteractiveCanvas::drawnTiles() {
  // Must come before the build counts are compared: this call may itself make a new layout and
  // move the count.
  const std::vector<TreemapTile>& laidOut = tiles();
  if (drawnTilesBuild_ != layoutCache_.builds()) {
    drawnTiles_.clear();
    for (size_t index = 0; index < laidOut.size(); ++index) {
      if (TreemapTileDrawing::isDrawn(TreemapTileDrawing::drawnRect(laidOut[index].rect))) {
        drawnTiles_.push_back(index);
      }
    }
    drawnTilesBuild_ = layoutCache_.builds();
  }
  return drawnTiles_;
}

// Looks the monitor's id up among the current tiles. The result is null when nothing is hovered
// and also when the hovered id has no tile in this layout, in which case the resting picture is
// shown.
const TreemapTile* TreemapInteractiveCanvas::hoveredTile() {
  const std::optional<std::string>& hovered = hoverMonitor_.hoveredNodeID.get();
  if (!hovered) {
    return nullptr;
  }
  for (const TreemapTile& tile : tiles()) {
    if (tile.id == *hovered) {
      return &tile;
    }
  }
  return nullptr;
}

// Draws one tile for either picture: restingLayer() calls it for every tile unlit, hoveredLayer()
// for a single tile lit. Tiles too small to draw leave no mark, and the labels depend on the drawn
// rectangle alone.
void TreemapInteractiveCanvas::drawTile(QPainter& painter, const TreemapTile& tile, bool hovered) const {
  const TreemapRect drawn = TreemapTileDrawing::drawnRect(tile.rect);
  if (!TreemapTileDrawing::isDrawn(drawn)) {
    return;
  }
  // The sunburst's marks: what could not be read, and what a folder holds
  // unlisted (fainter than any child at rest).
  QColor fill = paletteColor(tile.colorIndex);
  // An unreadable node changes only its colour and keeps these opacities. It is tested first, so
  // it wins over the unlisted mark, which sets an opacity of its own.
  double opacity = hovered ? 0.85 : 0.44;
  if (tile.node.isUnreadable()) {
    fill = vorn::qColor(SunburstLayoutCache::unreadableColor);
  } else if (DiskMapParts::isUnlistedPart(tile.id)) {
    // White: lit, it stays dark enough for its white label.
    fill = vorn::qColor(SunburstLayoutCache::unlistedColor);
    opacity = SunburstLayoutCache::unlistedColor.alpha + (hovered ? 0.16 : 0);
  }
  // Replaces whatever alpha the colour came with, which is why the unlisted colour's alpha was
  // read into `opacity` above.
  fill.setAlphaF(static_cast<float>(opacity));
  const double radius = TreemapTileDrawing::cornerRadius(drawn);
  const QRectF rect = qRect(drawn);
  painter.setBrush(fill);
  // A pen is centred on the outline, so the lit border of 1.8 reaches 0.9 beyond the rectangle.
  // hoveredLayer() clears a margin of 1 to suit; a wider border needs a wider margin there.
  painter.setPen(hovered ? QPen(white(0.95), 1.8) : QPen(white(0.22), 0.8));
  painter.drawRoundedRect(rect, radius, radius);
  const TreemapTileDrawing::Labels labels = TreemapTileDrawing::labels(drawn);
  if (labels == TreemapTileDrawing::Labels::none) {
    return;
  }
  // 7 of padding on both sides: a tile drawn 100 wide leaves 86 for its text.
  const double textWidth = rect.width() - 14;
  // The tiles are drawn into an image, whose painter would lay each name out
  // in the direction of its first letter ("2025 דוח.pdf" as "pdf.2025 דוח");
  // a name reads in the canvas's direction, as the list beside it and the
  // tooltip draw it.
  painter.setLayoutDirection(layoutDirection());
  painter.setFont(fonts_->tileName);
  painter.setPen(Qt::white);
  // The name takes 16 from 6 below the top, and the size the next 14 from 22 below. restingLayer()
  // records label areas with these same numbers (16 high, or 30 for both lines), so the two must
  // change together.
  painter.drawText(QRectF(rect.left() + 7, rect.top() + 6, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   shownName(tile, language_, fonts_->tileNameMetrics, textWidth));
  if (labels == TreemapTileDrawing::Labels::nameAndSize) {
    painter.setFont(fonts_->tileSize);
    painter.setPen(white(0.84));
    painter.drawText(QRectF(rect.left() + 7, rect.top() + 22, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(tileSizeText(tile.node, language_)));
  }
}

// The picture with no tile lit, drawn again only when the layout, the widget's size or the pixel
// ratio differs from the last time. Drawing it also rebuilds `labelRects_` and drops the hovered
// picture, which was copied from the old one.
const QImage& TreemapInteractiveCanvas::restingLayer() {
  // Comes first because lastKey() describes the cache's latest layout; compared before this call,
  // it could still be the previous one.
  const std::vector<TreemapTile>& laidOut = tiles();
  // The cache's key names the folder and the size in whole pixels; the
  // tiles' own address tells a new layout for the same key apart.
  if (!resting_.isNull() && layerKey_ == layoutCache_.lastKey() && layerTiles_ == laidOut.data() &&
      layerSize_ == size() && resting_.devicePixelRatio() == devicePixelRatioF()) {
    return resting_;
  }
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels and then told its ratio, so that the painter works in the
  // widget's coordinates: a 400 by 300 canvas at ratio 2 gets 800 by 600 pixels.
  resting_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  resting_.setDevicePixelRatio(ratio);
  resting_.fill(Qt::transparent);
  QPainter painter(&resting_);
  painter.setRenderHint(QPainter::Antialiasing);
  labelRects_.clear();
  for (const TreemapTile& tile : laidOut) {
    drawTile(painter, tile, false);
    const TreemapRect drawn = TreemapTileDrawing::drawnRect(tile.rect);
    const TreemapTileDrawing::Labels labels = TreemapTileDrawing::labels(drawn);
    // The same two conditions under which drawTile() writes no text, so only areas that hold a
    // label are recorded.
    if (!TreemapTileDrawing::isDrawn(drawn) || labels == TreemapTileDrawing::Labels::none) {
      continue;
    }
    const double room = drawn.width - 14;
    // The full name is measured, not the shortened one, and capped at the room it has: with 86 of
    // room, a name 120 wide counts as 86 and one 40 wide as 40.
    double textWidth = std::min(room, fonts_->tileNameMetrics.horizontalAdvance(
                                          QString::fromStdString(DiskMapParts::label(tile.node, language_))));
    if (labels == TreemapTileDrawing::Labels::nameAndSize) {
      // The area has to cover the wider of the two lines: a name 40 wide over a size 52 wide gives
      // 52.
      textWidth = std::max(textWidth, std::min(room, QFontMetricsF(fonts_->tileSize).horizontalAdvance(
                                                         QString::fromStdString(tileSizeText(tile.node, language_)))));
    }
    labelRects_.push_back(
        TreemapRect{drawn.x + 7, drawn.y + 6, textWidth, labels == TreemapTileDrawing::Labels::nameAndSize ? 30.0 : 16.0});
  }
  // What the picture was drawn for, recorded for the comparison at the top of the next call.
  layerKey_ = layoutCache_.lastKey();
  layerTiles_ = laidOut.data();
  layerSize_ = size();
  hovered_ = QImage();
  hoveredLayerID_.reset();
  return resting_;
}

// The resting picture with `tile` lit, kept until another tile is hovered or the resting picture
// is drawn again. Moving between tiles costs one image copy and one tile, however many tiles there
// are.
const QImage& TreemapInteractiveCanvas::hoveredLayer(const TreemapTile& tile) {
  // Has to run before the id is compared: if the layout changed, it resets `hoveredLayerID_`, and
  // the stale picture is not returned.
  restingLayer();
  if (hoveredLayerID_ == tile.id && !hovered_.isNull()) {
    return hovered_;
  }
  hovered_ = resting_.copy();
  hovered_.setDevicePixelRatio(resting_.devicePixelRatio());
  QPainter painter(&hovered_);
  painter.setRenderHint(QPainter::Antialiasing);
  const TreemapRect drawn = TreemapTileDrawing::drawnRect(tile.rect);
  if (TreemapTileDrawing::isDrawn(drawn)) {
    // The resting tile goes first: the lit one is not laid over it.
    const double radius = TreemapTileDrawing::cornerRadius(drawn);
    QPainterPath shape;
    // Grown by 1 on each side, with the corner radius to match, to take away the resting border as
    // well as the fill.
    shape.addRoundedRect(qRect(drawn).adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    // Clear erases to transparent whatever the brush's colour. Without it the translucent fills
    // would add up: 0.85 laid over 0.44 covers about 0.92. SourceOver has to be back before the
    // tile is drawn, or the tile would erase too.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(shape, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawTile(painter, tile, true);
  }
  // Set even when the tile is too small to draw; the picture is then a plain copy of the resting
  // one.
  hoveredLayerID_ = tile.id;
  return hovered_;
}

// Lays down one finished picture and draws the tooltip live above it. The tooltip is not part of
// the kept images, so its placing can change without drawing them again.
void TreemapInteractiveCanvas::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  const TreemapTile* hovered = hoveredTile();
  painter.drawImage(QPointF(0, 0), hovered != nullptr ? hoveredLayer(*hovered) : restingLayer());
  if (hovered != nullptr) {
    painter.setRenderHint(QPainter::Antialiasing);
    paintTooltip(painter, *hovered);
  }
}

namespace {

// The measured parts of the tooltip. Only the capsule's width and height count in the end:
// placedTooltip() chooses where it goes.
struct TooltipLayout {
  QRectF capsule;
  double nameWidth = 0;
  QString name;
  QString size;
  QString percentage;
};

// `canvasWidth`: the name gives way (shortened in the middle) so that the
// capsule fits within the canvas, 8 in from both sides.
TooltipLayout tooltipLayout(const TreemapTile& tile, const TreemapCanvasFonts& fonts, vorn::VornLanguage language,
                            double canvasWidth) {
  TooltipLayout layout;
  layout.name = QString::fromStdString(DiskMapParts::label(tile.node, language));
  layout.size = QString::fromStdString(tileSizeText(tile.node, language));
  // A stand-in's share is no share of the folder's bytes.
  layout.percentage = DiskMapParts::couldNotBeReadAtAll(tile.node)
                          ? QString()
                          : QString::fromStdString(vorn::vornDecimal(tile.percentOfParent, 1, language) + "%");
  const QFontMetricsF& name = fonts.tipNameMetrics;
  const QFontMetricsF& size = fonts.tipSizeMetrics;
  const QFontMetricsF& percentage = fonts.tipPercentageMetrics;
  // Everything but the name, from left to right: margin, symbol, gap, the gap after the name,
  // size, gap, percentage, margin. With a size 50 wide and a percentage 36 wide this is 144.
  // paintTooltip() steps through the same numbers.
  const double others =
      10 + 14 + 8 + 8 + size.horizontalAdvance(layout.size) + 8 + percentage.horizontalAdvance(layout.percentage) + 10;
  // The name gets its full width, at most 360, and at most what the canvas leaves: 400 wide with
  // 144 for the others leaves 240. On a very narrow canvas that remainder is negative, and the
  // outer max turns it into 0.
  layout.nameWidth = std::max(0.0, std::min({name.horizontalAdvance(layout.name), 360.0, canvasWidth - 16 - others}));
  const double width = others + layout.nameWidth;
  // At least 14 for the symbol plus 6 above and below, so never lower than 26.
  layout.capsule = QRectF(8, 8, width, 6 + std::max(name.height(), 14.0) + 6);
  return layout;
}

}  // namespace

// Hands the label areas and the capsule's size to hoverChipRect() and takes the place it returns.
// restingLayer() runs first because it is what brings `labelRects_` up to the current layout.
QRectF TreemapInteractiveCanvas::placedTooltip(const QRectF& capsule) {
  restingLayer();
  const TreemapRect placed =
      TreemapTileDrawing::hoverChipRect(labelRects_, width(), height(), capsule.width(), capsule.height());
  return QRectF(placed.x, placed.y, placed.width, placed.height);
}

// Goes through the same measuring and placing as paintTooltip(), so it reports the rectangle that
// is painted; empty when no tile is hovered.
std::optional<QRectF> TreemapInteractiveCanvas::tooltipRect() {
  if (const TreemapTile* hovered = hoveredTile()) {
    return placedTooltip(tooltipLayout(*hovered, *fonts_, language_, width()).capsule);
  }
  return std::nullopt;
}

// Draws the capsule, then moves `x` past each part by the width tooltipLayout() counted for it. A
// changed gap or symbol size has to change in both functions, or the text runs out of the capsule.
void TreemapInteractiveCanvas::paintTooltip(QPainter& painter, const TreemapTile& tile) {
  const TooltipLayout layout = tooltipLayout(tile, *fonts_, language_, width());
  const QRectF capsule = placedTooltip(layout.capsule);
  const double round = capsule.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 209));
  painter.drawRoundedRect(capsule, round, round);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(vorn::qColor(vorn::VornGlassTokens::borderStrong), 1));
  // Inset by half the pen's width, so that the 1 wide border lies wholly inside the capsule; the
  // radius shrinks by the same half to stay parallel.
  painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), round - 0.5, round - 0.5);
  double x = capsule.left() + 10;
  const double middle = capsule.center().y();
  const QPixmap symbol = vorn::VornSymbolIcon::pixmap(tile.node.isDirectory() ? "folder.fill" : "doc.fill", 14,
                                                      accent(), devicePixelRatioF());
  painter.drawPixmap(QPointF(x, middle - 7), symbol);
  x += 14 + 8;
  const QFont& nameFont = fonts_->tipName;
  const QFontMetricsF& nameMetrics = fonts_->tipNameMetrics;
  const double nameWidth = layout.nameWidth;
  painter.setFont(nameFont);
  painter.setPen(Qt::white);
  // The extra 1 leaves slack for rounding, so that a name measured at exactly `nameWidth` is not
  // shortened.
  painter.drawText(QRectF(x, capsule.top(), nameWidth + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shownName(tile, language_, nameMetrics, nameWidth + 1));
  x += nameWidth + 8;
  painter.setFont(fonts_->tipSize);
  painter.setPen(accent());
  const double sizeWidth = fonts_->tipSizeMetrics.horizontalAdvance(layout.size);
  painter.drawText(QRectF(x, capsule.top(), sizeWidth + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   layout.size);
  x += sizeWidth + 8;
  painter.setFont(fonts_->tipPercentage);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textSecondary));
  painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   layout.percentage);
}

// Passes on the id of the tile under the pointer, or none between tiles. An id still finds its
// node after a new layout, where an index could mean another tile.
void TreemapInteractiveCanvas::mouseMoveEvent(QMouseEvent* event) {
  const std::vector<TreemapTile>& laidOut = tiles();
  const std::optional<size_t> hit = treemapTileAt(laidOut, event->position().x(), event->position().y());
  hoverMonitor_.setHovered(hit ? std::optional<std::string>(laidOut[*hit].id) : std::nullopt);
  QWidget::mouseMoveEvent(event);
}

void TreemapInteractiveCanvas::leaveEvent(QEvent* event) {
  // Nothing is written when no node is hovered, so the pointer leaving an unlit canvas does not
  // touch the monitor.
  if (hoverMonitor_.hoveredNodeID.get()) {
    hoverMonitor_.hoveredNodeID.set(std::nullopt);
  }
  QWidget::leaveEvent(event);
}

// Remembers where the left button went down and on which tile. The click is decided on release;
// other buttons leave the remembered press as it is.
void TreemapInteractiveCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressedAt_ = event->position();
    const std::vector<TreemapTile>& laidOut = tiles();
    const std::optional<size_t> hit = treemapTileAt(laidOut, event->position().x(), event->position().y());
    pressedOn_ = hit ? std::optional<std::string>(laidOut[*hit].id) : std::nullopt;
  }
  QWidget::mousePressEvent(event);
}

void TreemapInteractiveCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // A left release with no remembered press, for one that began elsewhere, is left to the base
  // class.
  if (event->button() != Qt::LeftButton || !pressedAt_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QPointF pressed = *pressedAt_;
  // Both halves of the press are cleared before any early return below, so that one press can
  // answer to one release only.
  pressedAt_.reset();
  // Empty when the press hit no tile. An empty value equals no id, so pressing in a gap and
  // releasing on a tile opens nothing.
  const std::optional<std::string> pressedOn = std::exchange(pressedOn_, std::nullopt);
  const QPointF at = event->position();
  // A press that moved too far to be a tap was a drag and opens nothing.
  if (!vorn::viewParts::isTap(pressed, at)) {
    return;
  }
  const std::vector<TreemapTile>& laidOut = tiles();
  const std::optional<size_t> hit = treemapTileAt(laidOut, at.x(), at.y());
  // The tile under the release must be the one pressed: a scan or a move
  // that landed in between may have put another there.
  if (hit && laidOut[*hit].id == pressedOn) {
    open(laidOut[*hit]);
  }
}

// Tells apart only the tiles that stand for a single node from those the map makes up. Files pass
// as well; what happens to them is up to `onDrillInto`.
bool TreemapInteractiveCanvas::opens(const TreemapTile& tile) {
  // The gathered children cannot be opened from here, nor what a folder
  // holds unlisted.
  return tile.id != SquarifiedTreemapLayout::otherTileId && !DiskMapParts::isUnlistedPart(tile.id);
}

// The one way to open a tile, for the mouse and for openDrawnItem() alike, so the opens() rule
// holds for both.
void TreemapInteractiveCanvas::open(const TreemapTile& tile) {
  if (!opens(tile)) {
    return;
  }
  // The tiles may be laid out again under the call: the node is copied first.
  const DiskNode node = tile.node;
  // The callback may be unset, and the tile then does nothing.
  if (onDrillInto) {
    onDrillInto(node);
  }
}

// Turns an index among the drawn tiles into the tile itself: with tiles 0, 2 and 5 drawn, index 1
// is tile 2. `index` must lie between 0 and drawnItemCount() - 1, as it is not checked here. The
// reference lasts as long as the current layout.
const TreemapTile& TreemapInteractiveCanvas::drawnTile(int index) {
  return tiles()[drawnTiles()[static_cast<size_t>(index)]];
}

int TreemapInteractiveCanvas::drawnItemCount() { return static_cast<int>(drawnTiles().size()); }

// The view points into the tile, so it has to be used or copied before the tiles are laid out
// again.
std::string_view TreemapInteractiveCanvas::drawnItemId(int index) { return drawnTile(index).id; }

// The whole label, not shortened to the tile's width as the painted one is.
QString TreemapInteractiveCanvas::drawnItemName(int index) {
  return QString::fromStdString(DiskMapParts::label(drawnTile(index).node, language_));
}

QString TreemapInteractiveCanvas::drawnItemDescription(int index) {
  const TreemapTile& tile = drawnTile(index);
  const QString size = QString::fromStdString(tileSizeText(tile.node, language_));
  // As the tooltip: a stand-in's share is no share of the folder's bytes.
  if (DiskMapParts::couldNotBeReadAtAll(tile.node)) {
    return size;
  }
  return size + QStringLiteral(", ") +
         QString::fromStdString(vorn::vornDecimal(tile.percentOfParent, 1, language_) + "%");
}

QRect TreemapInteractiveCanvas::drawnItemRect(int index) {
  return qRect(TreemapTileDrawing::drawnRect(drawnTile(index).rect)).toAlignedRect();
}

// The index among the drawn tiles at a point, or -1 for a gap or a tile too small to be drawn.
int TreemapInteractiveCanvas::drawnItemAt(QPoint at) {
  const std::optional<size_t> hit = treemapTileAt(tiles(), at.x(), at.y());
  if (!hit) {
    return -1;
  }
  const std::vector<size_t>& drawn = drawnTiles();
  // The hit counts all tiles and has to be found in the ascending list of drawn ones. With 0, 2
  // and 5 drawn, a hit on 5 gives 2; a hit on 3 stops at 5, which is not equal, and gives -1.
  const auto found = std::lower_bound(drawn.begin(), drawn.end(), *hit);
  return found != drawn.end() && *found == *hit ? static_cast<int>(found - drawn.begin()) : -1;
}

bool TreemapInteractiveCanvas::isDrawnItemHovered(int index) {
  const std::optional<std::string>& hovered = hoverMonitor_.hoveredNodeID.get();
  return hovered && *hovered == drawnTile(index).id;
}

bool TreemapInteractiveCanvas::drawnItemOpens(int index) { return opens(drawnTile(index)); }

void TreemapInteractiveCanvas::openDrawnItem(int index) { open(drawnTile(index)); }

// Builds the header row over the canvas. The folder and the language are set last, because those
// setters use the canvas and both labels.
TreemapDiskMapView::TreemapDiskMapView(CleanWorkspaceViewModel& vm, const DiskNode& activeNode, QWidget* parent)
    : vorn::VornGlassCard(14, 16, new QWidget, parent), vm_(vm) {
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(6);
  auto* symbol = new QLabel;
  symbol->setPixmap(vorn::VornSymbolIcon::pixmap("square.grid.3x2.fill", 12,
                                                 vorn::qColor(vorn::VornGlassTokens::textSecondary),
                                                 devicePixelRatioF()));
  title_ = new QLabel;
  title_->setFont(PanelStyle::font(PanelStyle::caption, QFont::DemiBold));
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::WindowText, vorn::qColor(vorn::VornGlassTokens::textSecondary));
  title_->setPalette(titlePalette);
  // The hint gives way to the title: shortened, whole in its tooltip.
  hint_ = new shellWidgets::ElidedLabel(Qt::ElideRight);
  hint_->setFont(PanelStyle::font(PanelStyle::caption2));
  QPalette hintPalette = hint_->palette();
  hintPalette.setColor(QPalette::WindowText, vorn::qColor(vorn::VornGlassTokens::textMuted));
  hint_->setPalette(hintPalette);
  header->addWidget(symbol);
  header->addWidget(title_);
  header->addStretch(1);
  header->addWidget(hint_);
  // The labels were made without a parent; adding the filled row to the column gives them the
  // content widget as parent, which then owns them.
  column->addLayout(header);
  // The canvas keeps references to the monitor and the cache, so both must remain valid for as
  // long as it paints or takes events.
  canvas_ = new TreemapInteractiveCanvas(vm_.hoverMonitor, layoutCache_);
  canvas_->onDrillInto = [this](const DiskNode& node) { vm_.drillInto(node); };
  // The only item in the column with a stretch, so the canvas takes the spare height.
  column->addWidget(canvas_, 1);
  setActiveNode(activeNode);
  setLanguage(vm_.language.get());
}

void TreemapDiskMapView::setActiveNode(const DiskNode& activeNode) { canvas_->setActiveNode(activeNode); }

// The canvas returns early when the language is unchanged, but the texts here are set each time.
// The constructor relies on that: its first call fills the labels even if the canvas already
// starts in that language.
void TreemapDiskMapView::setLanguage(vorn::VornLanguage language) {
  canvas_->setLanguage(language);
  title_->setText(QString::fromStdString(vorn::vornText("Squarified Treemap", "Kareli Treemap Haritası", language)));
  // The cast is unchecked and holds because the constructor makes `hint_` an ElidedLabel; another
  // kind of label there would need this line changed too.
  static_cast<shellWidgets::ElidedLabel*>(hint_)->setFullText(QString::fromStdString(
      vorn::vornText("Click folder tile to drill in", "İçine girmek için klasör kutusuna tıklayın", language)));
  canvas_->setAccessibleName(
      QString::fromStdString(vorn::vornText("Treemap disk map", "Treemap disk haritası", language)));
}

}  // namespace sorvik

#include "moc_TreemapDiskMapView.cpp"
