#include "VornKit/Design/VornPrimaryButton.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vorn {

void VornPrimaryButton::setLabel(const QString& label) {
  label_ = label;
  // Doubled, an ampersand names no mnemonic; accessibility reads it single.
  QString escaped = label;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  setText(escaped);
  updateGeometry();
  update();
}

VornPrimaryButton::VornPrimaryButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setLabel(text);
  setFont(VornFonts::system(13, QFont::DemiBold));
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  animation_.setDuration(animationMilliseconds);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    pressProgress_ = value.toDouble();
    update();
  });
  connect(this, &QAbstractButton::pressed, this, [this] { animateTo(1); });
  connect(this, &QAbstractButton::released, this, [this] { animateTo(0); });
}

double VornPrimaryButton::fillOpacity(double progress) {
  return restingFill + (pressedFill - restingFill) * progress;
}

double VornPrimaryButton::scale(double progress) { return 1 + (pressedScale - 1) * progress; }

void VornPrimaryButton::animateTo(double target) {
  animation_.stop();
  animation_.setStartValue(pressProgress_);
  animation_.setEndValue(target);
  animation_.start();
}

QSize VornPrimaryButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label_) + 2 * horizontalPadding)),
               static_cast<int>(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void VornPrimaryButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  const double factor = scale(pressProgress_);
  painter.translate(bounds.center());
  painter.scale(factor, factor);
  painter.translate(-bounds.center());
  painter.fillPath(glassShape::roundedRect(bounds, cornerRadius),
                   QColor::fromRgbF(1, 1, 1, static_cast<float>(fillOpacity(pressProgress_))));
  painter.setPen(QColor::fromRgbF(0, 0, 0, 0.9F));
  painter.setFont(font());
  painter.drawText(bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                   Qt::AlignCenter | Qt::TextSingleLine, label_);
}

}  // namespace vorn
