#include "VornKit/Design/VornGroundBackground.h"

#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Utilities/ForegroundGate.h"

#include <cmath>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace vorn {

VornGroundBackground::VornGroundBackground(VornProductPalette palette, QWidget* parent)
    : QWidget(parent), palette_(palette) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VornGroundBackground::paintEvent(QPaintEvent* /*event*/) {
  preparePicture();
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

void VornGroundBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Painted in a turn of its own, not in the first frame that shows it: a
  // window's ground often first shows when a cover over it goes (a scan's
  // overlay), in a frame that paints everything else as well.
  if (!preparePending_) {
    preparePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          preparePending_ = false;
          preparePicture();
        },
        Qt::QueuedConnection);
  }
}

void VornGroundBackground::preparePicture() {
  // Both gradients over the whole window cost a millisecond and a half or
  // more, in every frame that shows any of the ground; the picture is kept
  // for the size, direction and pixel ratio it was painted at, and only
  // copied.
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  const qreal pixelRatio = devicePixelRatioF();
  if (!picture_.isNull() && picture_.devicePixelRatio() == pixelRatio && picture_.size() == size() * pixelRatio &&
      pictureMirrored_ == mirrored) {
    return;
  }
  // Frame work, though painted in a turn of its own.
  const foregroundGate::Closed frameWork;
  picture_ = QPixmap(size() * pixelRatio);
  picture_.setDevicePixelRatio(pixelRatio);
  QPainter painter(&picture_);
  paint(painter, QRectF(rect()), palette_, mirrored);
  pictureMirrored_ = mirrored;
}

void VornGroundBackground::paint(QPainter& painter, const QRectF& bounds, VornProductPalette palette,
                                 bool mirrored) {
  // Leading is the right edge under a right-to-left layout.
  const QPointF leadingTop = mirrored ? bounds.topRight() : bounds.topLeft();
  const QPointF trailingBottom = mirrored ? bounds.bottomLeft() : bounds.bottomRight();

  const VornGroundStops stops = groundStops(palette);
  QLinearGradient ground(leadingTop, trailingBottom);
  ground.setColorAt(0, qColor(stops.topLeft));
  ground.setColorAt(0.5, qColor(stops.middle));
  ground.setColorAt(1, qColor(stops.bottomRight));
  painter.fillRect(bounds, ground);

  // Colour stop 0 lies on the focal circle (the start radius), stop 1 on the
  // outer circle; inside the start radius the first stop's colour holds.
  QRadialGradient glow(leadingTop, glowEndRadius, leadingTop, glowStartRadius);
  glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, static_cast<float>(glowOpacity)));
  glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
  // Beyond its outer circle the glow adds nothing (its last stop is clear):
  // only the square round the circle is filled, a quarter of a window's
  // ground or less instead of all of it (a radial gradient costs tens of
  // nanoseconds a pixel).
  const QRectF reach(leadingTop - QPointF(glowEndRadius, glowEndRadius),
                     QSizeF(2 * glowEndRadius, 2 * glowEndRadius));
  const QRectF lit = bounds.intersected(reach);
  if (lit.isEmpty()) {
    return;
  }
  // The glow has no edge to keep sharp: it is painted at a quarter of its
  // size and drawn enlarged, smoothly. Painted whole, it took 20 ms and more
  // of the processor for a dialog's first frame; a quarter of its size is a
  // sixteenth of the pixels, and the enlargement costs a few nanoseconds
  // each. Apart it differs by at most a step of its 8-bit colour.
  constexpr double reduction = 4;
  const QSize small(static_cast<int>(std::ceil(lit.width() / reduction)) + 1,
                    static_cast<int>(std::ceil(lit.height() / reduction)) + 1);
  QImage picture(small, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter reduced(&picture);
    reduced.scale(1 / reduction, 1 / reduction);
    reduced.translate(-lit.topLeft());
    // All of it, its last row and column too, which the enlargement blends
    // into the edge of the lit room.
    reduced.fillRect(QRectF(lit.topLeft(), QSizeF(small) * reduction), glow);
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(lit, picture, QRectF(0, 0, lit.width() / reduction, lit.height() / reduction));
  painter.restore();
}

}  // namespace vorn

#include "moc_VornGroundBackground.cpp"
