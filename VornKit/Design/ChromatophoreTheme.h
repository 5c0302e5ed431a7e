#pragma once
// The suite's colour theme: the nine product palettes, of which each suite
// application picks one (Sorvik paints with `deepEmerald`), and the glass
// tokens, translucent white surfaces, borders and text colours plus four
// signal colours laid over a palette's dark gradient ground. Constants only:
// everything here is fixed at compile time and safe to read from any thread.
// Plain RGBA values, so that code without Qt can name them; views turn them
// into QColor (VornQtColor.h).

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vorn {

// An sRGB colour with components and opacity in 0...1.
struct VornColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  friend bool operator==(const VornColor&, const VornColor&) = default;
};

// A colour given as 0xRRGGBB: each byte divided by 255, `opacity` unchanged.
// Bits 24-31 are ignored.
constexpr VornColor vornColor(uint32_t hex, double opacity = 1) {
  return VornColor{static_cast<double>((hex >> 16) & 0xFF) / 255,
                   static_cast<double>((hex >> 8) & 0xFF) / 255,
                   static_cast<double>(hex & 0xFF) / 255, opacity};
}

// White at the given opacity.
constexpr VornColor vornWhite(double opacity) { return VornColor{1, 1, 1, opacity}; }

enum class VornProductPalette {
  deepViolet,
  deepCrimson,
  deepAmber,
  deepEmerald,
  deepCobalt,
  deepIndigo,
  deepAbyss,
  deepCoral,
  deepCyan,
};

// The three stops of a palette's dark ground gradient, lightest first.
struct VornGroundStops {
  VornColor topLeft;
  VornColor middle;
  VornColor bottomRight;

  friend bool operator==(const VornGroundStops&, const VornGroundStops&) = default;
};

struct VornRgbTriple {
  double r = 0;
  double g = 0;
  double b = 0;

  friend bool operator==(const VornRgbTriple&, const VornRgbTriple&) = default;
};

// The nine palettes in declaration order.
const std::array<VornProductPalette, 9>& allProductPalettes();

// The case name; `productPaletteFromRawValue` matches it exactly (case
// sensitive) and gives nothing for any other text.
std::string_view rawValue(VornProductPalette palette);
std::optional<VornProductPalette> productPaletteFromRawValue(std::string_view raw);

// The palette's bright accent, opaque.
VornColor accentColor(VornProductPalette palette);
// The ground gradient's stops as exact bytes.
VornGroundStops groundStops(VornProductPalette palette);
// The same stops as numbers rounded to three decimals, exactly as the theme
// lists them (not recomputed from the bytes). A reference to a constant:
// reading it allocates nothing.
const std::array<VornRgbTriple, 3>& rgbStops(VornProductPalette palette);

// Thrown when decoding a JSON value that is not the raw value of a palette:
// a stored document never falls back to a default palette.
struct VornProductPaletteDecodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The glass tokens. The white ones are white with the opacity applied.
struct VornGlassTokens {
  static constexpr VornColor surface1 = vornWhite(0.06);       // glass card fill
  static constexpr VornColor surface2 = vornWhite(0.10);       // idle glass button, input field
  static constexpr VornColor surface3 = vornWhite(0.16);       // active glass button
  static constexpr VornColor borderSubtle = vornWhite(0.14);   // card, idle button, field, toast
  static constexpr VornColor borderStrong = vornWhite(0.28);   // active glass button
  static constexpr VornColor textPrimary = vornWhite(0.96);    // button label, field text
  static constexpr VornColor textSecondary = vornWhite(0.72);  // secondary text
  static constexpr VornColor textMuted = vornWhite(0.50);      // muted text
  static constexpr VornColor success = vornColor(0x3EE6A8);    // success toast icon
  static constexpr VornColor warning = vornColor(0xFFB84D);    // error toast icon
  static constexpr VornColor danger = vornColor(0xFF647C);
  static constexpr VornColor accentViolet = vornColor(0xA98BFF);
  // The keyboard focus ring: a light blue that stands apart from every
  // palette's ground, accent and surface.
  static constexpr VornColor focusRing = vornColor(0x6CCBFF);
};

}  // namespace vorn

template <>
struct nlohmann::adl_serializer<vorn::VornProductPalette> {
  // Throws VornProductPaletteDecodingError for anything but a raw value.
  static vorn::VornProductPalette from_json(const nlohmann::json& json);
  static void to_json(nlohmann::json& json, vorn::VornProductPalette palette);
};
