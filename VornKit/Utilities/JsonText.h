#pragma once
// JSON text as the system writes it: keys of every object in sorted order
// (nlohmann::json keeps objects in a std::map), UTF-8 written as it is with any
// invalid byte replaced by U+FFFD, and optionally forward slashes escaped as
// "\/" for files whose format asks for it.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vorn::json {

struct EncodingStyle {
  bool pretty = true;          // two-space indentation; compact otherwise
  bool escapeSlashes = false;  // "/" inside strings written as "\/"
};

std::string encode(const nlohmann::json& value, EncodingStyle style = {});

// Parses a whole text; nothing when it is not JSON.
std::optional<nlohmann::json> decode(std::string_view text);

}  // namespace vorn::json
