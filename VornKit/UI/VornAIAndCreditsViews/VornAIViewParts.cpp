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

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha * color.alphaF()));
  return color;
}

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
  return token(VornGlassTokens::textSecondary);
}

void setTextColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label.setPalette(palette);
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  setTextColor(*label, color);
  return label;
}

void setSymbol(QLabel& label, std::string_view symbol, int side, const QColor& tint) {
  label.setPixmap(VornSymbolIcon::pixmap(symbol, side, tint, 2));
  label.setProperty("symbolName", qs(symbol));
  label.setProperty("symbolTint", tint);
}

QLabel* symbolLabel(std::string_view symbol, int side, const QColor& tint, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedSize(side, side);
  label->setScaledContents(true);
  setSymbol(*label, symbol, side, tint);
  return label;
}

QHBoxLayout* row(int spacing) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QWidget* transparentWidget(QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setAttribute(Qt::WA_TranslucentBackground);
  return widget;
}

RoundedPanel::RoundedPanel(QColor fill, double radius, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius), border_(std::move(border)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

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
  setText(title);
  setAccessibleName(title);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize FilterChip::sizeHint() const {
  const QFontMetricsF metrics(VornFonts::system(11, QFont::DemiBold));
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
    painter.setPen(QPen(withAlpha(Qt::white, 0.6), 1));
    painter.drawPath(glassShape::capsule(bounds.adjusted(1.5, 1.5, -1.5, -1.5)));
  }
  painter.setFont(VornFonts::system(11, selected ? QFont::DemiBold : QFont::Medium));
  painter.setPen(selected ? QColor::fromRgbF(0, 0, 0, 0.9f) : token(VornGlassTokens::textPrimary));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

QWidget* divider(QWidget* parent) {
  auto* line = new RoundedPanel(token(VornGlassTokens::borderSubtle), 0, std::nullopt, parent);
  line->setFixedHeight(1);
  return line;
}

}  // namespace vorn::aiViewParts
