/*
 * Translates severities to and from text and connects them to nlohmann::json. from_json goes back
 * through logLevelFromRawValue, which searches allLogLevels, so a new level needs a place in that
 * array and in both switches.
 */
#include "VornKit/System/VornLogLevel.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vorn {

std::string_view rawValue(VornLogLevel level) {
  switch (level) {
    case VornLogLevel::debug: return "debug";
    case VornLogLevel::info: return "info";
    case VornLogLevel::warn: return "warn";
    case VornLogLevel::error: return "error";
  }
  return "info";
}

std::string_view label(VornLogLevel level) {
  switch (level) {
    case VornLogLevel::debug: return "DEBUG";
    case VornLogLevel::info: return "INFO";
    case VornLogLevel::warn: return "WARN";
    case VornLogLevel::error: return "ERROR";
  }
  return "INFO";
}

std::optional<VornLogLevel> logLevelFromRawValue(std::string_view text) {
  for (const auto level : allLogLevels) {
    if (rawValue(level) == text) {
      return level;
    }
  }
  return std::nullopt;
}

void to_json(nlohmann::json& json, VornLogLevel level) { json = std::string(rawValue(level)); }

void from_json(const nlohmann::json& json, VornLogLevel& level) {
  // get throws for a value that is not a string, and an unknown word throws below, so level is
  // assigned only on success.
  const auto found = logLevelFromRawValue(json.get<std::string>());
  if (!found) {
    throw nlohmann::json::other_error::create(501, "unknown log level", &json);
  }
  level = *found;
}

}  // namespace vorn
