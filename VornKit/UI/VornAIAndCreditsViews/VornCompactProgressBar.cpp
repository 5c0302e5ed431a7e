/*
 * Paints a two-layer capsule bar. setRatio stores the ratio and tint and schedules a repaint, and
 * paintEvent turns them into a fill width through fillWidth, which is static and so can be called
 * without a widget.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCompactProgressBar.h"

#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn {

VornCompactProgressBar::VornCompactProgressBar(double ratio, const QColor& tint, QWidget* parent)
    : QWidget(parent), ratio_(ratio), tint_(tint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(barHeight);
}

void VornCompactProgressBar::setRatio(double ratio, const QColor& tint) {
  ratio_ = ratio;
  tint_ = tint;
  update();
}

double VornCompactProgressBar::fillWidth(double ratio, double width) {
  // The negated comparisons also catch NaN, since any ordered comparison with it is false; `ratio
  // <= 0` would let it through.
  if (!(ratio > 0) || !(width > 0)) {
    return 0;
  }
  const double clamped = std::min(ratio, 1.0);
  // On a bar 120 wide, 0.5 gives 60, and 0.01 gives 1.2, which is raised to 4. The outer min keeps
  // a bar only 3 wide from getting a fill of 4.
  return std::min(width, std::max(clamped * width, minimumFill));
}

void VornCompactProgressBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(rect());
  painter.setBrush(qColor(VornGlassTokens::surface2));
  painter.drawPath(glassShape::capsule(track));
  const double fill = fillWidth(ratio_, track.width());
  if (fill > 0) {
    painter.setBrush(tint_);
    // The leading edge: the right one in a right-to-left layout.
    const double left = layoutDirection() == Qt::RightToLeft ? track.right() - fill : track.left();
    painter.drawPath(glassShape::capsule(QRectF(left, track.top(), fill, track.height())));
  }
}

}  // namespace vorn

#include "moc_VornCompactProgressBar.cpp"
