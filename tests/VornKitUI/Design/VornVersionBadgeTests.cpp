#include "VornKit/Design/VornVersionBadge.h"

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <string>
#include <string_view>

namespace vorn {
namespace {

QApplication& application() { return uitest::offscreenApplication(); }

class VornVersionBadgeTest : public ::testing::Test {
 protected:
  void SetUp() override { application(); }
  const VornAppVersion version{"1.1.2", "107"};
};

int alphaOf(double opacity) { return static_cast<int>(opacity * 255 + 0.5); }

TEST_F(VornVersionBadgeTest, ShowsTagOrDetailedVersion) {
  VornVersionBadge plain(version, false);
  VornVersionBadge detailed(version, true);
  EXPECT_EQ(plain.text(), "v1.1.2");
  EXPECT_EQ(detailed.text(), "v1.1.2 (107)");
  // The capsule grows with its text.
  EXPECT_GT(detailed.sizeHint().width(), plain.sizeHint().width());
}

// Squeezed by its layout, the badge ends its text in an ellipsis, down to
// the ellipsis alone; it never draws more than its width holds.
TEST_F(VornVersionBadgeTest, ANarrowBadgeEndsItsTextInAnEllipsis) {
  VornVersionBadge badge(version, false);
  EXPECT_LT(badge.minimumSizeHint().width(), badge.sizeHint().width());
  EXPECT_EQ(badge.minimumSizeHint().height(), badge.sizeHint().height());
  const QFontMetricsF metrics(badge.font());
  struct Case {
    int width;
    QString shown;
  };
  const int whole = badge.sizeHint().width();
  const int least = badge.minimumSizeHint().width();
  for (const Case& c : {Case{whole, "v1.1.2"}, Case{whole + 40, "v1.1.2"}, Case{least, QString(QChar(0x2026))}}) {
    SCOPED_TRACE(c.width);
    badge.resize(c.width, badge.sizeHint().height());
    EXPECT_EQ(badge.shownText(), c.shown);
  }
  badge.resize((whole + least) / 2, badge.sizeHint().height());
  const QString shown = badge.shownText();
  EXPECT_TRUE(shown.startsWith("v") && shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(shown), badge.width() - 2 * VornVersionBadge::horizontalPadding);
}

// Monospaced as a reader sees it: every character advances alike, the
// narrowest and the widest letters as well as those a version is written
// with, so the whole text is as wide as its characters are many. Qt's
// fixed-pitch flag is no test of that: it reads false for fonts whose glyphs
// all advance alike, Noto Sans Mono among them.
TEST_F(VornVersionBadgeTest, UsesMonospacedSemiboldTenPixelFont) {
  VornVersionBadge badge(version, true);
  const QFontMetricsF metrics(badge.font());
  const std::string family = QFontInfo(badge.font()).family().toStdString();
  const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
  ASSERT_GT(advance, 0) << family;
  for (const char character : std::string_view("iIlW mM.,:;()-_0123456789v")) {
    SCOPED_TRACE(std::string("'") + character + "' in " + family);
    EXPECT_NEAR(metrics.horizontalAdvance(QLatin1Char(character)), advance, 0.001);
  }
  EXPECT_NEAR(metrics.horizontalAdvance(badge.text()), advance * badge.text().size(), 0.01) << family;
  EXPECT_EQ(badge.font().pixelSize(), 10);
  EXPECT_EQ(badge.font().weight(), QFont::DemiBold);
}

TEST_F(VornVersionBadgeTest, RendersCapsuleBorderAndTextOffscreen) {
  VornVersionBadge badge(version, true);
  badge.resize(badge.sizeHint());
  const QImage image = badge.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  if (const char* keep = std::getenv("SORVIK_KEEP_BADGE_IMAGE")) {
    // For a person to look at: over a dark emerald window, enlarged.
    QImage shown(image.size(), QImage::Format_ARGB32);
    shown.fill(QColor(16, 48, 40));
    QPainter(&shown).drawImage(0, 0, image);
    shown.scaled(image.size() * 8).save(keep);
  }
  ASSERT_EQ(image.size(), badge.sizeHint());
  const int width = image.width();
  const int height = image.height();
  // Padding: the text is narrower and lower than the capsule.
  EXPECT_GE(width, 14 + 1);
  EXPECT_GE(height, 5 + 1);

  // Outside the rounded ends nothing is painted.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(width - 1, height - 1)), 0);

  // Inside the left padding, between the border and the text: the fill,
  // white at 10 %.
  const QRgb fill = image.pixel(4, height / 2);
  EXPECT_NEAR(qAlpha(fill), alphaOf(VornGlassTokens::surface2.alpha), 2);
  EXPECT_EQ(qRed(fill), 255);

  // On the straight top edge: border over fill (14 % over 10 %).
  const QRgb edge = image.pixel(width / 2, 0);
  const double composed = 0.14 + 0.10 * (1 - 0.14);
  EXPECT_NEAR(qAlpha(edge), alphaOf(composed), 3);

  // The text is drawn in the secondary text colour (72 %) over the fill: its
  // solid strokes are the strongest pixels.
  int strongest = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    }
  }
  const double textOverFill = 0.72 + 0.10 * (1 - 0.72);
  EXPECT_NEAR(strongest, alphaOf(textOverFill), 6);
}

}  // namespace
}  // namespace vorn
