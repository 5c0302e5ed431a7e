/*
 * Keeps the palettes' names and colours in one constant table and answers lookups from it. The
 * accessors go from enum value to table row by position, while reading a palette from text or JSON
 * compares names row by row. Colours are stored as 0xRRGGBB and turned into VornColor on each
 * call; the rounded triples are handed out as stored.
 */
#include "VornKit/Design/ChromatophoreTheme.h"

#include <string>

namespace vorn {
namespace {

// The ground stops are held twice, as exact bytes and as rounded decimals, and nothing here checks
// that they agree. A change to one needs the same change in the other: 0x46 is 70, and 70 / 255
// gives 0.275.
struct PaletteEntry {
  std::string_view name;
  uint32_t accent;
  std::array<uint32_t, 3> ground;
  std::array<VornRgbTriple, 3> rgb;
};

constexpr std::array<PaletteEntry, 9> paletteTable{{
    {"deepViolet", 0xA98BFF, {0x462A7D, 0x311F59, 0x1D133B},
     {{{0.275, 0.165, 0.49}, {0.192, 0.122, 0.349}, {0.114, 0.075, 0.231}}}},
    {"deepCrimson", 0xFF6B9D, {0x7A2248, 0x4A1634, 0x240D1D},
     {{{0.478, 0.133, 0.282}, {0.29, 0.086, 0.204}, {0.141, 0.051, 0.114}}}},
    {"deepAmber", 0xFFA95C, {0x783C1E, 0x4A2515, 0x24130C},
     {{{0.471, 0.235, 0.118}, {0.29, 0.145, 0.082}, {0.141, 0.075, 0.047}}}},
    {"deepEmerald", 0x47E6C1, {0x156256, 0x103F3D, 0x0B2124},
     {{{0.082, 0.384, 0.337}, {0.063, 0.247, 0.239}, {0.043, 0.129, 0.141}}}},
    {"deepCobalt", 0x5CC4FF, {0x1D4E89, 0x16335E, 0x0D1C38},
     {{{0.114, 0.306, 0.537}, {0.086, 0.2, 0.369}, {0.051, 0.11, 0.22}}}},
    {"deepIndigo", 0x7CA4FF, {0x24347A, 0x182356, 0x0D1433},
     {{{0.141, 0.204, 0.478}, {0.094, 0.137, 0.337}, {0.051, 0.078, 0.2}}}},
    {"deepAbyss", 0x66D9EF, {0x1F4A5C, 0x153445, 0x0C1F2B},
     {{{0.122, 0.29, 0.361}, {0.082, 0.204, 0.271}, {0.047, 0.122, 0.169}}}},
    {"deepCoral", 0xF472D0, {0x6E1F63, 0x471645, 0x240B26},
     {{{0.431, 0.122, 0.388}, {0.278, 0.086, 0.271}, {0.141, 0.043, 0.149}}}},
    {"deepCyan", 0x38E8FF, {0x0D5668, 0x0B3A4A, 0x07202B},
     {{{0.051, 0.337, 0.408}, {0.043, 0.227, 0.29}, {0.027, 0.125, 0.169}}}},
}};

// The enum value is the row index, with no bounds check. Rows must stay in the enum's declaration
// order, and a new palette needs a row here and an entry in allProductPalettes(), or its name will
// not be found.
const PaletteEntry& entry(VornProductPalette palette) {
  return paletteTable[static_cast<size_t>(palette)];
}

}  // namespace

const std::array<VornProductPalette, 9>& allProductPalettes() {
  static constexpr std::array<VornProductPalette, 9> palettes{
      VornProductPalette::deepViolet, VornProductPalette::deepCrimson,
      VornProductPalette::deepAmber,  VornProductPalette::deepEmerald,
      VornProductPalette::deepCobalt, VornProductPalette::deepIndigo,
      VornProductPalette::deepAbyss,  VornProductPalette::deepCoral,
      VornProductPalette::deepCyan,
  };
  return palettes;
}

std::string_view rawValue(VornProductPalette palette) { return entry(palette).name; }

std::optional<VornProductPalette> productPaletteFromRawValue(std::string_view raw) {
  for (const VornProductPalette palette : allProductPalettes()) {
    if (entry(palette).name == raw) {
      return palette;
    }
  }
  return std::nullopt;
}

VornColor accentColor(VornProductPalette palette) { return vornColor(entry(palette).accent); }

VornGroundStops groundStops(VornProductPalette palette) {
  const auto& ground = entry(palette).ground;
  return {vornColor(ground[0]), vornColor(ground[1]), vornColor(ground[2])};
}

const std::array<VornRgbTriple, 3>& rgbStops(VornProductPalette palette) { return entry(palette).rgb; }

}  // namespace vorn

vorn::VornProductPalette nlohmann::adl_serializer<vorn::VornProductPalette>::from_json(
    const nlohmann::json& json) {
  if (json.is_string()) {
    if (auto palette = vorn::productPaletteFromRawValue(json.get_ref<const std::string&>())) {
      return *palette;
    }
  }
  // The replace handler keeps dump() from throwing its own error on text that is not valid UTF-8,
  // so the caller still gets the decoding error.
  throw vorn::VornProductPaletteDecodingError(
      "not a product palette: " + json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void nlohmann::adl_serializer<vorn::VornProductPalette>::to_json(nlohmann::json& json,
                                                                  vorn::VornProductPalette palette) {
  json = std::string(vorn::rawValue(palette));
}
