#include "SorvikApp/Views/Shared/YieldingRowLayout.h"

#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

namespace sorvik {
namespace {

// A widget that asks for `hint` pixels and makes do with `minimum`.
class Sized : public QWidget {
 public:
  Sized(QWidget& row, int minimum, int hint) : QWidget(&row), minimum_(minimum, 10), hint_(hint, 10) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return minimum_; }

 private:
  QSize minimum_;
  QSize hint_;
};

QWidget* sized(QWidget& row, int minimum, int hint) { return new Sized(row, minimum, hint); }

// The room above the minimums goes by rank, each item up to its size hint:
// the first-ranked item is whole before the others grow; an item that may
// vanish gives way altogether while one ranked before it is short, and
// comes back once they are whole. (A box layout takes from each alike: at
// 112 pixels it would cut the name.)
TEST(YieldingRowLayoutTest, TheRoomGoesByRankAndADecorationGivesWayAltogether) {
  testing::qtApplication();
  // The title row's shape: a name (rank 0, 60 wanted, 10 at least), a
  // decoration that may vanish (rank 2, 40 / 20), a version (rank 1, 50 /
  // 20) and a symbol of fixed size (rank 0, 20); 6 pixels between items.
  QWidget row;
  auto* layout = new YieldingRowLayout(6, &row);
  layout->addWidget(sized(row, 10, 60), 0);
  layout->addWidget(sized(row, 20, 40), 2, YieldingRowLayout::GivingWay::vanishes);
  layout->addWidget(sized(row, 20, 50), 1);
  layout->addWidget(sized(row, 20, 20), 0);
  EXPECT_EQ(layout->sizeHint().width(), 60 + 40 + 50 + 20 + 3 * 6);
  EXPECT_EQ(layout->minimumSize().width(), 10 + 20 + 20 + 2 * 6) << "what may vanish is no part of the least";

  struct Case {
    int width;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {188, {60, 40, 50, 20}},  // all it asks for
      {400, {60, 40, 50, 20}},  // never wider than asked; the rest is left over
      {170, {60, 22, 50, 20}},  // the decoration shortens first
      {150, {60, 0, 50, 20}},   // the version would be short: the decoration gives way altogether
      {122, {60, 0, 30, 20}},   // the version shortens next
      {112, {60, 0, 20, 20}},   // the version at its least, the name whole
      {90, {38, 0, 20, 20}},    // the name shortens last
      {62, {10, 0, 20, 20}},    // everything at its least
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(layout->widthsFor(c.width), c.widths);
  }

  // Laid out: in order from the leading edge, the vanished item with no
  // room at all.
  row.resize(112, 10);
  layout->setGeometry(QRect(0, 0, 112, 10));
  EXPECT_EQ(layout->itemAt(0)->widget()->geometry(), QRect(0, 0, 60, 10));
  EXPECT_TRUE(layout->itemAt(1)->widget()->geometry().isEmpty());
  EXPECT_EQ(layout->itemAt(2)->widget()->geometry(), QRect(66, 0, 20, 10));
  EXPECT_EQ(layout->itemAt(3)->widget()->geometry(), QRect(92, 0, 20, 10));
}

// A decoration that is whole or not there (its least is all it asks for)
// gives way altogether where the row cannot hold it whole, even while the
// items ranked before it are whole (they never shorten either).
TEST(YieldingRowLayoutTest, ADecorationThatIsWholeOrNotThereGivesWayWhereItDoesNotFit) {
  testing::qtApplication();
  QWidget row;
  auto* layout = new YieldingRowLayout(6, &row);
  layout->addWidget(sized(row, 60, 60), 0);
  layout->addWidget(sized(row, 40, 40), 2, YieldingRowLayout::GivingWay::vanishes);
  layout->addWidget(sized(row, 50, 50), 1);
  struct Case {
    int width;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {162, {60, 40, 50}},  // room for all
      {161, {60, 0, 50}},   // a pixel short: the decoration is gone, not cut
      {116, {60, 0, 50}},   // the others at their least
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(layout->widthsFor(c.width), c.widths);
  }
}

}  // namespace
}  // namespace sorvik
