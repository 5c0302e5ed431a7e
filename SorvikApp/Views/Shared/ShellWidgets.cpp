#include "SorvikApp/Views/Shared/ShellWidgets.h"

#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik::shellWidgets {

QColor accent(double opacity) { return color(vorn::accentColor(vorn::VornProductPalette::deepEmerald), opacity); }

QColor color(const vorn::VornColor& value, double opacity) {
  return opacity >= 0 ? vorn::withAlpha(vorn::qColor(value), opacity) : vorn::qColor(value);
}

QString inColumnDirection(const QString& text, Qt::LayoutDirection direction) {
  const bool rightToLeft = direction == Qt::RightToLeft;
  if (text.isEmpty() || text.isRightToLeft() == rightToLeft) {
    return text;
  }
  // A strong character of the column's direction that shows nothing: the
  // left-to-right or the right-to-left mark.
  return QChar(rightToLeft ? 0x200F : 0x200E) + text;
}

void setTextIfChanged(QLabel& label, const QString& text) {
  vorn::viewParts::setTextIfChanged(label, inColumnDirection(text, label.layoutDirection()));
}

QLabel* cardLabel(double size, QFont::Weight weight, const QColor& color, bool wrap) {
  QLabel* label = textLabel(size, weight, color);
  label->setWordWrap(wrap);
  label->setMinimumWidth(1);
  return label;
}

void addCentredLabel(QBoxLayout& column, QLabel* label) {
  if (!label->wordWrap()) {
    column.addWidget(label, 0, Qt::AlignHCenter);
    return;
  }
  // The label takes all the width it may (up to its maximum width) and the
  // stretches share what is left: its row's height is worked out for the
  // width it really gets.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(label, 1000);
  row->addStretch(1);
  column.addLayout(row);
}

StateCard stateCard(QWidget* top, bool withText, QWidget* button, const QFont& titleFont, int textWidth) {
  namespace style = PanelStyle;
  using Tokens = vorn::VornGlassTokens;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setSpacing(14);
  column->addStretch(1);
  column->addWidget(top, 0, Qt::AlignHCenter);
  QLabel* title = fontLabel(titleFont, style::token(Tokens::textPrimary), body);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  addCentredLabel(*column, title);
  QLabel* text = nullptr;
  if (withText) {
    text = fontLabel(style::font(style::callout), style::token(Tokens::textSecondary), body);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(textWidth);
    addCentredLabel(*column, text);
  }
  if (button != nullptr) {
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return {new vorn::VornGlassCard(36, 16, body), title, text};
}

ShapeBackground::ShapeBackground(QColor fill, QColor stroke, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), stroke_(stroke), radius_(radius) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void ShapeBackground::setColors(const QColor& fill, const QColor& stroke) {
  if (fill == fill_ && stroke == stroke_) {
    return;
  }
  fill_ = fill;
  stroke_ = stroke;
  update();
}

void ShapeBackground::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), radius_, fill_, stroke_);
}

DropZoneCard::DropZoneCard(QWidget* content, double padding, double cornerRadius, std::function<Border()> border)
    : vorn::VornGlassCard(padding, cornerRadius, content), border_(std::move(border)) {}

void DropZoneCard::paintEvent(QPaintEvent* event) {
  vorn::VornGlassCard::paintEvent(event);
  const Border border = border_();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(border.colour, border.width);
  pen.setDashPattern({8 / border.width, 6 / border.width});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double half = border.width / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(6 + half, 6 + half, -6 - half, -6 - half), 14, 14);
}

SymbolButton::SymbolButton(std::string symbol, int side, QColor tint, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), side_(side), tint_(tint) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (isDown()) {
    painter.setOpacity(0.7);
  }
  const QPixmap symbol = vorn::VornSymbolIcon::pixmap(symbol_, side_, tint_, devicePixelRatioF());
  painter.drawPixmap(QPoint((width() - side_) / 2, (height() - side_) / 2), symbol);
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text) {
  if (text == full_) {
    return;
  }
  full_ = text;
  elide();
  updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(full_) + 2 + margins.left() + margins.right(), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    elide();
    updateGeometry();
  }
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
  if (mode_ != mode) {
    mode_ = mode;
    elide();
  }
}

void ElidedLabel::elide() {
  const int width = contentsRect().width();
  setTextIfChanged(*this, mode_ == Qt::ElideRight ? elidedAtWord(fontMetrics(), full_, width)
                                                  : fontMetrics().elidedText(full_, mode_, width));
  const QString tip = isElided() ? full_ : QString();
  if (toolTip() != tip) {
    setToolTip(tip);
  }
}

QString elidedAtWord(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) {
    return text;
  }
  const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
  if (!cut.endsWith(QChar(0x2026))) {
    return cut;
  }
  QString kept = cut.left(cut.size() - 1);
  const auto endsAWord = [](QChar next) { return next.isSpace() || next.isPunct(); };
  // Cut within a word: back to the end of the last word that fits whole.
  if (kept.size() < text.size() && !endsAWord(text.at(kept.size())) && !kept.isEmpty() &&
      !endsAWord(kept.back())) {
    qsizetype end = kept.size();
    while (end > 0 && !kept.at(end - 1).isSpace()) {
      --end;
    }
    if (end > 0) {
      kept.truncate(end);
    }
  }
  // No space nor a dangling separator before the ellipsis.
  while (!kept.isEmpty() && (kept.back().isSpace() || QStringLiteral(",;:·-–—/&").contains(kept.back()))) {
    kept.chop(1);
  }
  return kept.isEmpty() ? cut : kept + QChar(0x2026);
}

StackingRow::StackingRow(QWidget* texts, QWidget* actions, const QWidget* whole, int spacing, QWidget* parent)
    : QWidget(parent), texts_(texts), actions_(actions), whole_(whole), spacing_(spacing) {
  texts_->setParent(this);
  actions_->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool StackingRow::holdsSideBySide(int width) const {
  const int texts = std::max(whole_->sizeHint().width(), texts_->minimumSizeHint().width());
  return texts + spacing_ + actions_->sizeHint().width() <= width;
}

int StackingRow::heightOf(const QWidget& part, int width) {
  const int height = part.hasHeightForWidth() ? part.heightForWidth(width) : -1;
  return height >= 0 ? height : part.sizeHint().height();
}

QSize StackingRow::sizeHint() const {
  const int width = texts_->sizeHint().width() + spacing_ + actions_->sizeHint().width();
  return {width, heightForWidth(width)};
}

QSize StackingRow::minimumSizeHint() const {
  const int width = std::max(texts_->minimumSizeHint().width(), actions_->minimumSizeHint().width());
  return {width, heightForWidth(width)};
}

int StackingRow::heightForWidth(int width) const {
  if (holdsSideBySide(width)) {
    return std::max(heightOf(*texts_, width - spacing_ - actions_->sizeHint().width()),
                    actions_->sizeHint().height());
  }
  // Below, actions that flow take the lines they need.
  return heightOf(*texts_, width) + spacing_ + heightOf(*actions_, std::min(actions_->sizeHint().width(), width));
}

bool StackingRow::event(QEvent* event) {
  // A text or an action changed what it asks for (a new language): the
  // row is measured and placed again.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

void StackingRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void StackingRow::place() {
  const int width = this->width();
  const bool stacked = !holdsSideBySide(width);
  const int actionsWidth = std::min(actions_->sizeHint().width(), width);
  const QSize actions(actionsWidth, stacked ? heightOf(*actions_, actionsWidth) : actions_->sizeHint().height());
  if (stacked != stacked_) {
    stacked_ = stacked;
    updateGeometry();
  }
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  const auto mirrored = [&](QRect rect) {
    return rightToLeft ? QRect(width - rect.right() - 1, rect.top(), rect.width(), rect.height()) : rect;
  };
  if (stacked) {
    const int textsHeight = heightOf(*texts_, width);
    texts_->setGeometry(mirrored(QRect(0, 0, width, textsHeight)));
    actions_->setGeometry(mirrored(QRect(QPoint(0, textsHeight + spacing_), actions)));
    return;
  }
  const int textsWidth = width - spacing_ - actions.width();
  texts_->setGeometry(mirrored(QRect(0, 0, textsWidth, height())));
  actions_->setGeometry(mirrored(QRect(QPoint(width - actions.width(), (height() - actions.height()) / 2), actions)));
}

}  // namespace sorvik::shellWidgets
