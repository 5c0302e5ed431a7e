// Pixel probes of the emblem artwork: colour and coverage at named design
// points, knock-out strengths, halos, and the conventions of the design space
// (arcs through increasing angles, y downward, rotation by -45°).

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"
#include "VornKit/Design/Emblems/VornEmblemRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

namespace vorn {
namespace {

constexpr int side = 256;

// Coverage of the two tones' colours as the premultiplied bitmap stores them.
constexpr int primaryGlass = 250;  // white at 0.98
constexpr int accentGlass = 184;   // white at 0.72
constexpr int midGlass = 117;      // white at 0.46

const QColor emeraldPrimary(0x15, 0x62, 0x56);
const QColor emeraldAccent(0x47, 0xE6, 0xC1);

VornEmblemTone flatEmerald() { return VornEmblemTone::flatLight(emeraldPrimary, emeraldAccent); }

// A tone with white glass's colours that is not white glass: the parts that
// differ between tones only by their knock-outs then look alike.
VornEmblemTone flatWithGlassColours() {
  const VornEmblemTone& glass = VornEmblemTone::whiteGlass();
  return VornEmblemTone::flatLight(glass.primaryColor, glass.accentColor);
}

QImage render(VornAppIdentity identity, const VornEmblemTone& tone) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(VornEmblemCanvas::designTransform(side));
  VornEmblemRenderer::drawFlatEmblem(identity, painter, tone);
  return image;
}

QRgb pixelAt(const QImage& image, QPointF design) {
  const QPointF pixel = VornEmblemCanvas::designTransform(image.width()).map(design);
  return image.pixel(static_cast<int>(pixel.x()), static_cast<int>(pixel.y()));
}

int alphaAt(const QImage& image, QPointF design) { return qAlpha(pixelAt(image, design)); }

QColor opaqueColourAt(const QImage& image, QPointF design) {
  const QRgb pixel = pixelAt(image, design);
  EXPECT_EQ(qAlpha(pixel), 255);
  return QColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

struct Probe {
  const char* what;
  QPointF at;
  int alpha;
};

void expectAlphas(VornAppIdentity identity, std::initializer_list<Probe> probes) {
  const QImage image = render(identity, VornEmblemTone::whiteGlass());
  for (const Probe& probe : probes) {
    EXPECT_NEAR(alphaAt(image, probe.at), probe.alpha, 3) << rawValue(identity) << ": " << probe.what;
  }
}

TEST(VornEmblemArtworkTest, SorvikOnGlass) {
  const QPointF centre(50, 50);
  expectAlphas(VornAppIdentity::sorvik,
               {
                   {"hole through the diamond", centre, 0},
                   {"diamond", QPointF(50, 42), primaryGlass},
                   {"ring on the left", QPointF(26, 50), primaryGlass},
                   {"ring at the top", emblem::pointAt(centre, 24, 270), primaryGlass},
                   {"accent segment on the right", emblem::pointAt(centre, 24, -15), accentGlass},
                   {"gap above the accent, 280° to 310°", emblem::pointAt(centre, 24, 295), 0},
                   {"gap below the accent, 20° to 45°", emblem::pointAt(centre, 24, 32.5), 0},
                   {"outside the emblem", QPointF(50, 15), 0},
               });
}

TEST(VornEmblemArtworkTest, SorvikInFlatLight) {
  const QImage image = render(VornAppIdentity::sorvik, flatEmerald());
  EXPECT_EQ(opaqueColourAt(image, QPointF(50, 50)), QColor(0xEE, 0xF1, 0xF7)) << "knock-out painted, not erased";
  EXPECT_EQ(opaqueColourAt(image, QPointF(50, 42)), emeraldPrimary);
  EXPECT_EQ(opaqueColourAt(image, QPointF(26, 50)), emeraldPrimary);
  EXPECT_EQ(opaqueColourAt(image, emblem::pointAt(QPointF(50, 50), 24, -15)), emeraldAccent);
  EXPECT_EQ(alphaAt(image, emblem::pointAt(QPointF(50, 50), 24, 295)), 0);
}

// A halo erases a rim around the badge out of the emblem's own shapes, so it
// shows as transparent; flat light draws the badge alone.
TEST(VornEmblemArtworkTest, HaloLeavesATransparentRimOnGlassOnly) {
  const QPointF rim(53, 60);  // on the page, inside the halo, outside the badge
  expectAlphas(VornAppIdentity::jovalt, {
                                            {"halo rim", rim, 0},
                                            {"page", QPointF(30, 70), primaryGlass},
                                            {"badge", QPointF(57, 57), accentGlass},
                                        });
  const QImage flat = render(VornAppIdentity::jovalt, flatEmerald());
  EXPECT_EQ(opaqueColourAt(flat, rim), emeraldPrimary);
  EXPECT_EQ(opaqueColourAt(flat, QPointF(57, 57)), emeraldAccent);
}

TEST(VornEmblemArtworkTest, KnockOutStrengthsOnGlass) {
  // A cut-out of strength s leaves the primary's coverage times (1 - s).
  expectAlphas(VornAppIdentity::abernel, {{"seam, cutout(0.5) erases 0.575", QPointF(40, 45), 106}});
  expectAlphas(VornAppIdentity::yonvel, {{"gauge, cutout(0.42) erases 0.55", QPointF(50, 59), 112}});
  expectAlphas(VornAppIdentity::arvessa, {{"clock arc, cutout(0.92) erases fully", QPointF(50, 61.5), 0}});
  expectAlphas(VornAppIdentity::dunmire, {{"handle, onPrimaryAccent erases 0.86", QPointF(50, 57.75), 35}});
}

TEST(VornEmblemArtworkTest, ArcsRunThroughIncreasingAnglesWithYDownward) {
  // The glint of the magnifier runs from 210° to 270°: upper left of the lens.
  const QPointF lens(45, 45);
  expectAlphas(VornAppIdentity::kestril, {
                                             {"glint", emblem::pointAt(lens, 11.5, 240), 195},
                                             {"mirrored below", emblem::pointAt(lens, 11.5, 120), 41},
                                         });
}

TEST(VornEmblemArtworkTest, RotatedPartsTurnByMinus45Degrees) {
  // The wrench's jaw opens up and to the right of its head at (67, 33).
  expectAlphas(VornAppIdentity::ulveth, {
                                            {"jaw", QPointF(72.66, 27.34), 0},
                                            {"head below the jaw", QPointF(72.66, 38.66), primaryGlass},
                                        });
  // The ruler runs from the lower left to the upper right, over the squares.
  expectAlphas(VornAppIdentity::pellar, {
                                            {"ruler over the accent square", QPointF(67.68, 32.32), primaryGlass},
                                            {"tick at 20", QPointF(50 + 20 * 0.7071 - 5 * 0.7071, 50 - 20 * 0.7071 - 5 * 0.7071), 0},
                                            {"lower-right square", QPointF(67.68, 67.68), midGlass},
                                        });
}

TEST(VornEmblemArtworkTest, EmbrinDrawsItsTriangleInTheToneColourOnGlass) {
  expectAlphas(VornAppIdentity::embrin, {{"play triangle", QPointF(48, 44.5), primaryGlass}});
}

// Parts whose paint changes between tones beyond their knock-outs: `mid` on
// glass, the accent colour in flat light.
TEST(VornEmblemArtworkTest, SomePartsChangePaintBetweenTones) {
  struct Case {
    VornAppIdentity identity;
    QPointF at;
  };
  for (const Case& entry : {Case{VornAppIdentity::galvit, QPointF(50, 50)}, Case{VornAppIdentity::yestral, QPointF(50, 28)}}) {
    SCOPED_TRACE(std::string(rawValue(entry.identity)));
    EXPECT_NEAR(alphaAt(render(entry.identity, VornEmblemTone::whiteGlass()), entry.at), midGlass, 3);
    EXPECT_NEAR(alphaAt(render(entry.identity, flatWithGlassColours()), entry.at), accentGlass, 3);
  }
}

TEST(VornEmblemArtworkTest, EmblemsWithoutKnockOutsLookAlikeInBothTones) {
  for (const VornAppIdentity identity : {VornAppIdentity::varnol, VornAppIdentity::kalvern, VornAppIdentity::lunder}) {
    EXPECT_EQ(render(identity, VornEmblemTone::whiteGlass()), render(identity, flatWithGlassColours()))
        << rawValue(identity);
  }
  // No accent at all: any accent colour gives the same emblem.
  EXPECT_EQ(render(VornAppIdentity::wendrop, VornEmblemTone::flatLight(emeraldPrimary, Qt::red)),
            render(VornAppIdentity::wendrop, VornEmblemTone::flatLight(emeraldPrimary, Qt::blue)));
}

// Every part draws in a saved state of its own: nothing of a part's blend
// mode, paint or rotation reaches the caller or the next emblem.
TEST(VornEmblemArtworkTest, DrawingLeavesThePainterAsItWas) {
  for (const VornEmblemTone& tone : {VornEmblemTone::whiteGlass(), flatEmerald()}) {
    for (const VornAppIdentity identity : allAppIdentities()) {
      SCOPED_TRACE(std::string(rawValue(identity)) + (tone.isWhiteGlass ? " on glass" : " in flat light"));
      QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      const QTransform design = VornEmblemCanvas::designTransform(32);
      painter.setTransform(design);
      const QPen pen = painter.pen();
      const QBrush brush = painter.brush();
      VornEmblemRenderer::drawFlatEmblem(identity, painter, tone);
      EXPECT_EQ(painter.transform(), design);
      EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
      EXPECT_EQ(painter.pen(), pen);
      EXPECT_EQ(painter.brush(), brush);
    }
  }
}

}  // namespace
}  // namespace vorn
