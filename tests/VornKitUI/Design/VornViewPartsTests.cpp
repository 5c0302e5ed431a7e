#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornViewParts.h"

#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

// A black ground that a divider lies on, in a box of the divider's direction
// turned across: a horizontal divider in a column, a vertical one in a row.
class Ground : public QWidget {
 protected:
  void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// `color` drawn over black.
QColor overBlack(const QColor& color) {
  QImage image(1, 1, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter(&image).fillRect(0, 0, 1, 1, color);
  return image.pixelColor(0, 0);
}

struct DividerCase {
  std::string name;
  Qt::Orientation orientation;
  std::optional<QColor> color;  // none: the part's own
  QColor drawn;
};

// Every divider of the views is this one part: a line one pixel across that
// spans its place, over what lies below it.
TEST(VornViewPartsTest, ADividerIsAHairlineAcrossItsPlace) {
  uitest::offscreenApplication();
  const std::vector<DividerCase> cases{
      {"horizontal, the subtle border", Qt::Horizontal, std::nullopt, qColor(VornGlassTokens::borderSubtle)},
      {"vertical, another colour", Qt::Vertical, qColor(VornGlassTokens::surface2), qColor(VornGlassTokens::surface2)},
  };
  for (const DividerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ground ground;
    ground.resize(60, 40);
    QBoxLayout* box = c.orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(viewParts::column(&ground, 0))
                                                      : static_cast<QBoxLayout*>(viewParts::row(&ground, 0));
    box->addStretch(1);
    QWidget* line = c.color ? viewParts::divider(c.orientation, *c.color) : viewParts::divider(c.orientation);
    box->addWidget(line);
    box->addStretch(1);
    ground.show();
    box->activate();
    const QSize expected = c.orientation == Qt::Horizontal ? QSize(60, 1) : QSize(1, 40);
    EXPECT_EQ(line->size(), expected);

    const QImage image = ground.grab().toImage();
    const QPoint middle = line->geometry().center();
    EXPECT_EQ(image.pixelColor(middle).name(), overBlack(c.drawn).name());
    const QPoint beside = c.orientation == Qt::Horizontal ? middle + QPoint(0, 1) : middle + QPoint(1, 0);
    EXPECT_EQ(image.pixelColor(beside).name(), QStringLiteral("#000000"));
  }
}

// The maps open what a click lands on; a press that moves further than 6
// pixels before its release is a drag and opens nothing.
TEST(VornViewPartsTest, APressAndReleaseWithinSixPixelsIsATap) {
  const struct {
    const char* name;
    QPointF released;
    bool tap;
  } cases[] = {
      {"in place", {10, 10}, true},
      {"6 pixels along", {16, 10}, true},
      {"5 pixels across a diagonal", {13, 6}, true},
      {"a little over 6 pixels", {16.1, 10}, false},
      {"a drag back up", {10, -40}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(viewParts::isTap({10, 10}, c.released), c.tap) << c.name;
  }
}

}  // namespace
}  // namespace vorn
