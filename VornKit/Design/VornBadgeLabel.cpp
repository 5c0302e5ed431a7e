/*
 * Paints a plain-text label over an antialiased rounded fill, background first and QLabel's own
 * drawing on top.
 */
#include "VornKit/Design/VornBadgeLabel.h"

#include <QPainter>

#include <algorithm>

namespace vorn {

VornBadgeLabel::VornBadgeLabel(QColor fill, double radius, QWidget* parent)
    : QLabel(parent), fill_(std::move(fill)), radius_(radius) {
  setTextFormat(Qt::PlainText);
}

void VornBadgeLabel::setFill(const QColor& fill) {
  if (fill != fill_) {
    fill_ = fill;
    update();
  }
}

void VornBadgeLabel::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before QLabel::paintEvent opens its own on the same
    // widget.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    const QRectF bounds(rect());
    // A 40 x 16 badge with radius -1 gets 8.
    const double radius = radius_ < 0 ? std::min(bounds.width(), bounds.height()) / 2 : radius_;
    painter.drawRoundedRect(bounds, radius, radius);
  }
  QLabel::paintEvent(event);
}

}  // namespace vorn
