#include "VornKit/Design/Emblems/VornAppEmblem.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornToastBanner.h"

#include "VornKitUI/support/ApplicationNameScope.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

int alphaOf(double opacity) { return static_cast<int>(std::lround(opacity * 255)); }

QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// `shown` is `expected` (opaque) under white at `glow` opacity, to within 2.
void expectColor(const QColor& shown, const VornColor& expected, double glow) {
  const auto channel = [glow](double value) { return std::lround((value * (1 - glow) + glow) * 255); };
  EXPECT_NEAR(shown.red(), channel(expected.red), 2);
  EXPECT_NEAR(shown.green(), channel(expected.green), 2);
  EXPECT_NEAR(shown.blue(), channel(expected.blue), 2);
}

class VornGlassComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::offscreenApplication(); }
};

struct FlowCase {
  std::string name;
  double spacing;
  double lineSpacing;
  std::optional<double> proposal;
  std::vector<VornFlowSize> items;
  VornFlowSize measured;
  std::vector<VornFlowPoint> placed;  // in bounds (0, 0, proposal or measured width, measured height)
};

TEST_F(VornGlassComponentsTest, FlowLayoutTable) {
  const double infinity = std::numeric_limits<double>::infinity();
  const std::vector<FlowCase> cases{
      {"no items, proposed width", 8, 6, 100, {}, {100, 0}, {}},
      {"no items, no proposal", 8, 6, std::nullopt, {}, {0, 0}, {}},
      {"unspecified width keeps one line", 8, 6, std::nullopt, {{40, 20}, {30, 10}, {20, 30}}, {106, 30},
       {{0, 0}, {48, 0}, {86, 0}}},
      {"infinite proposal measures the widest line", 8, 6, infinity, {{40, 20}, {30, 10}}, {78, 20}, {}},
      {"two lines", 8, 6, 100, {{40, 20}, {40, 30}, {40, 10}}, {100, 46}, {{0, 0}, {48, 0}, {0, 36}}},
      {"a first item wider than the line stays", 8, 6, 100, {{150, 10}}, {100, 10}, {{0, 0}}},
      {"a wide later item starts a new line", 8, 6, 100, {{30, 10}, {150, 20}, {10, 5}}, {100, 47},
       {{0, 0}, {0, 16}, {0, 42}}},
      {"tallest item sets the line height", 4, 2, 50, {{20, 5}, {20, 25}, {20, 5}}, {50, 32},
       {{0, 0}, {24, 0}, {0, 27}}},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VornFlowLayoutModel model{c.spacing, c.lineSpacing};
    const VornFlowSize size = model.sizeThatFits(c.proposal, c.items);
    EXPECT_EQ(size, c.measured);
    if (c.placed.empty() && !c.items.empty()) {
      continue;
    }
    const double width = c.proposal && std::isfinite(*c.proposal) ? *c.proposal : size.width;
    EXPECT_EQ(model.place({0, 0, width, size.height}, c.items), c.placed);
  }
}

TEST_F(VornGlassComponentsTest, FlowLayoutPlacementAllowsHalfAPointMeasurementDoesNot) {
  const VornFlowLayoutModel model{10, 6};
  const std::vector<VornFlowSize> items{{45, 10}, {45.4, 10}};
  // 45 + 10 + 45.4 = 100.4: past 100 for the measurement, within 100.5 for
  // the placement.
  EXPECT_EQ(model.sizeThatFits(100, items), (VornFlowSize{100, 26}));
  EXPECT_EQ(model.place({0, 0, 100, 26}, items), (std::vector<VornFlowPoint>{{0, 0}, {55, 0}}));
  const std::vector<VornFlowSize> past{{45, 10}, {45.6, 10}};
  EXPECT_EQ(model.place({0, 0, 100, 26}, past), (std::vector<VornFlowPoint>{{0, 0}, {0, 16}}));
  // Placement starts at the bounds' corner.
  EXPECT_EQ(model.place({10, 5, 100, 26}, past), (std::vector<VornFlowPoint>{{10, 5}, {10, 21}}));
}

TEST_F(VornGlassComponentsTest, FlowLayoutPlacesWidgetsAtTheirSizeHints) {
  QWidget host;
  auto* layout = new VornFlowLayout(8, 6, &host);
  std::vector<QWidget*> items;
  for (const QSize size : {QSize(40, 20), QSize(40, 30), QSize(40, 10)}) {
    auto* item = new QWidget;
    item->setFixedSize(size);
    layout->addWidget(item);
    items.push_back(item);
  }
  EXPECT_EQ(layout->sizeHint(), QSize(136, 30));
  EXPECT_EQ(layout->heightForWidth(100), 46);
  layout->setGeometry(QRect(0, 0, 100, 46));
  EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 40, 20));
  EXPECT_EQ(items[1]->geometry(), QRect(48, 0, 40, 30));
  EXPECT_EQ(items[2]->geometry(), QRect(0, 36, 40, 10));
  // A hidden widget takes no room.
  items[1]->hide();
  layout->setGeometry(QRect(0, 0, 100, 46));
  EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(48, 0));
}

TEST_F(VornGlassComponentsTest, GlassCardFillsAndOutlinesInsideItsEdge) {
  auto* content = new QWidget;
  content->setFixedSize(60, 30);
  VornGlassCard card(16, 14, content);
  card.resize(card.sizeHint());
  card.layout()->activate();
  EXPECT_EQ(card.sizeHint(), QSize(92, 62));
  EXPECT_EQ(content->geometry().topLeft(), QPoint(16, 16));
  const QImage image = grabbed(card);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // outside the rounded corner
  const QRgb fill = image.pixel(8, image.height() / 2);
  EXPECT_NEAR(qAlpha(fill), alphaOf(0.06), 2);
  EXPECT_EQ(qRed(fill), 255);
  EXPECT_NEAR(qAlpha(image.pixel(image.width() / 2, 0)), alphaOf(0.14 + 0.06 * 0.86), 3);
}

// A glass surface is drawn from a kept picture of its corners and edges (a
// capsule from its ends) where that gives the pixels of the whole drawing
// (filled and outlined as one path), and drawn whole where it would not:
// faded, on a part of a device pixel, or too narrow for its corners.
TEST_F(VornGlassComponentsTest, GlassSurfaceInPiecesLooksLikeTheWholeDrawing) {
  const QColor fill = QColor::fromRgbF(1, 1, 1, 0.06F);
  const QColor stroke = QColor::fromRgbF(1, 1, 1, 0.14F);
  const auto draw = [&](const QSize& size, double pixelRatio, const std::function<void(QPainter&)>& paint) {
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(18, 64, 62));
    QPainter painter(&image);
    paint(painter);
    return image;
  };
  const auto largestDifference = [](const QImage& left, const QImage& right) {
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
      for (int x = 0; x < left.width(); ++x) {
        const QRgb a = left.pixel(x, y);
        const QRgb b = right.pixel(x, y);
        largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      }
    }
    return largest;
  };
  struct Case {
    const char* name;
    QRectF bounds;
    double radius;
    double lineWidth;
    double pixelRatio;
    double opacity;
    int tolerance;  // 0: drawn whole, the very pixels
  };
  for (const Case& test : std::vector<Case>{
           {"a sidebar card", {0, 0, 240, 700}, 12, 1, 1, 1, 2},
           {"a card placed inside", {7, 5, 300, 200}, 16, 1, 1, 1, 2},
           {"a half-point radius and a wider line", {0, 0, 120, 60}, 9.5, 1.5, 1, 1, 2},
           {"on a double-density screen", {3, 4, 200, 120}, 12, 1, 2, 1, 2},
           {"a capsule: its ends and a stretched middle", {2, 3, 120, 27}, glassShape::capsuleRadius, 1, 1, 1, 2},
           {"a capsule on a double-density screen", {2, 3, 96, 24}, glassShape::capsuleRadius, 1, 2, 1, 2},
           {"a slim button", {0, 0, 200, 24}, 8, 1, 1, 1, 2},
           {"half a pixel in: drawn whole", {0.5, 0, 200, 120}, 12, 1, 1, 1, 0},
           {"faded: drawn whole", {0, 0, 200, 120}, 12, 1, 1, 0.5, 0},
           {"smaller than its corners: drawn whole", {0, 0, 26, 26}, 12, 1, 1, 1, 0},
       }) {
    SCOPED_TRACE(test.name);
    const QSize canvas(static_cast<int>(test.bounds.right()) + 8, static_cast<int>(test.bounds.bottom()) + 8);
    const QImage pieces = draw(canvas, test.pixelRatio, [&](QPainter& painter) {
      painter.setOpacity(test.opacity);
      glassShape::fillAndStrokeInside(painter, test.bounds, test.radius, fill, stroke, test.lineWidth);
    });
    const QImage whole = draw(canvas, test.pixelRatio, [&](QPainter& painter) {
      painter.setOpacity(test.opacity);
      painter.setRenderHint(QPainter::Antialiasing);
      const double radius = test.radius < 0 ? test.bounds.height() / 2 : test.radius;
      painter.fillPath(glassShape::roundedRect(test.bounds, radius), fill);
      const double inset = test.lineWidth / 2;
      painter.setPen(QPen(stroke, test.lineWidth));
      painter.drawPath(glassShape::roundedRect(test.bounds.adjusted(inset, inset, -inset, -inset), radius - inset));
    });
    EXPECT_LE(largestDifference(pieces, whole), test.tolerance);
  }
}

TEST_F(VornGlassComponentsTest, GlassButtonLooksIdleActiveAndPressed) {
  VornGlassButton button("doc.on.doc", "Copy");
  button.resize(button.sizeHint());
  const QSize size = button.sizeHint();
  const QPoint inside(3, size.height() / 2);
  EXPECT_NEAR(qAlpha(grabbed(button).pixel(inside)), alphaOf(0.10), 2);
  EXPECT_NEAR(qAlpha(grabbed(button).pixel(size.width() / 2, 0)), alphaOf(0.14 + 0.10 * 0.86), 3);
  button.setActive(true);
  EXPECT_NEAR(qAlpha(grabbed(button).pixel(inside)), alphaOf(0.16), 2);
  EXPECT_NEAR(qAlpha(grabbed(button).pixel(size.width() / 2, 0)), alphaOf(0.28 + 0.16 * 0.72), 3);
  button.setActive(false);
  button.setDown(true);
  EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.78);
  EXPECT_NEAR(qAlpha(grabbed(button).pixel(inside)), alphaOf(0.10 * 0.78), 2);
  EXPECT_EQ(button.sizeHint(), size);
  // The symbol widens the button; the label sits in the primary text colour.
  EXPECT_GT(size.width(), VornGlassButton("Copy").sizeHint().width());
}

TEST_F(VornGlassComponentsTest, PrimaryButtonEasesIntoItsPressedLook) {
  EXPECT_DOUBLE_EQ(VornPrimaryButton::fillOpacity(0), 0.96);
  EXPECT_DOUBLE_EQ(VornPrimaryButton::fillOpacity(1), 0.82);
  EXPECT_DOUBLE_EQ(VornPrimaryButton::scale(0), 1.0);
  EXPECT_DOUBLE_EQ(VornPrimaryButton::scale(1), 0.98);

  VornPrimaryButton button("Scan");
  button.resize(button.sizeHint());
  const QPoint inside(4, button.height() / 2);
  EXPECT_NEAR(qAlpha(grabbed(button).pixel(inside)), alphaOf(0.96), 2);
  Q_EMIT button.pressed();
  EXPECT_EQ(button.pressAnimation().duration(), 120);
  EXPECT_EQ(button.pressAnimation().easingCurve().type(), QEasingCurve::OutCubic);
  QEventLoop loop;
  QObject::connect(&button.pressAnimation(), &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);  // a guard, not a wait
  loop.exec();
  EXPECT_DOUBLE_EQ(button.pressProgress(), 1.0);
  const QImage pressed = grabbed(button);
  EXPECT_NEAR(qAlpha(pressed.pixel(inside)), alphaOf(0.82), 2);
  // Shrunk about the centre: the top edge is only partly covered now.
  EXPECT_LT(qAlpha(pressed.pixel(button.width() / 2, 0)), alphaOf(0.82) - 20);
}

TEST_F(VornGlassComponentsTest, ToastShowsWarningNeverDangerAndPlainText) {
  VornToastBanner error("<b>Disk</b> full", true);
  EXPECT_EQ(error.symbolName(), "exclamationmark.triangle.fill");
  EXPECT_EQ(error.symbolColor(), qColor(VornGlassTokens::warning));
  EXPECT_NE(error.symbolColor(), qColor(VornGlassTokens::danger));
  EXPECT_EQ(error.message(), "<b>Disk</b> full");
  const auto* label = error.findChildren<QLabel*>().back();
  EXPECT_EQ(label->textFormat(), Qt::PlainText);

  VornToastBanner success("Moved 3 items", false);
  EXPECT_EQ(success.symbolName(), "checkmark.circle.fill");
  EXPECT_EQ(success.symbolColor(), qColor(VornGlassTokens::success));

  error.resize(error.sizeHint());
  const QImage image = error.findChildren<QLabel*>().front()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int warningPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor color = image.pixelColor(x, y);
      if (color.alpha() == 255 && std::abs(color.red() - 0xFF) < 3 && std::abs(color.green() - 0xB8) < 3 &&
          std::abs(color.blue() - 0x4D) < 3) {
        ++warningPixels;
      }
    }
  }
  EXPECT_GT(warningPixels, 20);
  // The capsule: black at 84 % inside the padding (over its own shadow,
  // which only darkens what the capsule lets through).
  QWidget holder;
  VornToastBanner placed("Moved 3 items", false, &holder);
  placed.resize(placed.sizeHint());
  const QImage capsule = grabbed(placed);
  const QRgb pad = capsule.pixel(capsule.width() / 2, placed.capsuleRect().top() + 4);
  EXPECT_NEAR(qAlpha(pad), alphaOf(0.84), 2);
  EXPECT_EQ(qRed(pad), 0);
}

// The shadow: black around the capsule, strongest just below it (it is
// moved down), fading to nothing at its reach, and drawn by the banner
// itself, so that it shows in the banner's own picture.
TEST_F(VornGlassComponentsTest, ToastCastsASoftShadowBelowItsCapsule) {
  VornToastBanner banner("Moved 3 items", false);
  banner.resize(banner.sizeHint());
  EXPECT_EQ(banner.graphicsEffect(), nullptr);
  const QRect capsule = banner.capsuleRect();
  EXPECT_EQ(banner.rect().marginsRemoved(VornToastBanner::shadowMargins()), capsule);
  EXPECT_GT(banner.shadowMargins().bottom(), banner.shadowMargins().top());
  const QImage image = grabbed(banner);
  // The message and symbol sit inside the capsule's padding.
  for (const QLabel* label : banner.findChildren<QLabel*>()) {
    EXPECT_TRUE(capsule.adjusted(16, 10, -16, -10).contains(label->geometry())) << label->text().toStdString();
  }
  const int middle = capsule.center().x();
  const QRgb below = image.pixel(middle, capsule.bottom() + 3);
  const QRgb above = image.pixel(middle, capsule.top() - 3);
  EXPECT_EQ(qRed(below), 0);
  EXPECT_EQ(qGreen(below), 0);
  EXPECT_EQ(qBlue(below), 0);
  EXPECT_GT(qAlpha(below), 20);
  EXPECT_LE(qAlpha(below), alphaOf(0.35));
  EXPECT_GT(qAlpha(below), qAlpha(above) + 10);
  EXPECT_GT(qAlpha(image.pixel(capsule.left() - 3, capsule.center().y())), 10);
  // Fading outward, and nothing at the banner's own edges.
  EXPECT_GT(qAlpha(below), qAlpha(image.pixel(middle, capsule.bottom() + 10)));
  EXPECT_LE(qAlpha(image.pixel(middle, image.height() - 1)), 2);
  EXPECT_LE(qAlpha(image.pixel(0, capsule.center().y())), 2);
  EXPECT_LE(qAlpha(image.pixel(0, 0)), 2);
}

// A toast drawn in a shown window leaves the window's other widgets alone:
// a menu that was never opened gets no resize (its first layout, forty
// names in many scripts, would otherwise land inside the toast's frame).
TEST_F(VornGlassComponentsTest, DrawingAToastLaysOutNoOtherWidgetOfTheWindow) {
  struct ResizeCounter : QObject {
    int resizes = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize) {
        ++resizes;
      }
      return QObject::eventFilter(watched, event);
    }
  };
  QWidget window;
  window.resize(480, 200);
  auto* menu = new QMenu(&window);
  for (int index = 0; index < 40; ++index) {
    menu->addAction(QStringLiteral("Language %1").arg(index));
  }
  ResizeCounter counter;
  menu->installEventFilter(&counter);
  window.show();
  const QDeadlineTimer guard(10'000);  // a guard, not a wait
  while (!guard.hasExpired() && (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  ASSERT_TRUE(window.windowHandle()->isExposed());
  auto* banner = new VornToastBanner("Moved 3 items", false, &window);
  banner->resize(banner->sizeHint());
  banner->move(40, 60);
  banner->show();
  banner->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.resizes, 0);
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(VornGlassComponentsTest, GroundBackgroundRunsThroughEachPaletteWithAGlowTopLeft) {
  for (const VornProductPalette palette : allProductPalettes()) {
    SCOPED_TRACE(std::string(rawValue(palette)));
    const VornGroundStops stops = groundStops(palette);
    VornGroundBackground ground(palette);
    EXPECT_EQ(ground.productPalette(), palette);
    ground.resize(900, 600);
    const QImage image = grabbed(ground);
    // Both points lie beyond the glow's 520 px: the bare gradient, its last
    // stop in the corner and its middle stop halfway along the diagonal.
    expectColor(image.pixelColor(899, 599), stops.bottomRight, 0);
    expectColor(image.pixelColor(450, 300), stops.middle, 0);
    // At the top-left corner: the first stop under white at 9 %.
    expectColor(image.pixelColor(0, 0), stops.topLeft, 0.09);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255);
  }
}

// The glow is painted small and enlarged: apart from the glow painted whole
// over the same gradient, no pixel may differ by more than a step or two of
// its colour, in either direction and at any pixel ratio.
TEST_F(VornGlassComponentsTest, GroundGlowPaintedSmallIsTheGlowPaintedWhole) {
  const QRectF bounds(0, 0, 700, 560);
  for (const VornProductPalette palette : allProductPalettes()) {
    for (const bool mirrored : {false, true}) {
      for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(std::string(rawValue(palette)) + (mirrored ? " mirrored" : "") + " ×" + std::to_string(ratio));
        const auto pictureOf = [&](const auto& painting) {
          QImage image((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
          image.setDevicePixelRatio(ratio);
          image.fill(Qt::black);
          QPainter painter(&image);
          painting(painter);
          return image;
        };
        const QImage painted =
            pictureOf([&](QPainter& painter) { VornGroundBackground::paint(painter, bounds, palette, mirrored); });
        const QImage whole = pictureOf([&](QPainter& painter) {
          const QPointF leadingTop = mirrored ? bounds.topRight() : bounds.topLeft();
          const VornGroundStops stops = groundStops(palette);
          QLinearGradient ground(leadingTop, mirrored ? bounds.bottomLeft() : bounds.bottomRight());
          ground.setColorAt(0, qColor(stops.topLeft));
          ground.setColorAt(0.5, qColor(stops.middle));
          ground.setColorAt(1, qColor(stops.bottomRight));
          painter.fillRect(bounds, ground);
          QRadialGradient glow(leadingTop, VornGroundBackground::glowEndRadius, leadingTop,
                               VornGroundBackground::glowStartRadius);
          glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, static_cast<float>(VornGroundBackground::glowOpacity)));
          glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
          painter.fillRect(bounds, glow);
        });
        // Painted whole, a gradient whose focus lies on a right edge leaves
        // the pixel in that corner bare: the few pixels round the focus are
        // compared with their neighbours instead, all under the glow's
        // first stop.
        const auto difference = [](QRgb left, QRgb right) {
          return std::max({std::abs(qRed(left) - qRed(right)), std::abs(qGreen(left) - qGreen(right)),
                           std::abs(qBlue(left) - qBlue(right))});
        };
        const int cornerX = mirrored ? whole.width() - 1 : 0;
        const int inwards = mirrored ? -1 : 1;
        for (const QPoint near : {QPoint(cornerX, 0), QPoint(cornerX + inwards, 1), QPoint(cornerX, 2)}) {
          EXPECT_LE(difference(painted.pixel(near), painted.pixel(cornerX + 4 * inwards, 4)), 2)
              << near.x() << ", " << near.y();
        }
        int largest = 0;
        QPoint where;
        for (int y = 0; y < whole.height(); ++y) {
          const auto* left = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
          const auto* right = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
          for (int x = 0; x < whole.width(); ++x) {
            if (y < 3 && std::abs(x - cornerX) < 3) {
              continue;
            }
            if (const int apart = difference(left[x], right[x]); apart > largest) {
              largest = apart;
              where = QPoint(x, y);
            }
          }
        }
        EXPECT_LE(largest, 2) << "at " << where.x() << ", " << where.y() << ": " << std::hex
                              << painted.pixel(where) << " against " << whole.pixel(where);
      }
    }
  }
}

// The ground is painted once and copied after: a new size or direction
// paints it again, as a new ground of that size would be.
TEST_F(VornGlassComponentsTest, GroundBackgroundFollowsItsSizeAndDirection) {
  const VornProductPalette palette = allProductPalettes().front();
  VornGroundBackground ground(palette);
  ground.resize(400, 300);
  (void)grabbed(ground);
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    ground.setLayoutDirection(direction);
    ground.resize(900, 600);
    VornGroundBackground fresh(palette);
    fresh.setLayoutDirection(direction);
    fresh.resize(900, 600);
    EXPECT_EQ(grabbed(ground), grabbed(fresh));
  }
}

TEST_F(VornGlassComponentsTest, BrandMarkShowsTheApplicationsEmblemOrTheSuiteMark) {
  VornBrandMark suiteReference(32, VornBrandMarkStyle::velmoraSuite());
  const QImage suite = grabbed(suiteReference);
  struct Case {
    const char* name;
    VornBrandMarkStyle style;
    std::string applicationName;  // what the running application calls itself
    std::optional<VornAppIdentity> shown;
  };
  // The test program's own name ("VornKitUITests") names no suite application.
  const std::vector<Case> cases{
      {"app", VornBrandMarkStyle::app(VornAppIdentity::tindle), "Sorvik", VornAppIdentity::tindle},
      {"current, known by name", VornBrandMarkStyle::currentApp(), "Sorvik", VornAppIdentity::sorvik},
      {"current, known by reverse-DNS name", VornBrandMarkStyle::currentApp(), "com.velmora.vellis",
       VornAppIdentity::vellis},
      {"current, unknown", VornBrandMarkStyle::currentApp(), "Disk Helper", std::nullopt},
      {"suite, whatever runs", VornBrandMarkStyle::velmoraSuite(), "Sorvik", std::nullopt},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const uitest::ApplicationNameScope scope(entry.applicationName);
    VornBrandMark mark(32, entry.style);
    EXPECT_EQ(mark.size(), QSize(32, 32));
    EXPECT_EQ(mark.shownIdentity(), entry.shown);
    EXPECT_EQ(mark.drawsSuiteMark(), !entry.shown.has_value());
    const QImage image = grabbed(mark);
    if (!entry.shown) {
      EXPECT_EQ(mark.emblem(), nullptr);
      EXPECT_EQ(image, suite);
      continue;
    }
    // The emblem view of that identity at the mark's size, in its own
    // colours, and nothing else.
    ASSERT_NE(mark.emblem(), nullptr);
    EXPECT_EQ(mark.emblem()->app(), *entry.shown);
    EXPECT_EQ(mark.emblem()->emblemSize(), 32);
    EXPECT_FALSE(mark.emblem()->asTemplate());
    VornAppEmblem reference(*entry.shown, 32, false);
    reference.resize(32, 32);
    EXPECT_EQ(image, grabbed(reference));
    EXPECT_NE(image, suite);
  }
}

TEST_F(VornGlassComponentsTest, SuiteMarkFillsItsSquare) {
  VornBrandMark mark(32, VornBrandMarkStyle::velmoraSuite());
  EXPECT_EQ(mark.size(), QSize(32, 32));
  EXPECT_TRUE(mark.drawsSuiteMark());
  const QImage image = grabbed(mark);
  EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0);
  int covered = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QColor color = image.pixelColor(x, y);
      if (color.alpha() == 255) {
        ++covered;
        EXPECT_GE(color.blue(), 0xC3) << x << "," << y;  // white to steel grey
      }
    }
  }
  EXPECT_GT(covered, 150);
  ASSERT_EQ(VornBrandMarkGeometry::allPieces().size(), 3U);
  for (const auto& piece : VornBrandMarkGeometry::allPieces()) {
    for (const QPointF& point : piece) {
      EXPECT_TRUE(point.x() >= 0 && point.x() <= 64 && point.y() >= 0 && point.y() <= 64);
    }
  }
}

TEST_F(VornGlassComponentsTest, GlassInputFieldHasRaisedSurfaceAndHairline) {
  QLineEdit field;
  applyGlassInputField(field, 8, 10, 6);
  field.resize(200, 32);
  EXPECT_FALSE(field.hasFrame());
  // 12.5 in the design; Qt sizes fonts in whole pixels.
  EXPECT_EQ(field.font().pixelSize(), 13);
  const QImage image = grabbed(field);
  EXPECT_NEAR(qAlpha(image.pixel(4, 16)), alphaOf(0.10), 3);
  EXPECT_EQ(field.textMargins(), QMargins(10, 6, 10, 6));
  EXPECT_EQ(field.palette().color(QPalette::Text), qColor(VornGlassTokens::textPrimary));
  EXPECT_NEAR(qAlpha(image.pixel(100, 0)), alphaOf(0.14 + 0.10 * 0.86), 4);
}

TEST_F(VornGlassComponentsTest, EverySymbolHasADrawing) {
  for (const std::string_view symbol : VornSymbolIcon::allSymbols()) {
    SCOPED_TRACE(std::string(symbol));
    if (const auto theme = VornSymbolIcon::themeName(symbol)) {
      EXPECT_TRUE(theme->ends_with("-symbolic"));
    }
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VornSymbolIcon::drawFallback(painter, QRectF(0, 0, 32, 32), symbol, QColor(255, 0, 0));
    painter.end();
    int painted = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const QColor color = image.pixelColor(x, y);
        if (color.alpha() > 0) {
          ++painted;
          EXPECT_EQ(color.green(), 0);
        }
      }
    }
    EXPECT_GT(painted, 40);
    EXPECT_LT(painted, 32 * 32 * 3 / 4);
    EXPECT_FALSE(VornSymbolIcon::pixmap(symbol, 16, Qt::white).isNull());
  }
  EXPECT_TRUE(VornSymbolIcon::pixmap("no.such.symbol", 16, Qt::white).isNull());
  EXPECT_FALSE(VornSymbolIcon::contains("no.such.symbol"));
}

// A badged or filled symbol is a drawing of its own, not its plain
// sibling's (as "doc.badge.clock" is "doc.fill"): the shredder's buttons,
// drop zone and note name these.
TEST_F(VornGlassComponentsTest, BadgedAndFilledSymbolsAreDrawnApartFromTheirPlainSiblings) {
  const auto drawn = [](std::string_view symbol) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VornSymbolIcon::drawFallback(painter, QRectF(0, 0, 32, 32), symbol, QColor(255, 0, 0));
    painter.end();
    return image;
  };
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"doc.badge.plus", "doc.fill"},
      {"doc.badge.plus", "doc.badge.ellipsis"},
      {"plus.circle.fill", "plus.circle"},
      {"flame.circle.fill", "flame.fill"},
      {"info.circle.fill", "info.circle"},
  };
  for (const auto& [symbol, sibling] : pairs) {
    SCOPED_TRACE(std::string(symbol) + " against " + std::string(sibling));
    ASSERT_TRUE(VornSymbolIcon::contains(symbol));
    const QImage mine = drawn(symbol);
    const QImage theirs = drawn(sibling);
    int different = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        different += std::abs(qAlpha(mine.pixel(x, y)) - qAlpha(theirs.pixel(x, y))) > 128 ? 1 : 0;
      }
    }
    EXPECT_GT(different, 60);
  }
}

// Rows paint the same symbols in every frame: a symbol once painted is kept
// for its tint, size and pixel ratio, and painted anew for any other.
TEST_F(VornGlassComponentsTest, APaintedSymbolIsKeptForItsTintSizeAndRatio) {
  const QPixmap first = VornSymbolIcon::pixmap("trash", 16, QColor(255, 0, 0));
  EXPECT_EQ(VornSymbolIcon::pixmap("trash", 16, QColor(255, 0, 0)).cacheKey(), first.cacheKey());
  const QPixmap others[] = {
      VornSymbolIcon::pixmap("trash", 16, QColor(0, 0, 255)),
      VornSymbolIcon::pixmap("trash", 14, QColor(255, 0, 0)),
      VornSymbolIcon::pixmap("trash", 16, QColor(255, 0, 0), 2),
      VornSymbolIcon::pixmap("eye", 16, QColor(255, 0, 0)),
  };
  for (const QPixmap& other : others) {
    EXPECT_NE(other.cacheKey(), first.cacheKey());
    EXPECT_NE(other.toImage(), first.toImage());
  }
  // The blue one is blue throughout.
  const QImage blue = others[0].toImage().convertToFormat(QImage::Format_ARGB32);
  int painted = 0;
  for (int y = 0; y < blue.height(); ++y) {
    for (int x = 0; x < blue.width(); ++x) {
      if (qAlpha(blue.pixel(x, y)) > 0) {
        ++painted;
        EXPECT_EQ(qRed(blue.pixel(x, y)), 0);
      }
    }
  }
  EXPECT_GT(painted, 0);
}

// The theme's icon is taken only when it is a single-colour shape. A theme
// without a symbolic form of the name (or whose symbolic forms this Qt
// cannot read, such as SVG without the SVG engine) answers with the
// full-colour icon of the shorter name ("emblem-system" for
// "emblem-system-symbolic"); tinted, that became a solid blob, and every
// symbol of the window changed look as soon as a file list set the theme.
// Nor is an icon read that the theme has only far larger than asked (a
// 512-pixel picture for a 16-pixel symbol).
TEST_F(VornGlassComponentsTest, OnlyASingleColourThemeIconReplacesTheDrawing) {
  struct Case {
    const char* name;
    const char* file;  // below the theme's <side>x<side>/emblems folder
    int side;
    bool twoColours;
    bool themeUsed;
  };
  const Case cases[] = {
      {"full-colour icon of the shorter name", "emblem-system.png", 16, true, false},
      {"symbolic icon", "emblem-system-symbolic.png", 16, false, true},
      {"symbolic icon, a larger size", "emblem-system-symbolic.png", 64, false, true},
      {"only a far larger picture", "emblem-system-symbolic.png", 512, false, false},
  };
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  const QString fallbackTheme = QIcon::fallbackThemeName();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir theme(folder.filePath("Sample"));
    const QString directory = QStringLiteral("%1x%1/emblems").arg(row.side);
    ASSERT_TRUE(theme.mkpath(directory));
    QFile index(theme.filePath("index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(QStringLiteral("[Icon Theme]\nName=Sample\nDirectories=%1\n\n[%1]\nSize=%2\nType=Fixed\n")
                    .arg(directory)
                    .arg(row.side)
                    .toUtf8());
    index.close();
    // A filled square: one colour, or two halves.
    QImage icon(row.side, row.side, QImage::Format_ARGB32);
    icon.fill(QColor(190, 190, 190));
    if (row.twoColours) {
      for (int y = row.side / 2; y < row.side; ++y) {
        for (int x = 0; x < row.side; ++x) {
          icon.setPixelColor(x, y, QColor(40, 90, 200));
        }
      }
    }
    ASSERT_TRUE(icon.save(theme.filePath(directory + QLatin1Char('/') + row.file)));
    QIcon::setThemeSearchPaths({folder.path()});
    QIcon::setThemeName("Sample");
    QIcon::setFallbackThemeName("Sample");

    const QImage shown = VornSymbolIcon::pixmap("gearshape.fill", 16, QColor(255, 0, 0)).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    QImage drawn(16, 16, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    VornSymbolIcon::drawFallback(painter, QRectF(0, 0, 16, 16), "gearshape.fill", QColor(255, 0, 0));
    painter.end();
    QImage square(16, 16, QImage::Format_ARGB32_Premultiplied);
    square.fill(QColor(255, 0, 0));
    EXPECT_TRUE(shown == (row.themeUsed ? square : drawn)) << (shown == drawn ? "the drawing" : "another picture");
  }
  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(themeName);
  QIcon::setFallbackThemeName(fallbackTheme);
}

}  // namespace
}  // namespace vorn
