/*
 * Reads typed values out of the gateway's JSON and turns each mismatch into a
 * VornCreditsDecodingError. The optional readers do the work: they look the key up through
 * member(), check the type and throw on a wrong one. The required readers for single values call
 * them and add only the failure for a missing key. Record decoders start with requireObject() and
 * then read key by key, so the first bad key ends the decoding.
 */
#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/JsonText.h"

#include <cmath>
#include <limits>

namespace vorn {

// The base class is initialised before detail_, so the message is built while `detail` still holds
// its text.
VornCreditsDecodingError::VornCreditsDecodingError(std::string detail)
    : std::runtime_error("The gateway's reply could not be read: " + detail), detail_(std::move(detail)) {}

std::string VornCreditsDecodingError::localizedDescription(VornLanguage language) const {
  return vornText("The gateway's reply could not be read (" + detail_ + ").",
                  "Geçidin yanıtı okunamadı (" + detail_ + ").", language);
}

std::string VornCreditsDecodingError::localizedDescription() const {
  return localizedDescription(VornLanguage::current());
}

namespace creditsJson {
namespace {

// For the key email and the problem "is not text" the detail reads "email" is not text, with the
// key in quotes.
[[noreturn]] void fail(std::string_view key, std::string_view problem) {
  throw VornCreditsDecodingError("\"" + std::string(key) + "\" " + std::string(problem));
}

// Gives the number as int64_t, or nothing when it has a fraction or does not fit. The library
// counts unsigned values as integers too, hence the second test in the first branch: without it a
// value above the signed maximum would be converted unchecked.
std::optional<int64_t> integerValue(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<uint64_t>();
    // 9223372036854775807 passes; 9223372036854775808 gives nothing.
    if (unsignedValue <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(unsignedValue);
    }
    return std::nullopt;
  }
  if (value.is_number_float()) {
    // 1000.0 is the integer 1000; 1.5 and 1e30 are not integers of 64 bits.
    const double number = value.get<double>();
    // The bounds are -2^63, which fits, and 2^63, which does not. They must be tested before the
    // cast, since converting a double outside the target's range is undefined behaviour.
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2233720368547758e18 &&
        number < 9.2233720368547758e18) {
      return static_cast<int64_t>(number);
    }
  }
  return std::nullopt;
}

}  // namespace

nlohmann::json parse(std::string_view body) {
  std::optional<nlohmann::json> value = vorn::json::decode(body);
  if (!value) {
    throw VornCreditsDecodingError("not JSON");
  }
  return std::move(*value);
}

// Returns the same reference without a copy, so the value passed in must outlive its use.
const nlohmann::json& requireObject(const nlohmann::json& value, std::string_view what) {
  if (!value.is_object()) {
    throw VornCreditsDecodingError(std::string(what) + " is not an object");
  }
  return value;
}

// The pointer leads into `object` and is valid only while that value lives unchanged. Null counts
// as absent for every reader built on this.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

// A wrong type has already thrown inside optionalText(), so "is missing" is reported only for an
// absent or null key.
std::string requiredText(const nlohmann::json& object, std::string_view key) {
  auto value = optionalText(object, key);
  if (!value) {
    fail(key, "is missing");
  }
  return std::move(*value);
}

std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    fail(key, "is not text");
  }
  return value->get<std::string>();
}

int64_t requiredInteger(const nlohmann::json& object, std::string_view key) {
  const auto value = optionalInteger(object, key);
  if (!value) {
    fail(key, "is missing");
  }
  return *value;
}

std::optional<int64_t> optionalInteger(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  const auto integer = integerValue(*value);
  // 1000.0 is accepted as 1000, while 1.5 fails the record instead of being rounded.
  if (!integer) {
    fail(key, "is not a whole number of 64 bits");
  }
  return integer;
}

double requiredDouble(const nlohmann::json& object, std::string_view key) {
  const auto value = optionalDouble(object, key);
  if (!value) {
    fail(key, "is missing");
  }
  return *value;
}

std::optional<double> optionalDouble(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  // Whole numbers pass as well: 5 is read as 5.0.
  if (!value->is_number()) {
    fail(key, "is not a number");
  }
  return value->get<double>();
}

std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (!value->is_boolean()) {
    fail(key, "is not a Boolean");
  }
  return value->get<bool>();
}

// An empty list is valid and gives an empty vector. A single element that is not text, null
// included, rejects the whole list.
std::vector<std::string> requiredTextList(const nlohmann::json& object, std::string_view key) {
  const auto* value = member(object, key);
  if (value == nullptr) {
    fail(key, "is missing");
  }
  if (!value->is_array()) {
    fail(key, "is not a list");
  }
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) {
      fail(key, "holds an element that is not text");
    }
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

int64_t roundedClamped(double value) {
  // NaN has to be caught first: it fails both range comparisons below and would reach the cast.
  // Infinities are caught by those comparisons. 2.5 gives 3 and -2.5 gives -3.
  if (std::isnan(value)) {
    return 0;
  }
  const double rounded = std::round(value);
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (rounded >= 9.2233720368547758e18) {
    return std::numeric_limits<int64_t>::max();
  }
  if (rounded <= -9.2233720368547758e18) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(rounded);
}

}  // namespace creditsJson
}  // namespace vorn
