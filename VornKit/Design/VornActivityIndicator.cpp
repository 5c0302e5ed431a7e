/*
 * Animates the ring with a timer that runs between show and hide: each tick advances the angle and
 * asks for a repaint, which draws from that angle.
 */
#include "VornKit/Design/VornActivityIndicator.h"

#include <QPainter>

#include <algorithm>

namespace vorn {

VornActivityIndicator::VornActivityIndicator(int side, QColor tint, QWidget* parent)
    : QWidget(parent), side_(side), tint_(tint) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Twelve ticks of 30 degrees make a turn, 12 × 80 = 960 ms.
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void VornActivityIndicator::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double line = std::max(1.5, side_ / 8.0);
  QPen pen(tint_, line);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF ring = QRectF(rect()).adjusted(line, line, -line, -line);
  // Qt measures arcs in sixteenths of a degree, anticlockwise, so the minus sign makes the ring
  // turn clockwise.
  painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

void VornActivityIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
}

void VornActivityIndicator::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

}  // namespace vorn
