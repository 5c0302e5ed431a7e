/*
 * Each paint fetches the shared emblem, tints a private copy if it is a template, and scales it
 * into a centred square; the fixed policy and size hint make layouts reserve that square.
 */
#include "VornKit/Design/Emblems/VornAppEmblem.h"

#include "VornKit/Design/Emblems/VornEmblemRenderer.h"

#include <QPainter>

#include <cmath>

namespace vorn {

VornAppEmblem::VornAppEmblem(VornAppIdentity app, double size, bool asTemplate, QWidget* parent)
    : QWidget(parent), app_(app), size_(size), asTemplate_(asTemplate) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize VornAppEmblem::sizeHint() const {
  // Rounding up keeps a fractional size from being clipped, 20.5 giving 21; a negative size
  // becomes 0.
  const int side = static_cast<int>(std::ceil(std::max(size_, 0.0)));
  return QSize(side, side);
}

void VornAppEmblem::paintEvent(QPaintEvent* /*event*/) {
  const auto emblem = VornEmblemRenderer::image(app_, size_, imageScale, asTemplate_);
  // QImage copies share pixels until one is written, so the tinting below leaves the renderer's
  // bitmap unchanged.
  QImage shown = emblem->bitmap;
  if (emblem->isTemplate) {
    // Only the emblem's coverage counts: it is filled with the foreground.
    shown = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&shown);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shown.rect(), palette().color(QPalette::WindowText));
  }
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  const QRectF square((width() - size_) / 2, (height() - size_) / 2, size_, size_);
  painter.drawImage(square, shown);
}

}  // namespace vorn

#include "moc_VornAppEmblem.cpp"
