#pragma once
// Strict reading of the gateway's JSON records: a required key must be
// present and not null, a key with a default takes it when absent or null,
// and a key present with a value of the wrong type fails the whole record.
// Unknown keys are ignored. Failures are VornCreditsDecodingError, whose text
// names the key but never its value (a reply may hold a token).

#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class VornCreditsDecodingError : public std::runtime_error {
 public:
  explicit VornCreditsDecodingError(std::string detail);

  const std::string& detail() const { return detail_; }
  std::string localizedDescription(VornLanguage language) const;
  std::string localizedDescription() const;

 private:
  std::string detail_;
};

namespace creditsJson {

// The reply body as one JSON value; throws when it is not JSON.
nlohmann::json parse(std::string_view body);
// Throws unless `value` is an object.
const nlohmann::json& requireObject(const nlohmann::json& value, std::string_view what);

// The member when present and not null.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

std::string requiredText(const nlohmann::json& object, std::string_view key);
std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view key);
int64_t requiredInteger(const nlohmann::json& object, std::string_view key);
std::optional<int64_t> optionalInteger(const nlohmann::json& object, std::string_view key);
double requiredDouble(const nlohmann::json& object, std::string_view key);
std::optional<double> optionalDouble(const nlohmann::json& object, std::string_view key);
std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key);
std::vector<std::string> requiredTextList(const nlohmann::json& object, std::string_view key);

// `value` rounded to the nearest integer (halves away from zero), held
// within the signed 64-bit range; NaN gives 0.
int64_t roundedClamped(double value);

}  // namespace creditsJson
}  // namespace vorn
