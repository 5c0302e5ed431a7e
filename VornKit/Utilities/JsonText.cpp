#include "VornKit/Utilities/JsonText.h"

namespace vorn::json {

std::string encode(const nlohmann::json& value, EncodingStyle style) {
  std::string text = value.dump(style.pretty ? 2 : -1, ' ', false,
                                nlohmann::json::error_handler_t::replace);
  if (!style.escapeSlashes) {
    return text;
  }
  // A slash can only stand inside a string in JSON text, so every one of them
  // is a character of a key or a value.
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 16);
  for (const char character : text) {
    if (character == '/') {
      escaped.push_back('\\');
    }
    escaped.push_back(character);
  }
  return escaped;
}

std::optional<nlohmann::json> decode(std::string_view text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace vorn::json
