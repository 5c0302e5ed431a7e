/*
 * Advances a phase by timer while the widget is shown and draws it through the static paint, which
 * takes all its state as arguments so that other widgets can draw the same frame.
 */
#include "VornKit/Design/VornActivitySpinner.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace vorn {

VornActivitySpinner::VornActivitySpinner(int side, const QColor& tint, QWidget* parent)
    : QWidget(parent), tint_(tint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(side, side);
  timer_.setInterval(frameMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // A turn takes twelve ticks, 12 × 60 = 720 ms; fmod keeps the phase below 1.
    phase_ = std::fmod(phase_ + 1.0 / 12, 1.0);
    update();
  });
}

void VornActivitySpinner::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

void VornActivitySpinner::paint(QPainter& painter, const QRectF& square, double phase, const QColor& tint) {
  const double side = std::min(square.width(), square.height());
  const double line = std::max(1.5, side / 7);
  // The stroke straddles the ring's edge, so the ring is inset by half a line: a side of 14 gives
  // a line of 2 and a ring of 12.
  const QRectF ring(square.center().x() - side / 2 + line / 2, square.center().y() - side / 2 + line / 2,
                    side - line, side - line);
  // The painter may be a caller's, so its pen, brush and hints are put back afterwards.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(tint, line);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, anticlockwise.
  const int start = static_cast<int>(std::lround(-phase * 360 * 16));
  painter.drawArc(ring, start, 270 * 16);
  painter.restore();
}

void VornActivitySpinner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), phase_, tint_);
}

void VornActivitySpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
}

void VornActivitySpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.stop();
}

}  // namespace vorn

#include "moc_VornActivitySpinner.cpp"
