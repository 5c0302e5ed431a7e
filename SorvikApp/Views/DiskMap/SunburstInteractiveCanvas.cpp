/*
 * Draws the sunburst as a widget: sectors and hub through pictures_, the tooltip live above them,
 * with mouse input turned into hover state and drill callbacks. setContent replaces folder,
 * sectors and language together; each paint then gathers what the pictures depend on into one
 * SunburstPictureInputs and passes it to pictures_. Drawing of the hub, hit testing and the
 * accessible rectangles all compute their geometry from the widget's current size. Sector indexes
 * hold only for the current segments_ list, while ids carry over from one list to the next. The
 * hovered node lives in the shared monitor, so a hover set elsewhere shows here too.
 */
#include "SorvikApp/Views/DiskMap/SunburstInteractiveCanvas.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/TimelineMarks.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace sorvik {

namespace {

using shellWidgets::qs;

QColor accent() { return vorn::qColor(vorn::accentColor(vorn::VornProductPalette::deepEmerald)); }

QString nodeName(const DiskNode& node) { return sorvik::displayText(node.name()); }

// The hub's last line: the folder's file count, or, for a folder that
// could not be read at all, that.
std::string hubCountText(const DiskNode& folder, vorn::VornLanguage language) {
  if (DiskMapParts::couldNotBeReadAtAll(folder)) {
    return DiskMapParts::unreadableText(folder, language);
  }
  return DiskMapTexts::fileCount(folder.fileCount(), language);
}

}  // namespace

// Built once per canvas and never changed, so that hubLabelHeight and tooltipCard measure with the
// same fonts that the painting uses.
struct SunburstCanvasFonts {
  QFont hubName = vorn::VornFonts::system(13, QFont::DemiBold);
  QFont hubSize = vorn::VornFonts::system(15, QFont::Bold);
  QFont caption2 = PanelStyle::font(PanelStyle::caption2);
  QFont tipName = vorn::VornFonts::system(12.5, QFont::DemiBold);
  QFont caption = PanelStyle::font(PanelStyle::caption);
  QFont captionSemibold = PanelStyle::font(PanelStyle::caption, QFont::DemiBold);
};

// segments_ starts as an empty list and not as null, because painting, hit testing and the
// accessible items dereference it without a check.
SunburstInteractiveCanvas::SunburstInteractiveCanvas(DiskHoverMonitor& hoverMonitor, QWidget* parent)
    : QWidget(parent),
      hoverMonitor_(hoverMonitor),
      fonts_(std::make_unique<const SunburstCanvasFonts>()),
      segments_(std::make_shared<const std::vector<SunburstSegment>>()),
      pictures_(*this, [this] { update(); }) {
  // Without tracking, Qt sends move events only while a button is held, and nothing would light
  // under a free pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The Space bar previews the focused item here (see SpaceKeyPreviewFilter).
  setProperty("previewsOnSpace", true);
  setMinimumSize(260, 240);
  diskMapAccessibility::installFactory();
  // The monitor announces a change before it stores it; a repaint is only
  // asked for here and runs after the store.
  connect(&hoverMonitor_, &ObservableObject::objectWillChange, this, [this] { update(); });
}

SunburstInteractiveCanvas::~SunburstInteractiveCanvas() = default;

void SunburstInteractiveCanvas::setContent(const DiskNode& activeNode, Segments segments, bool canDrillUp,
                                           vorn::VornLanguage language) {
  activeNode_ = activeNode;
  // Keeps the rule set in the constructor: segments_ is never null.
  if (segments == nullptr) {
    segments = std::make_shared<const std::vector<SunburstSegment>>();
  }
  // pictures_ gets the list before the move below empties the local pointer. Both must hold the
  // same list: pictures are asked for with the one in pictures_, while hits and hovers are looked
  // up in segments_.
  pictures_.setSectors(segments);
  segments_ = std::move(segments);
  canDrillUp_ = canDrillUp;
  language_ = language;
  setAccessibleName(qs(vorn::vornText("Sunburst disk map of ", "Sunburst disk haritası: ", language)) +
                    nodeName(activeNode));
  diskMapAccessibility::announceNewLayout(*this);
  update();
  // A drill, a click on the hub: the worker starts on the new sectors'
  // picture now, not at the frame asked for above, which would come a
  // frame's wait and paint later.
  requestPictureAhead();
}

// Call it after the content or size is stored, since pictureInputs reads both. The native window
// handle is null until the top-level window has been created, hence its test before isExposed. For
// a hidden or unexposed window nothing is asked for, which spares work on a picture nobody would
// see yet.
void SunburstInteractiveCanvas::requestPictureAhead() {
  const QWindow* shownIn = window()->windowHandle();
  if (isVisible() && !segments_->empty() && shownIn != nullptr && shownIn->isExposed()) {
    pictures_.request(pictureInputs());
  }
}

SunburstGeometry SunburstInteractiveCanvas::drawingGeometry() const {
  return SunburstGeometry::forSize(width(), height());
}

// Searches by id, so the answer follows the monitor whoever set it. Null means either that nothing
// is hovered or that the hovered node has no sector in this list. The pointer leads into
// *segments_ and must not be kept past the next setContent, which may release that list.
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

// Gathers what the pictures depend on. The hub's part is a string built from what drawHub shows:
// an unlit hub that can go up, with language value 0, begins with "0 1 0", followed by the name,
// the size and the count on lines of their own. Anything new drawn in the hub belongs in this
// string as well, or a kept picture could not be told from an outdated one.
SunburstPictureInputs SunburstInteractiveCanvas::pictureInputs() const {
  const bool lit = hover_.isHubHovered() && canDrillUp_;
  QString hub = QStringLiteral("%1 %2 %3").arg(lit ? 1 : 0).arg(canDrillUp_ ? 1 : 0).arg(static_cast<int>(language_));
  if (activeNode_) {
    hub += QLatin1Char('\n') + nodeName(*activeNode_) + QLatin1Char('\n') +
           qs(vorn::VornByteFormatter::format(activeNode_->effectiveSize(), language_)) + QLatin1Char('\n') +
           qs(hubCountText(*activeNode_, language_));
  }
  return {pictures_.sectors(), size(), devicePixelRatioF(), hoverMonitor_.hoveredNodeID.get(), std::move(hub)};
}

void SunburstInteractiveCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (vorn::timelineMarks::areOn()) {
    vorn::timelineMarks::mark("map canvas resized " + std::to_string(width()) + "x" + std::to_string(height()) +
                              (isVisible() ? "" : ", hidden"));
  }
  // The widget already has its new size when Qt delivers this event, so the geometry and the
  // picture inputs used below are those of the new size.
  pictures_.sizeChanged();
  // The sectors' places on the screen moved.
  diskMapAccessibility::announceNewLayout(*this);
  // The window laid out again after the result came (its first showing),
  // or resized: the picture of the new size is started now.
  requestPictureAhead();
}

void SunburstInteractiveCanvas::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  const SunburstSegment* hovered = hoveredSegment();
  // One reading serves the whole frame, so that the sectors, the test for a current picture and
  // the hub agree with each other.
  const SunburstPictureInputs now = pictureInputs();
  pictures_.paintSectors(painter, now, hovered);
  const bool laidDown = pictures_.isCurrent(now);
  painter.setRenderHint(QPainter::Antialiasing);
  paintHub(painter, now);
  if (hovered != nullptr) {
    paintTooltip(painter, *hovered);
  }
  // Called on each paint whose sector picture is current, not just the first, and only after the
  // hub and tooltip are drawn over it. A receiver that wants a single call has to keep count
  // itself.
  if (laidDown && onPictureLaidDown) {
    onPictureLaidDown();
  }
}

// Must add up exactly what paintHubLabel steps through: three lines with two gaps and, when the
// canvas can go up, the arrow and one more gap. Lines of 16, 18 and 13 with gaps of 2 would make
// 51. A line added there and not here would push the label off the hub's centre.
double SunburstInteractiveCanvas::hubLabelHeight() const {
  const double lines = QFontMetricsF(fonts_->hubName).height() + QFontMetricsF(fonts_->hubSize).height() +
                       QFontMetricsF(fonts_->caption2).height() + 2 * hubLabelSpacing;
  return canDrillUp_ ? lines + hubSymbolSide + hubLabelSpacing : lines;
}

void SunburstInteractiveCanvas::paintHub(QPainter& painter, const SunburstPictureInputs& now) {
  // Drawn afresh, the disc and its three lines of text took a millisecond
  // and more of every frame (the scan's first map, each hover's): the hub is
  // kept as one picture of what it shows, over a box that holds the disc and
  // the label's widest line, on whole device pixels so that it lands on the
  // very pixels it would have been drawn on.
  const SunburstGeometry geometry = drawingGeometry();
  const bool lit = hover_.isHubHovered() && canDrillUp_;
  const double radius = geometry.radius;
  // Half the box's side is the largest of three needs: the disc with room for its rim, the label's
  // width and the label's height. The middle one is half of the label's 0.52 of the radius, plus
  // the 20 by which the lower lines reach out on each side, plus 2 to spare: at radius 100, 26 +
  // 22 = 48.
  const double half =
      std::max({radius * SunburstGeometry::hubDiscRatio + 2, radius * 0.26 + 22, hubLabelHeight() / 2 + 2});
  const qreal ratio = now.ratio;
  // Rounded down to a whole device pixel: at ratio 1.5 a corner at 10.5 becomes floor(15.75) / 1.5
  // = 10.
  const QPointF topLeft(std::floor((geometry.centerX - half) * ratio) / ratio,
                        std::floor((geometry.centerY - half) * ratio) / ratio);
  const QPixmap& hub = pictures_.hub(now, [&] {
    // The side is in device pixels. The 2 extra make up for the corner's rounding, which moves the
    // box up and left by less than a pixel and would otherwise bring its far edges in. A half of
    // 60 at ratio 1.5 gives 182.
    const int side = static_cast<int>(std::ceil(2 * half * ratio)) + 2;
    QPixmap picture(side, side);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter hubPainter(&picture);
    hubPainter.setRenderHint(QPainter::Antialiasing);
    // Lets drawHub keep using canvas coordinates: the box's corner falls on the picture's origin.
    // The ratio set above makes this painter work in logical units, like the canvas's own.
    hubPainter.translate(-topLeft);
    drawHub(hubPainter, geometry, lit);
    hubPainter.end();
    return picture;
  });
  painter.drawPixmap(topLeft, hub);
}

// Draws in canvas coordinates, whatever surface the painter is on. Being lit changes the fill and
// the rim but not the label.
void SunburstInteractiveCanvas::drawHub(QPainter& painter, const SunburstGeometry& geometry, bool lit) const {
  const QColor hubFill = lit ? vorn::qColor(vorn::vornWhite(0.16)) : vorn::withAlpha(QColor(0x0B, 0x21, 0x24), 0.78);
  painter.setBrush(hubFill);
  painter.setPen(QPen(lit ? accent() : vorn::qColor(vorn::VornGlassTokens::borderSubtle), 1.4));
  const double hubRadius = geometry.radius * SunburstGeometry::hubDiscRatio;
  painter.drawEllipse(QPointF(geometry.centerX, geometry.centerY), hubRadius, hubRadius);
  paintHubLabel(painter, geometry);
}

void SunburstInteractiveCanvas::paintHubLabel(QPainter& painter, const SunburstGeometry& geometry) const {
  // Before the first setContent there is no folder, and the disc stays blank.
  if (!activeNode_) {
    return;
  }
  // The name is held to this width and shortened in its middle; the size and count lines get 20
  // more on each side. At radius 100 that is 52 and 92. The box in paintHub is computed from the
  // same figures, so change them together.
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
                   qs(vorn::VornByteFormatter::format(activeNode_->effectiveSize(), language_)));
  y += sizeMetrics.height() + hubLabelSpacing;
  painter.setFont(countFont);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textSecondary));
  painter.drawText(QRectF(left - 20, y, width + 40, countMetrics.height()), Qt::AlignCenter,
                   countMetrics.elidedText(qs(hubCountText(*activeNode_, language_)), Qt::ElideRight, width + 40));
}

namespace {

// One set of strings for measuring the card, drawing it and naming the sector to accessibility, so
// that what is read out matches what is drawn.
struct TooltipTexts {
  QString name;
  QString size;
  QString percentage;
  QString fileCount;  // or what could not be read; empty for a file
  QString files;      // the same after a bullet, as drawn
  QString hint;       // empty for a file
};

TooltipTexts tooltipTexts(const SunburstSegment& segment, vorn::VornLanguage language) {
  TooltipTexts texts;
  texts.name = qs(DiskMapParts::label(segment.node, language));
  texts.size = qs(vorn::VornByteFormatter::format(segment.node.effectiveSize(), language));
  texts.percentage = qs(vorn::vornDecimal(segment.percentOfRoot, 1, language) + "%");
  // The unlisted part is never opened.
  const bool opens = segment.node.isDirectory() && !DiskMapParts::isUnlistedPart(segment.id);
  // Being unreadable comes before the count and does not depend on the node being a folder that
  // opens.
  if (segment.node.isUnreadable()) {
    texts.fileCount = qs(DiskMapParts::unreadableText(segment.node, language));
  } else if (opens) {
    texts.fileCount = qs(DiskMapTexts::fileCount(segment.node.fileCount(), language));
  }
  if (!texts.fileCount.isEmpty()) {
    texts.files = QStringLiteral("• ") + texts.fileCount;
  }
  if (opens) {
    texts.hint = qs(vorn::vornText("Click to open", "Açmak için tıkla", language));
  }
  return texts;
}

}  // namespace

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
  // The fixed part of the width: 12 at each side, the 10 wide dot and the 10 after it, 44 in all;
  // a hint adds 14 and its own width. On a canvas 300 wide without a hint the texts get at most
  // 300 - 16 - 44 = 240, which makes a card of 284.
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
  // Centred near the top edge whatever the pointer's place, so the card stays still while the
  // pointer moves within a sector.
  return QRectF((this->width() - width) / 2, 4, width, height);
}

std::optional<QRectF> SunburstInteractiveCanvas::tooltipRect() const {
  if (const SunburstSegment* hovered = hoveredSegment()) {
    return tooltipCard(*hovered);
  }
  return std::nullopt;
}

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
  // Drawn half a unit in, with the radius reduced to match, so that the 1 wide stroke lies inside
  // the card's edge and does not straddle it.
  painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);

  const QFontMetricsF nameMetrics(fonts_->tipName);
  const QFontMetricsF sizeMetrics(fonts_->captionSemibold);
  const QFontMetricsF captionMetrics(fonts_->caption);
  double x = card.left() + 12;
  painter.setPen(Qt::NoPen);
  painter.setBrush(vorn::qColor(segment.color));
  painter.drawEllipse(QRectF(x, card.center().y() - 5, 10, 10));
  x += 10 + 10;
  // Takes the fixed widths of tooltipCard off again: 44, then 14 and the hint. A gap changed in
  // one of the two methods only would let the texts run into the hint or leave them short of room.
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
  // drawText with a point takes the baseline, not the top, hence the ascent. All pieces of this
  // line use the caption font's ascent and so share one baseline, though the size is in semibold.
  painter.drawText(QPointF(lineX, y + captionMetrics.ascent()), texts.size);
  lineX += sizeMetrics.horizontalAdvance(texts.size) + 8;
  painter.setFont(fonts_->caption);
  painter.setPen(vorn::qColor(vorn::VornGlassTokens::textSecondary));
  painter.drawText(QPointF(lineX, y + captionMetrics.ascent()), texts.percentage);
  lineX += captionMetrics.horizontalAdvance(texts.percentage) + 8;
  if (!texts.files.isEmpty()) {
    // The count gets what the size and percentage leave over. Those two are not shortened and may
    // use up the whole line, so the rest is kept from going below zero.
    painter.drawText(QPointF(lineX, y + captionMetrics.ascent()),
                     captionMetrics.elidedText(texts.files, Qt::ElideRight, std::max(0.0, x + textWidth - lineX)));
  }
  if (!texts.hint.isEmpty()) {
    painter.setFont(fonts_->caption2);
    painter.setPen(vorn::qColor(vorn::VornGlassTokens::textMuted));
    const double hintWidth = QFontMetricsF(fonts_->caption2).horizontalAdvance(texts.hint);
    // The hint stands against the right padding, centred over the height of both lines; the extra
    // 1 leaves room for rounding in its measured width.
    painter.drawText(QRectF(card.right() - 12 - hintWidth, card.top(), hintWidth + 1, card.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, texts.hint);
  }
  painter.restore();
}

void SunburstInteractiveCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  const SunburstHit hit = drawingGeometry().hitTest(*segments_, at.x(), at.y());
  // Only the hub's flag asks for a repaint here. A change of the hovered node brings its own
  // through the monitor's announcement, connected in the constructor.
  if (hover_.pointerMoved(hit, *segments_, hoverMonitor_)) {
    update();
  }
  QWidget::mouseMoveEvent(event);
}

// No move event follows once the pointer is outside, so without this the last sector or the hub
// would stay lit.
void SunburstInteractiveCanvas::leaveEvent(QEvent* event) {
  if (hover_.pointerLeft(hoverMonitor_)) {
    update();
  }
  QWidget::leaveEvent(event);
}

void SunburstInteractiveCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The item is remembered by id and not by index, because a new list may arrive before the
    // release and give the index to another node.
    pressedAt_ = event->position();
    pressedOn_ = hitItem(event->position());
  }
  QWidget::mousePressEvent(event);
}

// Tells three cases apart in one comparable value: an empty string for the hub, the id for a
// sector, no value for anywhere else.
std::optional<std::string> SunburstInteractiveCanvas::hitItem(const QPointF& at) const {
  const SunburstHit hit = drawingGeometry().hitTest(*segments_, at.x(), at.y());
  switch (hit.kind) {
    case SunburstHitKind::hub:
      return std::string();  // no node's id is empty
    case SunburstHitKind::segment:
      return (*segments_)[hit.segmentIndex].id;
    default:
      return std::nullopt;
  }
}

void SunburstInteractiveCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QPointF pressed = *pressedAt_;
  // The press is used up before any check or callback, so a refused release leaves nothing behind
  // for a later one to pair with.
  pressedAt_.reset();
  const std::optional<std::string> pressedOn = std::exchange(pressedOn_, std::nullopt);
  const QPointF at = event->position();
  // The sector under the release must be the one pressed: a scan or a
  // move that landed in between may have put another there.
  if (!vorn::viewParts::isTap(pressed, at) || hitItem(at) != pressedOn) {
    return;
  }
  // A press and release that both missed the map also compare equal above, as two optionals
  // without a value; they end here with neither branch taken.
  const SunburstHit hit = drawingGeometry().hitTest(*segments_, at.x(), at.y());
  if (hit.kind == SunburstHitKind::hub) {
    if (onDrillUp) {
      onDrillUp();
    }
  } else if (hit.kind == SunburstHitKind::segment) {
    open(hit.segmentIndex);
  }
}

bool SunburstInteractiveCanvas::opens(const SunburstSegment& segment) {
  // What a folder holds unlisted has nothing to open.
  return !DiskMapParts::isUnlistedPart(segment.id);
}

// The one way in for clicks and for accessibility. An index past the end and the unlisted part are
// ignored.
void SunburstInteractiveCanvas::open(size_t index) {
  // The list may change under the call: the node is copied first.
  const Segments keep = segments_;
  if (index >= keep->size() || !opens((*keep)[index])) {
    return;
  }
  const DiskNode node = (*keep)[index].node;
  if (onDrillInto) {
    onDrillInto(node);
  }
}

QRectF SunburstInteractiveCanvas::sectorBounds(const SunburstSegment& segment) const {
  // The ends of both arcs, and the outer arc's points at 12, 3, 6 and 9
  // o'clock that lie within its sweep.
  const SunburstGeometry geometry = drawingGeometry();
  double left = geometry.centerX;
  double right = left;
  double top = geometry.centerY;
  double bottom = top;
  // Makes the first point replace the centre the box starts from; otherwise each sector's box
  // would stretch to the middle of the map.
  bool first = true;
  const auto take = [&](double ratio, double angle) {
    // Angles start at 12 o'clock and grow clockwise, with y pointing down: a quarter turn has sine
    // 1 and cosine 0 and lands straight to the right of the centre.
    const double x = geometry.centerX + geometry.radius * ratio * std::sin(angle);
    const double y = geometry.centerY - geometry.radius * ratio * std::cos(angle);
    left = first ? x : std::min(left, x);
    right = first ? x : std::max(right, x);
    top = first ? y : std::min(top, y);
    bottom = first ? y : std::max(bottom, y);
    first = false;
  };
  for (const double ratio : {segment.innerRatio, segment.outerRatio}) {
    take(ratio, segment.startRad);
    take(ratio, segment.endRad);
  }
  // A sector from an eighth to three eighths of a turn, at an outer distance of 100, has arc ends
  // only 70.7 to the right; the point at 3 o'clock brings the box out to 100. The inner arc needs
  // no such points, as the outer one reaches further in the same direction. The comparison is
  // strict because the ends are already taken.
  for (int quarter = 0; quarter <= 4; ++quarter) {
    const double angle = quarter * std::numbers::pi / 2;
    if (segment.startRad < angle && angle < segment.endRad) {
      take(segment.outerRatio, angle);
    }
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Accessibility sees the sectors as items 0 to count - 1 of the current list. The methods below
// that take an index, openDrawnItem apart, use it unchecked, so it must come from this list and
// not from one before a setContent.
int SunburstInteractiveCanvas::drawnItemCount() { return static_cast<int>(segments_->size()); }

// The view points into the list's own string and lives no longer than that list.
std::string_view SunburstInteractiveCanvas::drawnItemId(int index) {
  return (*segments_)[static_cast<size_t>(index)].id;
}

QString SunburstInteractiveCanvas::drawnItemName(int index) {
  return tooltipTexts((*segments_)[static_cast<size_t>(index)], language_).name;
}

// Takes the count without the bullet it is drawn with, and leaves the hint out.
QString SunburstInteractiveCanvas::drawnItemDescription(int index) {
  const TooltipTexts texts = tooltipTexts((*segments_)[static_cast<size_t>(index)], language_);
  QString description = texts.size + QStringLiteral(", ") + texts.percentage;
  if (!texts.fileCount.isEmpty()) {
    description += QStringLiteral(", ") + texts.fileCount;
  }
  return description;
}

// Rounded outwards to whole pixels, so a side at 10.4 goes to 10 and one at 20.2 to 21, and no
// edge of the sector is cut.
QRect SunburstInteractiveCanvas::drawnItemRect(int index) {
  return sectorBounds((*segments_)[static_cast<size_t>(index)]).toAlignedRect();
}

// The hub is not an item and gives -1, just like a point outside the sectors.
int SunburstInteractiveCanvas::drawnItemAt(QPoint at) {
  const SunburstHit hit = drawingGeometry().hitTest(*segments_, at.x(), at.y());
  return hit.kind == SunburstHitKind::segment ? static_cast<int>(hit.segmentIndex) : -1;
}

bool SunburstInteractiveCanvas::isDrawnItemHovered(int index) {
  const std::optional<std::string>& hovered = hoverMonitor_.hoveredNodeID.get();
  return hovered && *hovered == (*segments_)[static_cast<size_t>(index)].id;
}

bool SunburstInteractiveCanvas::drawnItemOpens(int index) { return opens((*segments_)[static_cast<size_t>(index)]); }

// A negative index turns into a huge size_t here and is rejected by the range check in open.
void SunburstInteractiveCanvas::openDrawnItem(int index) { open(static_cast<size_t>(index)); }

}  // namespace sorvik

#include "moc_SunburstInteractiveCanvas.cpp"
