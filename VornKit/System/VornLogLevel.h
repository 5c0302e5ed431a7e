#pragma once
// Severity of a log line, in severity order: debug < info < warn < error.
// Encoded as its raw value ("debug", ...); any other text fails to decode.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace vorn {

enum class VornLogLevel { debug, info, warn, error };

inline constexpr std::array<VornLogLevel, 4> allLogLevels{VornLogLevel::debug, VornLogLevel::info,
                                                          VornLogLevel::warn, VornLogLevel::error};

std::string_view rawValue(VornLogLevel level);
// "DEBUG", "INFO", "WARN", "ERROR".
std::string_view label(VornLogLevel level);
std::optional<VornLogLevel> logLevelFromRawValue(std::string_view text);

void to_json(nlohmann::json& json, VornLogLevel level);
void from_json(const nlohmann::json& json, VornLogLevel& level);

}  // namespace vorn
