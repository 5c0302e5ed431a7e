#pragma once
// A one-line row of widgets for a place that can be narrower than the row
// asks for (the toolbar's title row in a small window, once every action
// shows). Each item gets at least its minimum width; the room above the
// minimums goes to the items by rank (rank 0 first, each up to its size
// hint), so that the item that matters most stays whole longest and the
// others give way before it (shortening their texts, as an ElidedLabel
// does). An item added as one that may vanish (a decoration, nothing to
// press) gives way altogether, to no width at all, while an item ranked
// before it is short of its size hint, or while the row has no room for it
// at its least (one that is whole or not there). A box layout would take the same
// width from every item alike. The items keep their order from the leading
// edge, are centred vertically and are never wider than their size hint;
// room left over stays at the trailing end. GUI thread only.

#include <QLayout>

#include <vector>

namespace sorvik {

class YieldingRowLayout : public QLayout {
  Q_OBJECT

 public:
  explicit YieldingRowLayout(int spacing, QWidget* parent = nullptr);
  ~YieldingRowLayout() override;

  enum class GivingWay { shortens, vanishes };
  // Adds `widget` at the row's trailing end; a lower rank keeps its width
  // longer.
  void addWidget(QWidget* widget, int rank, GivingWay givingWay = GivingWay::shortens);
  // An item added without a rank gives way first.
  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(entries_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

  // The width each item gets in a row `width` wide (0 for a hidden item and
  // one that vanished), in the items' order.
  std::vector<int> widthsFor(int width) const;

 private:
  struct Entry {
    QLayoutItem* item;
    int rank;
    GivingWay givingWay = GivingWay::shortens;
  };
  // The widths with the items `kept` says, the others at none.
  std::vector<int> widthsAmong(int width, const std::vector<bool>& kept) const;
  QSize summed(bool minimum) const;

  std::vector<Entry> entries_;
};

}  // namespace sorvik
