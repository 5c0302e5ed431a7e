/*
 * Holds the layout's items in order and turns Qt's sizing calls into calls on the flow model.
 * Measuring (heightForWidth, sizeHint, minimumSize) and placing (setGeometry) both start from the
 * same list of size hints, without the empty items. Margins are taken off before the model is
 * asked and added back to what it measures.
 */
#include "VornKit/Design/VornFlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vorn {

VornFlowLayout::VornFlowLayout(double spacing, double lineSpacing, QWidget* parent) : QLayout(parent) {
  model_.spacing = spacing;
  model_.lineSpacing = lineSpacing;
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so it deletes them here; takeAt returns null once the list is empty,
// which ends the loop.
VornFlowLayout::~VornFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

void VornFlowLayout::setHorizontalSpacing(double spacing) {
  model_.spacing = spacing;
  invalidate();
}

void VornFlowLayout::setLineSpacing(double lineSpacing) {
  model_.lineSpacing = lineSpacing;
  invalidate();
}

void VornFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* VornFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Hands the item over to the caller, who must delete it. Null past the end is how Qt's loops over
// a layout know to stop.
QLayoutItem* VornFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<VornFlowSize> VornFlowLayout::itemSizes() const {
  std::vector<VornFlowSize> sizes;
  sizes.reserve(static_cast<size_t>(items_.size()));
  for (const QLayoutItem* item : items_) {
    // A hidden widget takes no room.
    if (item->isEmpty()) {
      continue;
    }
    const QSize hint = item->sizeHint();
    sizes.push_back({static_cast<double>(hint.width()), static_cast<double>(hint.height())});
  }
  return sizes;
}

int VornFlowLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const double inner = std::max(0, width - margins.left() - margins.right());
  const VornFlowSize size = model_.sizeThatFits(inner, itemSizes());
  // Rounded up so that a fractional spacing never cuts the last line: two lines of 20 with 7.5
  // between them need 47.5, reported as 48.
  return static_cast<int>(std::ceil(size.height)) + margins.top() + margins.bottom();
}

QSize VornFlowLayout::sizeHint() const {
  const QMargins margins = contentsMargins();
  // With no width proposed nothing wraps, so the hint is all the items on one line.
  const VornFlowSize size = model_.sizeThatFits(std::nullopt, itemSizes());
  return QSize(static_cast<int>(std::ceil(size.width)) + margins.left() + margins.right(),
               static_cast<int>(std::ceil(size.height)) + margins.top() + margins.bottom());
}

QSize VornFlowLayout::minimumSize() const {
  // As narrow as the widest item; the height then follows heightForWidth.
  int widest = 0;
  for (const QLayoutItem* item : items_) {
    if (!item->isEmpty()) {
      widest = std::max(widest, item->sizeHint().width());
    }
  }
  const QMargins margins = contentsMargins();
  // heightForWidth takes the margins off again, so it must be given the outer width.
  return QSize(widest + margins.left() + margins.right(), heightForWidth(widest + margins.left() + margins.right()));
}

void VornFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect inner = rect.marginsRemoved(contentsMargins());
  const std::vector<VornFlowSize> sizes = itemSizes();
  const std::vector<VornFlowPoint> origins = model_.place(
      {static_cast<double>(inner.x()), static_cast<double>(inner.y()), static_cast<double>(inner.width()),
       static_cast<double>(inner.height())},
      sizes);
  // `sizes` and `origins` have no entry for an empty item, so `index` moves on only for the
  // others; counting the skipped ones would shift every later item.
  size_t index = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) {
      continue;
    }
    const VornFlowPoint origin = origins[index];
    const VornFlowSize size = sizes[index];
    ++index;
    item->setGeometry(QRect(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)),
                            static_cast<int>(size.width), static_cast<int>(size.height)));
  }
}

}  // namespace vorn

#include "moc_VornFlowLayout.cpp"
