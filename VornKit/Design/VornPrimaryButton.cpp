/*
 * Draws and sizes the button from its label, an optional leading symbol or spinner, and two
 * running numbers: the press progress and the spin phase. The press animation and the spin timer
 * each store a new number and ask for a repaint; paintEvent() turns those numbers into a scale, a
 * fill and a spinner position. sizeHint() and paintEvent() both take the leading space from
 * leadingSide(), so a change to that space has to suit both.
 */
#include "VornKit/Design/VornPrimaryButton.h"

#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vorn {

void VornPrimaryButton::setLabel(const QString& label) {
  // The plain text is kept apart from QAbstractButton's text(), which holds the doubled form.
  // Measuring and drawing use label_, so "A & B" takes the room of one ampersand.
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
  spinTimer_.setInterval(VornActivitySpinner::frameMilliseconds);
  connect(&spinTimer_, &QTimer::timeout, this, [this] {
    // Each tick adds a twelfth of a turn, and fmod keeps the phase below 1 however long the button
    // stays busy.
    spinPhase_ = std::fmod(spinPhase_ + 1.0 / 12, 1.0);
    update();
  });
}

void VornPrimaryButton::setSymbolName(std::string symbolName) {
  symbolName_ = std::move(symbolName);
  updateGeometry();
  update();
}

void VornPrimaryButton::setBusy(bool busy) {
  // A repeated call must not reach start(), which would begin the running timer's interval anew
  // and hold the spinner back.
  if (busy_ == busy) {
    return;
  }
  busy_ = busy;
  if (busy_) {
    spinTimer_.start();
  } else {
    spinTimer_.stop();
  }
  updateGeometry();
  update();
}

void VornPrimaryButton::setLeadingSpacing(double spacing) {
  leadingSpacing_ = spacing;
  updateGeometry();
  update();
}

int VornPrimaryButton::leadingSide() const {
  if (!busy_ && symbolName_.empty()) {
    return 0;
  }
  // Rounded up to whole pixels: a capital height of 9.2 gives a side of 12.
  return static_cast<int>(std::ceil(QFontMetricsF(font()).capHeight() + 2));
}

double VornPrimaryButton::fillOpacity(double progress) {
  // A straight line between the two fills: a progress of 0.5 gives 0.96 - 0.14 * 0.5 = 0.89.
  return restingFill + (pressedFill - restingFill) * progress;
}

double VornPrimaryButton::scale(double progress) { return 1 + (pressedScale - 1) * progress; }

void VornPrimaryButton::animateTo(double target) {
  animation_.stop();
  // Starts from the look as it is now, so a release halfway through the press runs back from there
  // without a jump.
  animation_.setStartValue(pressProgress_);
  animation_.setEndValue(target);
  animation_.start();
}

QSize VornPrimaryButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  const int side = leadingSide();
  // The gap counts only when a text follows, so a symbol alone stays centred without an empty
  // strip beside it.
  const double leading = side > 0 ? side + (label_.isEmpty() ? 0 : leadingSpacing_) : 0;
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label_) + leading + 2 * horizontalPadding)),
               static_cast<int>(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void VornPrimaryButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
  const QRectF bounds = QRectF(rect());
  const double factor = scale(pressProgress_);
  // Scaling works about the origin. Moving the centre there and back keeps the centre in place,
  // where scaling alone would pull the button towards its top-left corner.
  painter.translate(bounds.center());
  painter.scale(factor, factor);
  painter.translate(-bounds.center());
  painter.fillPath(glassShape::roundedRect(bounds, cornerRadius),
                   QColor::fromRgbF(1, 1, 1, static_cast<float>(fillOpacity(pressProgress_))));
  const QColor foreground = QColor::fromRgbF(0, 0, 0, 0.9F);
  const QRectF content = bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
  const int side = leadingSide();
  QRectF textArea = content;
  if (side > 0) {
    const QFontMetricsF metrics(font());
    // Symbol, gap and text are centred as one group: a side of 12, a gap of 6 and a label 40 wide
    // make 58, so the group starts 29 left of the centre.
    const double used = side + (label_.isEmpty() ? 0 : leadingSpacing_ + metrics.horizontalAdvance(label_));
    const double left = content.center().x() - used / 2;
    const QRectF square(left, content.center().y() - side / 2.0, side, side);
    if (busy_) {
      VornActivitySpinner::paint(painter, square, spinPhase_, foreground);
    } else {
      painter.drawPixmap(square.topLeft(), VornSymbolIcon::pixmap(symbolName_, side, foreground, devicePixelRatioF()));
    }
    textArea.setLeft(left + side + leadingSpacing_);
    textArea.setRight(left + used);
  }
  painter.setPen(foreground);
  painter.setFont(font());
  painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, label_);
}

}  // namespace vorn

#include "moc_VornPrimaryButton.cpp"
