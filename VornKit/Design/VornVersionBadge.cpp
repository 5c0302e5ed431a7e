/*
 * Draws the version text in a capsule whose preferred size is computed from that text. sizeHint,
 * minimumSizeHint and painting share one font and the same paddings, so at its preferred size the
 * text fits whole. When a layout gives less width, shownText shortens the text at paint time while
 * text() keeps the full form.
 */
#include "VornKit/Design/VornVersionBadge.h"

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornQtColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorn {

VornVersionBadge::VornVersionBadge(VornAppVersion version, bool showBuild, QWidget* parent)
    : QWidget(parent), version_(std::move(version)), showBuild_(showBuild) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Maximum lets a layout shrink the badge below its size hint, down to minimumSizeHint, but not
  // stretch it.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setFont(badgeFont());
  setToolTip(QString::fromStdString(version_.detailedDisplay()));
}

void VornVersionBadge::setVersion(VornAppVersion version, bool showBuild) {
  version_ = std::move(version);
  showBuild_ = showBuild;
  setToolTip(QString::fromStdString(version_.detailedDisplay()));
  // A new text can change the preferred width, so the layout has to ask again; update() alone
  // would repaint at the old size.
  updateGeometry();
  update();
}

QString VornVersionBadge::text() const {
  return QString::fromStdString(showBuild_ ? version_.detailedDisplay() : version_.tag());
}

QFont VornVersionBadge::badgeFont() {
  return VornFonts::monospaced(10, QFont::DemiBold);
}

// Rounded up, because a fraction lost here would already cut the text: 51.2 pixels of text plus 14
// of padding gives 66.
QSize VornVersionBadge::sizeHint() const {
  const QFontMetricsF metrics(font());
  const double width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
  const double height = metrics.height() + 2 * verticalPadding;
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize VornVersionBadge::minimumSizeHint() const {
  const double ellipsis = QFontMetricsF(font()).horizontalAdvance(QChar(0x2026));
  return {static_cast<int>(std::ceil(ellipsis + 2 * horizontalPadding)), sizeHint().height()};
}

QString VornVersionBadge::shownText() const {
  // Rounded down, the opposite of sizeHint, so the text never counts on part of a pixel: a width
  // of 60 leaves 46. A widget narrower than its padding would give a negative room, which is
  // raised to 0 below.
  const int room = static_cast<int>(std::floor(width() - 2 * horizontalPadding));
  return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void VornVersionBadge::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  const double radius = bounds.height() / 2;

  QPainterPath capsule;
  capsule.addRoundedRect(bounds, radius, radius);
  painter.fillPath(capsule, qColor(VornGlassTokens::surface2));

  // Stroked inside the edge: the pen's centre runs half a line width in.
  const double inset = borderWidth / 2;
  // The radius shrinks by the same inset, which keeps the outline concentric with the fill: a
  // height of 18 gives 9 for the fill and 8.5 here.
  QPainterPath border;
  border.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
  painter.setPen(QPen(qColor(VornGlassTokens::borderSubtle), borderWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(border);

  painter.setPen(qColor(VornGlassTokens::textSecondary));
  painter.setFont(font());
  painter.drawText(bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding,
                                   -verticalPadding),
                   Qt::AlignCenter, shownText());
}

}  // namespace vorn

#include "moc_VornVersionBadge.cpp"
