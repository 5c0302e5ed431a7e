/*
 * Turns the JSON text of a language pack into a VornLocalizationPack or a flat key-to-text map,
 * and a pack back into JSON. Both decoders are strict and all-or-nothing: one value of the wrong
 * type rejects the whole text, and the caller gets nothing instead of a partial result. Choosing
 * between the two forms is left to the caller.
 */
#include "VornKit/Localization/VornLocalizationPack.h"

#include "VornKit/Utilities/JsonText.h"

#include <nlohmann/json.hpp>

namespace vorn {
namespace {

// An empty object gives an empty map, not a failure. A pack object with a "strings" object in it
// is refused here, which lets callers tell the two forms apart.
std::optional<std::map<std::string, std::string>> stringMap(const nlohmann::json& object) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  std::map<std::string, std::string> result;
  for (const auto& [key, value] : object.items()) {
    if (!value.is_string()) {
      return std::nullopt;
    }
    result.emplace(key, value.get<std::string>());
  }
  return result;
}

}  // namespace

std::optional<VornLocalizationPack> VornLocalizationPack::decodePackObject(std::string_view text) {
  const auto decoded = json::decode(text);
  if (!decoded || !decoded->is_object()) {
    return std::nullopt;
  }
  VornLocalizationPack pack;
  for (auto [key, field] : {std::pair{"code", &pack.code}, std::pair{"nativeName", &pack.nativeName},
                            std::pair{"englishName", &pack.englishName}}) {
    // A missing key leaves the field's default and other keys are ignored, so a flat object like
    // {"Save": "Speichern"} also decodes, as a pack without strings or templates.
    if (const auto found = decoded->find(key); found != decoded->end()) {
      if (!found->is_string()) {
        return std::nullopt;
      }
      *field = found->get<std::string>();
    }
  }
  if (const auto found = decoded->find("isRTL"); found != decoded->end()) {
    if (!found->is_boolean()) {
      return std::nullopt;
    }
    pack.isRTL = found->get<bool>();
  }
  for (auto [key, field] : {std::pair{"strings", &pack.strings}, std::pair{"templates", &pack.templates}}) {
    if (const auto found = decoded->find(key); found != decoded->end()) {
      auto map = stringMap(*found);
      if (!map) {
        return std::nullopt;
      }
      *field = std::move(*map);
    }
  }
  return pack;
}

std::optional<std::map<std::string, std::string>> VornLocalizationPack::decodeFlatObject(
    std::string_view text) {
  const auto decoded = json::decode(text);
  if (!decoded) {
    return std::nullopt;
  }
  return stringMap(*decoded);
}

// Writes all six keys, even for empty fields, with the types that decodePackObject() expects.
void to_json(nlohmann::json& json, const VornLocalizationPack& pack) {
  json = nlohmann::json{{"code", pack.code},       {"nativeName", pack.nativeName},
                        {"englishName", pack.englishName}, {"isRTL", pack.isRTL},
                        {"strings", pack.strings}, {"templates", pack.templates}};
}

}  // namespace vorn
