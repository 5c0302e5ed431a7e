#include "VornKit/Design/VornToastBanner.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace vorn {

VornToastBanner::VornToastBanner(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), isError_(isError), symbol_(new QLabel(this)), text_(new QLabel(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(static_cast<int>(horizontalPadding), static_cast<int>(verticalPadding),
                             static_cast<int>(horizontalPadding), static_cast<int>(verticalPadding));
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

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35F));
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 4);
  setGraphicsEffect(shadow);
}

std::string VornToastBanner::symbolName() const {
  return isError_ ? "exclamationmark.triangle.fill" : "checkmark.circle.fill";
}

QColor VornToastBanner::symbolColor() const {
  return qColor(isError_ ? VornGlassTokens::warning : VornGlassTokens::success);
}

void VornToastBanner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), glassShape::capsuleRadius,
                                  QColor::fromRgbF(0, 0, 0, 0.84F), qColor(VornGlassTokens::borderSubtle));
}

}  // namespace vorn
