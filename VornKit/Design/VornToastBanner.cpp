/*
 * Draws a capsule-shaped notice and the soft shadow around it. The constructor lays out symbol and
 * text inside the capsule's padding, limitWidth() refits the text to a given width, and
 * paintEvent() draws the shadow picture first and the capsule over it. shadow() builds that
 * picture on first use and again when the capsule's size in device pixels changes, blurring it in
 * memory with boxBlur().
 */
#include "VornKit/Design/VornToastBanner.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

namespace {

// One pass of a box blur of `radius` along rows (`step` 1) or columns
// (`step` the row length) of `values`; beyond the edges lies nothing.
void boxBlur(std::vector<float>& values, int lines, int length, int lineStride, int step, int radius) {
  // The line is copied out first because results overwrite samples the running sum still has to
  // subtract. That sum keeps the cost per sample the same for any radius. With radius 1 the
  // samples 0, 3, 0 become 1, 1, 1.
  std::vector<float> line(static_cast<size_t>(length));
  const float scale = 1.0F / static_cast<float>(2 * radius + 1);
  for (int index = 0; index < lines; ++index) {
    float* first = values.data() + static_cast<ptrdiff_t>(index) * lineStride;
    for (int at = 0; at < length; ++at) {
      line[static_cast<size_t>(at)] = first[static_cast<ptrdiff_t>(at) * step];
    }
    // Preloads samples 0 to radius - 1; the loop adds the one at `at + radius` before it writes.
    float sum = 0;
    for (int at = 0; at < std::min(radius, length); ++at) {
      sum += line[static_cast<size_t>(at)];
    }
    for (int at = 0; at < length; ++at) {
      if (at + radius < length) {
        sum += line[static_cast<size_t>(at + radius)];
      }
      if (at - radius - 1 >= 0) {
        sum -= line[static_cast<size_t>(at - radius - 1)];
      }
      first[static_cast<ptrdiff_t>(at) * step] = sum * scale;
    }
  }
}

}  // namespace

VornToastBanner::VornToastBanner(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), isError_(isError), symbol_(new QLabel(this)), text_(new QLabel(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  const QMargins shadowRoom = shadowMargins();
  // Padding and shadow together come to 28 left and right, 18 above and 26 below.
  layout->setContentsMargins(static_cast<int>(horizontalPadding) + shadowRoom.left(),
                             static_cast<int>(verticalPadding) + shadowRoom.top(),
                             static_cast<int>(horizontalPadding) + shadowRoom.right(),
                             static_cast<int>(verticalPadding) + shadowRoom.bottom());
  layout->setSpacing(spacing);
  symbol_->setPixmap(VornSymbolIcon::pixmap(symbolName(), symbolSide, symbolColor(), devicePixelRatioF()));
  symbol_->setFixedSize(symbolSide, symbolSide);
  // Messages carry outside text (file names, server replies): never markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setText(message);
  text_->setFont(VornFonts::system(12, QFont::Medium));
  QPalette colors = text_->palette();
  colors.setColor(QPalette::WindowText, Qt::white);
  text_->setPalette(colors);
  layout->addWidget(symbol_, 0, Qt::AlignVCenter);
  layout->addWidget(text_, 0, Qt::AlignVCenter);
}

void VornToastBanner::limitWidth(int width) {
  // Undoes the wrapping and fixed size of an earlier call; otherwise sizeHint() would report the
  // old wrapped width, not that of the message unwrapped.
  text_->setWordWrap(false);
  text_->setMinimumSize(0, 0);
  text_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (sizeHint().width() <= width) {
    return;
  }
  const QMargins shadow = shadowMargins();
  // A width of 300 leaves 300 - 12 - 12 - 32 - 16 - 8 = 220 for the text. At 80 or less the floor
  // holds the label at 1.
  const int textWidth = std::max(1, width - shadow.left() - shadow.right() - 2 * static_cast<int>(horizontalPadding) -
                                        symbolSide - spacing);
  text_->setWordWrap(true);
  // A wrapping label's own size hint guesses at a width: it is given the
  // one it has and the height its lines take there.
  text_->setFixedSize(textWidth, text_->heightForWidth(textWidth));
  updateGeometry();
}

std::string VornToastBanner::symbolName() const {
  return isError_ ? "exclamationmark.triangle.fill" : "checkmark.circle.fill";
}

QColor VornToastBanner::symbolColor() const {
  return qColor(isError_ ? VornGlassTokens::warning : VornGlassTokens::success);
}

const QImage& VornToastBanner::shadow() {
  const qreal ratio = devicePixelRatioF();
  // In device pixels, so a change of pixel ratio alone also rebuilds the picture.
  const QSizeF capsule = QSizeF(capsuleRect().size()) * ratio;
  if (!shadow_.isNull() && shadowFor_ == capsule) {
    return shadow_;
  }
  shadowFor_ = capsule;
  // The capsule's coverage, blurred by three box passes a third of the
  // reach wide each (close to a Gaussian that fades out at the reach).
  const int reach = static_cast<int>(std::ceil(shadowBlur * ratio));
  // Each pass spreads the edge by its radius. At ratio 1 the reach is 12 and the radius 4, so
  // three passes spread it by 12, just filling the border left around the capsule in the mask.
  const int passRadius = std::max(1, reach / 3);
  QImage mask(capsule.toSize() + QSize(2 * reach, 2 * reach), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glassShape::capsule(QRectF(QPointF(reach, reach), capsule)), Qt::black);
  }
  const int width = mask.width();
  const int height = mask.height();
  std::vector<float> coverage(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Image rows can be padded in memory, so each is read from its own start. coverage is packed
    // without padding, which the strides given to boxBlur() rely on.
    const uchar* row = mask.constScanLine(y);
    std::transform(row, row + width, coverage.begin() + static_cast<ptrdiff_t>(y) * width,
                   [](uchar alpha) { return static_cast<float>(alpha) / 255.0F; });
  }
  for (int pass = 0; pass < 3; ++pass) {
    // Rows first, then columns: the second call swaps line stride and step.
    boxBlur(coverage, height, width, width, 1, passRadius);
    boxBlur(coverage, width, height, 1, width, passRadius);
  }
  shadow_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(shadow_.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const float alpha = coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      // Black needs no premultiplying, as only alpha varies. Full coverage gives 0.35 * 255,
      // rounded to 89.
      row[x] = qRgba(0, 0, 0, static_cast<int>(std::lround(std::clamp(alpha, 0.0F, 1.0F) * shadowOpacity * 255)));
    }
  }
  // Nothing under the capsule itself: it stays black at 84 % over what
  // lies behind the banner.
  {
    QPainter painter(&shadow_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // paintEvent() draws this picture shadowOffsetY lower than the capsule, so the capsule's own
    // place is that much higher inside it.
    painter.fillPath(glassShape::capsule(QRectF(QPointF(reach, reach - shadowOffsetY * ratio), capsule)), Qt::black);
  }
  // Set last: a painter on an image with a pixel ratio scales its coordinates, and the painting
  // above counts in device pixels.
  shadow_.setDevicePixelRatio(ratio);
  return shadow_;
}

void VornToastBanner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect capsule = capsuleRect();
  // The shadow's picture starts its reach above and left of the capsule.
  painter.drawImage(QPointF(capsule.left() - shadowBlur, capsule.top() - shadowBlur + shadowOffsetY), shadow());
  glassShape::fillAndStrokeInside(painter, QRectF(capsule), glassShape::capsuleRadius, QColor::fromRgbF(0, 0, 0, 0.84F),
                                  qColor(VornGlassTokens::borderSubtle));
}

}  // namespace vorn

#include "moc_VornToastBanner.cpp"
