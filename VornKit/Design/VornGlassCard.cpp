/*
 * Draws a glass panel behind one content widget, which a layout keeps inside the padding. The
 * surface is painted over the card's full rectangle, so the padding shows as a border of glass
 * round the content.
 */
#include "VornKit/Design/VornGlassCard.h"

#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vorn {

VornGlassCard::VornGlassCard(double padding, double cornerRadius, QWidget* content, QWidget* parent)
    : QWidget(parent), padding_(padding), cornerRadius_(cornerRadius), content_(content) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  // Layout margins are whole pixels: a padding of 12.5 becomes 13, while padding() still returns
  // 12.5.
  const int margin = static_cast<int>(std::lround(padding));
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(0);
  // A null content gives an empty card. Otherwise the layout makes the widget the card's child.
  if (content_ != nullptr) {
    layout->addWidget(content_);
  }
}

void VornGlassCard::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), cornerRadius_, qColor(VornGlassTokens::surface1),
                                  qColor(VornGlassTokens::borderSubtle));
}

}  // namespace vorn

#include "moc_VornGlassCard.cpp"
