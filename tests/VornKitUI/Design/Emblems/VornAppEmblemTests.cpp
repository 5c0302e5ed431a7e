/*
 * Renders the sorvik emblem and its application icon offscreen and judges them by single pixels.
 * The fixture makes sure an application exists before a widget or pixmap is built. For the emblem,
 * shown() sets the foreground, grabs the widget and flattens it onto black, so transparent parts
 * read as dark. The icon is sampled directly, with its alpha.
 */
#include "VornKit/Design/Emblems/VornAppEmblem.h"
#include "VornKit/Design/Emblems/VornAppIcon.h"

#include "VornKit/Design/VornQtColor.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>


namespace vorn {
namespace {

QApplication& application() { return uitest::offscreenApplication(); }

class VornAppEmblemTest : public ::testing::Test {
 protected:
  // Qt needs a QApplication before the first widget; only its existence matters, so the reference
  // is dropped.
  void SetUp() override { application(); }
};

// The emblem as grabbed, laid over black: the ring's left side at design
// point (26, 50) lies at 15 % of the 32-point square, the hole at its centre.
QImage shown(bool asTemplate, const QColor& foreground) {
  VornAppEmblem emblem(VornAppIdentity::sorvik, 32, asTemplate);
  QPalette palette = emblem.palette();
  palette.setColor(QPalette::WindowText, foreground);
  emblem.setPalette(palette);
  // The widget is never put on screen, so its size is set by hand; the fixed sample points rely on
  // 32 by 32.
  emblem.resize(emblem.sizeHint());
  const QImage grabbed = emblem.grab().toImage();
  QImage onBlack(grabbed.size(), QImage::Format_RGB32);
  onBlack.fill(Qt::black);
  // The temporary painter is destroyed at the end of this statement, so painting has ended before
  // the image is returned.
  QPainter(&onBlack).drawImage(0, 0, grabbed);
  return onBlack;
}

TEST_F(VornAppEmblemTest, ShowsItsOwnColoursOrIsTintedAsATemplate) {
  VornAppEmblem emblem(VornAppIdentity::sorvik, 32, false);
  EXPECT_EQ(emblem.sizeHint(), QSize(32, 32));

  // 15 % of 32 is 4.8, hence column 5; half of 32 is row 16.
  const QPoint ring(5, 16);
  const QPoint hole(16, 16);
  const QImage glass = shown(false, Qt::red);
  // Red is high for white and for the red foreground alike; only the green channel tells the two
  // apart.
  EXPECT_GT(qRed(glass.pixel(ring)), 200);
  EXPECT_GT(qGreen(glass.pixel(ring)), 200) << "white, not tinted";
  EXPECT_LT(qGray(glass.pixel(hole)), 20) << "the hole shows the window";

  const QImage tinted = shown(true, Qt::red);
  EXPECT_GT(qRed(tinted.pixel(ring)), 200);
  EXPECT_LT(qGreen(tinted.pixel(ring)), 40);
  EXPECT_LT(qGray(tinted.pixel(hole)), 20);
}

// The icon's tile shows through the emblem's knock-outs; around the tile the
// icon stays transparent.
TEST_F(VornAppEmblemTest, ApplicationIconIsTheEmblemOnItsPaletteTile) {
  const QImage icon = VornAppIcon::image(VornAppIdentity::sorvik, VornProductPalette::deepEmerald, 128);
  ASSERT_EQ(icon.size(), QSize(128, 128));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(127, 127)), 0);
  const QRgb centre = icon.pixel(64, 64);
  EXPECT_EQ(qAlpha(centre), 255);
  // The centre pixel lies in the emblem's hole, so it shows the tile at its middle stop. For
  // 0x103F3D that means red 16, green 63 and blue 61, each within 6 levels.
  const QColor middle = qColor(groundStops(VornProductPalette::deepEmerald).middle);
  EXPECT_NEAR(qRed(centre), middle.red(), 6);
  EXPECT_NEAR(qGreen(centre), middle.green(), 6);
  EXPECT_NEAR(qBlue(centre), middle.blue(), 6);
  // A size of zero yields a null image.
  EXPECT_TRUE(VornAppIcon::image(VornAppIdentity::sorvik, VornProductPalette::deepEmerald, 0).isNull());

  const QIcon windowIcon = VornAppIcon::icon(VornAppIdentity::sorvik, VornProductPalette::deepEmerald);
  EXPECT_EQ(windowIcon.availableSizes().size(), static_cast<qsizetype>(VornAppIcon::freedesktopSizes.size()));
}

}  // namespace
}  // namespace vorn
