/*
 * Drawing code for the AI settings views: colour lookups and two widgets that paint their own
 * rounded shapes. The widgets keep colours as plain values and read them at each paint, so a
 * colour change shows only after a repaint. The chip keeps no selection flag of its own; its look
 * follows the button's checked state.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAIViewParts.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vorn::aiViewParts {

QColor token(const VornColor& color) { return qColor(color); }

QColor toneColor(VornChipTone tone, const QColor& accent) {
  switch (tone) {
    case VornChipTone::accent:
      return accent;
    case VornChipTone::success:
      return token(VornGlassTokens::success);
    case VornChipTone::warning:
      return token(VornGlassTokens::warning);
    case VornChipTone::danger:
      return token(VornGlassTokens::danger);
    case VornChipTone::textSecondary:
      return token(VornGlassTokens::textSecondary);
    case VornChipTone::textMuted:
      return token(VornGlassTokens::textMuted);
  }
  // The switch has no default, so a value outside the listed tones ends here and gets the
  // secondary text colour.
  return token(VornGlassTokens::textSecondary);
}

RoundedPanel::RoundedPanel(QColor fill, double radius, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius), border_(std::move(border)) {
  // The painted shape leaves the corners uncovered; this lets what lies behind the panel show
  // there.
  setAttribute(Qt::WA_TranslucentBackground);
}

// Replaces both colours: passing no border removes an existing one. The radius stays as
// constructed.
void RoundedPanel::setColors(QColor fill, std::optional<QColor> border) {
  fill_ = std::move(fill);
  border_ = std::move(border);
  update();
}

void RoundedPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (border_) {
    glassShape::fillAndStrokeInside(painter, QRectF(rect()), radius_, fill_, *border_);
  } else {
    painter.fillPath(glassShape::roundedRect(QRectF(rect()), radius_), fill_);
  }
}

FilterChip::FilterChip(const QString& title, QColor accent, QWidget* parent)
    : QAbstractButton(parent), accent_(std::move(accent)) {
  // The title's font; a selected chip draws it in a heavier weight.
  setFont(VornFonts::system(11, QFont::Medium));
  setText(title);
  setAccessibleName(title);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QFont FilterChip::titleFont(bool selected) const {
  // A copy, so the widget's own font keeps its medium weight.
  QFont drawn = font();
  if (selected) {
    drawn.setWeight(QFont::DemiBold);
  }
  return drawn;
}

QSize FilterChip::sizeHint() const {
  // Measured in the heavier weight whatever the state, so selecting a chip neither clips its title
  // nor shifts its neighbours.
  const QFontMetricsF metrics(titleFont(true));
  // Rounded up after the padding: a title 41.3 wide gives 61.3, so 62 pixels.
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 20)),
          static_cast<int>(std::ceil(metrics.height() + 9))};
}

void FilterChip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = isChecked();
  const QRectF bounds(rect());
  if (selected) {
    painter.fillPath(glassShape::capsule(bounds), accent_);
  } else {
    glassShape::fillAndStrokeInside(painter, bounds, glassShape::capsuleRadius, token(VornGlassTokens::surface2),
                                    token(VornGlassTokens::borderSubtle));
  }
  if (hasFocus()) {
    // Inset by 1.5, the 1-pixel line covers the band from 1 to 2 pixels inside the edge, so the
    // widget's bounds don't cut it.
    painter.setPen(QPen(withAlphaScaled(Qt::white, 0.6), 1));
    painter.drawPath(glassShape::capsule(bounds.adjusted(1.5, 1.5, -1.5, -1.5)));
  }
  painter.setFont(titleFont(selected));
  painter.setPen(selected ? QColor::fromRgbF(0, 0, 0, 0.9f) : token(VornGlassTokens::textPrimary));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vorn::aiViewParts
