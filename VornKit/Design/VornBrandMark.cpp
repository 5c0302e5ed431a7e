/*
 * Shows either an emblem child widget or the suite mark painted by hand; the constructor makes
 * that choice once and keeps it in shown_. With an identity, the child fills the widget and
 * paintEvent draws nothing. Without one, paintEvent moves the origin so that the square is centred
 * and calls paintSuiteMark, which scales the pieces from their 64-unit box to the canvas.
 */
#include "VornKit/Design/VornBrandMark.h"

#include "VornKit/Design/Emblems/VornAppEmblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vorn {

namespace VornBrandMarkGeometry {

// A faceted "V": a long left stroke, a short upper right stroke and the
// lower right facet that joins them at the foot.
const Piece& topRightPiece() {
  static const Piece piece{{{40, 6}, {58, 6}, {60, 9}, {53, 22}, {46, 34}, {40, 27}, {37, 20}, {38, 11}}};
  return piece;
}

const Piece& leftPiece() {
  static const Piece piece{{{4, 6}, {20, 6}, {27, 17}, {37, 38}, {34, 47}, {29, 58}, {24, 52}, {6, 11}}};
  return piece;
}

const Piece& bottomRightPiece() {
  static const Piece piece{{{48, 38}, {52, 31}, {56, 36}, {55, 42}, {46, 57}, {35, 58}, {33, 55}, {42, 47}}};
  return piece;
}

const std::vector<Piece>& allPieces() {
  static const std::vector<Piece> pieces{topRightPiece(), leftPiece(), bottomRightPiece()};
  return pieces;
}

}  // namespace VornBrandMarkGeometry

namespace {

// No identity means the suite mark, also when the running application is not in the catalogue.
std::optional<VornAppIdentity> identityShown(const VornBrandMarkStyle& style) {
  switch (style.kind) {
    case VornBrandMarkStyle::Kind::app:
      return style.identity;
    case VornBrandMarkStyle::Kind::currentApp:
      return currentAppIdentity();
    case VornBrandMarkStyle::Kind::velmoraSuite:
      break;
  }
  return std::nullopt;
}

}  // namespace

// shown_ is worked out from the member style_, so style_ must stay declared before it: members are
// initialised in the order of their declaration.
VornBrandMark::VornBrandMark(double size, VornBrandMarkStyle style, QWidget* parent)
    : QWidget(parent), size_(size), style_(style), shown_(identityShown(style_)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Rounded up so that a fractional size is not cut off: 22.5 gives a widget of 23 pixels, and the
  // painted square then has 0.25 pixel free on each side.
  const int side = static_cast<int>(std::ceil(size_));
  setFixedSize(side, side);
  if (shown_) {
    // The emblem view centres its size x size square in whatever it is given.
    emblem_ = new VornAppEmblem(*shown_, size_, false, this);
    emblem_->setGeometry(rect());
  }
}

void VornBrandMark::resizeEvent(QResizeEvent* /*event*/) {
  if (emblem_ != nullptr) {
    emblem_->setGeometry(rect());
  }
}

QSize VornBrandMark::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return QSize(side, side);
}

void VornBrandMark::paintSuiteMark(QPainter& painter, double width, double height) {
  QLinearGradient shading(QPointF(0, 0), QPointF(width, height));
  shading.setColorAt(0, Qt::white);
  shading.setColorAt(0.55, QColor(0xEE, 0xF1, 0xF6));
  shading.setColorAt(1, QColor(0xC3, 0xCA, 0xD8));
  // White all along, with just the opacity changing: clear up to 0.3, strongest at the middle and
  // clear again from 0.7, which leaves one soft band across the diagonal.
  QLinearGradient sheen(QPointF(0, height), QPointF(width, 0));
  sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0));
  sheen.setColorAt(0.3, QColor::fromRgbF(1, 1, 1, 0));
  sheen.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55F));
  sheen.setColorAt(0.7, QColor::fromRgbF(1, 1, 1, 0));
  sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));

  // The axes scale separately, so a canvas that is not square stretches the mark: at 128 x 64 the
  // point (40, 6) lands on (80, 6).
  const double scaleX = width / VornBrandMarkGeometry::viewBoxSize;
  const double scaleY = height / VornBrandMarkGeometry::viewBoxSize;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const VornBrandMarkGeometry::Piece& piece : VornBrandMarkGeometry::allPieces()) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(piece[0].x() * scaleX, piece[0].y() * scaleY);
    for (size_t index = 1; index < piece.size(); ++index) {
      path.lineTo(piece[index].x() * scaleX, piece[index].y() * scaleY);
    }
    path.closeSubpath();
    // Both gradients span the whole canvas, so the light runs on from piece to piece.
    painter.fillPath(path, shading);
    painter.fillPath(path, sheen);
  }
  painter.restore();
}

void VornBrandMark::paintEvent(QPaintEvent* /*event*/) {
  if (emblem_ != nullptr) {
    return;
  }
  QPainter painter(this);
  // Centred in the widget, size x size.
  const double left = (width() - size_) / 2;
  const double top = (height() - size_) / 2;
  painter.translate(left, top);
  paintSuiteMark(painter, size_, size_);
}

}  // namespace vorn

#include "moc_VornBrandMark.cpp"
