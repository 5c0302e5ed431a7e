/*
 * Shares a row's width among its items in two steps: widthsAmong hands out widths for a given set
 * of kept items, and widthsFor repeats that with one item fewer until nothing more has to vanish.
 * setGeometry turns the result into rectangles, while sizeHint and minimumSize both come from
 * summed. The entries own their layout items, and each change to the list ends in invalidate so
 * that the parent asks for the sizes again.
 */
#include "SorvikApp/Views/Shared/YieldingRowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace sorvik {

YieldingRowLayout::YieldingRowLayout(int spacing, QWidget* parent) : QLayout(parent) {
  setSpacing(spacing);
  setContentsMargins(0, 0, 0, 0);
}

YieldingRowLayout::~YieldingRowLayout() {
  // Only the layout items are deleted here; a QWidgetItem does not own its widget, which stays
  // with its parent widget.
  for (const Entry& entry : entries_) {
    delete entry.item;
  }
}

void YieldingRowLayout::addWidget(QWidget* widget, int rank, GivingWay givingWay) {
  addChildWidget(widget);
  entries_.push_back({new QWidgetItem(widget), rank, givingWay});
  invalidate();
}

void YieldingRowLayout::addItem(QLayoutItem* item) {
  entries_.push_back({item, std::numeric_limits<int>::max()});
  invalidate();
}

QLayoutItem* YieldingRowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? entries_[static_cast<size_t>(index)].item : nullptr;
}

QLayoutItem* YieldingRowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) {
    return nullptr;
  }
  QLayoutItem* taken = entries_[static_cast<size_t>(index)].item;
  // Once erased, the item is out of the destructor's reach, so the caller owns it and has to
  // delete it.
  entries_.erase(entries_.begin() + index);
  invalidate();
  return taken;
}

QSize YieldingRowLayout::summed(bool minimum) const {
  int width = 0;
  int height = 0;
  int counted = 0;
  for (const Entry& entry : entries_) {
    // At its least the row has no room for what may vanish.
    if (!entry.item->isEmpty() && !(minimum && entry.givingWay == GivingWay::vanishes)) {
      const QSize size = minimum ? entry.item->minimumSize() : entry.item->sizeHint();
      width += size.width();
      height = std::max(height, size.height());
      ++counted;
    }
  }
  // Gaps lie only between counted items: three items have two gaps, and an empty row has none
  // rather than minus one.
  width += std::max(0, counted - 1) * spacing();
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize YieldingRowLayout::sizeHint() const { return summed(false); }

QSize YieldingRowLayout::minimumSize() const { return summed(true); }

// Gives each kept item its minimum, then hands out the rest by rank. With width 200, spacing 10
// and two items of minimum 50 and hints 120 and 100, the room is 200 - 10 - 100 = 90; rank 0 takes
// 70 and the other the last 20, giving 120 and 70.
std::vector<int> YieldingRowLayout::widthsAmong(int width, const std::vector<bool>& kept) const {
  std::vector<int> widths(entries_.size(), 0);
  const int keptCount = static_cast<int>(std::count(kept.begin(), kept.end(), true));
  int room = width - std::max(0, keptCount - 1) * spacing();
  std::vector<size_t> byRank;
  for (size_t index = 0; index < entries_.size(); ++index) {
    if (kept[index]) {
      widths[index] = entries_[index].item->minimumSize().width();
      room -= widths[index];
      byRank.push_back(index);
    }
  }
  // Stable, so of two items with equal rank the one nearer the leading edge is filled first.
  std::stable_sort(byRank.begin(), byRank.end(),
                   [this](size_t a, size_t b) { return entries_[a].rank < entries_[b].rank; });
  for (const size_t index : byRank) {
    // The room is negative when the minimums alone overrun the row; raising it to 0 keeps the
    // clamp's bounds in order and the items at their minimums.
    const int more = std::clamp(entries_[index].item->sizeHint().width() - widths[index], 0, std::max(room, 0));
    widths[index] += more;
    room -= more;
  }
  return widths;
}

std::vector<int> YieldingRowLayout::widthsFor(int width) const {
  std::vector<bool> kept(entries_.size());
  for (size_t index = 0; index < entries_.size(); ++index) {
    kept[index] = !entries_[index].item->isEmpty();
  }
  // Each pass either returns or clears one more kept flag, so the loop ends. The widths are worked
  // out anew each time, because a vanished item frees its width and a gap.
  for (;;) {
    const std::vector<int> widths = widthsAmong(width, kept);
    // Kept at their least, do the items overrun the row?
    int least = 0;
    int keptCount = 0;
    for (size_t index = 0; index < entries_.size(); ++index) {
      if (kept[index]) {
        least += entries_[index].item->minimumSize().width();
        ++keptCount;
      }
    }
    const bool overrun = least + std::max(0, keptCount - 1) * spacing() > width;
    // The last-ranked item that may vanish while one ranked before it is
    // short of its size hint, or while the row cannot hold it at its least.
    std::optional<size_t> vanishing;
    for (size_t index = 0; index < entries_.size(); ++index) {
      const Entry& entry = entries_[index];
      if (!kept[index] || entry.givingWay != GivingWay::vanishes ||
          (vanishing && entries_[*vanishing].rank >= entry.rank)) {
        continue;
      }
      if (overrun) {
        vanishing = index;
        continue;
      }
      for (size_t before = 0; before < entries_.size(); ++before) {
        if (kept[before] && entries_[before].rank < entry.rank &&
            widths[before] < entries_[before].item->sizeHint().width()) {
          vanishing = index;
          break;
        }
      }
    }
    if (!vanishing) {
      return widths;
    }
    kept[*vanishing] = false;
  }
}

void YieldingRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect inside = rect.marginsRemoved(contentsMargins());
  const std::vector<int> widths = widthsFor(inside.width());
  QWidget* host = parentWidget();
  int x = inside.left();
  for (size_t index = 0; index < entries_.size(); ++index) {
    QLayoutItem* item = entries_[index].item;
    if (item->isEmpty()) {
      continue;
    }
    if (widths[index] == 0 && entries_[index].givingWay == GivingWay::vanishes) {
      // x stays where it is, so a vanished item leaves no gap behind.
      item->setGeometry(QRect(x, inside.top(), 0, 0));  // gave way altogether
      continue;
    }
    const int height = std::min(item->sizeHint().height(), inside.height());
    const QRect place(x, inside.top() + (inside.height() - height) / 2, widths[index], height);
    // x counts from the leading edge; visualRect mirrors the place within the row for a
    // right-to-left host.
    item->setGeometry(host != nullptr ? QStyle::visualRect(host->layoutDirection(), inside, place) : place);
    x += widths[index] + spacing();
  }
}

}  // namespace sorvik

#include "moc_YieldingRowLayout.cpp"
