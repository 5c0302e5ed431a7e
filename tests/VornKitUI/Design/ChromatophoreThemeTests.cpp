/*
 * Holds the product palettes, their raw strings and JSON form, the hex colour helper and the glass
 * tokens to expected values, nearly all written out by hand. The hand-typed table paletteTable
 * serves two tests, so the full-precision colours and the separately stored rounded triples are
 * both measured against the same bytes. hexOf turns a colour back into an integer, which makes
 * those comparisons exact. The tests share only constants, so they can run in any order.
 */
#include "VornKit/Design/ChromatophoreTheme.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace vorn {
namespace {

// The colour's bytes as 0xRRGGBB, for comparing with the palette table.
uint32_t hexOf(const VornColor& color) {
  // Rounds instead of truncating, since a byte divided by 255 and multiplied back may land just
  // below the whole number and lose one. Components must lie in 0 to 1; a larger one would spill
  // into the neighbouring byte. Alpha is not part of the result, so callers check it separately.
  const auto byte = [](double component) { return static_cast<uint32_t>(std::lround(component * 255)); };
  return byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

struct PaletteRow {
  VornProductPalette palette;
  const char* raw;
  uint32_t accent;
  // Top left, middle, bottom right, in that order; both table tests index it by position.
  std::array<uint32_t, 3> ground;
};

// Row order is itself an expectation: row n is compared with entry n of allProductPalettes(). A
// new palette needs its row at the same position and the array size raised with it; raising the
// size alone leaves a zeroed row at the end.
constexpr std::array<PaletteRow, 9> paletteTable{{
    {VornProductPalette::deepViolet, "deepViolet", 0xA98BFF, {0x462A7D, 0x311F59, 0x1D133B}},
    {VornProductPalette::deepCrimson, "deepCrimson", 0xFF6B9D, {0x7A2248, 0x4A1634, 0x240D1D}},
    {VornProductPalette::deepAmber, "deepAmber", 0xFFA95C, {0x783C1E, 0x4A2515, 0x24130C}},
    {VornProductPalette::deepEmerald, "deepEmerald", 0x47E6C1, {0x156256, 0x103F3D, 0x0B2124}},
    {VornProductPalette::deepCobalt, "deepCobalt", 0x5CC4FF, {0x1D4E89, 0x16335E, 0x0D1C38}},
    {VornProductPalette::deepIndigo, "deepIndigo", 0x7CA4FF, {0x24347A, 0x182356, 0x0D1433}},
    {VornProductPalette::deepAbyss, "deepAbyss", 0x66D9EF, {0x1F4A5C, 0x153445, 0x0C1F2B}},
    {VornProductPalette::deepCoral, "deepCoral", 0xF472D0, {0x6E1F63, 0x471645, 0x240B26}},
    {VornProductPalette::deepCyan, "deepCyan", 0x38E8FF, {0x0D5668, 0x0B3A4A, 0x07202B}},
}};

TEST(ChromatophoreThemeTest, PalettesInDeclarationOrderWithTheirColours) {
  // An assertion that stops the test, because the loop indexes allProductPalettes() up to the
  // table's size and would read past the end of a shorter list.
  ASSERT_EQ(allProductPalettes().size(), paletteTable.size());
  for (size_t index = 0; index < paletteTable.size(); ++index) {
    const PaletteRow& row = paletteTable[index];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(allProductPalettes()[index], row.palette);
    EXPECT_EQ(rawValue(row.palette), row.raw);
    EXPECT_EQ(productPaletteFromRawValue(row.raw), row.palette);
    EXPECT_EQ(hexOf(accentColor(row.palette)), row.accent);
    const VornGroundStops stops = groundStops(row.palette);
    EXPECT_EQ(hexOf(stops.topLeft), row.ground[0]);
    EXPECT_EQ(hexOf(stops.middle), row.ground[1]);
    EXPECT_EQ(hexOf(stops.bottomRight), row.ground[2]);
    for (const VornColor& color : {accentColor(row.palette), stops.topLeft, stops.middle, stops.bottomRight}) {
      EXPECT_EQ(color.alpha, 1);
    }
  }
}

// The rounded stops are stored as listed, not computed; each must still be
// its byte over 255 to three decimals, which catches a slip in either table.
TEST(ChromatophoreThemeTest, RgbStopsAreTheGroundBytesRoundedToThreeDecimals) {
  for (const PaletteRow& row : paletteTable) {
    SCOPED_TRACE(row.raw);
    const auto& stops = rgbStops(row.palette);
    for (size_t stop = 0; stop < 3; ++stop) {
      const uint32_t hex = row.ground[stop];
      // For deepAbyss the first stop 0x1F4A5C splits into 31, 74 and 92, which gives about
      // 0.12157, 0.29020 and 0.36078.
      const std::array<double, 3> exact{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0,
                                        (hex & 0xFF) / 255.0};
      const std::array<double, 3> rounded{stops[stop].r, stops[stop].g, stops[stop].b};
      for (size_t channel = 0; channel < 3; ++channel) {
        // Half a unit of the third decimal is the most that correct rounding can move a value;
        // 1e-12 absorbs floating-point error. For 0.12157 a stored 0.122 is off by 0.00043 and
        // passes, while 0.121 is off by 0.00057 and fails.
        EXPECT_NEAR(rounded[channel], exact[channel], 0.0005 + 1e-12) << "stop " << stop << " channel " << channel;
        // The check above would also accept the unrounded quotient. This one demands a whole
        // number of thousandths: 0.12157 gives 121.57, which is far from 122 and fails.
        EXPECT_NEAR(std::round(rounded[channel] * 1000), rounded[channel] * 1000, 1e-9) << "stop " << stop;
      }
    }
  }
  // The two forms of deepAbyss differ by rounding only: 0x1F / 255 = 0.12157.
  EXPECT_EQ(hexOf(groundStops(VornProductPalette::deepAbyss).topLeft), 0x1F4A5Cu);
  EXPECT_EQ(rgbStops(VornProductPalette::deepAbyss)[0], (VornRgbTriple{0.122, 0.29, 0.361}));
  // A reference to one constant: nothing is made per call.
  EXPECT_EQ(&rgbStops(VornProductPalette::deepCyan), &rgbStops(VornProductPalette::deepCyan));
}

// Lookup neither folds case, trims spaces nor accepts part of a name, and a miss is an empty
// optional, not an exception.
TEST(ChromatophoreThemeTest, RawValuesMatchExactly) {
  for (const char* text : {"deepabyss", "DeepAbyss", "DEEPABYSS", "", " deepAbyss", "deepAbyss ", "abyss"}) {
    EXPECT_EQ(productPaletteFromRawValue(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(ChromatophoreThemeTest, EncodesAsTheRawValueAndRefusesAnythingElse) {
  // The conversion must come from the palette's own JSON functions. Without them nlohmann would
  // store the enum as its number, and the next check would fail.
  const nlohmann::json encoded = VornProductPalette::deepAbyss;
  EXPECT_EQ(encoded, "deepAbyss");
  EXPECT_EQ(encoded.get<VornProductPalette>(), VornProductPalette::deepAbyss);

  const nlohmann::json document = nlohmann::json::parse(R"({"palette": "deepEmerald"})");
  EXPECT_EQ(document.at("palette").get<VornProductPalette>(), VornProductPalette::deepEmerald);

  // A damaged value is an error, never a silent fallback to a default.
  for (const nlohmann::json& stored :
       {nlohmann::json("deepabyss"), nlohmann::json(""), nlohmann::json(3), nlohmann::json(nullptr),
        nlohmann::json::array({"deepAbyss"})}) {
    // The number matters most here, since nlohmann's built-in enum conversion would accept it. A
    // valid name wrapped in an array is refused as well.
    EXPECT_THROW(stored.get<VornProductPalette>(), VornProductPaletteDecodingError) << stored.dump();
  }
}

// Opacity comes from the second argument alone: the 0x80 in 0x8000FF00 does not turn into half
// transparency.
TEST(ChromatophoreThemeTest, HexColourIgnoresTheTopByte) {
  EXPECT_EQ(vornColor(0xFF47E6C1), vornColor(0x47E6C1));
  EXPECT_EQ(vornColor(0x8000FF00, 0.3), vornColor(0x0000FF00, 0.3));
  const VornColor color = vornColor(0x47E6C1, 0.25);
  EXPECT_DOUBLE_EQ(color.red, 0x47 / 255.0);
  EXPECT_DOUBLE_EQ(color.green, 0xE6 / 255.0);
  EXPECT_DOUBLE_EQ(color.blue, 0xC1 / 255.0);
  EXPECT_EQ(color.alpha, 0.25);
}

TEST(ChromatophoreThemeTest, GlassTokens) {
  struct Token {
    const char* name;
    VornColor color;
    VornColor expected;
  };
  // accentViolet is compared with the deepViolet accent instead of a repeated hex value, so a
  // change to one of the two without the other fails here.
  const Token tokens[] = {
      {"surface1", VornGlassTokens::surface1, {1, 1, 1, 0.06}},
      {"surface2", VornGlassTokens::surface2, {1, 1, 1, 0.10}},
      {"surface3", VornGlassTokens::surface3, {1, 1, 1, 0.16}},
      {"borderSubtle", VornGlassTokens::borderSubtle, {1, 1, 1, 0.14}},
      {"borderStrong", VornGlassTokens::borderStrong, {1, 1, 1, 0.28}},
      {"textPrimary", VornGlassTokens::textPrimary, {1, 1, 1, 0.96}},
      {"textSecondary", VornGlassTokens::textSecondary, {1, 1, 1, 0.72}},
      {"textMuted", VornGlassTokens::textMuted, {1, 1, 1, 0.50}},
      {"success", VornGlassTokens::success, vornColor(0x3EE6A8)},
      {"warning", VornGlassTokens::warning, vornColor(0xFFB84D)},
      {"danger", VornGlassTokens::danger, vornColor(0xFF647C)},
      {"accentViolet", VornGlassTokens::accentViolet, accentColor(VornProductPalette::deepViolet)},
      {"focusRing", VornGlassTokens::focusRing, vornColor(0x6CCBFF)},
  };
  for (const Token& token : tokens) {
    EXPECT_EQ(token.color, token.expected) << token.name;
  }
}

}  // namespace
}  // namespace vorn
