/*
 * Lays the cards out in one routine, place, which either only measures the height for a width or
 * also sets the cards' geometry. Layouts above measure through heightForWidth, and a resize or
 * relayout applies the same arithmetic, so both heights agree. Cards fill the rows in the order
 * they were added.
 */
#include "VornKit/Design/VornAdaptiveGrid.h"

#include <algorithm>

namespace vorn {

int adaptiveColumns(int width, int minimumWidth, int spacing) {
  // n columns take n × minimum + (n - 1) × spacing, so one spacing is added to both sides: width
  // 500, minimum 150 and spacing 10 give 510 / 160 = 3.
  return std::max(1, (width + spacing) / (minimumWidth + spacing));
}

VornAdaptiveGrid::VornAdaptiveGrid(int minimumWidth, int spacing, QWidget* parent)
    : QWidget(parent), minimumWidth_(minimumWidth), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void VornAdaptiveGrid::addCard(QWidget* card) {
  card->setParent(this);
  cards_.push_back(card);
  // A card added to a grid on screen comes on screen with it, as one a
  // layout receives does (a widget given a parent stays hidden otherwise).
  if (isVisible()) {
    card->show();
  }
  // The layouts above keep the height they last asked for.
  updateGeometry();
}

void VornAdaptiveGrid::relayout() {
  updateGeometry();
  // Placed at once, because changed cards may leave the grid's own size as it was, and then no
  // resizeEvent comes.
  place(width(), true);
}

QSize VornAdaptiveGrid::sizeHint() const {
  const int width = minimumWidth_ * 3 + spacing_ * 2;
  return {width, heightForWidth(width)};
}

void VornAdaptiveGrid::resizeEvent(QResizeEvent* /*event*/) { place(width(), true); }

int VornAdaptiveGrid::place(int width, bool apply) const {
  const int columnCount = adaptiveColumns(width, minimumWidth_, spacing_);
  // With the same numbers (500 - 20) / 3 = 160; pixels lost to the division stay free at the
  // right.
  const int cellWidth = std::max(1, (width - (columnCount - 1) * spacing_) / columnCount);
  int top = 0;
  for (size_t first = 0; first < cards_.size(); first += static_cast<size_t>(columnCount)) {
    const size_t end = std::min(cards_.size(), first + static_cast<size_t>(columnCount));
    int rowHeight = 0;
    for (size_t index = first; index < end; ++index) {
      const int height = cards_[index]->hasHeightForWidth() ? cards_[index]->heightForWidth(cellWidth)
                                                            : cards_[index]->sizeHint().height();
      rowHeight = std::max(rowHeight, height);
    }
    if (apply) {
      for (size_t index = first; index < end; ++index) {
        const int x = static_cast<int>(index - first) * (cellWidth + spacing_);
        cards_[index]->setGeometry(x, top, cellWidth, rowHeight);
      }
    }
    top += rowHeight + spacing_;
  }
  // Drops the spacing after the last row; without cards the clamp gives 0 instead of a negative
  // height.
  return std::max(0, top - spacing_);
}

}  // namespace vorn
