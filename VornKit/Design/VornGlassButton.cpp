/*
 * Draws a one-line button by hand and leaves presses, clicks and keys to the Qt base class. The
 * setters store what is shown and ask for a repaint, and for a new layout where the size can
 * change. The size hint and the painting add up the same symbol side, gap and label width, so a
 * change to one needs the same change in the other.
 */
#include "VornKit/Design/VornGlassButton.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn {

void VornGlassButton::setLabel(const QString& label) {
  // Measuring and painting use this unescaped text; only the base class gets the doubled form.
  label_ = label;
  // Doubled, an ampersand names no mnemonic; accessibility reads it single.
  QString escaped = label;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  setText(escaped);
  updateGeometry();
  update();
}

VornGlassButton::VornGlassButton(const QString& text, QWidget* parent) : VornGlassButton({}, text, parent) {}

VornGlassButton::VornGlassButton(std::string symbolName, const QString& text, QWidget* parent)
    : QAbstractButton(parent), symbolName_(std::move(symbolName)) {
  setLabel(text);
  setFont(defaultFont());
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

QFont VornGlassButton::defaultFont() {
  return VornFonts::system(12.5, QFont::Medium);
}

void VornGlassButton::setActive(bool active) {
  // The state changes colours and never the size, so a repaint is enough.
  if (active_ != active) {
    active_ = active;
    update();
  }
}

void VornGlassButton::setSymbolName(std::string symbolName) {
  symbolName_ = std::move(symbolName);
  updateGeometry();
  update();
}

void VornGlassButton::setLabelFont(const QFont& font) {
  setFont(font);
  updateGeometry();
}

double VornGlassButton::currentOpacity() const {
  // Tested before the press, so a button that is both disabled and down is drawn at 0.45, not
  // 0.78.
  if (!isEnabled()) {
    return disabledOpacity;
  }
  return isDown() ? pressedOpacity : 1.0;
}

int VornGlassButton::symbolSide() const {
  // The symbol grows with the label's font: an ascent of 12.3 gives a side of 13. Zero tells the
  // callers that there is no symbol.
  return symbolName_.empty() ? 0 : static_cast<int>(std::ceil(QFontMetricsF(font()).ascent()));
}

QSize VornGlassButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  double width = metrics.horizontalAdvance(label_);
  if (const int side = symbolSide(); side > 0) {
    // The gap counts only between a symbol and a label; a symbol alone stays centred.
    width += side + (label_.isEmpty() ? 0 : symbolSpacing);
  }
  // Rounded up so that no fraction of the text is lost: a label of 60.2 with a symbol of 13 needs
  // 60.2 + 13 + 5 + 22 = 100.2, so 101 pixels.
  return QSize(static_cast<int>(std::ceil(width + 2 * horizontalPadding)),
               static_cast<int>(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void VornGlassButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Set before anything is drawn, so surface, symbol and text fade together.
  painter.setOpacity(currentOpacity());
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), cornerRadius,
                                  qColor(active_ ? VornGlassTokens::surface3 : VornGlassTokens::surface2),
                                  qColor(active_ ? VornGlassTokens::borderStrong : VornGlassTokens::borderSubtle));
  const QColor foreground = qColor(VornGlassTokens::textPrimary);
  const QRectF content = QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding,
                                                 -verticalPadding);
  const QFontMetricsF metrics(font());
  const int side = symbolSide();
  // Despite its name this is the width of symbol, gap and label together. A run of 60 in a button
  // 100 wide starts at 50 - 30 = 20.
  const double labelWidth = metrics.horizontalAdvance(label_) + (side > 0 ? side + (label_.isEmpty() ? 0 : symbolSpacing) : 0);
  double x = content.center().x() - labelWidth / 2;
  if (side == 0) {
    x = QRectF(rect()).center().x() - labelWidth / 2;
  }
  if (side > 0) {
    const QPixmap symbol = VornSymbolIcon::pixmap(symbolName_, side, foreground, devicePixelRatioF());
    painter.drawPixmap(QPointF(x, content.center().y() - side / 2.0), symbol);
    x += side + symbolSpacing;
  }
  painter.setPen(foreground);
  painter.setFont(font());
  // A label wider than the padded room (a button squeezed by its layout)
  // may use the padding rather than be cut.
  x = std::max(x, 0.0);
  painter.drawText(QRectF(x, content.top(), width() - x, content.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
}

}  // namespace vorn

#include "moc_VornGlassButton.cpp"
