/*
 * Checks which paint each role of an emblem tone yields, in tables of actual and expected paints.
 * White glass varies the alpha of one white and expresses knock-outs as cutouts with a strength;
 * flat light derives its paints from the two colours it is given and paints knock-outs in a light
 * colour instead. The last test pins how a requested cutout alpha becomes a strength on glass.
 */
#include "VornKit/Design/Emblems/VornEmblemTone.h"

#include <gtest/gtest.h>

#include <QColor>

#include <string>

namespace vorn {
namespace {

VornFlatPaint colour(const QColor& base, double alpha) { return VornFlatPaint::color(withAlpha(base, alpha)); }

TEST(VornEmblemToneTest, WhiteGlassPaints) {
  const VornEmblemTone& glass = VornEmblemTone::whiteGlass();
  const QColor white = QColor::fromRgbF(1, 1, 1, 0.98f);
  EXPECT_TRUE(glass.isWhiteGlass);
  EXPECT_EQ(glass.primaryColor, white);
  EXPECT_EQ(glass.accentColor, QColor::fromRgbF(1, 1, 1, 0.72f));
  struct Row {
    const char* member;
    VornFlatPaint paint;
    VornFlatPaint expected;
  };
  // Primary and accent are both white on glass, so only the alpha tells these paints apart.
  // Highlight equals the primary here, whereas flat light uses the accent for it.
  const Row rows[] = {
      {"primary", glass.primary(), VornFlatPaint::color(white)},
      {"mid", glass.mid(), colour(white, 0.46)},
      {"soft", glass.soft(), colour(white, 0.16)},
      {"stroke", glass.stroke(), colour(white, 0.42)},
      {"onPrimaryAccent", glass.onPrimaryAccent(), VornFlatPaint::cutout(0.86)},
      {"primaryAlpha", glass.primaryAlpha(0.3), colour(white, 0.3)},
      {"accentAlpha", glass.accentAlpha(0.95), colour(white, 0.95)},
      {"highlight", glass.highlight(), glass.primary()},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.paint, row.expected) << row.member;
  }
  // The alpha is replaced, not multiplied with the primary's 0.98.
  EXPECT_NEAR(glass.mid().paintColor().alphaF(), 0.46, 1e-4);
}

TEST(VornEmblemToneTest, FlatLightPaints) {
  const QColor primary(0x15, 0x62, 0x56);
  const QColor accent(0x47, 0xE6, 0xC1);
  const VornEmblemTone flat = VornEmblemTone::flatLight(primary, accent);
  const QColor knockout(0xEE, 0xF1, 0xF7);
  EXPECT_FALSE(flat.isWhiteGlass);
  struct Row {
    const char* member;
    VornFlatPaint paint;
    VornFlatPaint expected;
  };
  // Where glass cuts a hole, flat light paints: onPrimaryAccent is the plain accent, and a cutout
  // keeps the requested alpha unchanged.
  const Row rows[] = {
      {"primary", flat.primary(), VornFlatPaint::color(primary)},
      {"accent", flat.accent(), VornFlatPaint::color(accent)},
      {"mid", flat.mid(), colour(primary, 0.46)},
      {"soft", flat.soft(), colour(primary, 0.11)},
      {"stroke", flat.stroke(), colour(primary, 0.28)},
      {"onPrimaryAccent", flat.onPrimaryAccent(), VornFlatPaint::color(accent)},
      {"cutout", flat.cutout(0.5), colour(knockout, 0.5)},
      {"highlight", flat.highlight(), flat.accent()},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.paint, row.expected) << row.member;
  }
}

TEST(VornEmblemToneTest, GlassKnockOutStrength) {
  struct Row {
    double alpha;
    double strength;
  };
  // The rows fit alpha times 1.15, held between 0.55 and 1: 0.5 gives 0.575 and 0.7 gives 0.805,
  // while 0.42 would give 0.483 and is raised to 0.55, and 0.92 would give 1.058 and is capped at
  // 1.
  const Row rows[] = {{0.5, 0.575}, {0.42, 0.55}, {0.1, 0.55}, {0.7, 0.805}, {0.92, 1}, {1, 1}, {1.5, 1}};
  for (const Row& row : rows) {
    const VornFlatPaint paint = VornEmblemTone::whiteGlass().cutout(row.alpha);
    EXPECT_TRUE(paint.isCutout()) << row.alpha;
    EXPECT_NEAR(paint.strength(), row.strength, 1e-12) << row.alpha;
  }
}

}  // namespace
}  // namespace vorn
