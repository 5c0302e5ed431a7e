#pragma once
// The contents of a language-pack file. A pack is JSON in one of two forms:
// the pack object (Form 1: "code", "nativeName", "englishName", "isRTL",
// "strings", "templates", all optional) or a flat object of string values
// (Form 2: read as "strings"). A file counts as a pack object only when it
// decodes as one and has at least one string or template; otherwise it is
// read as a flat object.

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct VornLocalizationPack {
  std::string code;
  std::string nativeName;
  std::string englishName;
  bool isRTL = false;
  std::map<std::string, std::string> strings;
  std::map<std::string, std::string> templates;

  friend bool operator==(const VornLocalizationPack&, const VornLocalizationPack&) = default;

  // Form 1; nothing when the text is not JSON, not an object, or a listed key
  // has a value of the wrong type.
  static std::optional<VornLocalizationPack> decodePackObject(std::string_view text);
  // Form 2; nothing unless the text is an object whose every value is a string.
  static std::optional<std::map<std::string, std::string>> decodeFlatObject(std::string_view text);
};

void to_json(nlohmann::json& json, const VornLocalizationPack& pack);

}  // namespace vorn
